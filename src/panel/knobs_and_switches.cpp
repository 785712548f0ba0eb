/*
 * Appends the SVG text of the panel's switches, knobs and slope selectors to a string the caller
 * owns. For a knob, the pointer angle comes from control_position through knob_angle, while the
 * value text comes from the parameter's get(). Later elements paint over earlier ones, so the
 * order of the appends is part of the drawing. Tick scales and rim directions do not depend on
 * parameters; they are computed on first use and kept in function-local statics.
 */
#include "panel/knobs_and_switches.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "framework/maths.h"
#include "panel/number_format.h"
#include "panel/svg_elements.h"

namespace orvella {

namespace {

constexpr std::string_view ACCENT = "#ed6c46";
constexpr std::string_view LIT_LABEL = "#101415";

// CONTROL_LAYOUT holds the same centre for tilt, pivot and q, and the circles in draw_tilt_knob
// spell out 350 and 238 again, so moving the knob means changing all of them together.
constexpr double TILT_CX = 350.0;
constexpr double TILT_CY = 238.0;
// Cut frequencies at or beyond these read "OFF"; compared in 32-bit float as the parameter holds them.
constexpr float LOW_CUT_OFF_LIMIT = 20.01f;
// The high cut's span ends at 22000, which log_frequency returns exactly for position 1, so the
// top of the travel reads "OFF".
constexpr float HIGH_CUT_OFF_LIMIT = 21999.0f;

// The unit is chosen before rounding: 1000 gives "1.00 kHz" and 2500 gives "2.50 kHz", while 440
// gives "440 Hz".
void append_frequency(std::string& out, float hz) {
    if (hz >= 1000.0f) {
        append_fixed(out, hz / 1000.0f, 2);
        out += " kHz";
    } else {
        append_fixed(out, hz, 0);
        out += " Hz";
    }
}

// Knob position of the control at its unmodulated value, as an angle on screen.
double control_angle(const EqParams& params, ControlIndex index) {
    // A low cut of 100 Hz has position 0.5, which becomes 0.5 * 270 - 225 = -90 degrees; with y
    // running downwards that points straight up.
    return knob_angle(control_position(params, index));
}

// The rim's sample directions never change; only the knurling's phase follows the value.
struct KnurlDirections {
    static constexpr std::size_t COUNT = 193;  // the last point repeats the first
    std::array<double, COUNT> u{};
    std::array<double, COUNT> cos_u{};
    std::array<double, COUNT> sin_u{};

