#pragma once
// What the Windows plug-in is held against: sounds and pictures that the Linux build's own tools
// make. linux_reference_requests (a Windows program) writes the inputs and a list of tool commands
// into the reference folder; run_linux_tools.cmake runs those commands with the Linux build's
// orvella-process and orvella-render; clap_host_tests then loads the Windows DLL and compares.

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/wav_file.h"

namespace orvella::test {

// The largest difference allowed between a sample of the two builds (-120 dBFS). Measured: at most
// 1.2e-10, in one sample of the 118,000 of these cases; the others are equal.
constexpr float SOUND_TOLERANCE = 1e-6f;

// A parameter change at a frame, in the text a user types ("6 dB"); frame 0 is a setting before
// processing starts.
struct TextChange {
    std::uint32_t frame;
    const char* id;
    const char* text;
};

// One file through the equaliser: the tool's --set and --change against the DLL's value events at
// the same frames, in host blocks of the same size.
struct ProcessCase {
    const char* name;
    int rate;
    int channels;
    std::uint32_t frames;
    std::uint32_t block;
    std::vector<TextChange> settings;
    std::vector<TextChange> changes;

    std::string input_file() const { return std::string(name) + "-in.wav"; }
    std::string output_file() const { return std::string(name) + "-linux.wav"; }
};

inline const std::array<ProcessCase, 3> PROCESS_CASES{{
    {"changes-44100",
     44100,
     2,
     20000,
     512,
     {{0, "volume", "-6 dB"}, {0, "analog", "On"}},
     {{700, "tilt", "6 dB"},
      {1500, "low_slope", "3"},
      {1500, "bass", "-4.5 dB"},
      {2048, "saturation", "25 %"},
      {3001, "bypass", "On"},
      {4000, "bypass", "Off"},
      {9000, "pivot", "300 Hz"},
      {12000, "high_cut", "5000 Hz"}}},
    {"steep-48000",
     48000,
     2,
     24000,
     64,
     {{0, "low_cut", "120 Hz"},
      {0, "high_cut", "9000 Hz"},
      {0, "low_slope", "4"},
      {0, "high_slope", "4"},
      {0, "tilt", "-4 dB"},
      {0, "saturation", "60 %"},
      {0, "analog", "On"}},
     {{5000, "q", "2"}, {10000, "bass", "6 dB"}, {10000, "bass_q", "1.5"}}},
    {"mono-96000",
     96000,
     1,
     30000,
     1000,
     {{0, "tilt", "3 dB"}, {0, "pivot", "2000 Hz"}, {0, "volume", "3 dB"}},
     {{7777, "low_cut", "60 Hz"}, {7777, "low_slope", "2"}, {20000, "analog", "On"}}},
}};

// The input of a case, interleaved: a sine under noise on the first channel, noise on the second,
// loud enough to reach the saturation.
inline std::vector<float> reference_input(const ProcessCase& c) {
    std::mt19937 random(static_cast<std::uint32_t>(c.rate));
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> samples(static_cast<std::size_t>(c.frames) * static_cast<std::size_t>(c.channels));
    for (std::uint32_t i = 0; i < c.frames; ++i) {
        const auto frame = static_cast<std::size_t>(i) * static_cast<std::size_t>(c.channels);
        samples[frame] = 0.6f * std::sin(0.031f * static_cast<float>(i)) + noise(random);
        if (c.channels == 2) samples[frame + 1] = noise(random);
    }
    return samples;
}

// The editor's picture of a state, against orvella-render --png with the same settings and scale.
struct PictureCase {
    const char* name;
    double scale;
    std::vector<TextChange> settings;

    std::string file() const { return std::string(name) + "-linux.png"; }
};

inline const std::array<PictureCase, 3> PICTURE_CASES{{
    {"default", 1.0, {}},
    {"scaled", 2.0, {}},
    {"settings",
     1.0,
     {{0, "tilt", "6 dB"},
      {0, "analog", "On"},
      {0, "low_slope", "3"},
      {0, "low_cut", "200 Hz"},
      {0, "bypass", "On"}}},
}};

}  // namespace orvella::test
