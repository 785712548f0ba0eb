/*
 * Turns band levels and the current settings into SVG text appended to the caller's string, with
 * every position derived from one display box. Later elements paint over earlier ones, so the call
 * order is the layering: box, spectrum area, grid, response curve, labels. Spectrum and curve
 * share the horizontal axis but have separate vertical scales.
 */
#include "panel/spectrum_display.h"

#include <cmath>
#include <cstddef>

#include "panel/number_format.h"
#include "panel/svg_elements.h"

namespace orvella {

namespace {

constexpr double X0 = DISPLAY_X;
constexpr double Y0 = DISPLAY_Y;
constexpr double W = DISPLAY_W;
constexpr double H = DISPLAY_H;
constexpr double ZERO_DB_Y = Y0 + 27.0;

void draw_spectrum_area(std::string& out, const SpectrumBands& bands) {
    out += "<path d='M ";
    append_shortest(out, X0);
    out += ' ';
    append_shortest(out, Y0 + H - 1.0);
    out += ' ';
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const double b = bands[i];
        // Each point sits in the middle of its band's slot, 240 / 96 = 2.5 units wide, so band 0
        // lands at 246.25. The 96 has to match the number of bands, or the area no longer fits the
        // box.
        const double x = (static_cast<double>(i) + 0.5) * W / 96.0 + X0;
        // A level of -90 maps to y = 77, the area's baseline, 0 to y = 25 and -45 to y = 51;
        // levels outside that range stay at the edge.
        const double t = limit((b + 90.0) / 90.0, 0.0, 1.0);
        const double y = (Y0 + 1.0) + (1.0 - t) * 52.0;
        out += "L ";
        append_fixed(out, x, 1);
        out += ' ';
        append_fixed(out, y, 1);
        out += ' ';
    }
    out += "L ";
    append_shortest(out, X0 + W);
    out += ' ';
    append_shortest(out, Y0 + H - 1.0);
    out += " Z' fill='#a1b9ad' fill-opacity='.17' stroke='#94b3a2' stroke-opacity='.55' stroke-width='.8'/>";
}

void draw_grid(std::string& out) {
    for (int i = 1; i <= 4; ++i) {
        out += "<path d='M ";
        append_shortest(out, (static_cast<double>(i) * 240.0) / 5.0 + X0);
        out += ' ';
        append_shortest(out, Y0);
        out += " v ";
        append_shortest(out, H);
        out += "' stroke='#283235'/>";
    }
    for (int j = 1; j <= 3; ++j) {
        out += "<path d='M ";
        append_shortest(out, X0);
        out += ' ';
        // Gives 37.5, 51 and 64.5, which is 12 dB apart on the response curve's scale; the middle
        // line lies under the dashed zero line.
        append_shortest(out, (static_cast<double>(j) * 54.0) * 0.25 + Y0);
        out += " h ";
        append_shortest(out, W);
        out += "' stroke='#283235'/>";
    }
    out += "<path d='M ";
    append_shortest(out, X0);
    out += ' ';
    append_shortest(out, ZERO_DB_Y);
    out += " h ";
    append_shortest(out, W);
    out += "' stroke='#596265' stroke-dasharray='3 4'/>";
}

void draw_response(std::string& out, const EqParams& params, double sample_rate) {
    const auto response = response_curve_db(params, sample_rate);
    out += "<path d='";
    for (int n = 0; n < RESPONSE_POINTS; ++n) {
        const double r = response[static_cast<std::size_t>(n)];
        // 48 dB span the 54 units and y grows downwards, hence the negative divisor: +12 dB gives
        // -13.5 + 51 = 37.5. Beyond about 22 dB either way the curve runs flat, two units inside
        // the box.
        const double y = limit((r * 54.0) / (-48.0) + ZERO_DB_Y, Y0 + 2.0, Y0 + H - 2.0);
        const double x = (static_cast<double>(n) * 240.0) / 160.0 + X0;
        out += n == 0 ? 'M' : 'L';
        append_fixed(out, x, 2);
        out += ',';
        append_fixed(out, y, 2);
        out += ' ';
    }
    out += "' stroke='#ed6c46' fill='none' stroke-width='1.8'/>";
}

}  // namespace

void draw_spectrum_display(std::string& out, const EqParams& params, double sample_rate,
                           const SpectrumBands& bands) {
    out += "<rect x='";
    append_shortest(out, X0);
    out += "' y='";
    append_shortest(out, Y0);
    out += "' width='";
    append_shortest(out, W);
    out += "' height='";
    append_shortest(out, H);
    out += "' rx='4' fill='#141819' stroke='#354043'/>";
    draw_spectrum_area(out, bands);
    draw_grid(out);
    draw_response(out, params, sample_rate);

    const double label_y = Y0 + H + 12.0;
    append_text(out, X0, label_y, TextAnchor::Start, 7, "#899598", "20 Hz");
    // 1 kHz lies log(50) / log(1000) = 0.566 of the way from 20 Hz to 20 kHz.
    append_text(out, X0 + 0.566 * 240.0, label_y, TextAnchor::Middle, 7, "#899598", "1 kHz");
    append_text(out, X0 + W, label_y, TextAnchor::End, 7, "#899598", "20 kHz");
}

}  // namespace orvella
