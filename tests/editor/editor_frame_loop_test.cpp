// The frame loop of EditorWindow: redraw pacing, held peak, spectrum smoothing and silent fall,
// size and scale, and the window's own events.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "editor_fakes.h"
#include "panel/panel_scene.h"
#include "spectrum/analyse_spectrum.h"

namespace orvella {
namespace {

using namespace std::chrono_literals;
using test::EditorBench;

// The bench's clock moves only when the test advances it, and each drawn frame adds one entry to
// texts, so the size of texts is the number of frames so far.
TEST(EditorFrameLoop, FirstTickDrawsAtOnceThenAtMostOncePer33Ms) {
    EditorBench bench;
    bench.tick();
    EXPECT_EQ(bench.output->texts.size(), 1u) << "the first tick redraws without waiting";

    // 15 ms ticks: 15 and 30 ms are too soon, 45 ms draws; then again 45 ms after that.
    int frames_at[10] = {};
    // The wait is measured from the last timed draw, so draws fall at 0, 45, 90 and 135 ms, which
    // are ticks 3, 6 and 9 after the first. Entry 0 of both arrays is not compared.
    for (int i = 1; i < 10; ++i) {
        bench.clock.advance(15ms);
        bench.tick();
        frames_at[i] = static_cast<int>(bench.output->texts.size());
    }
    const int expected[10] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 4};
    for (int i = 1; i < 10; ++i) EXPECT_EQ(frames_at[i], expected[i]) << "after tick " << i;

    // The interval must be exceeded, not just reached.
    bench.clock.advance(33ms);
    // Tick 9 drew at 135 ms, so this tick comes exactly 33 ms later and must not draw. One
    // nanosecond more is enough.
    bench.tick();
    EXPECT_EQ(bench.output->texts.size(), 4u);
    bench.clock.advance(1ns);
    bench.tick();
    EXPECT_EQ(bench.output->texts.size(), 5u);
}

TEST(EditorFrameLoop, RepaintRequestDrawsWithoutMovingThePace) {
    EditorBench bench;
    bench.tick();
    // The request draws at 20 ms without waiting for the interval. Had it also restarted the
    // interval, the tick at 34 ms would come only 14 ms later and draw nothing.
    bench.clock.advance(20ms);
    EXPECT_EQ(bench.send(RepaintRequest{}), EventResult::Handled);
    EXPECT_EQ(bench.output->texts.size(), 2u);
    bench.clock.advance(14ms);  // 34 ms since the timed redraw
    bench.tick();
    EXPECT_EQ(bench.output->texts.size(), 3u);
}

TEST(EditorFrameLoop, HeldPeakDecaysAndIgnoresNaN) {
    EditorBench bench;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Step {
        float peak;
        float hold;
    };
    // The steps run on one editor and build on each other, so their order matters. Each redraw
    // multiplies the hold by 0.92 and then takes the stored peak if that is higher: 0.5, 0.46,
    // 0.4232, then up to 0.9.
    const Step steps[] = {
        {0.5f, 0.5f},
        {0.0f, 0.5f * 0.92f},
        {nan, 0.5f * 0.92f * 0.92f},  // a NaN peak is ignored; the hold keeps decaying
        {0.9f, 0.9f},                 // a higher peak replaces the hold at once
        {0.85f, 0.85f},               // the hold decays to 0.828, so the lower peak 0.85 wins
    };
    for (const Step& step : steps) {
        bench.peak->store(step.peak);
        bench.send(RepaintRequest{});
        EXPECT_FLOAT_EQ(bench.editor->peak_hold(), step.hold) << step.peak;
    }
    // The text carries the held peak, so a new hold value means new text.
    EXPECT_EQ(bench.output->texts.back(),
              build_panel_svg(*bench.params, bench.editor->peak_hold(), 48000.0, bench.editor->bands()));
}

// Pushes `frames` frames of a sine (amplitude `level`) into the ring.
void push_sine(AnalyserRing& ring, std::size_t frames, float level, double hz = 1500.0) {
    // The phase is static and runs on across calls, so a second push at the same frequency
    // continues the sine without a jump that would spread into other bands.
    static std::uint64_t phase = 0;
    for (std::size_t i = 0; i < frames; ++i, ++phase) {
        const auto s = static_cast<float>(
            level * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(phase) / 48000.0));
        ring.push(s, s);
    }
}

