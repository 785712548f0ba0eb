/*
 * Checks the text, switches, knobs and slope buttons that the panel draws. Most tests set
 * parameters, build the whole panel document, pick elements out of it by their exact styling and
 * read the geometry back from the path data. Directions are compared with
 * knob_angle(control_position(...)), so the drawing is held to the same law as the geometry
 * helpers. Because elements are found by colour and stroke and then paired by document order,
 * restyling a part or drawing the knobs in another sequence breaks these tests even when the
 * picture is still correct.
 */
#include "panel/knobs_and_switches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "document_support.h"
#include "panel/panel_geometry.h"

namespace orvella {
namespace {

using test::attribute;
using test::elements_with;
using test::panel;
using test::path_points;

TEST(ControlValueText, DefaultsReadAsOnThePanel) {
    EqParams params;
    const struct {
        ControlIndex index;
        const char* text;
    } cases[] = {
        {ControlIndex::tilt, "+0.0 dB"},   {ControlIndex::pivot, "900 Hz"},  {ControlIndex::bass, "+0.0 dB"},
        {ControlIndex::bass_q, "0.71"},    {ControlIndex::low_cut, "OFF"},   {ControlIndex::high_cut, "OFF"},
        {ControlIndex::volume, "+0.0 dB"}, {ControlIndex::saturation, "0%"}, {ControlIndex::q, "0.71"},
    };
    for (const auto& c : cases) EXPECT_EQ(control_value_text(params, c.index), c.text);
}

TEST(ControlValueText, ValuesThresholdsAndRounding) {
    const struct {
        ControlIndex index;
        float plain;
        const char* text;
    } cases[] = {
        // The OFF limits compare in 32-bit float: 20.01 as the parameter holds it still reads OFF.
        {ControlIndex::low_cut, 20.01f, "OFF"},
        {ControlIndex::low_cut, 20.02f, "20 Hz"},
        {ControlIndex::low_cut, 20.5f, "20 Hz"},  // a tie, to the even 20
        {ControlIndex::low_cut, 120.0f, "120 Hz"},
        {ControlIndex::high_cut, 21999.0f, "OFF"},
        {ControlIndex::high_cut, 21998.0f, "22.00 kHz"},
        {ControlIndex::high_cut, 2500.0f, "2.50 kHz"},
        {ControlIndex::high_cut, 1000.0f, "1.00 kHz"},
        {ControlIndex::high_cut, 1005.0f, "1.00 kHz"},  // 1.005f lies below the halfway point
        {ControlIndex::tilt, -3.5f, "-3.5 dB"},
        {ControlIndex::tilt, -12.0f, "-12.0 dB"},
        {ControlIndex::tilt, 2.25f, "+2.2 dB"},
        {ControlIndex::volume, -24.0f, "-24.0 dB"},
        {ControlIndex::pivot, 437.5f, "438 Hz"},
        {ControlIndex::pivot, 4000.0f, "4000 Hz"},
        {ControlIndex::saturation, 35.0f, "35%"},
        {ControlIndex::saturation, 0.5f, "0%"},
        {ControlIndex::saturation, 100.0f, "100%"},
        {ControlIndex::q, 2.0f, "2.00"},
        {ControlIndex::bass_q, 0.125f, "0.12"},
    };
    for (const auto& c : cases) {
        // Fresh parameters for each case keep an earlier value from leaking into the next text.
        EqParams params;
        ASSERT_TRUE(control_param(params, c.index).set_plain(c.plain));
        EXPECT_EQ(control_value_text(params, c.index), c.text) << c.plain;
    }
}

// The caption is centred on the switch: 552 + 98 / 2 = 601 and 664 + 108 / 2 = 718. Comparing the
// whole string also fixes attribute order and number format.
TEST(DrawSwitch, LitAndUnlit) {
    std::string out;
    draw_switch(out, 552, 98, "EQ ON", true);
    EXPECT_EQ(out,
              "<rect x='552' y='24' width='98' height='32' rx='4' fill='#ed6c46' stroke='#ed6c46' "
              "stroke-width='1.3'/>"
              "<text x='601' y='44' text-anchor='middle' font-size='11' fill='#101415'>EQ ON</text>");
    out.clear();
    draw_switch(out, 664, 108, "ANALOG", false);
    EXPECT_EQ(out,
              "<rect x='664' y='24' width='108' height='32' rx='4' fill='#222729' stroke='#343b3e' "
              "stroke-width='1.3'/>"
              "<text x='718' y='44' text-anchor='middle' font-size='11' fill='#c3cbc7'>ANALOG</text>");
}

double distance(double x, double y, double cx, double cy) {
    return std::hypot(x - cx, y - cy);
}

// Angle difference folded into [0, pi].
double angle_gap(double a, double b) {
    // std::remainder picks the nearest multiple of the full turn, so the result lies within half a
    // turn either way. Angles 3.1 and -3.1 differ by 6.2, which folds to about 0.083; a plain
    // difference would fail for directions on either side of the wrap.
    const double d = std::remainder(a - b, 2.0 * std::numbers::pi);
    return std::fabs(d);
}

// The rim is sampled from angle 0 in steps of 1.875 degrees, and the indicator's direction must
// carry a bump. Tilt -12 is position 0 at 135 degrees, hence index 135 / 1.875 = 72. Tilt 0 gives
// 270 degrees and index 144, and tilt 12 gives 45 degrees and index 24.
TEST(TiltKnob, KnurledCapTurnsWithTheValue) {
    // Positions whose direction falls on one of the rim's 192 sample directions (every 1.875 degrees).
    const struct {
        float tilt;
        std::size_t bump;  // index of the rim point on the indicator's direction
    } cases[] = {{-12.0f, 72}, {0.0f, 144}, {12.0f, 24}};
    for (const auto& c : cases) {
        EqParams params;
        params.tilt.set_plain(c.tilt);
        const std::string doc = panel(params);
        const auto caps = elements_with(doc, "fill='#292f31' stroke='#3e474a' stroke-width='1.2'");
        ASSERT_EQ(caps.size(), 1u);
        const std::string_view d = attribute(caps[0], "d");
        ASSERT_TRUE(d.ends_with(" Z"));
        const auto points = path_points(d);
        // 192 samples plus a repeat of the first, which closes the outline before the Z.
        ASSERT_EQ(points.size(), 193u);
        EXPECT_EQ(points.front().x, points.back().x);
        EXPECT_EQ(points.front().y, points.back().y);
        for (std::size_t k = 0; k < points.size(); ++k) {
            const auto& p = points[k];
            EXPECT_EQ(p.command, k == 0 ? 'M' : 'L');
            // Exactly two decimals, positional.
            for (const std::string& v : {p.x, p.y}) {
                // The shortest accepted form is like "0.00"; the length check also keeps the index
                // on the next line in range.
                ASSERT_GE(v.size(), 4u);
                EXPECT_EQ(v[v.size() - 3], '.') << v;
            }
            const double r = distance(std::stod(p.x), std::stod(p.y), 350, 238);
            // The radius swings 1.8 either side of 40. Rounding each coordinate to two decimals
            // can shift a point by about 0.007, which the 0.01 margin covers.
            EXPECT_GE(r, 38.2 - 0.01);
            EXPECT_LE(r, 41.8 + 0.01);
        }
        const double s = knob_angle(control_position(params, ControlIndex::tilt));
        const auto& bump = points[c.bump];
        EXPECT_NEAR(distance(std::stod(bump.x), std::stod(bump.y), 350, 238), 41.8, 0.01) << c.tilt;
        // The same rounding at radius 41.8 turns the direction by less than 0.0002 radians, well
        // inside the limit.
        EXPECT_LT(angle_gap(std::atan2(std::stod(bump.y) - 238, std::stod(bump.x) - 350), s), 1e-3);
        // Half a bump further round lies a hollow.
        const auto& hollow = points[(c.bump + 8) % 192];
        EXPECT_NEAR(distance(std::stod(hollow.x), std::stod(hollow.y), 350, 238), 38.2, 0.01) << c.tilt;
    }
}

struct Line {
    double x1, y1, x2, y2;
};

// Reads a two-point path in drawing order. The tests below rely on the first point being the inner
// end.
Line line_of(std::string_view element) {
    const auto points = path_points(attribute(element, "d"));
    EXPECT_EQ(points.size(), 2u);
    return {std::stod(points[0].x), std::stod(points[0].y), std::stod(points[1].x), std::stod(points[1].y)};
}

// Every indicator points in its control's direction, between the radii it is drawn at.
TEST(Knobs, IndicatorsPointAtTheControlPositions) {
    // Each control leaves its default, so an indicator that ignored its parameter would point the
    // wrong way.
    EqParams params;
    params.tilt.set_plain(7.0f);
    params.pivot.set_plain(2500.0f);
    params.q.set_plain(1.4f);
    params.low_cut.set_plain(75.0f);
    params.high_cut.set_plain(3000.0f);
    params.bass.set_plain(-6.0f);
    params.bass_q.set_plain(0.3f);
    params.saturation.set_plain(80.0f);
    params.volume.set_plain(-20.0f);
    const std::string doc = panel(params);

    // The stroke styles tell the indicators apart: dark for pivot, grey for q, accent for the
    // rest. The counts are asserted before anything is indexed.
    const auto accents = elements_with(doc, "stroke='#ed6c46' stroke-width='3' stroke-linecap='round'");
    const auto darks = elements_with(doc, "stroke='#101415' stroke-width='3.5'");
    const auto greys = elements_with(doc, "stroke='#292f31' stroke-width='3'");
    ASSERT_EQ(accents.size(), 7u);  // level indicator of the cap, then the six small knobs
    ASSERT_EQ(darks.size(), 1u);
    ASSERT_EQ(greys.size(), 1u);

    // The accent entries follow document order, not ControlIndex order. Their radii share one
    // proportion: 24.8 and 35.6 are 0.62 and 0.89 of 40, while 16.12 and 23.14 are the same
    // fractions of 26.
    const struct {
        std::string_view element;
        ControlIndex index;
        double r1, r2;
    } cases[] = {
        {darks[0], ControlIndex::pivot, 70, 76},
        {greys[0], ControlIndex::q, 51, 59},
        {accents[0], ControlIndex::tilt, 24.8, 35.6},
        {accents[1], ControlIndex::low_cut, 16.12, 23.14},
        {accents[2], ControlIndex::high_cut, 16.12, 23.14},
        {accents[3], ControlIndex::bass, 16.12, 23.14},
        {accents[4], ControlIndex::bass_q, 16.12, 23.14},
        {accents[5], ControlIndex::saturation, 16.12, 23.14},
        {accents[6], ControlIndex::volume, 16.12, 23.14},
    };
    for (const auto& c : cases) {
        const ControlLayout& knob = control_layout(c.index);
        const Line l = line_of(c.element);
        const double a = knob_angle(control_position(params, c.index));
        // The tight tolerance requires indicator coordinates at nearly full double precision,
        // unlike the cap outline with its two decimals.
        EXPECT_NEAR(distance(l.x1, l.y1, knob.cx, knob.cy), c.r1, 1e-9) << static_cast<int>(c.index);
        EXPECT_NEAR(distance(l.x2, l.y2, knob.cx, knob.cy), c.r2, 1e-9) << static_cast<int>(c.index);
        EXPECT_LT(angle_gap(std::atan2(l.y2 - knob.cy, l.x2 - knob.cx), a), 1e-9)
            << static_cast<int>(c.index);
    }
}

TEST(Knobs, ScalesHave21TicksFromPositionZeroToOne) {
    const std::string doc = panel(EqParams{});
    const auto ticks = elements_with(doc, "stroke='#525b5e' stroke-width='1.2'");
    ASSERT_EQ(ticks.size(), 7u * 21u);
    // Must match the order in which the panel draws the scales, since ticks are assigned to knobs
    // purely by index. Pivot and q are absent because they have no ticks in this style.
    const ControlIndex order[] = {ControlIndex::tilt,  ControlIndex::low_cut, ControlIndex::high_cut,
                                  ControlIndex::bass,  ControlIndex::bass_q,  ControlIndex::saturation,
                                  ControlIndex::volume};
    for (std::size_t knob = 0; knob < 7; ++knob) {
        const ControlLayout& c = control_layout(order[knob]);
        // The tilt scale starts at a fixed radius of 88, clear of the cap; the others start 5
        // outside their knob's radius.
        const double r1 = knob == 0 ? 88 : c.radius + 5;
        for (std::size_t n = 0; n < 21; ++n) {
            const Line l = line_of(ticks[knob * 21 + n]);
            EXPECT_NEAR(distance(l.x1, l.y1, c.cx, c.cy), r1, 1e-9);
            EXPECT_NEAR(distance(l.x2, l.y2, c.cx, c.cy), r1 + 4, 1e-9);
            // 21 ticks enclose 20 gaps of 13.5 degrees, so both ends of the sweep get a tick and
            // tick 10 points straight up.
            const double a = knob_angle(static_cast<double>(n) / 20.0);
            EXPECT_LT(angle_gap(std::atan2(l.y1 - c.cy, l.x1 - c.cx), a), 1e-9);
        }
    }
}

// The two selectors are set in mirror image, so a button lit from the wrong parameter shows up:
// with chosen at 0, the low selector lights its first button and the high one its last. Only at 2
// do both light the same place.
TEST(SlopeSelector, LightsOnlyTheChosenButton) {
    for (std::int32_t chosen = 0; chosen < 5; ++chosen) {
        EqParams params;
        params.low_slope.set_plain(static_cast<float>(chosen));
        params.high_slope.set_plain(static_cast<float>(4 - chosen));
        const std::string doc = panel(params);
        const auto buttons = elements_with(doc, "width='22' height='21' rx='3'");
        const auto labels = elements_with(doc, "text-anchor='middle' font-size='9'");
        ASSERT_EQ(buttons.size(), 10u);
        ASSERT_EQ(labels.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            // The first five buttons belong to the low selector and the next five to the high one;
            // k is the place within the row, so i = 7 is the high selector's third button.
            const std::size_t k = i % 5;
            const bool lit = static_cast<std::int32_t>(k) == (i < 5 ? chosen : 4 - chosen);
            // A step of 24 with buttons 22 wide leaves a gap of 2.
            EXPECT_EQ(attribute(buttons[i], "x"), std::to_string(60 + 24 * k));
            EXPECT_EQ(attribute(buttons[i], "y"), i < 5 ? "226" : "362");
            EXPECT_EQ(attribute(buttons[i], "fill"), lit ? "#ed6c46" : "#222729");
            EXPECT_EQ(attribute(buttons[i], "stroke"), lit ? "#ed6c46" : "#343b3e");
            EXPECT_EQ(attribute(labels[i], "fill"), lit ? "#101415" : "#afb8b8");
            EXPECT_EQ(test::text_content(labels[i]), std::to_string(SLOPE_DB_PER_OCT[k]));
        }
    }
}

}  // namespace
}  // namespace orvella
