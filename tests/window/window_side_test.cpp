/*
 * Checks window_side against a table of logical sizes and scales, including products out of range.
 */
#include "window/window_side.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvella {
namespace {

TEST(WindowSide, RoundsHalfAwayAndKeepsToWhatWindowSystemsAllow) {
    struct Case {
        double logical, scale;
        std::uint16_t side;
    };
    // Results stay within 1 to 32767: 1 x 0.5 rounds up to 1, 32767.5 is held at 32767, and NaN
    // gives 1.
    const Case cases[] = {{800, 1.0, 800},       {418, 1.5, 627},       {418, 2.5, 1045},
                          {1, 0.5, 1},           {800, 0.0, 1},         {800, 0.0001, 1},
                          {32766.5, 1.0, 32767}, {32767.5, 1.0, 32767}, {800, 100.0, 32767},
                          {800, std::nan(""), 1}};
    for (const Case& c : cases)
        EXPECT_EQ(window_side(c.logical, c.scale), c.side) << c.logical << " x " << c.scale;
}

}  // namespace
}  // namespace orvella