TEST(EditorFrameLoop, BandsRiseFastAndFallSlowTowardsEachAnalysis) {
    EditorBench bench;
    push_sine(*bench.ring, 4096, 1.0f);
    // The expected bands come from the same ring just before the editor draws. No audio is pushed
    // in between, so both analyses see the same frames.
    const SpectrumBands loud = analyse_spectrum(*bench.ring, 48000.0);
    bench.send(RepaintRequest{});
    const SpectrumBands after_rise = bench.editor->bands();
    std::size_t moved = 0;
    for (std::size_t j = 0; j < loud.size(); ++j) {
        // Bands start at the floor of -100 dB and rise by 0.65 of the distance: a band analysed at
        // -20 dB goes to -100 + 80 x 0.65 = -48 dB.
        EXPECT_FLOAT_EQ(after_rise[j], -100.0f + (loud[j] + 100.0f) * 0.65f) << j;
        // A band at the floor satisfies the formula without moving, so the count makes sure that
        // at least one band really rose.
        moved += loud[j] > -100.0f;
    }
    ASSERT_GT(moved, 0u) << "the sine must show somewhere";

    push_sine(*bench.ring, 4096, 0.01f);
    const SpectrumBands quiet = analyse_spectrum(*bench.ring, 48000.0);
    bench.send(RepaintRequest{});
    for (std::size_t j = 0; j < quiet.size(); ++j) {
        const float b = after_rise[j];
        // Falling uses the smaller factor: a band at -48 dB with a new analysis of -60 dB goes to
        // -48 - 12 x 0.14 = -49.68 dB.
        const float coefficient = b < quiet[j] ? 0.65f : 0.14f;
        EXPECT_FLOAT_EQ(bench.editor->bands()[j], b + (quiet[j] - b) * coefficient) << j;
    }
}

TEST(EditorFrameLoop, WithoutNewAudioBandsHoldFor120MsThenSink2DbPerRedraw) {
    EditorBench bench;
    push_sine(*bench.ring, 4096, 1.0f);
    bench.send(RepaintRequest{});
    const SpectrumBands held = bench.editor->bands();
    const std::size_t peak_band =
        static_cast<std::size_t>(std::max_element(held.begin(), held.end()) - held.begin());
    // The strongest band must stand clear of the floor, or holding and sinking could not be told
    // apart.
    ASSERT_GT(held[peak_band], -90.0f);

    bench.clock.advance(120ms);  // not yet more than 120 ms
    bench.send(RepaintRequest{});
    EXPECT_EQ(bench.editor->bands(), held);

    bench.clock.advance(1ms);
    // At 121 ms the fall begins. Two redraws take 2 dB each without the clock moving between them,
    // so the fall counts redraws and not time, and it stops at -100 dB.
    bench.send(RepaintRequest{});
    bench.send(RepaintRequest{});
    for (std::size_t j = 0; j < held.size(); ++j)
        EXPECT_FLOAT_EQ(bench.editor->bands()[j], std::max(held[j] - 4.0f, -100.0f)) << j;

    // Sixty more redraws can take off 120 dB, more than the distance from 0 dB to the floor, so
    // the bands must come to rest exactly on it.
    for (int i = 0; i < 60; ++i) bench.send(RepaintRequest{});
    for (float band : bench.editor->bands()) EXPECT_EQ(band, -100.0f);
}

