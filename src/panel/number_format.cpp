/*
 * Turns numbers into text for the panel document through std::to_chars, which ignores the locale,
 * and limits values to a range.
 */
#include "panel/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace orvella {

namespace {

// Room for any double in fixed notation (up to 309 integer digits) with a few fraction digits.
constexpr std::size_t BUFFER_SIZE = 352;

// Integers pass no format arguments, doubles pass the notation and digit count. to_chars writes no
// terminating zero, so the length comes from the end pointer it returns.
template <typename... Format>
void append_to_chars(std::string& out, Format... format) {
    std::array<char, BUFFER_SIZE> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), format...);
    out.append(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
}

}  // namespace

void append_fixed(std::string& out, double value, int digits) {
    append_to_chars(out, value, std::chars_format::fixed, digits);
}

void append_signed_fixed(std::string& out, double value, int digits) {
    // Tests the sign bit rather than value < 0, so -0.0 gets no plus and reads "-0.0".
    if (!std::signbit(value)) out.push_back('+');
    append_fixed(out, value, digits);
}

void append_integer(std::string& out, std::int64_t value) {
    append_to_chars(out, value);
}

double limit(double value, double lo, double hi) {
    // fmax returns the other operand when one is not-a-number, so such a value becomes lo.
    return std::fmin(std::fmax(value, lo), hi);
}

float limit(float value, float lo, float hi) {
    return std::fmin(std::fmax(value, lo), hi);
}

}  // namespace orvella
