#pragma once
// Audio through WASAPI in shared mode: the default output endpoint unless one is named, and an input
// endpoint only when one is named; without one the input is silence. 32-bit float at the output device's
// mix rate and channel count. One thread, woken by the output device's event, processes a period at a time
// and takes the input that has arrived since; it runs as an MMCSS "Pro Audio" task where that service is
// available. [Windows only]

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "standalone/audio_layout.h"
#include "standalone/backends/audio_backend.h"
#include "standalone/backends/system_audio.h"
#include "standalone/stop_signal.h"

namespace orvella {

enum class WasapiDirection { Input, Output };

class WasapiBackend final : public AudioBackend {
  public:
    // Opens and configures the endpoints (an input or output device by friendly name or endpoint ID), at the
    // rate and period asked for where the output device accepts them in shared mode, else at its own, which
    // is logged; throws std::runtime_error with the reason. An empty or unknown device name also logs the
    // available devices. `stop` is raised when a device is lost.
    WasapiBackend(const AudioLayout& layout, const SystemAudioSettings& settings, StopSignal& stop);
    ~WasapiBackend() override;
    WasapiBackend(const WasapiBackend&) = delete;
    WasapiBackend& operator=(const WasapiBackend&) = delete;

    std::string_view name() const override { return "WASAPI"; }
    double sample_rate() const override;
    std::uint32_t period_size() const override;
    void start(AudioCallback& callback) override;
    void stop() override;
    std::optional<std::string> failure() const override;

    // The friendly names of the endpoints in use, and the channel count of the output one.
    std::string output_name() const;
    std::optional<std::string> input_name() const;
    std::uint32_t output_channels() const;

  private:
    struct Streams;
    void run(AudioCallback& callback);
    void fail(long result, WasapiDirection direction);

    std::unique_ptr<Streams> streams_;
    StopSignal& stop_;
    std::thread thread_;
    bool running_ = false;
    // Set once by the audio thread when a WASAPI call failed, read by the main thread.
    std::atomic<long> failed_result_{0};
    std::atomic<int> failed_direction_{0};
};

// The friendly names of the active endpoints of one direction, as --input-device and --output-device take
// them. Empty when there are none or WASAPI cannot be reached. [main thread]
std::vector<std::string> wasapi_device_names(WasapiDirection direction);

}  // namespace orvella
