/*
 * Composes the complete SVG document of one panel frame from the parameters, the held peak, the
 * sample rate and the spectrum bands. append_panel writes background, titles, spectrum, switches,
 * LED, knobs and footer in painting order, and ends with the closing tags. build_panel_svg returns
 * that as a new string, whereas build_frame_svg refills the caller's string and can lay the About
 * box on top.
 */
#include "panel/panel_scene.h"

#include <string_view>

#include "panel/about_overlay.h"
#include "panel/knobs_and_switches.h"
#include "panel/number_format.h"
#include "panel/panel_geometry.h"
#include "panel/panel_text.h"
#include "panel/spectrum_display.h"
#include "panel/svg_elements.h"

namespace orvella {

namespace {

// A whole document is about 26 KB; one reservation covers the panel and the overlay.
constexpr std::size_t DOCUMENT_CAPACITY = 40 * 1024;

constexpr std::string_view CAPTION_GREY = "#8d9799";

struct SmallKnob {
    ControlIndex index;
    std::string_view caption;
    std::string_view second_caption;  // unused by the two cut knobs, which show their slope selector
};

// The order here is only the drawing order; draw_small_knob finds each place through the index.
constexpr SmallKnob SMALL_KNOBS[] = {
    {ControlIndex::low_cut, "LOW CUT", ""},
    {ControlIndex::high_cut, "HIGH CUT", ""},
    {ControlIndex::bass, "BASS LIFT", "300 Hz"},
    {ControlIndex::bass_q, "BASS Q", "300 Hz SHELF"},
    {ControlIndex::saturation, "SATURATION", "HARMONICS"},
    {ControlIndex::volume, "VOLUME", "OUTPUT GAIN"},
};

// A held peak of 1.0 or more turns the LED orange and the caption to CLIP. Above 0.004 only the
// colour changes, so 0.5 shows #8faa95 with OUTPUT, and 0.004 itself still counts as idle.
void draw_output_led(std::string& out, float peak_hold) {
    // Comparisons with a not-a-number are false, which leaves the LED idle and the caption OUTPUT.
    const bool clip = peak_hold >= 1.0f;
    std::string_view colour = "#313b3d";
    if (clip) {
        colour = "#ed6c46";
    } else if (peak_hold > 0.004f) {
        colour = "#8faa95";
    }
    out += "<circle cx='764' cy='77' r='3' fill='";
    out += colour;
    out += "'/>";
    append_text(out, 748, 80, TextAnchor::End, 8, CAPTION_GREY, clip ? "CLIP" : "OUTPUT");
}

void append_panel(std::string& out, const EqParams& params, float peak_hold, double sample_rate,
                  const SpectrumBands& bands) {
    // Opens the svg element and a group that sets the font for the texts inside it; both stay open
    // until DOCUMENT_END is appended at the end.
    out += "<svg xmlns='http://www.w3.org/2000/svg' width='";
    append_integer(out, PANEL_WIDTH);
    out += "' height='";
    append_integer(out, PANEL_HEIGHT);
    out += "' viewBox='0 0 ";
    append_integer(out, PANEL_WIDTH);
    out += ' ';
    append_integer(out, PANEL_HEIGHT);
    out += "'><rect width='";
    append_integer(out, PANEL_WIDTH);
    out += "' height='";
    append_integer(out, PANEL_HEIGHT);
    out += "' rx='12' fill='#141819'/><g font-family='URW Gothic, sans-serif'>";

    append_text(out, 28, 59, TextAnchor::Start, 40, "#e5e7df", PRODUCT_TITLE);
    append_text(out, 30, 81, TextAnchor::Start, 9, CAPTION_GREY, "MARROWEN / TILT EQUALIZER");

    draw_spectrum_display(out, params, sample_rate, bands);

    const bool bypassed = params.bypass.get();
    // The switch is lit while the equalizer works, the inverse of the parameter: bypass off shows
    // a lit "EQ ON", bypass on an unlit "BYPASS".
    draw_switch(out, 552, 98, bypassed ? "BYPASS" : "EQ ON", !bypassed);
    draw_switch(out, 664, 108, "ANALOG", params.analog.get());
    draw_output_led(out, peak_hold);

    // The filled rectangle behind the knobs must be written before them, or it would cover them.
    // The dividers at x 230 and 478 separate the cut knobs at 119, the tilt knob at 350 and the
    // columns at 555 and 688.
    out +=
        "<path d='M 28 100 H 772' stroke='#ed6c46' stroke-width='2'/>"
        "<path d='M 28 105 H 772' stroke='#dce0d8' stroke-width='2'/>"
        "<rect x='28' y='117' width='744' height='275' rx='8' fill='#1b2123' stroke='#343c3f'/>"
        "<path d='M 230 136 V 373 M 478 136 V 373' stroke='#30383a'/>";

    draw_tilt_knob(out, params);
    for (const SmallKnob& knob : SMALL_KNOBS)
        draw_small_knob(out, params, knob.index, knob.caption, knob.second_caption);

    append_text(out, 30, 409, TextAnchor::Start, 8, CAPTION_GREY,
                "DRAG / SCROLL \u00b7 SHIFT: FINE \u00b7 CTRL-CLICK: RESET");
    append_text_start(out, 770, 409, TextAnchor::End, 8, CAPTION_GREY);
    out += PRODUCT_TITLE;
    out += " / ";
    out += PRODUCT_VERSION;
    append_text_end(out);
    // compose_about_overlay looks for these tags at the very end of the text, so nothing may be
    // appended after them.
    out += DOCUMENT_END;
}

}  // namespace

std::string build_panel_svg(const EqParams& params, float peak_hold, double sample_rate,
                            const SpectrumBands& bands) {
    std::string out;
    out.reserve(DOCUMENT_CAPACITY);
    append_panel(out, params, peak_hold, sample_rate, bands);
    return out;
}

void build_frame_svg(std::string& out, const EqParams& params, float peak_hold, double sample_rate,
                     const SpectrumBands& bands, bool about_open) {
    // Drops the previous frame's text first, since append_panel only appends. A caller that passes
    // the same string each time can reuse its storage.
    out.clear();
    out.reserve(DOCUMENT_CAPACITY);
    append_panel(out, params, peak_hold, sample_rate, bands);
    // The overlay works on the finished panel, so it has to come after append_panel; the panel's
    // own elements are the same with the box open or closed.
    if (about_open) compose_about_overlay(out);
}

}  // namespace orvella
