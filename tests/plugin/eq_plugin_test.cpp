/*
 * Runs the whole plug-in block by block and checks its output samples, peak cell, analyser ring
 * and engine state. The usual order is to set parameters, call initialise with the rate, call
 * reset, then process. Processing overwrites the caller's buffers, so tests that need the input
 * later keep a copy or generate it again. Expected results come from a separately driven engine,
 * from a second plug-in fed clean input, or from the frames in the ring.
 */
#include "plugin/eq_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "settings/block_settings.h"

namespace orvella {
namespace {

// Besides serving as bad input, NaN marks a table entry whose expected peak has to be computed
// from the output.
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
constexpr float INF_F = std::numeric_limits<float>::infinity();

// The phase is in radians and the time base is fixed at 48000 Hz. At another plug-in rate the
// samples are still valid test data, but the pitch is no longer the one named.
std::vector<float> tone(std::size_t n, double hz, double amplitude, double phase = 0.0) {
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(
            amplitude * std::sin(6.283185307179586 * hz * static_cast<double>(i) / 48000.0 + phase));
    }
    return out;
}

void process_stereo(EqPlugin& plugin, float* left, float* right, std::size_t n) {
    std::array<float*, 2> channels{left, right};
    plugin.process(channels, n);
}

void process_mono(EqPlugin& plugin, float* samples, std::size_t n) {
    std::array<float*, 1> channels{samples};
    plugin.process(channels, n);
}

// Comparing bit patterns is stricter than comparing floats: it tells 0.0 from -0.0 and lets a NaN
// match an identical NaN, which == would not.
std::uint32_t bits(float x) {
    return std::bit_cast<std::uint32_t>(x);
}

TEST(EqPlugin, CreationSharesCellsAtTheirInitialValues) {
    EqPlugin plugin;
    EXPECT_EQ(plugin.peak()->load(), 0.0f);
    EXPECT_EQ(plugin.sample_rate()->load(), 48000.0f);
    EXPECT_EQ(plugin.ring()->write_count(), 0u);
    EXPECT_EQ(from_params(*plugin.params()), BlockSettings{});

    // An editor's references keep the shared members alive after the plug-in is gone.
    std::shared_ptr<AnalyserRing> ring;
    std::shared_ptr<OutputPeak> peak;
    {
        // The plug-in dies at the end of this scope, while the ring and peak pointers declared
        // outside go on holding their objects. The 64 frames cover more than one 48-sample period
        // of the tone, so the peak must come close to the 0.5 amplitude.
        EqPlugin gone;
        ring = gone.ring();
        peak = gone.peak();
        gone.initialise(48000.0f);
        gone.reset();
        std::vector<float> l = tone(64, 1000.0, 0.5), r = l;
        process_stereo(gone, l.data(), r.data(), l.size());
    }
    EXPECT_EQ(ring->write_count(), 64u);
    EXPECT_GT(peak->load(), 0.4f);
}

// Drives a separate engine exactly as a host-driven plug-in should (snapshot and update every
// block, then frame by frame) and compares outputs, ring frames and peaks bit for bit.
TEST(EqPlugin, StereoBlocksMatchTheEngineFrameByFrame) {
    EqPlugin plugin;
    EqParams& p = *plugin.params();
    p.tilt.set_plain(6.0f);
    p.low_cut.set_plain(80.0f);
    p.saturation.set_plain(40.0f);
    plugin.initialise(44100.0f);
    plugin.reset();

    // The reference starts from the same rate and settings as the plug-in; any difference in the
    // starting state would show up in the bit comparison.
    ToneEngine reference;
    reference.reset(44100.0, from_params(p));

    const std::vector<float> in_l = tone(3000, 440.0, 0.8), in_r = tone(3000, 3100.0, 0.6, 1.0);
    std::vector<float> l = in_l, r = in_r;
    std::size_t pos = 0;
    // Block lengths include an empty block and one change of parameters between blocks.
    for (std::size_t len : {512u, 0u, 1u, 700u, 1787u}) {
        // The lengths add up to 3000, the size of the buffers. After 512, 0 and 1 frames the
        // position is 513, so the volume changes just before the 700-frame block. Changing the
        // lengths without this number would skip the change, and the final volume check would
        // fail.
        if (pos == 513) p.volume.set_plain(-9.0f);
        plugin.process({std::array<float*, 2>{l.data() + pos, r.data() + pos}}, len);
        // The update runs for the empty block too, matching the plug-in's once-per-block snapshot.
        reference.update(from_params(p));
        // The expected peak starts at zero for each block because the cell holds the latest
        // block's peak, not a running maximum. The empty block therefore expects 0.
        float peak = 0.0f;
        for (std::size_t i = pos; i < pos + len; ++i) {
            // Input is read from the untouched copies, since l and r already hold the plug-in's
            // output here.
            const StereoFrame want = reference.process_frame(in_l[i], in_r[i]);
            ASSERT_EQ(bits(l[i]), bits(want.left)) << i;
            ASSERT_EQ(bits(r[i]), bits(want.right)) << i;
            ASSERT_EQ(plugin.ring()->frame(i), AnalyserRing::pack(want.left, want.right)) << i;
            peak = std::max({peak, std::fabs(want.left), std::fabs(want.right)});
        }
        EXPECT_EQ(plugin.peak()->load(), peak) << "block at " << pos;
        pos += len;
    }
    EXPECT_EQ(plugin.ring()->write_count(), pos);
    EXPECT_EQ(plugin.engine().target().volume_db, -9.0);
}

TEST(EqPlugin, MonoWritesLeftOnlyWhileRingAndPeakSeeBothSides) {
    // With Analog on the two sides differ (per-channel tolerances and noise), so the unheard right
    // side sometimes carries the block's peak.
    EqPlugin plugin;
    plugin.params()->analog.set_plain(1.0f);
    plugin.params()->tilt.set_plain(9.0f);
    plugin.params()->bass.set_plain(-7.0f);
    plugin.initialise(48000.0f);
    plugin.reset();

    // Short blocks give 200 separate peaks to compare, which makes it likely that some of them
    // come from the right side. The count at the end proves that it happened, as otherwise a peak
    // taken from the left alone could pass.
    const std::size_t block = 32;
    const std::vector<float> in = tone(block * 200, 5000.0, 0.9);
    std::vector<float> buf = in;
    int right_louder = 0;
    for (std::size_t b = 0; b < 200; ++b) {
        process_mono(plugin, buf.data() + b * block, block);
        float max_l = 0.0f, max_r = 0.0f;
        for (std::size_t i = b * block; i < (b + 1) * block; ++i) {
            // The ring holds both sides packed in one value, the only place where this test can
            // see the right output of a mono block.
            const std::uint64_t f = plugin.ring()->frame(i);
            ASSERT_EQ(bits(buf[i]), bits(AnalyserRing::left_of(f))) << i;
            max_l = std::max(max_l, std::fabs(AnalyserRing::left_of(f)));
            max_r = std::max(max_r, std::fabs(AnalyserRing::right_of(f)));
        }
        EXPECT_EQ(plugin.peak()->load(), std::max(max_l, max_r)) << "block " << b;
        right_louder += max_r > max_l;
    }
    EXPECT_GT(right_louder, 0) << "no block had its peak on the right side; the case is not shown";
    EXPECT_EQ(plugin.ring()->write_count(), in.size());
}

TEST(EqPlugin, PeakSkipsNotANumberAndKeepsInfinity) {
    struct Case {
        const char* name;
        std::vector<float> left, right;
        float volume_db;
        float expected_peak;  // NaN: the largest non-NaN output magnitude, computed below
    };
    const std::vector<float> quiet = tone(64, 1000.0, 0.25);
    const std::vector<float> all_nan(64, NAN_F);
    std::vector<float> nan_midway = quiet;
    nan_midway[20] = NAN_F;
    std::vector<float> huge = quiet;
    huge[10] = 3.0e38f;  // finite in, beyond f32 after +12 dB
    // In the last row +12 dB is a factor of about 3.98, so 3.0e38 becomes about 1.2e39, above the
    // largest float of about 3.4e38. With nothing but NaN in the output, the peak stays at its
    // starting value of 0.
    const Case cases[] = {
        {"NaN on the left only", nan_midway, quiet, 0.0f, NAN_F},
        {"all NaN", all_nan, all_nan, 0.0f, 0.0f},
        {"overflow to infinity", huge, quiet, 12.0f, INF_F},
    };
    for (const Case& c : cases) {
        // A new plug-in for each case keeps filter state and peak from carrying over to the next.
        EqPlugin plugin;
        plugin.params()->volume.set_plain(c.volume_db);
        plugin.initialise(48000.0f);
        plugin.reset();
        std::vector<float> l = c.left, r = c.right;
        process_stereo(plugin, l.data(), r.data(), l.size());
        float expected = c.expected_peak;
        // The marker must be replaced before the final comparison, because NaN equals nothing,
        // itself included. The index 20 checked below is where the first case placed its NaN, and
        // the 0.2 bound ensures that a real peak was there to be found.
        if (std::isnan(expected)) {
            expected = 0.0f;
            for (const auto* side : {&l, &r}) {
                for (float x : *side) {
                    if (!std::isnan(x)) expected = std::max(expected, std::fabs(x));
                }
            }
            ASSERT_TRUE(std::isnan(l[20])) << "the case needs a NaN in the output";
            ASSERT_GT(expected, 0.2f);
        }
        EXPECT_EQ(plugin.peak()->load(), expected) << c.name;
    }
}

// Two plug-ins with equal settings get the same four blocks, except for one bad sample in block 1
// of the first. Steep filters and saturation are switched on so that there is plenty of internal
// state which a NaN or infinity could linger in.
TEST(EqPlugin, NonFiniteInputLeavesNoTraceAfterItsBlock) {
    struct Case {
        const char* name;
        std::size_t channels;
        float bad;
        std::size_t at;  // frame within the 64-frame block
    };
    // A bad value on frame 63 leaves no later frame in its block, so the very next frame processed
    // belongs to block 2 and must already be finite.
    const Case cases[] = {{"NaN mid-block, stereo", 2, NAN_F, 20},
                          {"+inf on the last frame, stereo", 2, INF_F, 63},
                          {"-inf mid-block, mono", 1, -INF_F, 5},
                          {"NaN on the last frame, mono", 1, NAN_F, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EqPlugin poisoned, clean;
        for (EqPlugin* plugin : {&poisoned, &clean}) {
            EqParams& p = *plugin->params();
            p.tilt.set_plain(4.0f);
            p.bass.set_plain(3.0f);
            p.low_cut.set_plain(60.0f);
            p.low_slope.set_plain(4.0f);
            p.high_cut.set_plain(8000.0f);
            p.saturation.set_plain(70.0f);
            plugin->initialise(48000.0f);
            plugin->reset();
        }
        for (std::size_t b = 0; b < 4; ++b) {
            std::vector<float> l = tone(64, 700.0, 0.7, static_cast<double>(b)), r = tone(64, 90.0, 0.5);
            // The clean copies are taken before the bad sample is written, so the two inputs
            // differ in that sample alone.
            std::vector<float> l_clean = l, r_clean = r;
            if (b == 1) l[c.at] = c.bad;
            if (c.channels == 2) {
                process_stereo(poisoned, l.data(), r.data(), 64);
                process_stereo(clean, l_clean.data(), r_clean.data(), 64);
                for (std::size_t i = 0; i < 64; ++i)  // the other channel never saw it
                    ASSERT_EQ(bits(r[i]), bits(r_clean[i])) << "block " << b << " frame " << i;
            } else {
                process_mono(poisoned, l.data(), 64);
                process_mono(clean, l_clean.data(), 64);
            }
            for (std::size_t i = 0; i < 64; ++i) {
                // Before the bad frame the outputs must match exactly. The remaining frames of
                // block 1 fall under no branch and carry no condition. From block 2 on the output
                // has to be finite, but need not equal the clean run, whose filters have a
                // different history.
                if (b < 1 || (b == 1 && i < c.at)) {
                    ASSERT_EQ(bits(l[i]), bits(l_clean[i])) << "block " << b << " frame " << i;
                } else if (b == 1 && i == c.at) {
                    EXPECT_FALSE(std::isfinite(l[i])) << "the sample passes through";
                } else if (b > 1) {
                    ASSERT_TRUE(std::isfinite(l[i])) << "block " << b << " frame " << i << ": " << l[i];
                }
            }
        }
    }
}

TEST(EqPlugin, EmptyBlockUpdatesEngineAndOverwritesPeak) {
    EqPlugin plugin;
    plugin.initialise(48000.0f);
    plugin.reset();
    std::vector<float> l = tone(256, 1000.0, 0.7), r = l;
    process_stereo(plugin, l.data(), r.data(), l.size());
    // Without a clearly nonzero peak here, the zero expected after an empty block would prove
    // nothing.
    ASSERT_GT(plugin.peak()->load(), 0.6f);

    plugin.params()->bass.set_plain(5.0f);
    // A block without frames must work with one channel, two channels and an empty channel list.
    for (const std::size_t channels : {1u, 2u, 0u}) {
        std::array<float*, 2> ptrs{l.data(), r.data()};
        plugin.process(std::span<float* const>(ptrs.data(), channels), 0);
        EXPECT_EQ(plugin.peak()->load(), 0.0f);
    }
    EXPECT_EQ(plugin.engine().target().bass_db, 5.0);
    // 960 frames are 20 ms at 48000 Hz. The full count shows that the empty blocks started the
    // ramp towards the new bass value without using up any of it.
    EXPECT_EQ(plugin.engine().ramp_remaining(), 960u);  // the ramp waits for the next frames
    EXPECT_EQ(plugin.ring()->write_count(), 256u);
}

TEST(EqPlugin, InitialiseAndResetRestartTheEngineWithoutGlide) {
    EqPlugin plugin;
    plugin.initialise(96000.0f);
    EXPECT_EQ(plugin.sample_rate()->load(), 96000.0f);
    EXPECT_EQ(plugin.engine().sample_rate(), 96000.0);
    plugin.reset();

    std::vector<float> l = tone(5000, 200.0, 0.9), r = l;
    process_stereo(plugin, l.data(), r.data(), l.size());
    // Remembers one stored frame so that it can be compared after reset, which sets the write
    // count back to 0 but does not erase the ring's contents.
    const std::uint64_t before = plugin.ring()->frame(4321);

    // A restored state: new values, then initialise and reset put them in force at once.
    plugin.params()->tilt.set_plain(-4.0f);
    plugin.params()->high_slope.set_plain(3.0f);
    plugin.initialise(44100.0f);
    // Checked before reset is called: initialise alone must make the current settings equal the
    // new parameters, with no ramp left to run.
    EXPECT_EQ(plugin.engine().current(), from_params(*plugin.params()));
    EXPECT_EQ(plugin.engine().ramp_remaining(), 0u);

    // Initialise leaves the peak and the ring for reset to clear.
    EXPECT_GT(plugin.peak()->load(), 0.0f);
    EXPECT_EQ(plugin.ring()->write_count(), 5000u);

    // A host reset: peak 0, count 0, old frames kept, engine at the rate initialise stored.
    process_stereo(plugin, l.data(), r.data(), 100);
    // Bass changes with no block in between, so the engine has not seen the new value when reset
    // runs. Reset must read the parameters itself and jump to them.
    plugin.params()->bass.set_plain(3.0f);
    plugin.reset();
    EXPECT_EQ(plugin.peak()->load(), 0.0f);
    EXPECT_EQ(plugin.ring()->write_count(), 0u);
    EXPECT_EQ(plugin.ring()->frame(4321), before);
    EXPECT_EQ(plugin.engine().sample_rate(), 44100.0);
    EXPECT_EQ(plugin.engine().current(), from_params(*plugin.params()));
    EXPECT_EQ(plugin.engine().ramp_remaining(), 0u);
}

TEST(EqPlugin, ChannelsBeyondTheSecondAreLeftAlone) {
    EqPlugin plugin;
    plugin.params()->volume.set_plain(-6.0f);
    plugin.initialise(48000.0f);
    plugin.reset();
    // The first two channels start equal and Analog is off by default, so their outputs must stay
    // equal. The third is compared with a newly generated tone, and the difference between b and c
    // shows that the -6 dB gain was really applied to the second channel.
    std::vector<float> a = tone(128, 500.0, 0.5), b = a, c = a;
    std::array<float*, 3> ptrs{a.data(), b.data(), c.data()};
    plugin.process(ptrs, 128);
    EXPECT_EQ(c, tone(128, 500.0, 0.5));
    EXPECT_NE(b, c);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace orvella
