#pragma once
// What every audio backend of the standalone program offers: a stream of blocks at a sample rate,
// each handed to an AudioCallback on the backend's own thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

// Receives audio from a backend. [audio thread] Both calls come from the backend's thread, one at a time,
// apart from the first stream_changed, which the program makes on the main thread before it starts the
// backend.
class AudioCallback {
  public:
    virtual ~AudioCallback() = default;
    // The stream's sample rate or largest block changed; called before the next `process`, never during one.
    virtual void stream_changed(double sample_rate, std::uint32_t max_frames) = 0;
    // Processes `frames` frames in place: `channels[c]` holds the input of channel c and receives its output.
    virtual void process(float* const* channels, std::uint32_t channel_count, std::uint32_t frames) = 0;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual std::string_view name() const = 0;
    // The stream's format, known once the backend is open. [main thread]
    virtual double sample_rate() const = 0;
    virtual std::uint32_t period_size() const = 0;

    // Starts calling `callback` on the audio thread; it must outlive `stop`. Throws on failure. [main thread]
    virtual void start(AudioCallback& callback) = 0;
    // Stops the audio thread; no callback runs after it returns. Safe to call more than once. [main thread]
    virtual void stop() = 0;

    // Why the audio ended on its own (server gone, device lost), if it did. [main thread]
    virtual std::optional<std::string> failure() const = 0;
};

}  // namespace orvella
