/*
 * Opens one ALSA PCM stream in a sample format the device accepts and converts between its
 * interleaved frames and per-channel float buffers. The constructor narrows a single hardware
 * parameter set step by step, from access and format through channels and rate to period and
 * buffer, and throws when a required step fails. The format, channel count and period it settles
 * on are kept in the object, and bytes_per_frame, to_device and from_device all rely on them, so
 * raw buffers must be sized from the opened stream and not from the requested values.
 */
#include "standalone/backends/alsa_pcm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "framework/logger.h"

namespace orvella {
namespace {

static_assert(std::endian::native == std::endian::little,
              "sample conversion assumes a little-endian machine");

// In order of preference: our own format first, then the integer widths most devices offer.
constexpr std::array<snd_pcm_format_t, 4> FORMATS = {SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S32_LE,
                                                     SND_PCM_FORMAT_S24_LE, SND_PCM_FORMAT_S16_LE};

// Swallows the messages libasound would otherwise print to standard error; failures still arrive
// as return codes.
void quiet_handler(const char*, int, const char*, int, const char*, ...) {}

const char* direction_word(AlsaDirection direction) {
    return direction == AlsaDirection::Capture ? "input" : "output";
}

void list_devices(AlsaDirection direction) {
    log_info(std::string("The available ") + direction_word(direction) + " devices are:");
    for (const std::string& name : alsa_device_names(direction)) log_info("  " + name);
}

std::string alsa_error(const std::string& what, int error) {
    return what + ": " + snd_strerror(error);
}

// Full scale of an integer format, as a double so that the largest value converts exactly.
double full_scale(snd_pcm_format_t format) {
    switch (format) {
        case SND_PCM_FORMAT_S32_LE:
            return 2147483647.0;
        case SND_PCM_FORMAT_S24_LE:
            return 8388607.0;
        case SND_PCM_FORMAT_S16_LE:
            return 32767.0;
        // Float samples are copied without scaling, so the factor has no effect on them.
        default:
            return 1.0;
    }
}

// NaN becomes silence and everything beyond full scale clips, as a converter on the device would.
std::int32_t to_integer(float sample, double scale) {
    // NaN needs its own test: std::clamp would pass it through, and lround has no defined result
    // for it.
    const double x = std::isnan(sample) ? 0.0 : std::clamp(static_cast<double>(sample), -1.0, 1.0);
    // The range is symmetric: at 16 bits -1 becomes -32767, so -32768 is never produced, and 0.5
    // becomes 16383.5, which rounds to 16384.
    return static_cast<std::int32_t>(std::lround(x * scale));
}

}  // namespace

void silence_libasound() {
    snd_lib_error_set_handler(&quiet_handler);
}

std::vector<std::string> alsa_device_names(AlsaDirection direction) {
    std::vector<std::string> names;
    void** hints = nullptr;
    // Card -1 asks for the devices of all cards. On failure the list is simply empty.
    if (snd_device_name_hint(-1, "pcm", &hints) < 0) return names;
    const char* wanted = direction == AlsaDirection::Capture ? "Input" : "Output";
    for (void** hint = hints; *hint != nullptr; ++hint) {
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* ioid = snd_device_name_get_hint(*hint, "IOID");
        // A hint without IOID serves both directions.
        if (name != nullptr && (ioid == nullptr || std::strcmp(ioid, wanted) == 0)) names.emplace_back(name);
        // Both strings are heap copies owned by the caller, and free accepts the null of an absent
        // hint.
        std::free(name);
        std::free(ioid);
    }
    snd_device_name_free_hint(hints);
    return names;
}

AlsaPcm::AlsaPcm(const std::string& device, bool named, AlsaDirection direction, std::uint32_t channels,
                 unsigned int sample_rate, std::uint32_t period_size) {
    silence_libasound();
    const std::string word = direction_word(direction);
    if (device.empty()) {
        list_devices(direction);
        throw std::runtime_error("the " + word + " device name is empty");
    }
    const snd_pcm_stream_t stream =
        direction == AlsaDirection::Capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    // Mode 0 opens the stream in blocking mode, so later reads and writes wait for the device.
    const int opened = snd_pcm_open(&pcm_, device.c_str(), stream, 0);
    if (opened < 0) {
        pcm_ = nullptr;
        // A busy device was found under its name, so the list of names is logged only for other
        // errors.
        if (named && opened != -EBUSY) list_devices(direction);
        throw std::runtime_error(
            alsa_error("could not open the " + word + " device '" + device + "'", opened));
    }
    // The handle is open from here on, and a constructor that throws never runs its destructor, so
    // the catch block has to close it.
    try {
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_hw_params_alloca(&hw);
        snd_pcm_hw_params_any(pcm_, hw);
        const std::string on = " on the " + word + " device '" + device + "'";
        if (snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) {
            throw std::runtime_error("interleaved access is not supported" + on);
        }
        for (snd_pcm_format_t format : FORMATS) {
            // Zero means supported, and the first match wins: a device offering S32 and S16 but
            // not float gets S32.
            if (snd_pcm_hw_params_test_format(pcm_, hw, format) == 0) {
                format_ = format;
                break;
            }
        }
        if (format_ == SND_PCM_FORMAT_UNKNOWN || snd_pcm_hw_params_set_format(pcm_, hw, format_) < 0) {
            throw std::runtime_error("no supported sample format" + on);
        }
        device_channels_ = channels;
        if (snd_pcm_hw_params_test_channels(pcm_, hw, channels) != 0) {
            // A mono layout can still use a device that only takes stereo: to_device then repeats
            // the one channel on both sides, and from_device reads just the first.
            if (channels == 1 && snd_pcm_hw_params_test_channels(pcm_, hw, 2) == 0) {
                device_channels_ = 2;
            } else {
                throw std::runtime_error(std::to_string(channels) +
                                         (channels == 1 ? " channel" : " channels") + " not supported" + on);
            }
        }
        snd_pcm_hw_params_set_channels(pcm_, hw, device_channels_);
        // Allows ALSA to resample, so that the exact rate demanded next can be accepted even where
        // the hardware itself lacks it.
        snd_pcm_hw_params_set_rate_resample(pcm_, hw, 1);
        if (snd_pcm_hw_params_set_rate(pcm_, hw, sample_rate, 0) < 0) {
            throw std::runtime_error("a sample rate of " + std::to_string(sample_rate) +
                                     " Hz is not supported" + on);
        }
        snd_pcm_uframes_t period = period_size;
        int dir = 0;
        if (snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, &dir) < 0) {
            throw std::runtime_error("no usable period size" + on);
        }
        // Based on the period granted, not the one requested: 512 frames ask for a buffer of 1536.
        // That leaves room for the two periods of silence AlsaBackend writes ahead, though the
        // device may settle on a nearby size.
        snd_pcm_uframes_t buffer = period * 3;
        snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer);
        if (const int error = snd_pcm_hw_params(pcm_, hw); error < 0) {
            throw std::runtime_error(
                alsa_error("could not configure the " + word + " device '" + device + "'", error));
        }
        // Read back once the configuration is installed, since the granted period may differ from
        // the request; AlsaBackend sizes its buffers by it and compares it between input and
        // output.
        snd_pcm_hw_params_get_period_size(hw, &period, &dir);
        period_size_ = static_cast<std::uint32_t>(period);
    } catch (...) {
        snd_pcm_close(pcm_);
        throw;
    }
}

