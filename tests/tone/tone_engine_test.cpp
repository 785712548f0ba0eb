/*
 * Exercises a stereo tone engine sample by sample: neutral and bypass pass-through, ramps,
 * redesign timing, noise draws and measured frequency response. ScalarEngine recomputes the same
 * signal path in plain loops and serves as the bit-exact reference, while signal() and
 * busy_settings() supply repeatable input and a demanding setup. Control runs through reset, which
 * designs at once, or update, which sets a target and starts a ramp; each processed frame then
 * advances that ramp before it filters. The random streams belong to an engine and survive reset,
 * so tests that compare two engines must first copy the generator or the whole engine.
 */
#include "tone/tone_engine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <numbers>
#include <vector>

#include "filters/response.h"

namespace orvella {
namespace {

// Most frame counts below follow from this rate: a 20 ms ramp is 0.02 * 48000 = 960 frames.
constexpr double FS = 48000.0;

// A pure function of n and channel, so a test can call it again for the expected value instead of
// storing the input. The amplitudes add up to 0.9, which keeps it below full scale, and the
// channel offset makes left and right differ.
float signal(int n, int channel) {
    return static_cast<float>(0.5 * std::sin(0.021 * n + channel) + 0.3 * std::sin(0.77 * n) +
                              0.1 * std::sin(2.9 * n + 0.5 * channel));
}

// Leaves only eq_mix at its default. An analog_amount of 1.0 lies above the 0.5 threshold in
// update, so a later change of settings also redraws the tolerances.
BlockSettings busy_settings() {
    BlockSettings s;
    s.tilt_db = 4.5;
    s.pivot_hz = 1200.0;
    s.bass_db = -3.0;
    s.tilt_q = 0.9;
    s.bass_q = 1.4;
    s.low_cut_hz = 90.0;
    s.high_cut_hz = 9000.0;
    s.volume_db = -2.0;
    s.analog_amount = 1.0;
    s.saturation_amount = 0.5;
    s.low_slope = 4;
    s.high_slope = 2;
    return s;
}

// The engine's algorithm in plain scalar form, channel after channel, built from the public
// pieces; the engine's stereo vectors and design caches must reproduce it bit for bit.
struct ScalarEngine {
    std::array<std::array<BiquadState, 3>, 2> state{};
    std::array<ToneSections, 2> sections{};
    ChannelRng rng{};
    // The tolerance in use glides towards tolerance_target during a ramp, in step with the
    // settings.
    ChannelTolerance tolerance{}, tolerance_target{};
    std::array<double, 2> sat_prev{};
    double fs = 0.0;
    BlockSettings current, target;
    CutFilter low, high;
    // ramp is the number of frames still to glide, 0 when settled; counter runs from 0 to 7 and
    // picks the frames that may redesign.
    std::uint64_t ramp = 0, counter = 0;
    double gain = 1.0;

