#pragma once
// One ALSA PCM stream opened and configured for the standalone program: interleaved access, a sample format
// negotiated from the ones we convert, the layout's channel count (or two, for a mono layout on a device that
// only does stereo), the exact requested rate and a period near the requested size.

#include <alsa/asoundlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvella {

enum class AlsaDirection { Capture, Playback };

class AlsaPcm {
  public:
    // Throws std::runtime_error with the reason. When the user named the device (`named`), an empty or
    // unknown name also logs the available devices.
    AlsaPcm(const std::string& device, bool named, AlsaDirection direction, std::uint32_t channels,
            unsigned int sample_rate, std::uint32_t period_size);
    ~AlsaPcm();
    AlsaPcm(const AlsaPcm&) = delete;
    AlsaPcm& operator=(const AlsaPcm&) = delete;

    snd_pcm_t* handle() const { return pcm_; }
    snd_pcm_format_t format() const { return format_; }
    std::uint32_t device_channels() const { return device_channels_; }
    std::uint32_t period_size() const { return period_size_; }
    std::size_t bytes_per_frame() const;

    // Moves `channels` planar float channels of `frames` frames into the device's interleaved format. A
    // device with more channels than given repeats the last one (a mono layout heard on both sides).
    void to_device(const float* const* channels, std::uint32_t channel_count, std::uint32_t frames,
                   std::uint8_t* raw) const;
    // The reverse for capture: the first `channel_count` device channels (the last one repeated if the
    // device has fewer).
    void from_device(const std::uint8_t* raw, std::uint32_t frames, float* const* channels,
                     std::uint32_t channel_count) const;

  private:
    snd_pcm_t* pcm_ = nullptr;
    snd_pcm_format_t format_ = SND_PCM_FORMAT_UNKNOWN;
    std::uint32_t device_channels_ = 0;
    std::uint32_t period_size_ = 0;
};

// PCM device names ALSA knows for one direction, from its name hints.
std::vector<std::string> alsa_device_names(AlsaDirection direction);

// Keeps libasound's own messages off the console; the backend reports failures in its own words.
void silence_libasound();

}  // namespace orvella