AlsaPcm::~AlsaPcm() {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
}

std::size_t AlsaPcm::bytes_per_frame() const {
    // The physical width counts padding: S24 occupies 32 bits, so a stereo frame takes 8 bytes,
    // against 4 for S16.
    return static_cast<std::size_t>(snd_pcm_format_physical_width(format_) / 8) * device_channels_;
}

void AlsaPcm::to_device(const float* const* channels, std::uint32_t channel_count, std::uint32_t frames,
                        std::uint8_t* raw) const {
    const double scale = full_scale(format_);
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (std::uint32_t c = 0; c < device_channels_; ++c) {
            // Device channels beyond the last buffer repeat that buffer. channel_count must be at
            // least 1, or the subtraction wraps and the index runs past the pointers.
            const float sample = channels[std::min(c, channel_count - 1)][i];
            const std::size_t index = static_cast<std::size_t>(i) * device_channels_ + c;
            if (format_ == SND_PCM_FORMAT_FLOAT_LE) {
                std::memcpy(raw + index * 4, &sample, 4);
            } else if (format_ == SND_PCM_FORMAT_S16_LE) {
                const auto value = static_cast<std::int16_t>(to_integer(sample, scale));
                std::memcpy(raw + index * 2, &value, 2);
            } else {
                // Serves S32 and S24 alike; an S24 value stays within 24 bits and is stored
                // sign-extended in its 32-bit slot.
                const std::int32_t value = to_integer(sample, scale);
                std::memcpy(raw + index * 4, &value, 4);
            }
        }
    }
}

void AlsaPcm::from_device(const std::uint8_t* raw, std::uint32_t frames, float* const* channels,
                          std::uint32_t channel_count) const {
    const double scale = full_scale(format_);
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (std::uint32_t c = 0; c < channel_count; ++c) {
            // The mirror of to_device: buffers beyond the device's last channel receive a copy of
            // it, so a mono device fills both buffers of a stereo pair.
            const std::size_t index =
                static_cast<std::size_t>(i) * device_channels_ + std::min(c, device_channels_ - 1);
            float sample = 0.0f;
            if (format_ == SND_PCM_FORMAT_FLOAT_LE) {
                std::memcpy(&sample, raw + index * 4, 4);
            } else if (format_ == SND_PCM_FORMAT_S16_LE) {
                std::int16_t value = 0;
                std::memcpy(&value, raw + index * 2, 2);
                // The most negative code lands just below -1, as -32768 / 32767 is about -1.00003,
                // and is not clipped here.
                sample = static_cast<float>(value / scale);
            } else {
                std::int32_t value = 0;
                std::memcpy(&value, raw + index * 4, 4);
                // 24-bit samples sit in the low bytes of 32; shift the sign in from bit 23.
                if (format_ == SND_PCM_FORMAT_S24_LE)
                    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 8) >> 8;
                sample = static_cast<float>(value / scale);
            }
            channels[c][i] = sample;
        }
    }
}

}  // namespace orvella
