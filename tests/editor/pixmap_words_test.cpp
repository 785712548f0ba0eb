/*
 * Checks the copy of a rasterised pixmap into a caller's buffer of 32-bit words, one per pixel,
 * row by row. The frame may be larger or smaller than the pixmap: shared pixels keep their colour
 * bits with the top byte cleared, and the rest take the backdrop. A buffer too short for the frame
 * is refused before anything is written. The last test covers the allocation that the others start
 * from.
 */
#include "editor/pixmap_words.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvella {
namespace {

Pixmap make_pixmap(std::uint32_t width, std::uint32_t height) {
    std::optional<Pixmap> pixmap = Pixmap::allocate(width, height);
    EXPECT_TRUE(pixmap.has_value());
    // Every pixel distinct, with alpha set, so that misplaced or unmasked words show.
    std::uint32_t n = 0;
    // The multiplier is odd, so the products cannot repeat modulo 2^24 until 2^24 pixels are
    // filled. The first words are 0xC0010203 and 0xC0020406.
    for (std::uint32_t& word : pixmap->words()) word = 0xC0000000u | (++n * 0x010203u & 0x00FFFFFFu);
    return std::move(*pixmap);
}

TEST(PixmapWords, PremultipliedColourIsTakenAsStoredAndAlphaDropped) {
    std::optional<Pixmap> pixmap = Pixmap::allocate(1, 1);
    ASSERT_TRUE(pixmap);
    pixmap->words()[0] = 0x80804020u;  // red 0x80, green 0x40, blue 0x20, alpha 0x80
    EXPECT_EQ(pixmap->pixel(0, 0), (PremultipliedRgba{0x80, 0x40, 0x20, 0x80}));
    std::vector<std::uint32_t> words(1, 0xFFFFFFFFu);
    ASSERT_TRUE(pixmap_to_words(*pixmap, 1, 1, words));
    // Dividing by the alpha would have turned red 0x80 into 0xFF; the stored value has to come
    // through as it is.
    EXPECT_EQ(words[0], 0x00804020u);
}

TEST(PixmapWords, FrameBeyondThePixmapGetsTheBackdrop) {
    struct Case {
        std::uint32_t pixmap_width, pixmap_height, width, height;
    };
    // The cases cover a frame larger both ways, smaller both ways, wider but shorter, and equal.
    for (const Case c : {Case{3, 2, 5, 4}, Case{5, 4, 3, 2}, Case{3, 4, 5, 2}, Case{4, 4, 4, 4}}) {
        SCOPED_TRACE(testing::Message()
                     << c.pixmap_width << "x" << c.pixmap_height << " into " << c.width << "x" << c.height);
        const Pixmap pixmap = make_pixmap(c.pixmap_width, c.pixmap_height);
        std::vector<std::uint32_t> words(std::size_t{c.width} * c.height + 3, 0xDEADBEEFu);
        ASSERT_TRUE(pixmap_to_words(pixmap, c.width, c.height, words));
        for (std::uint32_t y = 0; y < c.height; ++y) {
            for (std::uint32_t x = 0; x < c.width; ++x) {
                // Source and target have different row lengths. With 3x2 into 5x4, frame word 3 is
                // (3,0) and must be backdrop, although pixmap word 3 holds pixel (0,1).
                const std::uint32_t expected = x < c.pixmap_width && y < c.pixmap_height
                                                   ? pixmap.words()[y * c.pixmap_width + x] & 0x00FFFFFFu
                                                   : BACKDROP_COLOUR;
                ASSERT_EQ(words[y * c.width + x], expected) << "at " << x << "," << y;
            }
        }
        // Words past the frame are not the converter's to touch.
        for (std::size_t i = std::size_t{c.width} * c.height; i < words.size(); ++i)
            EXPECT_EQ(words[i], 0xDEADBEEFu);
    }
    EXPECT_EQ(BACKDROP_COLOUR, 0x003B2213u);
}

TEST(PixmapWords, BufferSmallerThanTheFrameIsLeftAlone) {
    const Pixmap pixmap = make_pixmap(4, 4);
    // Fifteen words for sixteen pixels: the first three rows would fit, so unchanged sevens show
    // that no partial copy was made.
    std::vector<std::uint32_t> words(4 * 4 - 1, 7u);
    EXPECT_FALSE(pixmap_to_words(pixmap, 4, 4, words));
    for (const std::uint32_t word : words) EXPECT_EQ(word, 7u);
}

TEST(Pixmap, AllocationRefusesZeroAndOversizedSides) {
    for (const auto& [width, height] : {std::pair{0u, 418u}, std::pair{800u, 0u},
                                        std::pair{MAX_PIXMAP_SIDE + 1, 1u}, std::pair{1u, 4294967295u}}) {
        EXPECT_FALSE(Pixmap::allocate(width, height)) << width << "x" << height;
    }
    const std::optional<Pixmap> pixmap = Pixmap::allocate(3, 2);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->words().size(), 6u);
    for (const std::uint32_t word : pixmap->words()) EXPECT_EQ(word, 0u);
}

}  // namespace
}  // namespace orvella
