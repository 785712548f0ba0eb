// Pointer and key gestures of EditorWindow, seen through the GUI context they drive.

#include <gtest/gtest.h>

#include <cmath>

#include "editor/panel_hit_test.h"
#include "editor_fakes.h"

namespace orvella {
namespace {

using test::EditorBench;
using test::GestureCall;

TEST(PanelHitTest, KnobRingsAndSmallKnobsAtTheirBoundaries) {
    struct Case {
        double x, y;
        std::optional<ControlIndex> knob;
    };
    // The big knob is three rings around (350, 238). A point at distance 44 still counts as tilt
    // and one at 65 still counts as q, but one at 93 is already outside pivot. So the inner edges
    // belong to the inner ring, while the outermost edge belongs to nothing. The small knobs
    // follow the outer rule: 35.99 from the centre hits and 36 misses.
    const Case cases[] = {
        {350, 238 - 44, ControlIndex::tilt},
        {350 + 44.01, 238, ControlIndex::q},
        {350, 238 + 65, ControlIndex::q},
        {350 - 65.01, 238, ControlIndex::pivot},
        {350, 238 - 92.99, ControlIndex::pivot},
        {350, 238 - 93, std::nullopt},
        {555 + 35.99, 175, ControlIndex::bass},
        {555 + 36, 175, std::nullopt},
        {688, 175 - 35, ControlIndex::bass_q},
        {119, 175, ControlIndex::low_cut},
        {119, 305, ControlIndex::high_cut},
        {688, 305, ControlIndex::volume},
        {555, 305 + 35.9, ControlIndex::saturation},
        {10, 10, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(knob_at(c.x, c.y), c.knob) << c.x << "," << c.y;
}

TEST(PanelHitTest, SlopeButtonsByColumnAndRow) {
    struct Case {
        double x, y;
        bool hit;
        SlopeRow row;
        std::int32_t k;
    };
    // Columns start at x = 60 and step by 24, so 132 = 60 + 3 * 24 is the left edge of column 3. A
    // left edge belongs to its own column. The last column stops at 178 rather than 180, which is
    // why 177.9 gives 4 and 178 misses. Rows include both their top and bottom edges: 226 to 247
    // and 362 to 383.
    const Case cases[] = {
        {60, 226, true, SlopeRow::LowCut, 0},      {83.9, 247, true, SlopeRow::LowCut, 0},
        {84, 230, true, SlopeRow::LowCut, 1},      {177.9, 240, true, SlopeRow::LowCut, 4},
        {178, 240, false, SlopeRow::LowCut, 0},    {59.9, 240, false, SlopeRow::LowCut, 0},
        {100, 225.9, false, SlopeRow::LowCut, 0},  {100, 247.1, false, SlopeRow::LowCut, 0},
        {60, 362, true, SlopeRow::HighCut, 0},     {132, 383, true, SlopeRow::HighCut, 3},
        {132, 383.1, false, SlopeRow::HighCut, 0},
    };
    for (const Case& c : cases) {
        const auto button = slope_button_at(c.x, c.y);
        // This has to be an ASSERT: once it passes and the misses are skipped, the button is known
        // to hold a value and can be dereferenced below. The row and k given for a miss are
        // fillers that nothing compares.
        ASSERT_EQ(button.has_value(), c.hit) << c.x << "," << c.y;
        if (!c.hit) continue;
        EXPECT_EQ(button->row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(button->k, c.k) << c.x << "," << c.y;
    }
}

TEST(EditorGestures, DragIsAbsoluteFromThePressWithFineModeAndLimits) {
    struct Case {
        double up;
        std::uint32_t modifiers;
        float expected;
    };
    // 200 pixels cover the whole range, so 100 up from 0.3 adds 0.5 and gives 0.8. With Shift the
    // same move adds a tenth of that, 0.05. Going 300 up would reach 1.8 and stops at 1, and 100
    // down would reach -0.2 and stops at 0.
    const Case cases[] = {
        {100, 0, 0.8f},  {300, 0, 1.0f}, {100, modifier::SHIFT, 0.35f},
        {-100, 0, 0.0f}, {0, 0, 0.3f},   {-10, 0, 0.25f},
    };
    for (const Case& c : cases) {
        EditorBench bench;
        bench.params->volume.set_normalised(0.3f);
        const std::uint32_t volume = bench.index_of(bench.params->volume);
        bench.move(688, 305);
        bench.press();
        ASSERT_EQ(bench.gui->calls, (std::vector<GestureCall>{{GestureCall::Begin, volume}}))
            << "no value at the press";
        // Window y grows downwards, so moving up subtracts from 305. In the case with up = 0 the
        // pointer has not moved, yet the move still sends a value, the unchanged 0.3.
        bench.move(688, 305 - c.up, c.modifiers);
        ASSERT_EQ(bench.gui->calls.size(), 2u);
        EXPECT_EQ(bench.gui->calls[1].kind, GestureCall::Set);
        EXPECT_EQ(bench.gui->calls[1].param, volume);
        EXPECT_NEAR(bench.gui->calls[1].value, c.expected, 1e-6f) << "up " << c.up;
        bench.release();
        EXPECT_EQ(bench.gui->calls.back(), (GestureCall{GestureCall::End, volume}));
        EXPECT_EQ(bench.gui->calls.size(), 3u);
    }
}

TEST(EditorGestures, DragMovesAndEndsOnTheKnobUnderThePress) {
    // Pressed on the big knob's middle ring: every move goes to q, wherever the pointer goes.
    EditorBench bench;
    // A point 50 to the right of the centre lies between the ring edges at 44 and 65, so the press
    // takes hold of q and not of tilt or pivot.
    const std::uint32_t q = bench.index_of(bench.params->q);
    // Read before the press, because the expected values are offsets from it. They hold only while
    // this start is at most 0.8, since a sent value stops at 1.
    const float start = bench.params->q.unmodulated_normalised();
    bench.move(350 + 50, 238);
    bench.press();
    bench.move(10, 238 - 20);
    // The pointer is now 40 above the press, not above the previous move, so the total change is
    // 0.2. Adding each move's distance from the press onto the last value would give 0.3.
    bench.move(10, 238 - 40);
    bench.release();
    ASSERT_EQ(bench.gui->calls.size(), 4u);
    EXPECT_EQ(bench.gui->calls[0], (GestureCall{GestureCall::Begin, q}));
    EXPECT_NEAR(bench.gui->calls[1].value, start + 0.1f, 1e-6f);
    EXPECT_NEAR(bench.gui->calls[2].value, start + 0.2f, 1e-6f);
    EXPECT_EQ(bench.gui->calls[3], (GestureCall{GestureCall::End, q}));
}

TEST(EditorGestures, LogarithmicKnobsSendTheirParametersOwnNormalisation) {
    struct Case {
        double up;  // from position 1 (high cut off at 22000 Hz)
        float hz;
    };
    // Moving down 100 pixels takes the knob from position 1 to 0.5, and on a log scale from 1000
    // to 22000 Hz that is 1000 * sqrt(22), about 4690 Hz, not the linear middle of 11500 Hz.
    // Moving down 200 reaches position 0, which is 1000 Hz.
    const Case cases[] = {{-100, 1000.0f * std::pow(22.0f, 0.5f)}, {-200, 1000.0f}, {0, 22000.0f}};
    for (const Case& c : cases) {
        EditorBench bench;
        bench.move(119, 305);
        bench.press();
        bench.move(119, 305 - c.up);
        ASSERT_EQ(bench.gui->calls.size(), 2u);
        // The knob's position is turned into hertz and then normalised by the parameter itself, so
        // the host gets a value on the parameter's own scale. The expectation goes through the
        // same to_normalised, so it does not depend on how that scale is shaped.
        EXPECT_FLOAT_EQ(bench.gui->calls[1].value, bench.params->high_cut.to_normalised(c.hz)) << c.hz;
    }
}

TEST(EditorGestures, WheelTurnsAreCompleteGesturesOfOneFiftiethPerLine) {
    struct Case {
        WheelTurn turn;
        float expected;
    };
    // Bass starts at 0.5 and one line is worth 0.02. Forty pixels count as one line, so 120 pixels
    // add 0.06. Shift divides the step by ten, to 0.002. Forty lines would add 0.8 and stop at 1.
    // The turn's fields are the unit, the sideways part, the vertical part and the modifiers.
    const Case cases[] = {
        {{WheelTurn::Unit::Lines, 0.0f, 1.0f, 0}, 0.52f},
        {{WheelTurn::Unit::Lines, 0.0f, -2.0f, 0}, 0.46f},
        {{WheelTurn::Unit::Pixels, 0.0f, 120.0f, 0}, 0.56f},
        {{WheelTurn::Unit::Lines, 0.0f, 1.0f, modifier::SHIFT}, 0.502f},
        {{WheelTurn::Unit::Lines, 5.0f, 1.0f, 0}, 0.52f},  // only the vertical part counts
        {{WheelTurn::Unit::Lines, 0.0f, 40.0f, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        EditorBench bench;
        const std::uint32_t bass = bench.index_of(bench.params->bass);
        // A wheel turn carries no position of its own, so it acts on the knob under the last
        // pointer move. Without this move there would be no bass knob to turn.
        bench.move(555, 175);
        EXPECT_EQ(bench.send(c.turn), EventResult::Handled);
        ASSERT_EQ(bench.gui->calls.size(), 3u);
        EXPECT_EQ(bench.gui->calls[0], (GestureCall{GestureCall::Begin, bass}));
        EXPECT_NEAR(bench.gui->calls[1].value, c.expected, 1e-6f) << c.turn.y;
        EXPECT_EQ(bench.gui->calls[2], (GestureCall{GestureCall::End, bass}));
    }
}

// Hosts apply editor changes a block later; turns and clicks in between build on what was sent.
TEST(EditorGestures, ChangesTheHostHasNotAppliedYetAreBuiltOn) {
    EditorBench bench;
    // A finished gesture ends with its value and then its end, so the value is the second call
    // from the back. With fewer than two calls the index wraps round and at() throws instead of
    // reading outside the vector.
    const auto last_value = [&] { return bench.gui->calls.at(bench.gui->calls.size() - 2).value; };
    const WheelTurn one_line{WheelTurn::Unit::Lines, 0.0f, 1.0f, 0};
    bench.move(555, 175);  // bass knob, at 0.5
    bench.send(one_line);
    // The bench only records what is sent and leaves the parameter at 0.5 until the test writes
    // it. The second turn must therefore start from the sent 0.52; starting from the parameter
    // would send 0.52 again.
    bench.send(one_line);
    EXPECT_NEAR(last_value(), 0.54f, 1e-6f);
    // The host applies the value; the parameter speaks for itself again.
    bench.params->bass.set_normalised(0.54f);
    bench.send(one_line);
    EXPECT_NEAR(last_value(), 0.56f, 1e-6f);
    // Something else (automation) moves the parameter: the next turn starts from there.
    bench.params->bass.set_normalised(0.1f);
    // The last value sent was 0.56, which the host never applied. Because the parameter has moved
    // since, that value no longer counts and the turn gives 0.1 + 0.02, not 0.58.
    bench.send(one_line);
    EXPECT_NEAR(last_value(), 0.12f, 1e-6f);

    // Two clicks on a switch before the host applies the first turn it on and off again.
    bench.click(552, 24);
    EXPECT_EQ(last_value(), 1.0f);
    // Bypass itself is still off here. Toggling the parameter's value would send 1 a second time;
    // toggling the sent value gives 0.
    bench.click(552, 24);
    EXPECT_EQ(last_value(), 0.0f);
}

// A sideways turn moves no knob, so it sends no gesture: an empty one leaves an undo step in hosts.
TEST(EditorGestures, SidewaysWheelTurnsSendNothing) {
    for (const WheelTurn turn : {WheelTurn{WheelTurn::Unit::Lines, 5.0f, 0.0f, 0},
                                 WheelTurn{WheelTurn::Unit::Pixels, -40.0f, 0.0f, modifier::SHIFT}}) {
        EditorBench bench;
        bench.move(555, 175);
        // The turn is still reported as handled although it sends nothing, so the result tells the
        // caller nothing about whether a gesture took place.
        EXPECT_EQ(bench.send(turn), EventResult::Handled);
        EXPECT_TRUE(bench.gui->calls.empty());
    }
}

// A value the editor sent speaks for its parameter only until the parameter has moved since: once
// the host applied it or anything else wrote the parameter, even back to where it was, the
// parameter speaks for itself again, at every later use.
TEST(EditorGestures, SentValuesLapseOnceTheHostHasMovedTheParameter) {
    const WheelTurn one_line{WheelTurn::Unit::Lines, 0.0f, 1.0f, 0};
    // With ticks the editor can notice each change as it happens. Without them it first looks
    // again at the next use, when the parameter may be back at the value it had when the editor
    // sent its own. Comparing the two values is then not enough to tell that it moved in between.
    for (const bool ticks : {false, true}) {
        SCOPED_TRACE(ticks ? "frame ticks between the steps" : "no frame tick between the steps");
        const auto maybe_tick = [&](EditorBench& bench) {
            if (ticks) bench.tick();
        };
        {
            SCOPED_TRACE("switch: clicked on, applied, turned off by the host, clicked again");
            EditorBench bench;
            bench.click(552, 24);
            maybe_tick(bench);
            bench.params->bypass.set_plain(1.0f);  // the host applies the click
            maybe_tick(bench);
            bench.params->bypass.set_plain(0.0f);  // the host's own bypass button
            maybe_tick(bench);
            bench.click(552, 24);
            // Bypass went from 0 to 1 and back to 0, so this click must turn it on. If the sent 1
            // still stood for the parameter, the click would send 0.
            EXPECT_EQ(bench.gui->calls.at(bench.gui->calls.size() - 2).value, 1.0f);
        }
        {
            SCOPED_TRACE("knob: turned, applied, undone by the host, dragged");
            EditorBench bench;
            bench.move(555, 175);  // bass, at 0.5
            bench.send(one_line);
            maybe_tick(bench);
            bench.params->bass.set_normalised(0.52f);
            maybe_tick(bench);
            bench.params->bass.set_normalised(0.5f);  // undo
            maybe_tick(bench);
            bench.press();
            bench.move(555, 165);
            // Ten pixels up add 0.05 to the restored 0.5. A leftover 0.52 would give 0.57. The
            // drag is still open, so the last call is its value and not yet its end.
            EXPECT_NEAR(bench.gui->calls.back().value, 0.55f, 1e-6f) << "the drag starts where the knob is";
            bench.release();
        }
        {
            SCOPED_TRACE("knob: turned, applied, set back by automation, turned again");
            EditorBench bench;
            bench.move(555, 175);
            bench.send(one_line);
            maybe_tick(bench);
            bench.params->bass.set_normalised(0.52f);
            maybe_tick(bench);
            bench.params->bass.set_normalised(0.5f);
            maybe_tick(bench);
            bench.send(one_line);
            // The turn starts from the restored 0.5 and sends 0.52, the same value as the first
            // turn. Building on the lapsed value would give 0.54.
            EXPECT_NEAR(bench.gui->calls.at(bench.gui->calls.size() - 2).value, 0.52f, 1e-6f);
        }
        {
            SCOPED_TRACE("knob: two turns before the host applies either");
            EditorBench bench;
            bench.move(555, 175);
            bench.send(one_line);
            maybe_tick(bench);
            bench.send(one_line);
            // The opposite case: the parameter has not moved, so the sent 0.52 still counts and a
            // tick in between must not drop it. Dropping it would make the second turn send 0.52
            // again.
            EXPECT_NEAR(bench.gui->calls.at(bench.gui->calls.size() - 2).value, 0.54f, 1e-6f);
        }
    }
}

// One gesture at a time per parameter: a wheel turn over the knob being dragged joins the drag, and
// the drag carries on from the turned value.
TEST(EditorGestures, WheelOverTheDraggedKnobJoinsTheDrag) {
    EditorBench bench;
    bench.params->volume.set_normalised(0.3f);
    const std::uint32_t volume = bench.index_of(bench.params->volume);
    bench.move(688, 305);
    bench.press();
    bench.move(688, 295);                                          // 0.35
    bench.send(WheelTurn{WheelTurn::Unit::Lines, 0.0f, 1.0f, 0});  // 0.37
    // The pointer is 20 above the press, which alone would mean 0.40 and would lose the turn. The
    // drag instead continues from the turned 0.37 and adds 0.05 for the last ten pixels.
    bench.move(688, 285);                                          // 0.42
    bench.release();
    using G = GestureCall;
    const std::vector<G> expected = {{G::Begin, volume},
                                     {G::Set, volume, 0.35f},
                                     {G::Set, volume, 0.37f},
                                     {G::Set, volume, 0.42f},
                                     {G::End, volume}};
    ASSERT_EQ(bench.gui->calls.size(), expected.size());
    // Compared field by field because the values come out of float arithmetic and need a
    // tolerance, which comparing whole calls would not give.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bench.gui->calls[i].kind, expected[i].kind) << i;
        EXPECT_EQ(bench.gui->calls[i].param, expected[i].param) << i;
        EXPECT_NEAR(bench.gui->calls[i].value, expected[i].value, 1e-6f) << i;
    }
    // A turn over another knob during the drag is a gesture of that knob's own.
    EditorBench other;
    const std::uint32_t bass = other.index_of(other.params->bass);
    other.move(688, 305);
    other.press();
    // This move still belongs to the volume drag, so a volume value is sent before the turn. The
    // bass gesture is therefore looked up from the back of the list, as its last three calls.
    other.move(555, 175);
    other.send(WheelTurn{WheelTurn::Unit::Lines, 0.0f, 1.0f, 0});
    ASSERT_GE(other.gui->calls.size(), 3u);
    EXPECT_EQ(other.gui->calls[other.gui->calls.size() - 3], (G{G::Begin, bass}));
    EXPECT_EQ(other.gui->calls.back(), (G{G::End, bass}));
}

// Pressing or letting go of Shift mid-drag changes the pace from where the knob is, without a jump.
TEST(EditorGestures, ShiftChangedMidDragCarriesOnFromWhereTheKnobIs) {
    struct Step {
        double up;
        std::uint32_t modifiers;
        float expected;
    };
    // From 0.3, 100 pixels give 0.8, ten fine pixels add 0.005, and ten coarse ones add 0.05. The
    // last step changes only Shift, so the value stays. Measured from the press at the new pace,
    // the second step would fall to 0.3 + 0.055 = 0.355.
    const std::vector<Step> from_coarse = {
        {100, 0, 0.8f}, {110, modifier::SHIFT, 0.805f}, {120, 0, 0.855f}, {120, modifier::SHIFT, 0.855f}};
    // Pressed with Shift held, 100 pixels add only 0.05. Letting go then counts coarsely from
    // 0.35: ten more up give 0.4, and 20 back down give 0.3.
    const std::vector<Step> from_fine = {{100, modifier::SHIFT, 0.35f}, {110, 0, 0.4f}, {90, 0, 0.3f}};
    for (const bool shift_at_press : {false, true}) {
        EditorBench bench;
        bench.params->volume.set_normalised(0.3f);
        bench.move(688, 305);
        bench.press(shift_at_press ? modifier::SHIFT : 0);
        for (const Step& step : shift_at_press ? from_fine : from_coarse) {
            bench.move(688, 305 - step.up, step.modifiers);
            EXPECT_NEAR(bench.gui->calls.back().value, step.expected, 1e-5f) << "up " << step.up;
        }
    }
}

TEST(EditorGestures, WheelAwayFromKnobsOrUnderTheOverlayDoesNothing) {
    EditorBench bench;
    bench.move(20, 20);
    EXPECT_EQ(bench.send(WheelTurn{WheelTurn::Unit::Lines, 0.0f, 1.0f, 0}), EventResult::Handled);
    bench.editor->set_about_open(bench.window, true);
    // The pointer is over the bass knob, where a turn would normally change the value. The open
    // overlay covers it, so the turn is swallowed.
    bench.move(555, 175);
    EXPECT_EQ(bench.send(WheelTurn{WheelTurn::Unit::Lines, 0.0f, 1.0f, 0}), EventResult::Handled);
    EXPECT_TRUE(bench.gui->calls.empty());
}

TEST(EditorGestures, ControlOrAltClickResetsWithoutStartingADrag) {
    for (const std::uint32_t modifiers : {modifier::CONTROL, modifier::ALT}) {
        EditorBench bench;
        bench.params->pivot.set_plain(3000.0f);
        const std::uint32_t pivot = bench.index_of(bench.params->pivot);
        // Eighty above the centre is in the pivot ring, between 65 and 93.
        bench.move(350, 238 - 80);
        bench.press(modifiers);
        // The button is still down at this point. Had the press also begun a drag, this move would
        // send a fourth call.
        bench.move(350, 100);
        ASSERT_EQ(bench.gui->calls.size(), 3u) << "a move after the reset sends nothing";
        EXPECT_EQ(bench.gui->calls[0], (GestureCall{GestureCall::Begin, pivot}));
        EXPECT_FLOAT_EQ(bench.gui->calls[1].value, bench.params->pivot.to_normalised(900.0f));
        EXPECT_EQ(bench.gui->calls[2], (GestureCall{GestureCall::End, pivot}));
        EXPECT_FALSE(bench.editor->drag());
    }
}

// A reset sends the parameter's own default, so that the host reads it back exactly (900 Hz, not
// the 899.99976 Hz a round trip through the knob's log scale gives).
TEST(EditorGestures, ResetSendsEveryKnobsDefaultExactly) {
    struct Case {
        double x, y;
        // A pointer to member lets the table name a parameter before any bench exists. It is
        // applied below to the parameters of each case's own bench.
        FloatParam EqParams::*param;
    };
    const Case cases[] = {
        {350, 238, &EqParams::tilt},     {400, 238, &EqParams::q},      {350, 158, &EqParams::pivot},
        {555, 175, &EqParams::bass},     {688, 175, &EqParams::bass_q}, {119, 175, &EqParams::low_cut},
        {119, 305, &EqParams::high_cut}, {688, 305, &EqParams::volume}, {555, 305, &EqParams::saturation},
    };
    for (const Case& c : cases) {
        EditorBench bench;
        FloatParam& param = (*bench.params).*c.param;
        SCOPED_TRACE(std::string(param.id()));
        param.set_normalised(0.87f);
        bench.click(c.x, c.y, modifier::CONTROL);
        ASSERT_EQ(bench.gui->calls.size(), 3u);
        EXPECT_EQ(bench.gui->calls[1].param, bench.index_of(param));
        // An exact comparison on purpose: a tolerance would let a value such as 899.99976 pass for
        // 900.
        EXPECT_EQ(param.to_plain(bench.gui->calls[1].value), param.default_plain());
    }
}

TEST(EditorGestures, SwitchesToggleAndSlopeButtonsSelect) {
    EditorBench bench;
    const std::uint32_t bypass = bench.index_of(bench.params->bypass);
    const std::uint32_t analog = bench.index_of(bench.params->analog);
    const std::uint32_t low_slope = bench.index_of(bench.params->low_slope);
    const std::uint32_t high_slope = bench.index_of(bench.params->high_slope);
    auto last_gesture = [&] {
        const auto& calls = bench.gui->calls;
        // Needs at least three recorded calls, otherwise the start of the range would lie before
        // the beginning of the vector.
        return std::vector<GestureCall>(calls.end() - 3, calls.end());
    };
    using G = GestureCall;

    bench.click(552, 24);
    EXPECT_EQ(last_gesture(), (std::vector<G>{{G::Begin, bypass}, {G::Set, bypass, 1.0f}, {G::End, bypass}}));
    bench.params->bypass.set_plain(1.0f);
    // A second place that toggles bypass, besides (552, 24).
    bench.click(650, 56);
    EXPECT_EQ(last_gesture(), (std::vector<G>{{G::Begin, bypass}, {G::Set, bypass, 0.0f}, {G::End, bypass}}));
    bench.click(700, 40);
    EXPECT_EQ(last_gesture(), (std::vector<G>{{G::Begin, analog}, {G::Set, analog, 1.0f}, {G::End, analog}}));
    // x = 133 is in column 3 of five, and the columns spread evenly from 0 to 1, so 3 / 4 = 0.75
    // is sent. Column 4, clicked next, gives 1.
    bench.click(60 + 24 * 3 + 1, 230);
    EXPECT_EQ(last_gesture(),
              (std::vector<G>{{G::Begin, low_slope}, {G::Set, low_slope, 0.75f}, {G::End, low_slope}}));
    bench.click(177.9, 383);
    EXPECT_EQ(last_gesture(),
              (std::vector<G>{{G::Begin, high_slope}, {G::Set, high_slope, 1.0f}, {G::End, high_slope}}));
    EXPECT_EQ(bench.gui->calls.size(), 15u);

    // Presses on nothing in particular send nothing.
    bench.click(240, 110);
    // One step past the last slope column, which ends just before 178. The count stays at five
    // gestures of three calls each.
    bench.click(178, 240);
    EXPECT_EQ(bench.gui->calls.size(), 15u);
}

TEST(EditorGestures, OnlyTheLeftButtonPresses) {
    EditorBench bench;
    bench.move(688, 305);
    for (const MouseButton button : {MouseButton::Right, MouseButton::Middle, MouseButton::Back,
                                     MouseButton::Forward, MouseButton::Other}) {
        // The pointer rests on the volume knob, so a left press here would begin a drag. The other
        // buttons are passed back as not handled.
        EXPECT_EQ(bench.press(0, button), EventResult::NotHandled);
    }
    EXPECT_TRUE(bench.gui->calls.empty());
    EXPECT_FALSE(bench.editor->drag());
}

// Every way a drag can end sends exactly one end, and nothing after it.
TEST(EditorGestures, EveryWayADragEndsSendsOneEnd) {
    struct Ender {
        const char* what;
        std::function<void(EditorBench&)> end;
    };
    // A release of any button tested here ends the drag, not only the one that began it. The
    // second left press lands on an empty spot, so it ends the old drag without beginning a new
    // one. Lost capture sends no event of its own in this test; the editor finds it at the next
    // tick.
    const Ender enders[] = {
        {"left release", [](EditorBench& b) { b.release(); }},
        {"right release", [](EditorBench& b) { b.release(MouseButton::Right); }},
        {"next left press",
         [](EditorBench& b) {
             b.move(20, 400);
             b.press();
         }},
        {"overlay opening", [](EditorBench& b) { b.editor->set_about_open(b.window, true); }},
        {"focus loss", [](EditorBench& b) { EXPECT_EQ(b.send(FocusLoss{}), EventResult::Handled); }},
        {"window closing", [](EditorBench& b) { b.send(WindowClosing{}); }},
        {"capture lost at a tick",
         [](EditorBench& b) {
             b.window.captured = false;
             b.tick();
         }},
    };
    for (const Ender& ender : enders) {
        SCOPED_TRACE(ender.what);
        EditorBench bench;
        const std::uint32_t volume = bench.index_of(bench.params->volume);
        bench.move(688, 305);
        bench.press();
        bench.move(688, 295);
        ender.end(bench);
        EXPECT_FALSE(bench.editor->drag());
        // Whatever follows (a release, further moves) must not end it again or move the knob.
        bench.move(688, 200);
        bench.release();
        bench.tick();
        EXPECT_EQ(bench.gui->count(GestureCall::Begin), 1u);
        EXPECT_EQ(bench.gui->count(GestureCall::End), 1u);
        // The end must also be the last call: a value after it would be a change outside any
        // gesture.
        EXPECT_EQ(bench.gui->calls.back(), (GestureCall{GestureCall::End, volume}));
    }
}

TEST(EditorGestures, RightPressLeavesADragRunningAndTicksKeepItWhileCaptured) {
    EditorBench bench;
    bench.move(688, 305);
    bench.press();
    // A right press leaves the drag alone, whereas a right release would end it.
    bench.press(0, MouseButton::Right);
    bench.tick();
    EXPECT_TRUE(bench.editor->drag());
    bench.move(688, 285);
    EXPECT_EQ(bench.gui->count(GestureCall::Set), 1u);
    EXPECT_EQ(bench.gui->count(GestureCall::End), 0u);
}

TEST(EditorGestures, ReleaseGivesUpCaptureOnlyWhenNoButtonIsLeft) {
    EditorBench bench;
    bench.window.captured = true;
    bench.window.buttons_down = true;
    // There is no drag here, so giving up capture depends on the window's buttons and not on a
    // drag. While another button is still down the window keeps its capture; the release that
    // leaves none down gives it up, once.
    bench.send(ButtonUp{MouseButton::Right, 0});
    EXPECT_EQ(bench.window.capture_releases, 0);
    bench.window.buttons_down = false;
    bench.send(ButtonUp{MouseButton::Left, 0});
    EXPECT_EQ(bench.window.capture_releases, 1);
}

TEST(EditorGestures, TitleOpensTheOverlayAndClicksCloseItOutsideTheDialog) {
    struct Case {
        double x, y;
        bool stays_open;
    };
    const Case cases[] = {
        {400, 200, true},   // inside the dialog
        {180, 48, true},    // its corner
        {100, 200, false},  // outside
        {400, 270, false},  // the CLOSE button
        {590, 70, false},   // the close mark
        {350, 238, true},   // over the tilt knob, which the overlay covers
    };
    for (const Case& c : cases) {
        EditorBench bench;
        // A click on the title opens the overlay. Each case opens it afresh, since the case before
        // may have closed it.
        bench.click(28, 20);
        ASSERT_TRUE(bench.editor->about_open());
        bench.click(c.x, c.y);
        EXPECT_EQ(bench.editor->about_open(), c.stays_open) << c.x << "," << c.y;
        EXPECT_TRUE(bench.gui->calls.empty());
    }
}

TEST(EditorGestures, KeysCloseTheOverlayOnlyWhenTheyMeanEnterOrEscape) {
    auto named = [](const char* name) { return LogicalKey{LogicalKey::Kind::Named, name}; };
    auto text = [](const char* t) { return LogicalKey{LogicalKey::Kind::Text, t}; };
    struct Case {
        const char* what;
        KeyPress press;
        bool closes;
    };
    // A key closes the overlay by its logical name, by its physical code (the Unidentified case)
    // or by a single typed control character, whatever modifiers are held. Two characters typed
    // together do not count, even when both would close it alone.
    const Case cases[] = {
        {"Escape", {named("Escape"), "Escape", 0}, true},
        {"Enter", {named("Enter"), "Enter", 0}, true},
        {"keypad Enter", {named("Enter"), "NumpadEnter", 0}, true},
        {"Shift+Enter", {named("Enter"), "Enter", modifier::SHIFT}, true},
        {"Enter key under another name", {named("Unidentified"), "Enter", 0}, true},
        {"typed carriage return", {text("\r"), "KeyM", modifier::CONTROL}, true},
        {"typed line feed", {text("\n"), "KeyJ", modifier::CONTROL}, true},
        {"typed escape", {text("\x1b"), "BracketLeft", modifier::CONTROL}, true},
        {"a letter", {text("a"), "KeyA", 0}, false},
        {"two bytes", {text("\r\n"), "Unidentified", 0}, false},
        {"Tab", {named("Tab"), "Tab", 0}, false},
    };
    for (const Case& c : cases) {
        EditorBench bench;
        bench.editor->set_about_open(bench.window, true);
        // Every press tested here is handled while the overlay is open, including those that leave
        // it open. With the overlay closed, even Escape is passed back, as checked below.
        EXPECT_EQ(bench.send(c.press), EventResult::Handled) << c.what;
        EXPECT_EQ(bench.editor->about_open(), !c.closes) << c.what;
    }

    EditorBench bench;
    EXPECT_EQ(bench.send(KeyPress{named("Escape"), "Escape", 0}), EventResult::NotHandled);
    EXPECT_EQ(bench.send(KeyRelease{named("Escape"), "Escape", 0}), EventResult::NotHandled);
    bench.editor->set_about_open(bench.window, true);
    EXPECT_EQ(bench.send(KeyRelease{named("Escape"), "Escape", 0}), EventResult::Handled);
    EXPECT_TRUE(bench.editor->about_open()) << "a release does nothing";
}

}  // namespace
}  // namespace orvella
