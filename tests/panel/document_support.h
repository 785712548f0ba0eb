#pragma once
// Reading panel documents back in tests: elements, attributes and path points.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "panel/panel_scene.h"
#include "params/eq_params.h"
#include "spectrum/spectrum_bands.h"

namespace orvella::test {

inline SpectrumBands silent_bands() {
    SpectrumBands bands{};
    bands.fill(SPECTRUM_FLOOR_DB);
    return bands;
}

inline std::string panel(const EqParams& params, float peak = 0.0f, double sample_rate = 48000.0,
                         const SpectrumBands& bands = silent_bands()) {
    return build_panel_svg(params, peak, sample_rate, bands);
}

// Every element in order: "<tag .../>", "<tag ...>" or a whole "<text ...>content</text>".
inline std::vector<std::string_view> elements(std::string_view doc) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while ((at = doc.find('<', at)) != std::string_view::npos) {
        std::size_t end = doc.find('>', at);
        if (doc.substr(at, 6) == "<text ") end = doc.find("</text>", at) + 6;
        if (end == std::string_view::npos) break;
        if (doc.substr(at, 2) != "</") out.push_back(doc.substr(at, end - at + 1));
        at = end + 1;
    }
    return out;
}

// Elements containing `marker`.
inline std::vector<std::string_view> elements_with(std::string_view doc, std::string_view marker) {
    std::vector<std::string_view> out;
    for (const auto e : elements(doc))
        if (e.find(marker) != std::string_view::npos) out.push_back(e);
    return out;
}

// The value of attribute `name` of one element, "" when absent.
inline std::string_view attribute(std::string_view element, std::string_view name) {
    std::string key = " ";
    key += name;
    key += "='";
    const auto at = element.find(key);
    if (at == std::string_view::npos) return {};
    const auto begin = at + key.size();
    return element.substr(begin, element.find('\'', begin) - begin);
}

// Content of a text element.
inline std::string_view text_content(std::string_view element) {
    const auto begin = element.find('>') + 1;
    return element.substr(begin, element.rfind("</text>") - begin);
}

// Contents of all text elements, in order.
inline std::vector<std::string> texts(std::string_view doc) {
    std::vector<std::string> out;
    for (const auto e : elements_with(doc, "<text ")) out.emplace_back(text_content(e));
    return out;
}

struct PathPoint {
    char command;
    std::string x;
    std::string y;
};

// Points of path data made of a command letter followed by x and y, separated by blanks or a
// comma, with or without a blank after the letter ("M 1 2 L 3 4 Z", "M1,2 L3,4 ").
inline std::vector<PathPoint> path_points(std::string_view d) {
    std::vector<PathPoint> out;
    std::size_t i = 0;
    const auto skip = [&] {
        while (i < d.size() && (d[i] == ' ' || d[i] == ',')) ++i;
    };
    const auto number = [&] {
        skip();
        const std::size_t begin = i;
        while (i < d.size() && d[i] != ' ' && d[i] != ',') ++i;
        return std::string(d.substr(begin, i - begin));
    };
    while (true) {
        skip();
        if (i >= d.size() || d[i] == 'Z') break;
        const char command = d[i++];
        std::string x = number();
        std::string y = number();
        out.push_back({command, std::move(x), std::move(y)});
    }
    return out;
}

}  // namespace orvella::test
