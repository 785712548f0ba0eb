/*
 * Checks the ring's packed stereo frames and its write count. Each push stores one 64-bit word and
 * advances the count, which also selects the slot modulo 8192. Reset rewinds only the count, so
 * old frames stay readable until new pushes overwrite them.
 */
#include "spectrum/analyser_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace orvella {
namespace {

TEST(AnalyserRing, PackKeepsBothChannelsBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][2] = {
        {1.0f, -2.5f}, {-0.0f, 0.0f}, {1e-45f, -std::numeric_limits<float>::infinity()}, {nan, 3.0f}};
    for (const auto& c : cases) {
        const std::uint64_t p = AnalyserRing::pack(c[0], c[1]);
        // Bits are compared because == would fail for NaN and would not tell -0.0 from 0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(AnalyserRing::left_of(p)), std::bit_cast<std::uint32_t>(c[0]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(AnalyserRing::right_of(p)),
                  std::bit_cast<std::uint32_t>(c[1]));
    }
    // Left in the low half.
    EXPECT_EQ(AnalyserRing::pack(1.0f, 0.0f), 0x3F800000u);
    // The constant is widened first, since shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(AnalyserRing::pack(0.0f, 1.0f), std::uint64_t{0x3F800000u} << 32);
}

TEST(AnalyserRing, StartsZeroedAndWrapsAfter8192Frames) {
    auto ring = std::make_unique<AnalyserRing>();
    EXPECT_EQ(ring->write_count(), 0u);
    for (std::uint64_t c = 0; c < AnalyserRing::SIZE; ++c) EXPECT_EQ(ring->frame(c), 0u);

    const std::uint64_t total = AnalyserRing::SIZE + 100;
    // With 8292 pushes, frame 8192 replaces frame 0 and frames 100 to 8291 remain. Counts this
    // small are exact as floats.
    for (std::uint64_t c = 0; c < total; ++c) ring->push(static_cast<float>(c), -static_cast<float>(c));
    EXPECT_EQ(ring->write_count(), total);
    // The ring holds frames total - 8192 .. total - 1, each in slot c mod 8192.
    for (std::uint64_t c = total - AnalyserRing::SIZE; c < total; ++c) {
        EXPECT_EQ(ring->frame(c), AnalyserRing::pack(static_cast<float>(c), -static_cast<float>(c))) << c;
    }
}

TEST(AnalyserRing, ResetRewindsCountButKeepsFrames) {
    auto ring = std::make_unique<AnalyserRing>();
    for (int c = 0; c < 10; ++c) ring->push(static_cast<float>(c + 1), 0.5f);
    ring->reset();
    EXPECT_EQ(ring->write_count(), 0u);
    EXPECT_EQ(ring->write_count_after_copy(), 0u);
    // Frame 3 was pushed as 3 + 1.
    EXPECT_EQ(AnalyserRing::left_of(ring->frame(3)), 4.0f);
    // The next frame goes to slot 0 again.
    ring->push(-1.0f, -1.0f);
    EXPECT_EQ(AnalyserRing::left_of(ring->frame(0)), -1.0f);
    // Slot 1 still holds its value from before the reset, because only one frame has been pushed
    // since.
    EXPECT_EQ(AnalyserRing::left_of(ring->frame(1)), 2.0f);
    EXPECT_EQ(ring->write_count(), 1u);
}

}  // namespace
}  // namespace orvella