TEST(EditorFrameLoop, SizeFollowsTheScaleAndResizes) {
    // The panel measures 800 x 418 at scale 1 and each side is rounded and limited by itself. At
    // 1.25 the height 522.5 becomes 523; at 50 the width 40000 is cut to 32767 while the height
    // 20900 stays; at 0.0001 both sides are raised to 1.
    struct Case {
        double scale;
        std::uint32_t width, height;
    };
    // Its window's own size: beyond the sides a window can have, the window is kept to them and so is
    // the frame drawn for it.
    for (const Case& c :
         {Case{1.0, 800, 418}, Case{2.0, 1600, 836}, Case{1.25, 1000, 523}, Case{0.5, 400, 209},
          Case{50.0, 32767, 20900}, Case{100.0, 32767, 32767}, Case{0.0001, 1, 1}}) {
        EditorBench bench(c.scale);
        EXPECT_EQ(bench.editor->physical_size(), std::make_pair(c.width, c.height)) << c.scale;
        bench.tick();
        EXPECT_EQ(bench.output->shown_sizes.back(), std::make_pair(c.width, c.height));
    }

    EditorBench bench;
    // A resize to zero is raised to 1 x 1 in physical and logical size, and the output is resized
    // to that too.
    EXPECT_EQ(bench.send(WindowResize{0.0, 0.0, 0, 0}), EventResult::Handled);
    EXPECT_EQ(bench.editor->physical_size(), std::make_pair(1u, 1u));
    EXPECT_EQ(bench.editor->logical_size(), std::make_pair(1.0, 1.0));
    ASSERT_EQ(bench.output->resizes.size(), 1u);
    EXPECT_EQ(bench.output->resizes[0], std::make_pair(1u, 1u));

    // After a resize to twice the size, the pointer maps back into panel units.
    bench.send(WindowResize{1600.0, 836.0, 1600, 836});
    // The window is now twice the panel's width and height, so pointer positions are halved.
    bench.move(800.0, 418.0);
    EXPECT_EQ(bench.editor->pointer(), std::make_pair(400.0, 209.0));
}

TEST(EditorFrameLoop, FocusGainIsNotHandledAndEnterLeaveAreIgnored) {
    EditorBench bench;
    EXPECT_EQ(bench.send(FocusGain{}), EventResult::NotHandled);
    EXPECT_EQ(bench.send(PointerEnter{}), EventResult::NotHandled);
    EXPECT_EQ(bench.send(PointerLeave{}), EventResult::NotHandled);
    EXPECT_TRUE(bench.gui->calls.empty());
}

TEST(EditorFrameLoop, KeysWantedOnlyWhileTheOverlayIsOpenReassertedEachTick) {
    EditorBench bench;
    // The tick sets the flag from the overlay's state even though the overlay did not switch, so a
    // value changed from outside lasts only until the next tick.
    bench.window.wants_keys = true;  // something else changed it
    bench.tick();
    EXPECT_FALSE(bench.window.wants_keys);
    bench.editor->set_about_open(bench.window, true);
    bench.window.wants_keys = false;
    bench.tick();
    EXPECT_TRUE(bench.window.wants_keys);
}

TEST(EditorFrameLoop, CloseRequestIsTakenOnceAtTheNextTick) {
    EditorBench bench;
    // A request made while the overlay is closed stays set. Opening therefore has to clear it, or
    // the next tick would close the overlay again at once.
    bench.about->close_requested = true;
    bench.tick();
    EXPECT_TRUE(bench.about->close_requested) << "ignored while the overlay is closed";

    bench.editor->set_about_open(bench.window, true);
    EXPECT_FALSE(bench.about->close_requested) << "opening clears a stale request";
    bench.about->close_requested = true;
    // The count is taken after the frame drawn by opening. The clock has not moved since the first
    // tick, so no timed redraw is due and the extra frame comes from closing.
    const std::size_t frames = bench.output->texts.size();
    bench.tick();
    EXPECT_FALSE(bench.editor->about_open());
    EXPECT_FALSE(bench.about->overlay_open);
    EXPECT_FALSE(bench.about->close_requested);
    EXPECT_GT(bench.output->texts.size(), frames);
}

TEST(EditorFrameLoop, OverlaySwitchDrawsAtOnceAndMirrorsItsFlag) {
    EditorBench bench;
    bench.editor->set_about_open(bench.window, true);
    EXPECT_TRUE(bench.about->overlay_open);
    EXPECT_TRUE(bench.window.wants_keys);
    // This test never ticks, so both frames come from the switch itself. They are compared with
    // the text built directly, with the overlay for the first and the plain panel for the second.
    ASSERT_EQ(bench.output->texts.size(), 1u);
    std::string with_overlay;
    build_frame_svg(with_overlay, *bench.params, 0.0f, 48000.0, bench.editor->bands(), true);
    EXPECT_EQ(bench.output->texts[0], with_overlay);

    bench.editor->set_about_open(bench.window, false);
    EXPECT_FALSE(bench.about->overlay_open);
    EXPECT_FALSE(bench.window.wants_keys);
    EXPECT_EQ(bench.output->texts[1], build_panel_svg(*bench.params, 0.0f, 48000.0, bench.editor->bands()));
}