    // Leaves rng alone, so a reset continues the random streams. The tolerances are cleared before
    // redesign, which makes the first design the nominal one even with Analog on.
    void reset(double rate, const BlockSettings& s) {
        fs = rate;
        current = target = s;
        ramp = counter = 0;
        state = {};
        tolerance = tolerance_target = {};
        sat_prev = {};
        low.reset(s.low_slope);
        high.reset(s.high_slope);
        redesign();
    }
    // Designs from current, not target, so a design made during a ramp belongs to the values
    // reached so far. The output gain changes only here too, in steps, not on each frame of a
    // ramp.
    void redesign() {
        for (std::size_t c = 0; c < 2; ++c) sections[c] = design_tone_sections(current, fs, tolerance[c]);
        low.design(fs, current.low_cut_hz, PassKind::high_pass);
        high.design(fs, current.high_cut_hz, PassKind::low_pass);
        gain = std::pow(10.0, current.volume_db / 20.0);
    }
    void update(const BlockSettings& s) {
        // Compares with target, not current: sending the same settings again during a ramp neither
        // restarts it nor draws random numbers.
        if (s == target) return;
        // Must run before target is overwritten, because it needs both the old and the new gains
        // of the three sections: minus tilt, plus tilt and bass.
        redraw_tolerances(rng, tolerance_target, {-target.tilt_db, target.tilt_db, target.bass_db},
                          {-s.tilt_db, s.tilt_db, s.bass_db}, s.analog_amount > 0.5);
        target = s;
        // Starts a full-length ramp even if one was under way. The cast truncates, and the floor
        // of 1 keeps very low rates from getting no ramp at all.
        ramp = static_cast<std::uint64_t>(std::max(0.02 * fs, 1.0));
    }
    StereoFrame frame(float l, float r) {
        if (ramp > 0) {
            // Moving 1/remaining of the distance left gives a straight line. From 960, the first
            // step covers 1/960 of the way, the next 1/959 of the remaining 959/960, which is
            // 1/960 again; at the last step h is 1 and the target is reached.
            const double h = 1.0 / static_cast<double>(ramp);
            // The two slopes are missing from this list because they are whole-number choices;
            // they are crossfaded through the cut filters' weights instead.
            for (double BlockSettings::*f :
                 {&BlockSettings::tilt_db, &BlockSettings::pivot_hz, &BlockSettings::bass_db,
                  &BlockSettings::tilt_q, &BlockSettings::bass_q, &BlockSettings::low_cut_hz,
                  &BlockSettings::high_cut_hz, &BlockSettings::volume_db, &BlockSettings::eq_mix,
                  &BlockSettings::analog_amount, &BlockSettings::saturation_amount})
                current.*f += (target.*f - current.*f) * h;
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t k = 0; k < 3; ++k)
                    tolerance[c][k] += (tolerance_target[c][k] - tolerance[c][k]) * h;
            low.ramp_weights(target.low_slope, h);
            high.ramp_weights(target.high_slope, h);
            // The decrement stands on the left of the || so that it happens on each ramp frame.
            // Testing for 0 makes the last frame redesign whatever the counter says, so the
            // filters end on the final values.
            if (--ramp == 0 || counter == 0) redesign();
        }
        // Advances outside ramps as well, so the redesign frames depend on the frames since reset,
        // not on when the ramp began.
        counter = (counter + 1) % 8;
        const float in[2] = {l, r};
        float out[2];
        for (int c = 0; c < 2; ++c) {
            const double x = in[c];
            const double a = current.analog_amount;
            double v = x;
            // One draw here and one after each of the three sections make four per channel and
            // frame. The order of draws and additions is part of the bit-exact match.
            if (a > 0) v += analog_noise(rng[c], a);
            for (std::size_t s = 0; s < 3; ++s) {
                v = tick(sections[c][s], state[c][s], v);
                if (a > 0) v += analog_noise(rng[c], a);
            }
            // The fade is 0 up to 20 Hz and 1 from 21 Hz; a corner of 20.4 Hz gives 0.4.
            v = low.process(c, v, std::min(1.0, std::max(0.0, current.low_cut_hz - 20.0)));
            // Mirrors the low cut at the top: 0 from 22000 Hz, 1 up to 21900 Hz, and 0.5 at 21950
            // Hz.
            v = high.process(c, v, std::min(1.0, std::max(0.0, (22000.0 - current.high_cut_hz) / 100.0)));
            v = saturate(sat_prev[c], v, current.saturation_amount);
            // In this form an eq_mix of 0 returns a finite x exactly, as the difference is
            // multiplied away.
            out[c] = static_cast<float>((v * gain - x) * current.eq_mix + x);
        }
        return {out[0], out[1]};
    }
};

TEST(ToneEngine, FreshEngineIsNeutral) {
    ToneEngine e;
    EXPECT_EQ(e.current(), BlockSettings{});
    EXPECT_EQ(e.target(), BlockSettings{});
    EXPECT_EQ(e.sample_rate(), 48000.0);
    EXPECT_EQ(e.output_gain(), 1.0);
    EXPECT_EQ(e.ramp_remaining(), 0u);
    for (const ToneSections& ch : e.tone_sections())
        for (const Biquad& b : ch) EXPECT_EQ(b, Biquad{});
    EXPECT_EQ(e.low_cut_filter().weights(), (CutFilter::Weights{1.0, 0.0, 0.0, 0.0, 0.0}));
    const StereoFrame y = e.process_frame(0.5f, -0.25f);
    EXPECT_EQ(y.left, 0.5f);
    EXPECT_EQ(y.right, -0.25f);
}

TEST(ToneEngine, MatchesTheScalarAlgorithmBitForBit) {
    ToneEngine engine;
    ScalarEngine ref;
    // Copied because each engine starts with streams of its own; without it the noise and
    // tolerances would differ from the first draw.
    ref.rng = engine.rng();
    BlockSettings s = busy_settings();
    engine.reset(44100.0, s);
    ref.reset(44100.0, s);

    // A change schedule that restarts ramps midway and moves every kind of field.
    const std::vector<std::pair<int, std::function<void(BlockSettings&)>>> changes{
        {700, [](BlockSettings& b) { b.tilt_db = -6.0; }},
        {1100,
         [](BlockSettings& b) {
             // At 44100 Hz a ramp takes 882 frames, so the one begun at 700 still has 482 to go
             // here.
             b.pivot_hz = 300.0;
             b.low_slope = 0;
         }},  // mid-ramp
        {3000,
         [](BlockSettings& b) {
             // Moves the bass gain by just 0.01 dB, a near-zero change for the tolerance redraw to
             // handle.
             b.bass_db = 0.01 - 3.0;
             b.high_cut_hz = 21950.0;
         }},
        {4200,
         [](BlockSettings& b) {
             b.analog_amount = 0.0;
             b.saturation_amount = 0.0;
         }},
        {5500,
         [](BlockSettings& b) {
             // The next change, 400 frames later, turns the mix back before this ramp has
             // finished.
             b.eq_mix = 0.0;
             b.volume_db = 6.0;
             b.tilt_q = 3.0;
         }},
        {5900,
         [](BlockSettings& b) {
             b.eq_mix = 1.0;
             b.analog_amount = 1.0;
             b.low_cut_hz = 20.0;
         }},
        {7000,
         [](BlockSettings& b) {
             b.saturation_amount = 1.0;
             b.bass_q = 0.3;
             b.high_slope = 4;
         }},
    };
    std::size_t next = 0;
    // The change frames are multiples of 100, so each lands on a block start. Blocks without a
    // change still call update, which must then do nothing.
    for (int block = 0; block < 9000 / 100; ++block) {
        const int start = block * 100;
        while (next < changes.size() && changes[next].first <= start) changes[next++].second(s);
        engine.update(s);
        ref.update(s);
        for (int n = start; n < start + 100; ++n) {
            const StereoFrame a = engine.process_frame(signal(n, 0), signal(n, 1));
            const StereoFrame b = ref.frame(signal(n, 0), signal(n, 1));
            ASSERT_EQ(a.left, b.left) << "frame " << n;
            ASSERT_EQ(a.right, b.right) << "frame " << n;
        }
        // Comparing internals after each block pins a divergence to within 100 frames, even if it
        // is not yet audible.
        ASSERT_EQ(engine.tone_sections(), ref.sections) << block;
        ASSERT_EQ(engine.rng(), ref.rng);
        ASSERT_EQ(engine.current(), ref.current);
    }
    EXPECT_EQ(engine.tolerance(), ref.tolerance);
    EXPECT_NE(engine.tolerance()[0], engine.tolerance()[1]);  // left and right detuned differently
}

// process_block against process_frame, frame by frame and bit for bit, on every path of the cut
// cascades the processor offers: blocks of many lengths (1 and 2 included), a ramp that ends
// inside a block, changes between blocks, in place and mono (both inputs the same buffer).
TEST(ToneEngine, BlocksMatchFrameByFrameOnEveryPath) {
    // The default path outlives this test, so it is put back at the end.
    const CutPath before = default_cut_path();
    for (const CutPath path : ALL_CUT_PATHS) {
        if (!set_default_cut_path(path)) {
            std::cout << "[ SKIPPED  ] this processor lacks the " << cut_path_name(path) << " path\n";
            continue;
        }
        SCOPED_TRACE(cut_path_name(path));
        for (const bool mono : {false, true}) {
            ToneEngine blocks;
            BlockSettings s = busy_settings();
            blocks.reset(FS, s);
            ToneEngine frames = blocks;  // the same generator streams too
            // The first ramp starts after 6 frames and ends 260 frames into the block of 400; the
            // second starts at index 8 and ends 348 frames into the block of 1200.
            const std::size_t lengths[] = {1, 2, 3, 700, 400, 1, 2, 333, 1, 2, 512, 97, 1200, 64};
            int n = 0;
            for (std::size_t b = 0; b < std::size(lengths); ++b) {
                if (b == 3) {  // a ramp of 960 frames: ends inside the next block
                    s.tilt_db = -2.0;
                    s.high_cut_hz = 21950.0;  // the high cut half faded in
                    s.low_slope = 2;          // a crossfade of the low cut's cascades
                    s.high_slope = 0;
                    s.volume_db = -4.0;  // the gain moves at redesigns
                }
                if (b == 8) {  // a ramp that starts with blocks of one and two frames
                    s.saturation_amount = 0.0;
                    s.analog_amount = 0.0;
                    s.eq_mix = 0.0;
                }
                blocks.update(s);
                frames.update(s);
                std::vector<float> l(lengths[b]), r(lengths[b]);
                for (std::size_t i = 0; i < l.size(); ++i) {
                    l[i] = signal(n + static_cast<int>(i), 0);
                    r[i] = mono ? l[i] : signal(n + static_cast<int>(i), 1);
                }
                std::vector<float> out_r(l.size());
                // Kept because process_block writes its output over l and r, while the
                // frame-by-frame engine still needs the input.
                const std::vector<float> in_l = l, in_r = r;
                // In mono both inputs are l, so the right output needs a buffer of its own or it
                // would collide with the left.
                blocks.process_block(l.data(), mono ? l.data() : r.data(), l.data(),
                                     mono ? out_r.data() : r.data(), l.size());
                for (std::size_t i = 0; i < l.size(); ++i, ++n) {
                    const StereoFrame want = frames.process_frame(in_l[i], in_r[i]);
                    // Comparing bit patterns also tells +0 from -0, which == treats as equal.
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(l[i]), std::bit_cast<std::uint32_t>(want.left))
                        << "frame " << n;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(mono ? out_r[i] : r[i]),
                              std::bit_cast<std::uint32_t>(want.right))
                        << "frame " << n;
                }
                ASSERT_EQ(blocks.design_counter(), frames.design_counter());
                ASSERT_EQ(blocks.rng(), frames.rng());
            }
        }
    }
    set_default_cut_path(before);
}

