#pragma once
// Audio through ALSA: a playback device (the default one unless named) and, when named, a capture
// device; without a capture device the input is silence. One thread reads, processes and writes a period
// at a time, in blocking mode, and recovers from under- and overruns. With a capture device the output
// runs two periods behind the input.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "standalone/audio_layout.h"
#include "standalone/backends/alsa_pcm.h"
#include "standalone/backends/audio_backend.h"
#include "standalone/stop_signal.h"

namespace orvella {

struct AlsaSettings {
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;  // "default" when not given
    double sample_rate = 48000.0;
    std::uint32_t period_size = 512;
};

class AlsaBackend final : public AudioBackend {
  public:
    // Opens and configures the devices; throws std::runtime_error with the reason. `stop` is raised when a
    // device is lost for good.
    AlsaBackend(const AudioLayout& layout, const AlsaSettings& settings, StopSignal& stop);
    ~AlsaBackend() override;

    std::string_view name() const override { return "ALSA"; }
    double sample_rate() const override { return static_cast<double>(sample_rate_); }
    std::uint32_t period_size() const override { return period_size_; }
    void start(AudioCallback& callback) override;
    void stop() override;
    std::optional<std::string> failure() const override;

  private:
    void run(AudioCallback& callback);
    bool read_period();
    bool write_period();
    bool write_silence();
    bool write_raw(const std::uint8_t* raw);
    void fail(const char* what, int error);

    unsigned int sample_rate_;
    std::uint32_t channels_;
    std::uint32_t period_size_ = 0;
    std::unique_ptr<AlsaPcm> playback_;
    std::unique_ptr<AlsaPcm> capture_;
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> channel_pointers_;
    std::vector<std::uint8_t> playback_raw_;
    std::vector<std::uint8_t> capture_raw_;
    std::vector<std::uint8_t> silence_raw_;
    // Periods of silence ahead of the first one when the input paces the stream.
    static constexpr std::uint32_t PREFILL_PERIODS = 2;

    StopSignal& stop_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::atomic<bool> failed_{false};
    std::string failure_;  // written by the audio thread before `failed_` is set
};

}  // namespace orvella
