#pragma once
// 32-bit float WAV files for tests that hand sound to a tool or take it back, through libsndfile.

#include <sndfile.h>

#include <string>
#include <vector>

namespace orvella::test {

struct WavFile {
    std::vector<float> samples;  // interleaved; empty when the file could not be read
    int channels = 0;
    int rate = 0;
};

inline WavFile read_wav(const std::string& path) {
    WavFile wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return wav;
    wav.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, wav.samples.data(), info.frames);
    sf_close(file);
    wav.channels = info.channels;
    wav.rate = info.samplerate;
    return wav;
}

// False when the file could not be written whole.
inline bool write_wav(const std::string& path, const std::vector<float>& interleaved, int channels,
                      int rate) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
    const bool written = sf_writef_float(file, interleaved.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

}  // namespace orvella::test
