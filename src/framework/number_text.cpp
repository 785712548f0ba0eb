/*
 * Converts numbers to text and back through to_chars and from_chars, so the locale plays no part.
 * Writing splits the shortest scientific form into digits and exponent, then places the point by
 * hand. Reading strips one plus sign and accepts a number only when the conversion used up the
 * whole text. The parsers reject surrounding blanks, so callers run trim_blanks first.
 */
#include "framework/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace orvella {

namespace {

// The shortest round-trip digits come from scientific notation; they are then laid out positionally.
// (Fixed notation would print every digit of a large value's exact binary expansion instead.)
template <typename T>
void append_positional(std::string& out, T value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view sci(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const auto e_at = sci.find('e');
    std::string_view mantissa = sci.substr(0, e_at);
    int exponent = 0;
    // from_chars rejects a plus sign but takes a minus, so only the plus is skipped: "e+20" gives
    // 20 and "e-05" gives -5.
    std::from_chars(sci.data() + e_at + 1 + (sci[e_at + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);

    if (!mantissa.empty() && mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    // Significant digits without the point: d0 . d1 d2 ... times ten to the exponent.
    std::array<char, 32> digits{};
    std::size_t count = 0;
    for (char c : mantissa)
        if (c != '.') digits[count++] = c;
    // 900 arrives as "9e+02": one digit, point 3, so two zeros are appended. 3.5 has digits "35"
    // and point 1, so the point goes inside. 0.05 is "5e-02" with point -1, so one zero goes
    // between "0." and the 5.
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits.data(), count);
    } else if (static_cast<std::size_t>(point) >= count) {
        out.append(digits.data(), count);
        out.append(static_cast<std::size_t>(point) - count, '0');
    } else {
        out.append(digits.data(), static_cast<std::size_t>(point));
        out += '.';
        out.append(digits.data() + point, count - static_cast<std::size_t>(point));
    }
}

}  // namespace

void append_shortest(std::string& out, float value) {
    append_positional(out, value);
}
void append_shortest(std::string& out, double value) {
    append_positional(out, value);
}

std::string shortest_text(float value) {
    std::string text;
    append_positional(text, value);
    return text;
}

std::string shortest_text(double value) {
    std::string text;
    append_positional(text, value);
    return text;
}

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    // Empty or all-blank text gives an empty view; otherwise the result points into the caller's
    // characters and lives only as long as they do.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

namespace {

// from_chars takes no '+', so it is stripped here; a second sign after it is still an error.
std::string_view without_plus(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // An empty result makes both parsers refuse the text; without this check "+-5" would read
        // as -5.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return {};
    }
    return text;
}

}  // namespace

std::optional<float> parse_float(std::string_view text) {
    text = without_plus(text);
    if (text.empty()) return std::nullopt;
    float value = 0.0f;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Comparing `end` with the end of the text rejects leftovers such as "12x". The explicit test
    // is needed because from_chars reads "nan" without an error, while infinities pass through to
    // the caller.
    if (error != std::errc{} || end != text.data() + text.size() || std::isnan(value)) return std::nullopt;
    return value;
}

std::optional<int> parse_int(std::string_view text) {
    text = without_plus(text);
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // "3.5" stops at the point and is refused rather than cut to 3.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace orvella
