#include "editor/scene_path.h"

#include <gtest/gtest.h>

namespace orvella {
namespace {

constexpr auto M = PathSegment::Kind::Move;
constexpr auto L = PathSegment::Kind::Line;
constexpr auto Z = PathSegment::Kind::Close;

TEST(ScenePath, ReadsTheCommandsScenesUse) {
    struct Case {
        const char* data;
        std::vector<PathSegment> expected;
    };
    const Case cases[] = {
        {"M 28 100 H 772", {{M, 28, 100}, {L, 772, 100}}},
        {"M 230 136 V 373 M 478 136 V 373", {{M, 230, 136}, {L, 230, 373}, {M, 478, 136}, {L, 478, 373}}},
        {"M 293 24 v 54", {{M, 293, 24}, {L, 293, 78}}},
        {"M 245 37.5 h 240", {{M, 245, 37.5}, {L, 485, 37.5}}},
        {"M245.00,51.00 L246.50,50.87 ", {{M, 245, 51}, {L, 246.5, 50.87}}},
        {"M 245 77 L 246.2 77.0 L 485 77 Z", {{M, 245, 77}, {L, 246.2, 77}, {L, 485, 77}, {Z, 245, 77}}},
        {"M 590 64 L 600 74 M 600 64 L 590 74", {{M, 590, 64}, {L, 600, 74}, {M, 600, 64}, {L, 590, 74}}},
        // Pairs after a move are lines; relative moves and lines add to the current point.
        {"M1,2 3,4 l1-1 m 10 0 5 5", {{M, 1, 2}, {L, 3, 4}, {L, 4, 3}, {M, 14, 3}, {L, 19, 8}}},
        // After Z the current point is the subpath's start.
        {"m 10 10 h 5 v 5 z l 1 1", {{M, 10, 10}, {L, 15, 10}, {L, 15, 15}, {Z, 10, 10}, {L, 11, 11}}},
        {"M 1 1 H 2 3 V 4 5", {{M, 1, 1}, {L, 2, 1}, {L, 3, 1}, {L, 3, 4}, {L, 3, 5}}},
        {"  M.5.5L-1e1+2  ", {{M, 0.5, 0.5}, {L, -10, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_path_data(c.data), c.expected) << c.data;
}

TEST(ScenePath, StopsAtTheFirstErrorKeepingWhatCameBefore) {
    struct Case {
        const char* data;
        std::size_t kept;
    };
    const Case cases[] = {
        {"", 0},
        {"L 1 2", 0},                      // must start with a move
        {"1 2 L 3 4", 0},                  // numbers before any command
        {"M 1 2 L 3", 1},                  // missing coordinate
        {"M 1 2 L 3 4 C 1 2 3 4 5 6", 2},  // a curve is not read
        {"M 1 2 L 3 4 Q 1 2", 2},
        {"M 1 2 Z 5 6", 2},  // numbers after Z
        {"M 1 2 L 3 x", 1},
        {"M 1 2 L inf 4", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_path_data(c.data).size(), c.kept) << c.data;
}

}  // namespace
}  // namespace orvella
