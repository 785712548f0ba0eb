#pragma once
// Number text of the panel document. Every number is written by these rules so that equal inputs
// give byte-identical documents; all of them append to the caller's string and use no locale.

#include <cstdint>
#include <string>

// append_shortest: the shortest text that reads back to the same double, positional (never an
// exponent), no point for whole values, '-' for negatives: 245.0 -> "245", 380.84 -> "380.84".
#include "framework/number_text.h"

namespace orvella {

// Exactly `digits` digits after the point (no point for 0), correctly rounded from the exact
// binary value with ties to even: 20.5 at 0 digits -> "20", 246.25 at 1 digit -> "246.2".
// A float widens to double exactly, so 32-bit values are written from their exact value too.
void append_fixed(std::string& out, double value, int digits);

// As append_fixed, with '+' written for values without a minus sign: "+3.5", "-2.0", "+0.0".
void append_signed_fixed(std::string& out, double value, int digits);

void append_integer(std::string& out, std::int64_t value);

// Limits `value` to [lo, hi], lower bound first: a not-a-number takes the lower bound.
double limit(double value, double lo, double hi);
float limit(float value, float lo, float hi);

}  // namespace orvella