TEST(ToneEngine, NeutralSettingsPassTheInput) {
    ToneEngine e;
    e.reset(FS, BlockSettings{});
    for (int n = 0; n < 2000; ++n) {
        const StereoFrame y = e.process_frame(signal(n, 0), signal(n, 1));
        // zero-gain shelves keep exactly zero memories, and the other stages pass their input
        ASSERT_EQ(y.left, signal(n, 0));
        ASSERT_EQ(y.right, signal(n, 1));
    }
}

TEST(ToneEngine, MeasuredResponseMatchesTheDrawnCurve) {
    BlockSettings s;
    s.tilt_db = 5.0;
    s.pivot_hz = 1000.0;
    s.bass_db = 3.0;
    s.low_cut_hz = 40.0;
    s.low_slope = 1;
    s.high_cut_hz = 15000.0;
    s.high_slope = 2;
    s.volume_db = -3.0;
    // Whole-number frequencies complete whole periods in the 48000 measured frames, so the sine
    // and cosine sums carry no leftover from a partial cycle.
    for (const double f : {50.0, 300.0, 1000.0, 6000.0, 16000.0}) {
        ToneEngine e;
        e.reset(FS, s);
        const double w = 2.0 * std::numbers::pi * f / FS;
        double in_phase = 0.0, quadrature = 0.0;
        const int settle = 24000, len = 48000;  // one second: whole periods of every integer frequency
        for (int n = 0; n < settle + len; ++n) {
            const float x = static_cast<float>(0.25 * std::sin(w * n));
            const double y = e.process_frame(x, x).right;
            if (n >= settle) {
                in_phase += y * std::sin(w * n);
                quadrature += y * std::cos(w * n);
            }
        }
        // At unity gain the sine sum is 0.25 * 48000 / 2 = 6000; doubled and divided by len it
        // gives 0.25, and by the input amplitude 1, hence 0 dB.
        const double measured_db = 20.0 * std::log10(2.0 * std::hypot(in_phase, quadrature) / len / 0.25);
        EXPECT_NEAR(measured_db, response_db(s, f, FS), 0.01) << f;
    }
}