// Focus when the overlay closes, by where it was when it opened and where it is at closing.
TEST(EditorFrameLoop, ClosingTheOverlayGivesBackOnlyFocusItTook) {
    using K = KeyboardFocus::Kind;
    const auto on = KeyboardFocus::on;
    struct Case {
        const char* what;
        KeyboardFocus focus_at_open;
        bool previous_still_exists;
        KeyboardFocus focus_at_close;
        std::vector<KeyboardFocus> expected_sets;
    };
    // In these cases 0x100 is the editor's own window, 0x200 the one focused before, 0x250 some
    // other window and 0x300 the parent. Focus is given back only if the own window still has it
    // at closing and did not have it at opening; an empty list means that focus must not be set at
    // all.
    const Case cases[] = {
        {"back to the window that had it", on(0x200), true, on(0x100), {on(0x200)}},
        {"to the parent when that window is gone", on(0x200), false, on(0x100), {on(0x300)}},
        {"back to nowhere when keys went nowhere", {K::Nowhere, 0}, true, on(0x100), {{K::Nowhere, 0}}},
        {"back to following the pointer", {K::FollowsPointer, 0}, true, on(0x100), {{K::FollowsPointer, 0}}},
        {"left alone when the user moved it", on(0x200), true, on(0x250), {}},
        {"left alone when it follows the pointer now", on(0x200), true, {K::FollowsPointer, 0}, {}},
        {"nothing when the window had it already", on(0x100), true, on(0x100), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorBench bench;
        bench.window.focus = c.focus_at_open;
        bench.editor->set_about_open(bench.window, true);
        EXPECT_EQ(bench.window.focus_requests, 1);
        // The earlier window disappears while the overlay is open, so whether it still exists has
        // to be checked at closing and not remembered from opening.
        if (!c.previous_still_exists) bench.window.existing.erase(0x200);
        bench.window.focus = c.focus_at_close;
        bench.editor->set_about_open(bench.window, false);
        EXPECT_EQ(bench.window.focus_sets, c.expected_sets);
    }
}

TEST(EditorFrameLoop, WithoutNativeHandleTheOverlayTakesNoFocus) {
    EditorBench bench;
    // With a handle of 0 the editor cannot tell whether focus is its own, so it neither requests
    // focus on opening nor sets it on closing.
    bench.window.own = 0;
    bench.window.focus = KeyboardFocus::on(0x200);
    bench.editor->set_about_open(bench.window, true);
    bench.editor->set_about_open(bench.window, false);
    EXPECT_EQ(bench.window.focus_requests, 0);
    EXPECT_TRUE(bench.window.focus_sets.empty());
}

TEST(EditorFrameLoop, WindowClosingResetsTheOverlayWithoutDrawing) {
    EditorBench bench;
    bench.window.focus = KeyboardFocus::on(0x200);
    bench.editor->set_about_open(bench.window, true);
    bench.window.focus = KeyboardFocus::on(0x100);
    // A close request is left pending so that the test shows it being cleared together with the
    // overlay state.
    bench.about->close_requested = true;
    const std::size_t frames = bench.output->texts.size();

    EXPECT_EQ(bench.send(WindowClosing{}), EventResult::Handled);
    EXPECT_FALSE(bench.editor->about_open());
    EXPECT_FALSE(bench.about->overlay_open);
    EXPECT_FALSE(bench.about->close_requested);
    EXPECT_FALSE(bench.window.wants_keys);
    // Focus goes back to the earlier window just as when the overlay is closed by itself; the
    // difference is that no frame is drawn.
    EXPECT_EQ(bench.window.focus_sets, std::vector<KeyboardFocus>{KeyboardFocus::on(0x200)});
    EXPECT_EQ(bench.output->texts.size(), frames);
}

}  // namespace
}  // namespace orvella
