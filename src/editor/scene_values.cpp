/*
 * Converts attribute text into numbers, colours and dash lists, with an empty optional for text
 * that does not read. NumberScanner does the numeric work and moves its position only on success;
 * the length and dash readers run it over trimmed text and decide what may follow a number. The
 * opacity reader builds on the length reader and narrows what it accepts.
 */
#include "editor/scene_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvella {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

}  // namespace

std::optional<double> NumberScanner::number() {
    std::size_t start = pos_;
    // from_chars takes no leading '+'; SVG numbers may have one.
    if (start < text_.size() && text_[start] == '+') {
        // Once the plus is skipped, from_chars would accept the minus and read "+-5" as -5.
        if (start + 1 < text_.size() && text_[start + 1] == '-') return std::nullopt;
        ++start;
    }
    double value = 0.0;
    const char* first = text_.data() + start;
    const char* last = text_.data() + text_.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars also reads "inf" and "nan", which are no SVG numbers.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    // from_chars stops at the first character that cannot continue the number, so "1-2" leaves the
    // position on the minus, ready for the next call.
    pos_ = static_cast<std::size_t>(end - text_.data());
    return value;
}

bool NumberScanner::skip_separators() {
    while (!at_end() && is_blank(peek())) advance();
    if (!at_end() && peek() == ',') {
        advance();
        while (!at_end() && is_blank(peek())) advance();
    }
    return at_end();
}

std::optional<double> parse_length(std::string_view text) {
    text = trimmed(text);
    // Blanks are trimmed only before the unit is removed, so "10px" reads as 10 but "10 px" leaves
    // a trailing blank and is rejected below.
    if (text.ends_with("px")) text.remove_suffix(2);
    NumberScanner scanner(text);
    const std::optional<double> value = scanner.number();
    // Text left over after the number makes the whole value unreadable: "3em" stops after the 3
    // and gives nothing.
    if (!value || !scanner.at_end()) return std::nullopt;
    return value;
}

std::optional<Paint> parse_paint(std::string_view text) {
    text = trimmed(text);
    if (text == "none") return Paint{};
    // The length test comes first, so front() is never called on empty text and the digit indexes
    // below stay in range.
    if (text.size() != 7 && text.size() != 4) return std::nullopt;
    if (text.front() != '#') return std::nullopt;
    int channel[3];
    const bool short_form = text.size() == 4;
    for (int i = 0; i < 3; ++i) {
        if (short_form) {
            const std::optional<int> d = hex_digit(text[1 + i]);
            if (!d) return std::nullopt;
            // Multiplying by 17 repeats the digit, since d * 16 + d = d * 17: "#f80" gives 255,
            // 136, 0, the same as "#ff8800".
            channel[i] = *d * 17;
        } else {
            const std::optional<int> hi = hex_digit(text[1 + 2 * i]);
            const std::optional<int> lo = hex_digit(text[2 + 2 * i]);
            if (!hi || !lo) return std::nullopt;
            channel[i] = *hi * 16 + *lo;
        }
    }
    return Paint{false, Rgb{channel[0] / 255.0, channel[1] / 255.0, channel[2] / 255.0}};
}

std::optional<double> parse_opacity(std::string_view text) {
    const std::optional<double> value = parse_length(text);
    // parse_length accepts a px unit, which an opacity must not have, so the original text is
    // searched for it.
    if (!value || text.find("px") != std::string_view::npos) return std::nullopt;
    return std::clamp(*value, 0.0, 1.0);
}

std::optional<std::vector<double>> parse_dash_array(std::string_view text) {
    text = trimmed(text);
    if (text == "none") return std::vector<double>{};
    std::vector<double> dashes;
    NumberScanner scanner(text);
    while (!scanner.at_end()) {
        const std::optional<double> value = scanner.number();
        if (!value || *value < 0.0) return std::nullopt;
        dashes.push_back(*value);
        scanner.skip_separators();
    }
    if (dashes.empty()) return std::nullopt;
    // A pattern of zeros has no length to step along, so it is reduced to the empty list that
    // means solid.
    if (std::all_of(dashes.begin(), dashes.end(), [](double d) { return d == 0.0; })) dashes.clear();
    return dashes;
}

}  // namespace orvella
