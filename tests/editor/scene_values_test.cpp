/*
 * Feeds attribute text to four parsers and compares the results exactly, for paints, lengths,
 * opacities and dash arrays. Each test goes from accepted spellings to malformed ones, which have
 * to give no value at all.
 */
#include "editor/scene_values.h"

#include <gtest/gtest.h>

namespace orvella {
namespace {

TEST(SceneValues, Paints) {
    EXPECT_EQ(parse_paint("#ed6c46"), (Paint{false, Rgb{0xed / 255.0, 0x6c / 255.0, 0x46 / 255.0}}));
    EXPECT_EQ(parse_paint(" #EDFF00 "), (Paint{false, Rgb{0xed / 255.0, 1.0, 0.0}}));
    // Each short digit is doubled: 8 becomes 0x88, so #f80 reads as #ff8800.
    EXPECT_EQ(parse_paint("#f80"), (Paint{false, Rgb{1.0, 0x88 / 255.0, 0.0}}));
    EXPECT_EQ(parse_paint("none"), Paint{});
    for (const char* bad : {"", "#", "#12345", "#1234567", "#12345g", "ed6c46", "red", "#ed6c46;"}) {
        EXPECT_FALSE(parse_paint(bad)) << bad;
    }
}

TEST(SceneValues, LengthsAndOpacities) {
    EXPECT_EQ(parse_length("1.8"), 1.8);
    EXPECT_EQ(parse_length(" .8 "), 0.8);
    EXPECT_EQ(parse_length("+12px"), 12.0);
    EXPECT_EQ(parse_length("-3e1"), -30.0);
    // 1e999 is well formed but overflows a double, so it is refused like inf.
    for (const char* bad : {"", "px", "1 2", "1,", "12pt", "inf", "nan", "1e999", "--1", "+-1"}) {
        EXPECT_FALSE(parse_length(bad)) << bad;
    }
    EXPECT_EQ(parse_opacity(".86"), 0.86);
    // Opacities outside 0 to 1 are clamped, not refused.
    EXPECT_EQ(parse_opacity("1.5"), 1.0);
    EXPECT_EQ(parse_opacity("-2"), 0.0);
    EXPECT_FALSE(parse_opacity("1px"));
}

TEST(SceneValues, DashArrays) {
    EXPECT_EQ(parse_dash_array("3 4"), (std::vector<double>{3, 4}));
    EXPECT_EQ(parse_dash_array("3,4 , 5"), (std::vector<double>{3, 4, 5}));
    // An empty list is still a value, unlike the failures below.
    EXPECT_EQ(parse_dash_array("none"), std::vector<double>{});
    // All zero is a solid line (cairo would refuse it as a pattern).
    EXPECT_EQ(parse_dash_array("0 0"), std::vector<double>{});
    for (const char* bad : {"", "3 -4", "3 x", "3,,4"}) EXPECT_FALSE(parse_dash_array(bad)) << bad;
}

}  // namespace
}  // namespace orvella
