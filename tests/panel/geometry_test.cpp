/*
 * Pins the arithmetic that turns a control's value into a knob direction. A plain value becomes a
 * position from 0 to 1, logarithmic for the three frequency controls and the parameter's
 * normalised value for the others, and knob_angle turns that position into an angle. The inverse
 * law from position back to frequency is checked against the forward one. The layout table is
 * tested first because lookups index it by ControlIndex.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "panel/panel_geometry.h"
#include "params/eq_params.h"

namespace orvella {
namespace {

TEST(PanelGeometry, LayoutTableIsInControlOrder) {
    for (std::size_t i = 0; i < CONTROL_COUNT; ++i) {
        EXPECT_EQ(static_cast<std::size_t>(CONTROL_LAYOUT[i].index), i);
        // Comparing addresses requires a reference to the table's own entry, not an equal copy.
        EXPECT_EQ(&control_layout(static_cast<ControlIndex>(i)), &CONTROL_LAYOUT[i]);
    }
    EqParams params;
    EXPECT_EQ(control_param(params, ControlIndex::bass_q).id(), "bass_q");
    EXPECT_EQ(control_param(params, ControlIndex::saturation).id(), "saturation");
    EXPECT_EQ(control_param(params, ControlIndex::q).id(), "q");
}

TEST(PanelGeometryDeathTest, IndexOutsideTheTableStopsTheProgram) {
    EqParams params;
    // The statement runs in a child process, and the quoted text must match what that process
    // writes to stderr as it dies.
    EXPECT_DEATH(control_layout(static_cast<ControlIndex>(9)), "knob index 9");
    EXPECT_DEATH(control_position(params, static_cast<ControlIndex>(200)), "knob index 200");
}

TEST(PanelGeometry, LogarithmicControlsFollowTheirOwnSpan) {
    EqParams params;
    const struct {
        ControlIndex index;
        float plain;
        float position;
    } cases[] = {
        {ControlIndex::pivot, 200.0f, 0.0f},     {ControlIndex::pivot, 4000.0f, 1.0f},
        {ControlIndex::low_cut, 20.0f, 0.0f},    {ControlIndex::low_cut, 500.0f, 1.0f},
        {ControlIndex::high_cut, 1000.0f, 0.0f}, {ControlIndex::high_cut, 22000.0f, 1.0f},
    };
    for (const auto& c : cases) {
        control_param(params, c.index).set_plain(c.plain);
        EXPECT_EQ(control_position(params, c.index), c.position) << c.plain;
    }
    // 900 Hz points almost straight up on the knob, though the host's normalised value is 0.655.
    params.pivot.set_plain(900.0f);
    // This is log(900 / 200) / log(4000 / 200), about 0.502.
    EXPECT_NEAR(control_position(params, ControlIndex::pivot), std::log(4.5) / std::log(20.0), 1e-6);
    EXPECT_NEAR(params.pivot.normalised(), 0.6551317f, 1e-6f);
}

TEST(PanelGeometry, OtherControlsUseTheNormalisedValue) {
    EqParams params;
    EXPECT_EQ(control_position(params, ControlIndex::tilt), 0.5f);
    params.tilt.set_plain(-12.0f);
    EXPECT_EQ(control_position(params, ControlIndex::tilt), 0.0f);
    params.volume.set_plain(12.0f);
    EXPECT_EQ(control_position(params, ControlIndex::volume), 1.0f);
    params.saturation.set_plain(25.0f);
    EXPECT_EQ(control_position(params, ControlIndex::saturation), 0.25f);
}

TEST(PanelGeometry, PositionIgnoresHostModulation) {
    EqParams params;
    params.tilt.set_modulation(0.25f);
    params.pivot.set_modulation(0.2f);
    // Proves that the modulation reaches the effective value; without this the unmoved positions
    // below would show nothing.
    ASSERT_NE(params.tilt.get(), 0.0f);
    EXPECT_EQ(control_position(params, ControlIndex::tilt), 0.5f);
    EXPECT_EQ(control_position(params, ControlIndex::pivot),
              log_position(*log_span(ControlIndex::pivot), 900.0f));
}

TEST(PanelGeometry, DefaultPositions) {
    EqParams params;
    // Moves these three off their defaults, so a default_position that read the current value
    // would fail.
    params.q.set_plain(1.9f);
    params.pivot.set_plain(3000.0f);
    params.high_cut.set_plain(5000.0f);
    // The 32-bit quotient (0.70710677 - 0.1) / 1.9.
    EXPECT_EQ(default_position(params, ControlIndex::q), 0.31952986f);
    EXPECT_EQ(default_position(params, ControlIndex::bass_q), 0.31952986f);
    EXPECT_EQ(default_position(params, ControlIndex::pivot),
              log_position(*log_span(ControlIndex::pivot), 900.0f));
    EXPECT_EQ(default_position(params, ControlIndex::low_cut), 0.0f);
    EXPECT_EQ(default_position(params, ControlIndex::high_cut), 1.0f);
    EXPECT_EQ(default_position(params, ControlIndex::tilt), 0.5f);
    // The default 0 dB lies 24 of 36 dB up the range from -24 to 12.
    EXPECT_NEAR(default_position(params, ControlIndex::volume), 0.6666667f, 1e-7f);
}

TEST(PanelGeometry, InverseLawHitsTheEndsExactlyAndRoundTrips) {
    for (const ControlIndex index : {ControlIndex::pivot, ControlIndex::low_cut, ControlIndex::high_cut}) {
        const LogSpan& span = *log_span(index);
        // Exact equality, not a tolerance: a knob turned to its stop must give the limit itself,
        // and positions beyond 0 or 1 clamp to the same limits.
        EXPECT_EQ(log_frequency(span, 0.0f), span.lo);
        EXPECT_EQ(log_frequency(span, 1.0f), span.hi);
        EXPECT_EQ(log_frequency(span, -0.5f), span.lo);
        EXPECT_EQ(log_frequency(span, 7.0f), span.hi);
        for (const float p : {0.1f, 0.5f, 0.77f}) {
            EXPECT_NEAR(log_position(span, log_frequency(span, p)), p, 1e-6f);
        }
    }
    // Halfway on a logarithmic scale is the geometric mean, here about 894.4 Hz rather than the
    // arithmetic 2100.
    EXPECT_NEAR(log_frequency(*log_span(ControlIndex::pivot), 0.5f), std::sqrt(200.0 * 4000.0), 1e-3);
    // Controls without a logarithmic law have no span, so the pointer needs a null check unless
    // the index is known to be one of the three above.
    EXPECT_EQ(log_span(ControlIndex::tilt), nullptr);
}

TEST(PanelGeometry, KnobAngleSweepsClockwiseWithTheGapAtTheBottom) {
    // y grows downwards: position 0 is down-left, 0.5 straight up, 1 down-right.
    const struct {
        double p;
        double x;
        double y;
    } cases[] = {{0.0, -1.0, 1.0},
                 {0.5, 0.0, -std::sqrt(2.0)},
                 {1.0, 1.0, 1.0},
                 {1.0 / 3.0, -1.0, -1.0},
                 {2.0 / 3.0, 1.0, -1.0}};
    // Scaling by the square root of 2 turns the diagonal directions into whole numbers. Position 0
    // is 135 degrees and the sweep is 270, so 1/3 gives 225 degrees, which is up-left at (-1, -1).
    for (const auto& c : cases) {
        const double a = knob_angle(c.p);
        EXPECT_NEAR(std::cos(a) * std::sqrt(2.0), c.x, 1e-12) << c.p;
        EXPECT_NEAR(std::sin(a) * std::sqrt(2.0), c.y, 1e-12) << c.p;
    }
}

}  // namespace
}  // namespace orvella
