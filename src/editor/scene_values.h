#pragma once
// Readers for the attribute values of scene documents: numbers, lengths, colours, opacities, dash lists.
// An attribute whose value does not read is treated as absent, as SVG user agents do.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace orvella {

// Colour channels 0..1.
struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A fill or stroke: a colour, or nothing painted ("none").
struct Paint {
    bool none = true;
    Rgb colour;
    friend bool operator==(const Paint&, const Paint&) = default;
};

// Reads numbers one after another from a list separated by blanks and/or one comma
// ("3 4", "246.50,50.87", "1-2" is 1 and -2, ".5.5" is 0.5 and 0.5).
class NumberScanner {
  public:
    explicit NumberScanner(std::string_view text) : text_(text) {}
    // The next number, or nothing (position unchanged) when the next item is not a number.
    std::optional<double> number();
    // Skips blanks and at most one comma; true when the end of the text is reached.
    bool skip_separators();
    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }
    void advance() { ++pos_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// One finite number, with optional surrounding blanks and an optional "px" unit.
std::optional<double> parse_length(std::string_view text);
// "none", "#rrggbb" or "#rgb" (either case).
std::optional<Paint> parse_paint(std::string_view text);
// A finite number, clamped to 0..1.
std::optional<double> parse_opacity(std::string_view text);
// "none" or a list of non-negative lengths; empty for "none" and for an all-zero list (a solid line).
std::optional<std::vector<double>> parse_dash_array(std::string_view text);

}  // namespace orvella
