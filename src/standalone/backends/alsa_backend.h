#pragma once
// Audio through ALSA: a playback device (the default one unless named) and, when named, a capture
// device; without a capture device the input is silence. One thread reads, processes and writes a period
// at a time, in blocking mode, and recovers from under- and overruns. With a capture device the output
// runs two periods behind the input. The thread asks for real-time scheduling; where the system refuses,
// it runs at normal priority and the start says so.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "standalone/audio_layout.h"
#include "standalone/backends/alsa_pcm.h"
#include "standalone/backends/audio_backend.h"
#include "standalone/backends/system_audio.h"
#include "standalone/stop_signal.h"

namespace orvella {

class AlsaBackend final : public AudioBackend {
  public:
    // Opens and configures the devices (the output one "default" unless named), at exactly the rate asked
    // for and a period near the one asked for; throws std::runtime_error with the reason. `stop` is raised
    // when a device is lost for good.
    AlsaBackend(const AudioLayout& layout, const SystemAudioSettings& settings, StopSignal& stop);
    ~AlsaBackend() override;

    std::string_view name() const override { return "ALSA"; }
    double sample_rate() const override { return static_cast<double>(sample_rate_); }
    std::uint32_t period_size() const override { return period_size_; }
    void start(AudioCallback& callback) override;
    void stop() override;
    std::optional<std::string> failure() const override;

    // The audio thread's SCHED_FIFO priority: below JACK's default (jackd -R runs its own and its clients'
    // threads at 10), so that a JACK graph running beside the program keeps precedence, and above every
    // thread of normal priority, which is what a period has to win against.
    static constexpr int REAL_TIME_PRIORITY = 8;

  private:
    void run(AudioCallback& callback);
    bool read_period();
    bool write_period();
    bool write_silence();
    bool write_raw(const std::uint8_t* raw);
    void fail(AlsaDirection direction, int error);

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
    // Set once by the audio thread when a device failed for good (a negative ALSA error code), read and
    // put into words by the main thread.
    std::atomic<int> failed_error_{0};
    std::atomic<int> failed_direction_{0};
};

}  // namespace orvella