    KnurlDirections() {
        for (std::size_t k = 0; k < COUNT; ++k) {
            // 192 steps make a full turn, which gives each of the twelve bumps 16 samples.
            u[k] = static_cast<double>(k) * TWO_PI / 192.0;
            cos_u[k] = std::cos(u[k]);
            sin_u[k] = std::sin(u[k]);
        }
    }
};

// Twelve bumps (radius 41.8) and twelve hollows (38.2); one bump lies on the value's direction s.
void draw_knurled_cap(std::string& out, double s) {
    // Built on the first call and shared by later ones, so the sines and cosines of the rim are
    // not recomputed for each frame.
    static const KnurlDirections dirs;
    out += "<path d='";
    for (std::size_t k = 0; k < KnurlDirections::COUNT; ++k) {
        // The cosine has twelve periods per turn and peaks where u equals s, so turning the knob
        // shifts the bumps along fixed sample points. The radius stays between 38.2 and 41.8,
        // inside the dark disc of radius 45 beneath.
        const double rho = 40.0 + 1.8 * std::cos((dirs.u[k] - s) * 12.0);
        out += k == 0 ? "M " : "L ";
        append_fixed(out, TILT_CX + rho * dirs.cos_u[k], 2);
        out += ' ';
        append_fixed(out, TILT_CY + rho * dirs.sin_u[k], 2);
        out += ' ';
    }
    out += "Z' fill='#292f31' stroke='#3e474a' stroke-width='1.2'/>";
}

// Tick scales never move, so their text is made once.
std::string tick_scale_text(double cx, double cy, double r1, double r2) {
    std::string text;
    append_tick_scale(text, cx, cy, r1, r2);
    return text;
}

const std::string& tilt_knob_scale() {
    static const std::string text = tick_scale_text(TILT_CX, TILT_CY, 88.0, 92.0);
    return text;
}

const std::string& small_knob_scale(const ControlLayout& knob) {
    // One text per control, stored under its index value rather than its row in the table, so the
    // lookup below holds even if the rows are reordered. A radius of 26 gives ticks from 31 to 35.
    static const std::array<std::string, CONTROL_COUNT> texts = [] {
        std::array<std::string, CONTROL_COUNT> all;
        for (const ControlLayout& c : CONTROL_LAYOUT) {
            all[static_cast<std::size_t>(c.index)] =
                tick_scale_text(c.cx, c.cy, c.radius + 5.0, c.radius + 9.0);
        }
        return all;
    }();
    return texts[static_cast<std::size_t>(knob.index)];
}

// The parameter holds a position in SLOPE_DB_PER_OCT, not a slope in dB, so the buttons are
// matched by k and only the label uses the table's number. A value that matches no k leaves all
// buttons unlit.
void draw_slope_selector(std::string& out, const IntParam& slope, double cx, double top) {
    const std::int32_t selected = slope.get();
    for (std::size_t k = 0; k < SLOPE_DB_PER_OCT.size(); ++k) {
        const bool lit = selected == static_cast<std::int32_t>(k);
        // Buttons are 22 wide at a pitch of 24, leaving a gap of 2. For a knob at cx 119 the first
        // starts at x 60 and the second at 84.
        const double x = static_cast<double>(k) * 24.0 + (cx - 59.0);
        out += "<rect x='";
        append_shortest(out, x);
        out += "' y='";
        append_shortest(out, top);
        out += lit ? "' width='22' height='21' rx='3' fill='#ed6c46' stroke='#ed6c46'/>"
                   : "' width='22' height='21' rx='3' fill='#222729' stroke='#343b3e'/>";
        append_text_start(out, x + 11.0, top + 14.0, TextAnchor::Middle, 9, lit ? LIT_LABEL : "#afb8b8");
        append_integer(out, SLOPE_DB_PER_OCT[k]);
        append_text_end(out);
    }
}

}  // namespace

void draw_button(std::string& out, double x, double top, double width, std::string_view label, bool lit) {
    out += "<rect x='";
    append_shortest(out, x);
    out += "' y='";
    append_shortest(out, top);
    out += "' width='";
    append_shortest(out, width);
    out += lit ? "' height='32' rx='4' fill='#ed6c46' stroke='#ed6c46' stroke-width='1.3'/>"
               : "' height='32' rx='4' fill='#222729' stroke='#343b3e' stroke-width='1.3'/>";
    // The label is centred by its anchor at half the width, and its baseline lies 20 below the top
    // of the 32-unit-high button. A lit button takes dark text because its fill is the accent
    // colour.
    append_text(out, x + width * 0.5, top + 20.0, TextAnchor::Middle, 11, lit ? LIT_LABEL : "#c3cbc7", label);
}

void draw_switch(std::string& out, double x, double width, std::string_view label, bool lit) {
    draw_button(out, x, 24.0, width, label, lit);
}

// Appends in place, so the caller can open a text element, write a prefix such as "Q " and close
// the element afterwards.
void append_control_value_text(std::string& out, const EqParams& params, ControlIndex index) {
    // control_param checks the index first, so an index outside the table stops the program here,
    // before the switch is reached.
    const float v = control_param(params, index).get();
    switch (index) {
        case ControlIndex::tilt:
        case ControlIndex::bass:
        case ControlIndex::volume:
            append_signed_fixed(out, v, 1);
            out += " dB";
            return;
        case ControlIndex::pivot:
            append_fixed(out, v, 0);
            out += " Hz";
            return;
        case ControlIndex::bass_q:
        case ControlIndex::q:
            append_fixed(out, v, 2);
            return;
        case ControlIndex::low_cut:
            // The limit lies just above the span's lower end of 20 Hz, so a knob turned fully down
            // reads "OFF".
            if (v <= LOW_CUT_OFF_LIMIT) {
                out += "OFF";
            } else {
                append_frequency(out, v);
            }
            return;
        case ControlIndex::high_cut:
            if (v >= HIGH_CUT_OFF_LIMIT) {
                out += "OFF";
            } else {
                append_frequency(out, v);
            }
            return;
        case ControlIndex::saturation:
            append_fixed(out, v, 0);
            out += '%';
            return;
    }
    control_layout(index);  // an index outside the table stops the program
}

std::string control_value_text(const EqParams& params, ControlIndex index) {
    std::string text;
    append_control_value_text(text, params, index);
    return text;
}

// Paints from the outside in: each smaller disc covers the middle of the one before, leaving the
// rings visible. An indicator therefore has to follow the disc it lies on, or that disc would hide
// it.
void draw_tilt_knob(std::string& out, const EqParams& params) {
    out += tilt_knob_scale();
    out +=
        "<circle cx='350' cy='238' r='84' fill='#101415' stroke='#3e474a' stroke-width='2'/>"
        "<circle cx='350' cy='238' r='80' fill='#ed6c46'/>";
    // The pivot line belongs to the orange ring left between the discs of radius 80 and 67.
    append_radial_line(out, RadialStyle::DarkIndicator, TILT_CX, TILT_CY,
                       control_angle(params, ControlIndex::pivot), 70.0, 76.0);
    out +=
        "<circle cx='350' cy='238' r='67' fill='#101415'/><circle cx='350' cy='238' r='63' fill='#e5e7df'/>";
    // The Q line belongs to the light ring between the discs of radius 63 and 45.
    append_radial_line(out, RadialStyle::GreyIndicator, TILT_CX, TILT_CY,
                       control_angle(params, ControlIndex::q), 51.0, 59.0);
    out += "<circle cx='350' cy='238' r='45' fill='#101415'/>";

    // One angle serves both the knurling and the indicator, so a bump always lies under the
    // pointer.
    const double s = control_angle(params, ControlIndex::tilt);
    draw_knurled_cap(out, s);
    append_indicator(out, RadialStyle::AccentIndicator, TILT_CX, TILT_CY, s, 40.0, 0.62, 0.89);

    append_text_start(out, 350, 263, TextAnchor::Middle, 13, ACCENT);
    append_control_value_text(out, params, ControlIndex::tilt);
    append_text_end(out);
    append_text_start(out, 317, 354, TextAnchor::Middle, 13, ACCENT);
    append_control_value_text(out, params, ControlIndex::pivot);
    append_text_end(out);
    append_text_start(out, 404, 354, TextAnchor::Middle, 12, "#e5e7df");
    out += "Q ";
    append_control_value_text(out, params, ControlIndex::q);
    append_text_end(out);

    append_text(out, 272, 331, TextAnchor::Middle, 8, "#c3cbc7", "DARKER");
    append_text(out, 428, 331, TextAnchor::Middle, 8, "#c3cbc7", "BRIGHTER");
    append_text(out, 350, 375, TextAnchor::Middle, 7, "#899598", "INNER: LEVEL / MIDDLE: Q / OUTER: FREQ");
}

// Everything is placed relative to the knob's centre from the layout table, so moving a table row
// moves its captions, scale and selector along with it.
void draw_small_knob(std::string& out, const EqParams& params, ControlIndex index, std::string_view caption,
                     std::string_view second_caption) {
    const ControlLayout& knob = control_layout(index);
    const double cx = knob.cx;
    const double cy = knob.cy;
    const double r = knob.radius;

    append_text(out, cx, cy - 40.0, TextAnchor::Middle, 10, "#afb8b8", caption);
    out += small_knob_scale(knob);

    out += "<circle cx='";
    append_shortest(out, cx);
    out += "' cy='";
    append_shortest(out, cy);
    out += "' r='";
    append_shortest(out, r);
    out += "' fill='#101415' stroke='#3e474a' stroke-width='2'/><circle cx='";
    append_shortest(out, cx);
    out += "' cy='";
    append_shortest(out, cy);
    out += "' r='";
    // The inner face is 4 units smaller than the outer circle, leaving a dark rim: 22 inside 26
    // for the knobs in the table with radius 26.
    append_shortest(out, r - 4.0);
    out += "' fill='#292f31'/>";

    append_indicator(out, RadialStyle::AccentIndicator, cx, cy, control_angle(params, index), r, 0.62, 0.89);

    append_text_start(out, cx, cy + 44.0, TextAnchor::Middle, 11, ACCENT);
    append_control_value_text(out, params, index);
    append_text_end(out);

    // The two offsets differ: the low cut selector runs from y 226 to 247, clear of the high cut
    // caption at 265, and the high cut selector runs from 362 to 383.
    if (index == ControlIndex::low_cut) {
        draw_slope_selector(out, params.low_slope, cx, cy + 51.0);
    } else if (index == ControlIndex::high_cut) {
        draw_slope_selector(out, params.high_slope, cx, cy + 57.0);
    } else {
        append_text(out, cx, cy + 64.0, TextAnchor::Middle, 8, "#899598", second_caption);
    }
}

}  // namespace orvella
