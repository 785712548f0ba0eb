// The plug-in under a CLAP host and orvella-process give the same samples for the same changes:
// value events inside host blocks and --change at the same frames split the blocks alike.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "clap/clap_test_host.h"

namespace orvella::test {
namespace {

struct Change {
    std::uint32_t frame;
    const char* id;
    const char* text;
};

std::vector<float> read_wav(const std::string& path, int& channels) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    channels = info.channels;
    return samples;
}

void write_wav(const std::string& path, const std::vector<float>& interleaved, int channels, int rate) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(file);
}

TEST(ClapToolMatch, ValueEventsMidBlockEqualChangesOfTheTool) {
    constexpr int RATE = 44100;
    constexpr std::uint32_t FRAMES = 5000;
    constexpr std::uint32_t BLOCK = 512;
    const Change set_before[] = {{0, "volume", "-6 dB"}, {0, "analog", "On"}};
    const Change changes[] = {{700, "tilt", "6 dB"},     {1500, "low_slope", "3"},
                              {1500, "bass", "-4.5 dB"}, {2048, "saturation", "25 %"},
                              {3001, "bypass", "On"},    {4000, "bypass", "Off"}};

    std::mt19937 random(42);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> interleaved(FRAMES * 2);
    for (std::uint32_t i = 0; i < FRAMES; ++i) {
        interleaved[2 * i] = 0.5f * std::sin(0.031f * static_cast<float>(i)) + noise(random);
        interleaved[2 * i + 1] = noise(random);
    }
    const auto dir = std::filesystem::temp_directory_path() / ("orvella-clap-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string in_path = (dir / "in.wav").string(), out_path = (dir / "out.wav").string();
    write_wav(in_path, interleaved, 2, RATE);

    std::string command = std::string("'") + ORVELLA_PROCESS_TOOL + "'";
    for (const Change& c : set_before) command += std::string(" --set '") + c.id + "=" + c.text + "'";
    for (const Change& c : changes)
        command += " --change '" + std::to_string(c.frame) + ":" + c.id + "=" + c.text + "'";
    command += " '" + in_path + "' '" + out_path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int channels = 0;
    const std::vector<float> expected = read_wav(out_path, channels);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(expected.size(), interleaved.size());

    TestHost host;
    PluginHandle plugin(host);
    const auto host_value = [&](const Change& c) {
        double v = 0;
        EXPECT_TRUE(plugin.params().text_to_value(plugin.get(), fnv_id(c.id), c.text, &v)) << c.text;
        return v;
    };
    InputEvents before;
    for (const Change& c : set_before) before.add(value_event(fnv_id(c.id), host_value(c)));
    plugin.params().flush(plugin.get(), before.get(), nullptr);
    plugin.activate(RATE, BLOCK);
    plugin.start();

    std::vector<float> actual(interleaved.size());
    for (std::uint32_t start = 0; start < FRAMES; start += BLOCK) {
        const std::uint32_t n = std::min(BLOCK, FRAMES - start);
        AudioBlock block(2, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            block.in[0][i] = interleaved[2 * (start + i)];
            block.in[1][i] = interleaved[2 * (start + i) + 1];
        }
        InputEvents events;
        for (const Change& c : changes)
            if (c.frame >= start && c.frame < start + n)
                events.add(value_event(fnv_id(c.id), host_value(c), c.frame - start));
        const clap_process_t p = block.process(events.get());
        ASSERT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
        for (std::uint32_t i = 0; i < n; ++i) {
            actual[2 * (start + i)] = block.out[0][i];
            actual[2 * (start + i) + 1] = block.out[1][i];
        }
    }
    for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "sample " << i;
    // The changes were audible: the output is not simply the input.
    EXPECT_NE(actual, interleaved);
}

}  // namespace
}  // namespace orvella::test