TEST(ToneEngine, BypassIsBitExactOnceTheRampEnds) {
    ToneEngine e;
    BlockSettings s = busy_settings();
    e.reset(FS, s);
    s.eq_mix = 0.0;
    e.update(s);
    int inexact = 0;
    for (int n = 0; n < 960; ++n) {
        const StereoFrame y = e.process_frame(signal(n, 0), signal(n, 1));
        inexact += y.left != signal(n, 0);
    }
    EXPECT_GT(inexact, 900);  // the switch fades over the ramp
    for (int n = 960; n < 3000; ++n) {
        const StereoFrame y = e.process_frame(signal(n, 0), signal(n, 1));
        ASSERT_EQ(y.left, signal(n, 0));
        ASSERT_EQ(y.right, signal(n, 1));
    }
    EXPECT_NE(e.tone_state(0, 0), BiquadState{});  // the filters kept running
}

TEST(ToneEngine, UnchangedSettingsStartNothing) {
    ToneEngine e;
    const BlockSettings s = busy_settings();
    e.reset(FS, s);
    for (int n = 0; n < 5; ++n) e.process_frame(0.1f, 0.2f);
    const auto sections = e.tone_sections();
    // Taken after the frames above, since Analog draws on each of them; from here only a tolerance
    // redraw in update could move the streams.
    const auto rng = e.rng();
    e.update(s);
    EXPECT_EQ(e.ramp_remaining(), 0u);
    EXPECT_EQ(e.rng(), rng);
    // Long enough for the design counter to pass 0 six times, with no ramp running.
    for (int n = 0; n < 50; ++n) e.process_frame(0.1f, 0.2f);
    EXPECT_EQ(e.tone_sections(), sections);
    EXPECT_EQ(e.current(), s);
}

