#pragma once
// Locale-free number text shared by the parameter rules and typed entry.

#include <optional>
#include <string>
#include <string_view>

namespace orvella {

// Shortest decimal that reads back to the same value, positional (never exponent form), with no
// trailing ".0" for whole numbers: 900 -> "900", -3.5 -> "-3.5", 1e20f -> "100000000000000000000".
// Not-a-number and infinities are written "NaN", "inf" and "-inf".
std::string shortest_text(float value);
std::string shortest_text(double value);
// The same, appended to `out` without a temporary string.
void append_shortest(std::string& out, float value);
void append_shortest(std::string& out, double value);

// `text` without leading and trailing ASCII white space.
std::string_view trim_blanks(std::string_view text);

// Reads the whole of `text` as a decimal number (an optional leading '+' or '-', "inf" accepted).
// Anything else, a not-a-number, or a value outside the float range gives nothing.
std::optional<float> parse_float(std::string_view text);

// Reads the whole of `text` as an optionally signed decimal 32-bit integer; anything else gives nothing.
std::optional<int> parse_int(std::string_view text);

}  // namespace orvella
