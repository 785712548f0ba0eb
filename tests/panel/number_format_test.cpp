/*
 * Compares number-to-text helpers with the exact text they must append to a caller's string, and
 * checks the clamp limit. The fixed forms round to a given digit count, the shortest form keeps
 * enough digits to read back as the same double, and integers are written plainly. Comparing whole
 * strings makes a change in rounding, sign or notation fail.
 */
#include "panel/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orvella {
namespace {

struct FixedCase {
    double value;
    int digits;
    const char* text;
};

TEST(NumberFormat, FixedRoundsTheExactBinaryValueWithTiesToEven) {
    // 246.25 lies exactly between 246.2 and 246.3 and goes to the even digit 2, while 248.75 goes
    // up to 248.8.
    const FixedCase cases[] = {
        {20.5, 0, "20"},
        {21.5, 0, "22"},
        {0.5, 0, "0"},
        {437.5, 0, "438"},
        {246.25, 1, "246.2"},
        {248.75, 1, "248.8"},
        {483.75, 1, "483.8"},
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {77.0, 1, "77.0"},
        {245.0, 2, "245.00"},
        {-2.0, 1, "-2.0"},
        // Not ties: the doubles nearest 2.675, 1.005, 0.15 and 0.35 lie just below the halfway points.
        {2.675, 2, "2.67"},
        {1.005, 2, "1.00"},
        {0.15, 1, "0.1"},
        {0.35, 1, "0.3"},
        {0.70710677f, 2, "0.71"},
        {21.998f, 2, "22.00"},
        {999.0, 0, "999"},
        {1e20, 0, "100000000000000000000"},
    };
    for (const auto& c : cases) {
        // The leading x shows that existing content is kept and the digits go after it.
        std::string out = "x";
        append_fixed(out, c.value, c.digits);
        EXPECT_EQ(out, std::string("x") + c.text) << c.value << " at " << c.digits;
    }
}

TEST(NumberFormat, SignedFixedAlwaysWritesASign) {
    // Zero counts as positive, and 0.04 keeps its plus even though it rounds to 0.0.
    const FixedCase cases[] = {
        {3.5, 1, "+3.5"},   {-2.0, 1, "-2.0"},   {0.0, 1, "+0.0"},
        {12.0, 1, "+12.0"}, {-12.0, 1, "-12.0"}, {0.04, 1, "+0.0"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_signed_fixed(out, c.value, c.digits);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(NumberFormat, ShortestIsPositionalWithoutAPointForWholeValues) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {245.0, "245"},
        {37.5, "37.5"},
        {380.84, "380.84"},
        {-3.5, "-3.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "0.0000001"},
        {350.6839185350136, "350.6839185350136"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_shortest(out, c.value);
        EXPECT_EQ(out, c.text);
        // Cutting 0.30000000000000004 to 0.3 would read back as a different double.
        EXPECT_EQ(std::stod(out), c.value) << "does not read back: " << out;
    }
}

TEST(NumberFormat, IntegersInDecimal) {
    std::string out;
    append_integer(out, 800);
    out += ' ';
    append_integer(out, 0);
    out += ' ';
    append_integer(out, -7);
    EXPECT_EQ(out, "800 0 -7");
}

TEST(NumberFormat, LimitTakesTheLowerBoundForNotANumber) {
    // NaN fails every ordered comparison, so a clamp of plain comparisons can let it through
    // unchanged.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(limit(nan, 26.0, 76.0), 26.0);
    EXPECT_EQ(limit(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(limit(-5.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(limit(5.0, 0.0, 1.0), 1.0);
    EXPECT_EQ(limit(0.25, 0.0, 1.0), 0.25);
    EXPECT_EQ(limit(std::numeric_limits<double>::infinity(), 26.0, 76.0), 76.0);
}

}  // namespace
}  // namespace orvella
