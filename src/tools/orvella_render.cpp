// orvella-render: writes the panel document for given parameter values, peak, sample rate and
// spectrum, exactly as the editor would draw it.
//
//   orvella-render [--set ID=TEXT]... [--peak P] [--sample-rate R] [--bands FILE] [--about] [--svg OUT.svg]
//                  [--png OUT.png] [--scale S]
//
// Without --svg or --png the document goes to standard output byte for byte. --png rasterises it as
// the editor's window would show it, 800 x 418 times the scale. Bad input: a one-line message
// on standard error, exit status 2, nothing written.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/frame_renderer.h"
#include "panel/panel_scene.h"
#include "panel/panel_size.h"
#include "params/eq_params.h"
#include "spectrum/spectrum_bands.h"
#include "system/program_console.h"
#include "tools/png_file.h"
#include "tools/tool_run.h"
#include "tools/typed_setting.h"

namespace {

using namespace orvella;

// A problem with the command line or its inputs; the message is printed as one line.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RenderOptions {
    std::vector<std::string> settings;  // ID=TEXT, applied in order through typed entry
    std::string peak_text = "0";
    std::string sample_rate_text = "48000";
    std::string bands_path;  // empty: no signal, every band at the floor
    bool about = false;
    std::string svg_path;  // empty: standard output
    std::string png_path;  // empty: no picture
    std::string scale_text = "1";
};

// The editor meets peaks and band levels as 32-bit floats, not-a-number and infinities included.
float read_float(std::string_view text, std::string_view what) {
    std::string_view digits = text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.starts_with('+') || error != std::errc{} ||
        end != digits.data() + digits.size()) {
        throw BadInput(std::string(what) + ": not a number: '" + std::string(text) + "'");
    }
    return value;
}

SpectrumBands read_bands(const std::string& path) {
    std::ifstream file(utf8_path(path));
    if (!file) throw BadInput("--bands: cannot read '" + path + "'");
    SpectrumBands bands{};
    std::size_t count = 0;
    std::string word;
    while (file >> word) {
        if (count == bands.size()) throw BadInput("--bands: more than 96 numbers in '" + path + "'");
        bands[count++] = read_float(word, "--bands");
    }
    if (file.bad()) throw BadInput("--bands: cannot read '" + path + "'");
    if (count != bands.size()) {
        throw BadInput("--bands: expected 96 numbers in '" + path + "', found " + std::to_string(count));
    }
    return bands;
}

// The document the editor would show for these options.
std::string build_document(const RenderOptions& options) {
    EqParams params;
    for (const std::string& setting : options.settings) {
        const TypedSetting typed = parse_typed_setting(params, setting, "--set");
        typed.param->set_normalised(typed.normalised);
    }
    const float peak = read_float(options.peak_text, "--peak");
    // The editor reads the rate from a 32-bit cell and widens it.
    const float rate = read_float(options.sample_rate_text, "--sample-rate");
    if (!std::isfinite(rate) || rate <= 0.0f) {
        throw BadInput("--sample-rate: must be a positive number of Hz, got '" + options.sample_rate_text +
                       "'");
    }
    SpectrumBands bands{};
    bands.fill(SPECTRUM_FLOOR_DB);
    if (!options.bands_path.empty()) bands = read_bands(options.bands_path);

    std::string document;
    build_frame_svg(document, params, peak, static_cast<double>(rate), bands, options.about);
    return document;
}

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream file(utf8_path(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw BadInput("cannot write '" + path + "'");
}

// The document rasterised at the panel's size times the scale, each side rounded half away from zero
// as the editor's window is (window_side). Not kept to a window's sides, though: a scale no window
// could show is refused rather than drawn at another size.
Pixmap rasterise_document(const std::string& document, const std::string& scale_text) {
    const float scale = read_float(scale_text, "--scale");
    if (!std::isfinite(scale) || scale <= 0.0f) {
        throw BadInput("--scale: must be a positive number, got '" + scale_text + "'");
    }
    const auto side = [&](double units) {
        return static_cast<std::uint32_t>(
            std::clamp(std::round(units * static_cast<double>(scale)), 0.0, 4294967295.0));
    };
    const std::uint32_t width = side(PANEL_WIDTH);
    const std::uint32_t height = side(PANEL_HEIGHT);
    RendererOptions renderer_options = build_render_options();
    std::optional<Pixmap> pixmap = rasterise(document, width, height, renderer_options);
    if (!pixmap) {
        throw BadInput("--scale: cannot rasterise the panel at " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels");
    }
    return std::move(*pixmap);
}

void write_output(const RenderOptions& options, std::string_view document) {
    if (!options.svg_path.empty()) {
        write_file(options.svg_path, document);
        return;
    }
    if (!options.png_path.empty()) return;  // the picture is the output
    std::fwrite(document.data(), 1, document.size(), stdout);
    if (std::fflush(stdout) != 0) throw BadInput("cannot write to standard output");
}

}  // namespace

int main(int argc, char** argv) {
    RenderOptions options;
    CLI::App app{"Writes the ORVELLA panel as SVG, exactly as the editor draws it."};
    app.add_option("--set", options.settings, "Set a parameter by typed entry, ID=TEXT (repeatable)")
        ->type_name("ID=TEXT");
    app.add_option("--peak", options.peak_text, "Displayed output peak, linear (default 0)")->type_name("P");
    app.add_option("--sample-rate", options.sample_rate_text, "Sample rate in Hz (default 48000)")
        ->type_name("R");
    app.add_option("--bands", options.bands_path, "File of 96 band levels in dB, separated by white space")
        ->type_name("FILE");
    app.add_flag("--about", options.about, "Show the About box over the panel");
    app.add_option("--svg", options.svg_path, "Write the document to this file instead of standard output")
        ->type_name("OUT.svg");
    CLI::Option* png =
        app.add_option("--png", options.png_path, "Write the panel as a PNG picture to this file")
            ->type_name("OUT.png");
    app.add_option("--scale", options.scale_text,
                   "Scale of the picture: 800 x 418 times S pixels (default 1)")
        ->type_name("S")
        ->needs(png);

    use_binary_standard_output();
    return run_tool("orvella-render", app, argc, argv, [&] {
        const std::string document = build_document(options);
        std::optional<Pixmap> picture;
        if (!options.png_path.empty()) picture = rasterise_document(document, options.scale_text);
        write_output(options, document);
        if (picture && !write_png(*picture, options.png_path)) {
            throw BadInput("cannot write '" + options.png_path + "'");
        }
    });
}
