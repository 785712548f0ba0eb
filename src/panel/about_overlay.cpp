/*
 * Turns a finished panel document into one with the About box on top. The closing tags come off,
 * the dimming sheet, box, labels and button are appended, and the tags go back on, so the result
 * is complete again. One entry point edits the caller's string, the other a copy.
 */
#include "panel/about_overlay.h"

#include "panel/knobs_and_switches.h"
#include "panel/number_format.h"
#include "panel/panel_size.h"
#include "panel/panel_text.h"
#include "panel/svg_elements.h"

namespace orvella {

namespace {

void append_overlay(std::string& out) {
    // The sheet covers the whole canvas. The box spans x 180 to 620, so the centred texts anchor
    // at 400.
    out += "<rect width='";
    append_integer(out, PANEL_WIDTH);
    out += "' height='";
    append_integer(out, PANEL_HEIGHT);
    out +=
        "' fill='#070b0c' opacity='.86'/>"
        "<rect x='180' y='48' width='440' height='266' rx='10' fill='#22292b' stroke='#566265' "
        "stroke-width='1.2'/>";
    append_text(out, 400, 78, TextAnchor::Middle, 9, "#ed6c46", "ABOUT");
    append_text(out, 400, 121, TextAnchor::Middle, 38, "#e5e7df", PRODUCT_TITLE);
    append_text_start(out, 400, 145, TextAnchor::Middle, 11, "#afb8b8");
    out += "Version ";
    out += PRODUCT_VERSION;
    append_text_end(out);
    append_text(out, 400, 176, TextAnchor::Middle, 17, "#ed6c46", "MARROWEN");
    out +=
        "<path d='M 212 194 H 588' stroke='#465154'/>"
        "<path d='M 590 64 L 600 74 M 600 64 L 590 74' stroke='#afb8b8' stroke-width='1.5'/>";
    append_text(out, 400, 216, TextAnchor::Middle, 12, "#dce0d8",
                "Tilt equalizer / Analog colour / Saturation");
    // 330 + 140 / 2 = 400 puts the button on the same centre line.
    draw_button(out, 330.0, 260.0, 140.0, "CLOSE", true);
    append_text(out, 400, 304, TextAnchor::Middle, 7, "#8d9799", "ESC / ENTER TO CLOSE");
    out += DOCUMENT_END;
}

}  // namespace

// Composing twice stacks two overlays, because the first result ends in DOCUMENT_END too.
void compose_about_overlay(std::string& document) {
    if (document.ends_with(DOCUMENT_END)) document.resize(document.size() - DOCUMENT_END.size());
    append_overlay(document);
}

std::string build_about_svg(std::string_view panel_text) {
    std::string out;
    out.reserve(panel_text.size() + 1024);
    out += panel_text;
    compose_about_overlay(out);
    return out;
}

}  // namespace orvella
