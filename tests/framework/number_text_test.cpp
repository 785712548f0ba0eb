/*
 * Checks the conversion between numbers and text in both directions. shortest_text writes the
 * fewest digits that still identify the value, without an exponent, and parse_float and parse_int
 * accept a text only if the whole of it is a number. The parsers do not skip blanks, so text with
 * outer white space has to pass through trim_blanks first.
 */
#include "framework/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvella {
namespace {

TEST(ShortestText, PositionalShortestRoundTrip) {
    struct Case {
        float value;
        const char* text;
    };
    // Digits beyond the shortest form become zeros: 1e20f is really 100000002004087734272.
    const Case cases[] = {
        {900.0f, "900"},
        {0.70710677f, "0.70710677"},
        {-3.5f, "-3.5"},
        {0.0f, "0"},
        {22000.0f, "22000"},
        {1e-5f, "0.00001"},
        {1e20f, "100000000000000000000"},
        {437.5f, "437.5"},
        {0.1f, "0.1"},
        {-12.0f, "-12"},
        {-0.0f, "-0"},
        {123.456f, "123.456"},
        {-0.00125f, "-0.00125"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortest_text(c.value), c.text) << c.value;
    }
    EXPECT_EQ(shortest_text(0.1), "0.1");
    // Widening keeps the float's rounding error, so the double needs seventeen digits where the
    // float needed one.
    EXPECT_EQ(shortest_text(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(shortest_text(1e22), "10000000000000000000000");
    EXPECT_EQ(shortest_text(-2.5e-7), "-0.00000025");
    EXPECT_EQ(shortest_text(std::nan("")), "NaN");
    // Every text reads back to the same float.
    for (float v : {0.31952986f, 1.0f / 3.0f, 2312.5f, 3.4028235e38f, 1e-45f}) {
        // The last two values are the largest finite float and the smallest denormal.
        EXPECT_EQ(parse_float(shortest_text(v)), v);
    }
}

TEST(ParseNumbers, WholeTextOrNothing) {
    EXPECT_EQ(parse_float("3"), 3.0f);
    EXPECT_EQ(parse_float("+2.5"), 2.5f);
    EXPECT_EQ(parse_float("-0.5"), -0.5f);
    EXPECT_EQ(parse_float(".5"), 0.5f);
    EXPECT_EQ(parse_float("1e3"), 1000.0f);
    EXPECT_EQ(parse_float("inf"), std::numeric_limits<float>::infinity());
    // "1e99" overflows a float and is refused rather than turned into infinity, although the word
    // "inf" is accepted.
    for (const char* bad : {"", "+", "3dB", " 3", "3 ", "abc", "nan", "+-3", "1e99", "0x10", "3,5"}) {
        EXPECT_FALSE(parse_float(bad).has_value()) << '"' << bad << '"';
    }
    EXPECT_EQ(parse_int("2"), 2);
    EXPECT_EQ(parse_int("+4"), 4);
    EXPECT_EQ(parse_int("-1"), -1);
    // The long digit string exceeds 32 bits and is refused, not clamped; "2.0" is refused although
    // its value is whole.
    for (const char* bad : {"", "2.0", "24 dB/oct", "99999999999", "two", "-"}) {
        EXPECT_FALSE(parse_int(bad).has_value()) << '"' << bad << '"';
    }
}

TEST(TrimBlanks, RemovesOnlyOuterWhiteSpace) {
    // The blank inside the text stays.
    EXPECT_EQ(trim_blanks("  3 dB \t\n"), "3 dB");
    EXPECT_EQ(trim_blanks(" \t "), "");
    EXPECT_EQ(trim_blanks("x"), "x");
}

}  // namespace
}  // namespace orvella
