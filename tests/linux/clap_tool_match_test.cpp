// The plug-in under a CLAP host and orvella-process give the same samples for the same changes:
// value events inside host blocks and --change at the same frames split the blocks alike; and both
// recover alike from NaN and infinite input samples.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "clap/clap_test_host.h"
#include "support/wav_file.h"

namespace orvella::test {
namespace {

// The frame counts from the start of the whole signal, not of a host block. Settings made before
// the first sample carry frame 0, which the --set code does not read. The tool gets the text on
// its command line, and the plug-in turns the same text into a value with text_to_value.
struct Change {
    std::uint32_t frame;
    const char* id;
    const char* text;
};

TEST(ClapToolMatch, ValueEventsMidBlockEqualChangesOfTheTool) {
    constexpr int RATE = 44100;
    constexpr std::uint32_t FRAMES = 5000;
    constexpr std::uint32_t BLOCK = 512;
    const Change set_before[] = {{0, "volume", "-6 dB"}, {0, "analog", "On"}};
    // Keep these sorted by frame: they are added to a block's event list in this order, and CLAP
    // wants events in time order. The frames cover different cases: 700 falls inside a block, two
    // changes share 1500, and 2048 (4 * 512) is the first frame of a block.
    const Change changes[] = {{700, "tilt", "6 dB"},     {1500, "low_slope", "3"},
                              {1500, "bass", "-4.5 dB"}, {2048, "saturation", "25 %"},
                              {3001, "bypass", "On"},    {4000, "bypass", "Off"}};

    // The fixed seed repeats the same noise on each run, so a mismatch can be reproduced.
    std::mt19937 random(42);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> interleaved(FRAMES * 2);
    for (std::uint32_t i = 0; i < FRAMES; ++i) {
        // The left channel stays within 0.5 + 0.3 = 0.8, and the right one holds noise alone, so
        // swapped channels would show up as a mismatch.
        interleaved[2 * i] = 0.5f * std::sin(0.031f * static_cast<float>(i)) + noise(random);
        interleaved[2 * i + 1] = noise(random);
    }
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("orvella-clap-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string in_path = (dir / "in.wav").string(), out_path = (dir / "out.wav").string();
    ASSERT_TRUE(write_wav(in_path, interleaved, 2, RATE));

    // Single quotes keep a value with spaces, such as "-6 dB", in one shell argument. No path, id
    // or text may therefore contain a single quote.
    std::string command = std::string("'") + ORVELLA_PROCESS_TOOL + "'";
    for (const Change& c : set_before) command += std::string(" --set '") + c.id + "=" + c.text + "'";
    // The first entry becomes --change '700:tilt=6 dB'.
    for (const Change& c : changes)
        command += " --change '" + std::to_string(c.frame) + ":" + c.id + "=" + c.text + "'";
    command += " '" + in_path + "' '" + out_path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const WavFile output = read_wav(out_path);
    // A reference into output, which has to live until the last comparison. The files can go now
    // because the samples are in memory.
    const std::vector<float>& expected = output.samples;
    std::filesystem::remove_all(dir);
    ASSERT_EQ(output.channels, 2);
    // The sample loop at the end indexes both vectors with one counter, so the lengths must agree
    // first.
    ASSERT_EQ(expected.size(), interleaved.size());

    TestHost host;
    PluginHandle plugin(host);
    // EXPECT is used because ASSERT returns without a value, which a lambda returning double
    // cannot do. A failed conversion is recorded and the test goes on.
    const auto host_value = [&](const Change& c) {
        double v = 0;
        EXPECT_TRUE(plugin.params().text_to_value(plugin.get(), fnv_id(c.id), c.text, &v)) << c.text;
        return v;
    };
    InputEvents before;
    for (const Change& c : set_before) before.add(value_event(fnv_id(c.id), host_value(c)));
    // Flushing before activation puts the settings in place without processing audio, so that the
    // first block starts from them as the tool does with --set.
    plugin.params().flush(plugin.get(), before.get(), nullptr);
    plugin.activate(RATE, BLOCK);
    plugin.start();

    std::vector<float> actual(interleaved.size());
    for (std::uint32_t start = 0; start < FRAMES; start += BLOCK) {
        // 5000 frames make nine full blocks and a last one of 392.
        const std::uint32_t n = std::min(BLOCK, FRAMES - start);
        AudioBlock block(2, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            block.in[0][i] = interleaved[2 * (start + i)];
            block.in[1][i] = interleaved[2 * (start + i) + 1];
        }
        InputEvents events;
        // The window is half open, so a change at a block boundary goes to one block: 2048 is left
        // out of the block starting at 1536 and lands at offset 0 of the next. Event times count
        // from the block's start, so 700 becomes 700 - 512 = 188.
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
    // The comparison is exact, without a tolerance, and stops at the first difference. The index
    // is interleaved: sample 1401 is the right channel of frame 700.
    for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "sample " << i;
    // The changes were audible: the output is not simply the input.
    EXPECT_NE(actual, interleaved);
}

// Runs the tool with --set for each setting on an interleaved stereo file at 48 kHz.
std::vector<float> tool_output(const std::vector<Change>& settings, const std::vector<float>& interleaved,
                               const std::string& name) {
    // The name separates several runs within one process, which the process id alone cannot do.
    const auto dir =
        std::filesystem::temp_directory_path() / ("orvella-clap-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    const std::string in_path = (dir / "in.wav").string(), out_path = (dir / "out.wav").string();
    EXPECT_TRUE(write_wav(in_path, interleaved, 2, 48000));
    std::string command = std::string("'") + ORVELLA_PROCESS_TOOL + "'";
    for (const Change& c : settings) command += std::string(" --set '") + c.id + "=" + c.text + "'";
    command += " '" + in_path + "' '" + out_path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    WavFile out = read_wav(out_path);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(out.channels, 2);
    return out.samples;
}

// The same through a fresh plug-in instance in 512-frame host blocks.
std::vector<float> plugin_output(const std::vector<Change>& settings, const std::vector<float>& interleaved) {
    constexpr std::uint32_t BLOCK = 512;
    TestHost host;
    PluginHandle plugin(host);
    InputEvents before;
    for (const Change& c : settings) {
        double v = 0;
        EXPECT_TRUE(plugin.params().text_to_value(plugin.get(), fnv_id(c.id), c.text, &v)) << c.text;
        before.add(value_event(fnv_id(c.id), v));
    }
    plugin.params().flush(plugin.get(), before.get(), nullptr);
    // The rate must match the one tool_output writes into its file, or the two outputs could not
    // be compared.
    plugin.activate(48000.0, BLOCK);
    plugin.start();
    const auto frames = static_cast<std::uint32_t>(interleaved.size() / 2);
    std::vector<float> out(interleaved.size());
    for (std::uint32_t start = 0; start < frames; start += BLOCK) {
        const std::uint32_t n = std::min(BLOCK, frames - start);
        AudioBlock block(2, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            block.in[0][i] = interleaved[2 * (start + i)];
            block.in[1][i] = interleaved[2 * (start + i) + 1];
        }
        const clap_process_t p = block.process();
        EXPECT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
        for (std::uint32_t i = 0; i < n; ++i) {
            out[2 * (start + i)] = block.out[0][i];
            out[2 * (start + i) + 1] = block.out[1][i];
        }
    }
    return out;
}

// NaN is unequal to itself, so comparing float vectors would fail even on identical output that
// holds NaN. Comparing bit patterns avoids this and also tells 0.0 from -0.0.
std::vector<std::uint32_t> bits(const std::vector<float>& samples) {
    std::vector<std::uint32_t> b;
    for (const float x : samples) b.push_back(std::bit_cast<std::uint32_t>(x));
    return b;
}

TEST(ClapToolMatch, NonFiniteInputPassesAndFromTheNextBlockOnTheOutputIsFinite) {
    // BLOCK must equal the block size in plugin_output, because the checks below work out from it
    // where a poisoned block ends.
    constexpr std::size_t FRAMES = 4000, BLOCK = 512;
    // Every stage runs; Analog stays off so that the output does not depend on the engine's seed.
    const std::vector<Change> every_stage = {
        {0, "tilt", "6"},        {0, "bass", "4"},       {0, "low_cut", "80"},    {0, "low_slope", "4"},
        {0, "high_cut", "9000"}, {0, "high_slope", "2"}, {0, "saturation", "50"}, {0, "volume", "-3"}};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    std::vector<float> clean(FRAMES * 2);
    for (std::size_t i = 0; i < FRAMES; ++i) {
        clean[2 * i] = 0.5f * std::sin(0.057f * static_cast<float>(i)) + noise(random);
        clean[2 * i + 1] = 0.5f * std::sin(0.011f * static_cast<float>(i)) + noise(random);
    }
    struct Poison {
        std::size_t frame;
        std::size_t channel;
        float value;
    };
    constexpr float NAN_SAMPLE = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF_SAMPLE = std::numeric_limits<float>::infinity();
    // 1535 and 3071 end a block: the saturation stage remembers them into the next one.
    const Poison poisons[] = {
        {300, 0, INF_SAMPLE}, {1535, 0, NAN_SAMPLE}, {3071, 1, -INF_SAMPLE}, {2222, 1, NAN_SAMPLE}};
    std::vector<float> poisoned = clean;
    // Frame 1535 of channel 0 is index 3070, and frame 3071 of channel 1 is index 6143.
    for (const Poison& p : poisons) poisoned[2 * p.frame + p.channel] = p.value;

    // The clean run is also the reference for the frames ahead of the first poison.
    const std::vector<float> clean_out = plugin_output(every_stage, clean);
    EXPECT_EQ(bits(clean_out), bits(tool_output(every_stage, clean, "clean")));
    const std::vector<float> out = plugin_output(every_stage, poisoned);
    EXPECT_EQ(bits(out), bits(tool_output(every_stage, poisoned, "poisoned")));

    for (std::size_t c = 0; c < 2; ++c) {
        // FRAMES stands for "no poison on this channel". The minimum is needed because the list is
        // not in frame order: channel 1 has 3071 before 2222, and 2222 must win.
        std::size_t first_poison = FRAMES;
        for (const Poison& p : poisons)
            if (p.channel == c) first_poison = std::min(first_poison, p.frame);
        for (std::size_t i = 0; i < FRAMES; ++i) {
            const float y = out[2 * i + c];
            bool in_poisoned_block = false;
            for (const Poison& p : poisons) {
                if (p.channel != c) continue;
                if (i == p.frame) {
                    EXPECT_FALSE(std::isfinite(y)) << "the sample itself passes, frame " << i;
                }
                // This marks the frames from the poison to the end of its block, where later
                // samples may be finite or not. For 2222 the end is (2222 / 512 + 1) * 512 = 2560;
                // for 1535 it is 1536, so just that one frame is excused.
                in_poisoned_block |= i >= p.frame && i < (p.frame / BLOCK + 1) * BLOCK;
            }
            if (i < first_poison) {
                // Each channel is judged by its own poisons, so the infinity at frame 300 on the
                // left must not change a bit on the right before frame 2222.
                ASSERT_EQ(std::bit_cast<std::uint32_t>(y), std::bit_cast<std::uint32_t>(clean_out[2 * i + c]))
                    << "channel " << c << " frame " << i;
            } else if (!in_poisoned_block) {
                // After a poison the output has to be finite but need not equal the clean run.
                ASSERT_TRUE(std::isfinite(y)) << "channel " << c << " frame " << i << ": " << y;
            }
        }
    }
}

}  // namespace
}  // namespace orvella::test