TEST(ToneEngine, ResetDesignsAtOnceWithoutRamp) {
    ToneEngine e;
    const BlockSettings s = busy_settings();
    e.reset(FS, s);
    EXPECT_EQ(e.ramp_remaining(), 0u);
    EXPECT_EQ(e.tone_sections()[0], design_tone_sections(s, FS, ToneTolerance{}));
    EXPECT_EQ(e.low_cut_filter().weights(), (CutFilter::Weights{0.0, 0.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(e.output_gain(), std::pow(10.0, -2.0 / 20.0));
}

TEST(ToneEngine, RampLengthFollowsTheSampleRate) {
    struct Case {
        double rate;
        std::uint64_t frames;
    };
    // 0.02 * 99 = 1.98 truncates to 1, and 0.02 * 10 = 0.2 is raised to 1.
    for (const Case c : {Case{48000.0, 960}, Case{44100.0, 882}, Case{96000.0, 1920}, Case{8000.0, 160},
                         Case{100.0, 2}, Case{99.0, 1}, Case{10.0, 1}}) {
        ToneEngine e;
        BlockSettings s;
        e.reset(c.rate, s);
        s.volume_db = -1.0;
        e.update(s);
        EXPECT_EQ(e.ramp_remaining(), c.frames) << c.rate;
        for (std::uint64_t n = 0; n < c.frames; ++n) e.process_frame(0.0f, 0.0f);
        EXPECT_EQ(e.ramp_remaining(), 0u);
        EXPECT_EQ(e.current().volume_db, -1.0);
        EXPECT_EQ(e.output_gain(), std::pow(10.0, -1.0 / 20.0));
    }
}

TEST(ToneEngine, RedesignsEveryEighthFrameAndOnTheLast) {
    ToneEngine e;
    BlockSettings s;
    e.reset(FS, s);
    for (int n = 0; n < 3; ++n) e.process_frame(0.0f, 0.0f);  // design counter now at 3
    s.tilt_db = 6.0;
    e.update(s);
    std::vector<int> redesigned;
    auto last = e.tone_sections();
    for (int n = 0; n < 960; ++n) {
        e.process_frame(0.0f, 0.0f);
        if (e.tone_sections() != last) redesigned.push_back(n);
        last = e.tone_sections();
    }
    std::vector<int> expected;
    // With the counter at 3, frame 5 is the first to see it at 0. The series ends at 957, so the
    // design on the final ramp frame, 959, is added separately.
    for (int n = 5; n < 960; n += 8) expected.push_back(n);
    expected.push_back(959);
    EXPECT_EQ(redesigned, expected);
    EXPECT_EQ(e.tone_sections()[0], design_tone_sections(s, FS, ToneTolerance{}));
}

TEST(ToneEngine, ChangeMidRampRestartsFromTheReachedValue) {
    ToneEngine e;
    BlockSettings s;
    e.reset(FS, s);
    s.tilt_db = 6.0;
    e.update(s);
    for (int n = 0; n < 480; ++n) e.process_frame(0.0f, 0.0f);
    EXPECT_NEAR(e.current().tilt_db, 3.0, 1e-9);
    s.tilt_db = -6.0;
    e.update(s);
    EXPECT_EQ(e.ramp_remaining(), 960u);
    e.process_frame(0.0f, 0.0f);
    // The new ramp covers 9 dB from the reached 3 dB, so its first step is 9/960, about 0.0094 dB.
    EXPECT_NEAR(e.current().tilt_db, 3.0 - 9.0 / 960.0, 1e-9);
    for (int n = 1; n < 960; ++n) e.process_frame(0.0f, 0.0f);
    EXPECT_NEAR(e.current().tilt_db, -6.0, 1e-12);
    EXPECT_EQ(e.ramp_remaining(), 0u);
}

TEST(ToneEngine, SlopeChangeCrossfadesTheCascades) {
    ToneEngine e;
    BlockSettings s;
    s.low_cut_hz = 200.0;
    s.low_slope = 1;
    e.reset(FS, s);
    s.low_slope = 3;
    e.update(s);
    // Counts from 1 so that n equals the ramp steps taken when the weights are read: the new
    // slope's weight is n/960 and the old one's is the rest.
    for (int n = 1; n <= 960; ++n) {
        e.process_frame(signal(n, 0), signal(n, 1));
        const auto& w = e.low_cut_filter().weights();
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3] + w[4], 1.0, 1e-12);
        EXPECT_NEAR(w[3], n / 960.0, 1e-12);
        EXPECT_EQ(e.current().low_slope, 1);  // slopes of current change only on reset
    }
    EXPECT_NEAR(e.low_cut_filter().weights()[1], 0.0, 1e-15);
}

TEST(ToneEngine, AnalogDrawsFourValuesPerChannelOnlyWhileOn) {
    ToneEngine e;
    BlockSettings s;
    e.reset(FS, s);
    const ChannelRng start = e.rng();
    for (int n = 0; n < 100; ++n) e.process_frame(0.3f, 0.3f);
    EXPECT_EQ(e.rng(), start);

    s.analog_amount = 1.0;
    // Uses reset rather than update so that no tolerances are redrawn; the noise is then the only
    // consumer of the streams.
    e.reset(FS, s);
    ChannelRng expected = start;
    for (int n = 0; n < 10; ++n) e.process_frame(0.3f, 0.3f);
    // 10 frames of four draws make 40 per channel.
    for (std::uint64_t& ch : expected)
        for (int i = 0; i < 40; ++i) next_uniform(ch);
    EXPECT_EQ(e.rng(), expected);  // and reset did not re-seed
}

TEST(ToneEngine, AnalogDetunesWithinTolerancesAndFadesOut) {
    ToneEngine e;
    BlockSettings s;
    s.analog_amount = 1.0;
    e.reset(FS, s);
    // Tolerances are drawn only when update sees a change, and reset has just cleared them. Only
    // the two tilt entries are checked below, as the bass gain does not move.
    s.tilt_db = 0.5;
    e.update(s);
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < 2; ++k) {
            EXPECT_NE(e.tolerance_target()[ch][k], 0.0);
            EXPECT_LE(std::fabs(e.tolerance_target()[ch][k]), 0.04);
        }
    for (int n = 0; n < 960; ++n) e.process_frame(0.0f, 0.0f);
    EXPECT_EQ(e.tolerance(), e.tolerance_target());
    // silence in, noise out while Analog is on: about -106 dBFS peak and never above
    float peak = 0.0f;
    for (int n = 0; n < 4800; ++n) peak = std::max(peak, std::fabs(e.process_frame(0.0f, 0.0f).left));
    EXPECT_GT(peak, 1e-6f);
    EXPECT_LT(peak, 2e-5f);

    s.analog_amount = 0.0;
    e.update(s);
    for (int n = 0; n < 960; ++n) e.process_frame(0.0f, 0.0f);
    // Read after the ramp, because noise is still drawn while the amount fades towards 0.
    const ChannelRng held = e.rng();
    for (int n = 0; n < 100; ++n) e.process_frame(0.0f, 0.0f);
    EXPECT_EQ(e.rng(), held);
    EXPECT_EQ(e.tone_sections()[0], design_tone_sections(s, FS, ToneTolerance{}));
}

