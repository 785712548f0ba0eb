#include "standalone/backends/alsa_backend.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

#include "framework/logger.h"

namespace orvella {
namespace {

// Moves the thread to real-time scheduling; 0, or the error number when the system refuses (no
// CAP_SYS_NICE and an RLIMIT_RTPRIO below the priority).
int ask_for_real_time(std::thread& thread) {
    sched_param parameters{};
    parameters.sched_priority = AlsaBackend::REAL_TIME_PRIORITY;
    return pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &parameters);
}

}  // namespace

std::unique_ptr<AudioBackend> open_system_audio(const AudioLayout& layout,
                                                const SystemAudioSettings& settings, StopSignal& stop) {
    return std::make_unique<AlsaBackend>(layout, settings, stop);
}

AlsaBackend::AlsaBackend(const AudioLayout& layout, const SystemAudioSettings& settings, StopSignal& stop)
    : sample_rate_(static_cast<unsigned int>(std::lround(settings.sample_rate))),
      channels_(layout.outputs),
      stop_(stop) {
    playback_ = std::make_unique<AlsaPcm>(settings.output_device.value_or("default"),
                                          settings.output_device.has_value(), AlsaDirection::Playback,
                                          layout.outputs, sample_rate_, settings.period_size);
    period_size_ = playback_->period_size();
    if (settings.input_device) {
        capture_ = std::make_unique<AlsaPcm>(*settings.input_device, true, AlsaDirection::Capture,
                                             layout.inputs, sample_rate_, period_size_);
        // Both streams move a period at a time; a capture device that insists on another period would
        // leave the read and the write out of step.
        if (capture_->period_size() != period_size_) {
            throw std::runtime_error("the input and output devices do not agree on a period size of " +
                                     std::to_string(period_size_) + " frames");
        }
        capture_raw_.resize(capture_->bytes_per_frame() * period_size_);
    }
    buffers_.assign(channels_, std::vector<float>(period_size_));
    for (auto& buffer : buffers_) channel_pointers_.push_back(buffer.data());
    playback_raw_.resize(playback_->bytes_per_frame() * period_size_);
    silence_raw_.resize(playback_raw_.size());  // all zero: silence in every format we use
}

AlsaBackend::~AlsaBackend() {
    stop();
}

void AlsaBackend::start(AudioCallback& callback) {
    if (running_.exchange(true)) return;
    thread_ = std::thread([this, &callback] { run(callback); });
    // Asked from here rather than by the thread itself, so that a refusal is told once, on this thread. The
    // stream's first moments may still run at normal priority.
    if (const int error = ask_for_real_time(thread_); error != 0) {
        log_warn(
            "The ALSA audio thread runs at normal priority: real-time scheduling (SCHED_FIFO, priority " +
            std::to_string(REAL_TIME_PRIORITY) + ") was refused: " + std::generic_category().message(error));
    }
}

void AlsaBackend::stop() {
    running_.store(false, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
}

std::optional<std::string> AlsaBackend::failure() const {
    const int error = failed_error_.load(std::memory_order_acquire);
    if (error == 0) return std::nullopt;
    const auto direction = static_cast<AlsaDirection>(failed_direction_.load(std::memory_order_relaxed));
    return std::string("The ALSA ") + (direction == AlsaDirection::Capture ? "input" : "output") +
           " device failed: " + snd_strerror(error);
}

void AlsaBackend::fail(AlsaDirection direction, int error) {
    failed_direction_.store(static_cast<int>(direction), std::memory_order_relaxed);
    failed_error_.store(error, std::memory_order_release);
    stop_.request();
}

bool AlsaBackend::read_period() {
    snd_pcm_t* pcm = capture_->handle();
    std::uint32_t done = 0;
    while (done < period_size_ && running_.load(std::memory_order_acquire)) {
        const snd_pcm_sframes_t n =
            snd_pcm_readi(pcm, capture_raw_.data() + done * capture_->bytes_per_frame(), period_size_ - done);
        if (n >= 0) {
            done += static_cast<std::uint32_t>(n);
            continue;
        }
        // An overrun or a suspend is recovered and the period read again from where it stands.
        if (const int error = snd_pcm_recover(pcm, static_cast<int>(n), 1); error < 0) {
            fail(AlsaDirection::Capture, error);
            return false;
        }
    }
    capture_->from_device(capture_raw_.data(), period_size_, channel_pointers_.data(), channels_);
    return true;
}

bool AlsaBackend::write_period() {
    playback_->to_device(channel_pointers_.data(), channels_, period_size_, playback_raw_.data());
    return write_raw(playback_raw_.data());
}

bool AlsaBackend::write_silence() {
    for (std::uint32_t n = 0; n < PREFILL_PERIODS; ++n) {
        if (!write_raw(silence_raw_.data())) return false;
    }
    return true;
}

bool AlsaBackend::write_raw(const std::uint8_t* raw) {
    snd_pcm_t* pcm = playback_->handle();
    std::uint32_t done = 0;
    while (done < period_size_ && running_.load(std::memory_order_acquire)) {
        const snd_pcm_sframes_t n =
            snd_pcm_writei(pcm, raw + done * playback_->bytes_per_frame(), period_size_ - done);
        if (n >= 0) {
            done += static_cast<std::uint32_t>(n);
            continue;
        }
        if (const int error = snd_pcm_recover(pcm, static_cast<int>(n), 1); error < 0) {
            fail(AlsaDirection::Playback, error);
            return false;
        }
        // An underrun emptied the device; when the input paces the stream, refill the cushion first.
        if (capture_ && raw != silence_raw_.data() && !write_silence()) return false;
    }
    return true;
}

void AlsaBackend::run(AudioCallback& callback) {
    if (capture_) {
        // The input paces the loop, so the output holds only what was written ahead of it: start with a
        // cushion of silence so that a late period does not underrun at once.
        if (!write_silence()) return;
        snd_pcm_start(capture_->handle());
    }
    while (running_.load(std::memory_order_acquire)) {
        if (capture_) {
            if (!read_period()) return;
        } else {
            for (auto& buffer : buffers_) std::fill(buffer.begin(), buffer.end(), 0.0f);
        }
        callback.process(channel_pointers_.data(), channels_, period_size_);
        if (!write_period()) return;
    }
    snd_pcm_drop(playback_->handle());
    if (capture_) snd_pcm_drop(capture_->handle());
}

}  // namespace orvella