TEST(ToneEngine, TwoEnginesMakeDifferentNoise) {
    BlockSettings s;
    s.analog_amount = 1.0;
    ToneEngine a, b;
    a.reset(FS, s);
    b.reset(FS, s);
    EXPECT_NE(a.rng(), b.rng());
    int same = 0;
    for (int n = 0; n < 100; ++n)
        same += a.process_frame(0.0f, 0.0f).left == b.process_frame(0.0f, 0.0f).left;
    EXPECT_LT(same, 5);
}

TEST(ToneEngine, LowCutEngagesOnceTheRampedCornerPassesTwentyOneHertz) {
    ToneEngine e;
    BlockSettings s;
    e.reset(FS, s);
    s.low_cut_hz = 100.0;
    e.update(s);
    // The corner climbs by roughly 0.083 Hz a frame, so about a dozen frames carry it from the
    // start of the fade to full strength.
    for (int n = 0; n < 12; ++n) e.process_frame(0.0f, 0.0f);
    EXPECT_LT(e.current().low_cut_hz, 21.0);
    e.process_frame(0.0f, 0.0f);
    EXPECT_GE(e.current().low_cut_hz, 21.0);
    EXPECT_EQ(low_cut_fade(e.current().low_cut_hz), 1.0);
}

}  // namespace
}  // namespace orvella
