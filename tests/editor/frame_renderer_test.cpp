#include "editor/frame_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace orvella {
namespace {

std::string filled(const char* colour) {
    return std::string(
               "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='418'><rect width='800' "
               "height='418' fill='") +
           colour + "'/></svg>";
}

TEST(FrameRenderer, UnchangedTextIsNotRasterisedAgain) {
    FrameRenderer renderer;
    const std::string text = filled("#102030");
    const Pixmap* first = renderer.render(text, 800, 418);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(renderer.cached_svg(), text);
    // Same text at another size: the cached frame stands, as the text is the only key.
    const Pixmap* again = renderer.render(text, 1600, 836);
    ASSERT_EQ(again, first);
    EXPECT_EQ(again->width(), 800u);
    // Forgetting the text (what a resize does) rasterises afresh at the new size.
    renderer.forget_text();
    const Pixmap* resized = renderer.render(text, 1600, 836);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->width(), 1600u);
    EXPECT_EQ(resized->height(), 836u);
    EXPECT_EQ(resized->pixel(1599, 835), (PremultipliedRgba{0x10, 0x20, 0x30, 0xFF}));
}

TEST(FrameRenderer, ChangedTextRedrawsTheWholeFrame) {
    FrameRenderer renderer;
    ASSERT_NE(renderer.render(filled("#102030"), 4, 4), nullptr);
    // Same size: the new frame is drawn on cleared pixels, not over the old ones.
    const std::string half =
        "<svg xmlns='http://www.w3.org/2000/svg'><rect width='400' height='418' fill='#ffffff'/></svg>";
    const Pixmap* frame = renderer.render(half, 4, 4);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixel(0, 0), (PremultipliedRgba{255, 255, 255, 255}));
    EXPECT_EQ(frame->pixel(3, 3), PremultipliedRgba{});
}

TEST(FrameRenderer, FailedTextLeavesNoPixmapUntilATextParsesAgain) {
    FrameRenderer renderer;
    ASSERT_NE(renderer.render(filled("#102030"), 8, 8), nullptr);
    const std::string broken = "<svg><rect></svg>";
    EXPECT_EQ(renderer.render(broken, 8, 8), nullptr);
    EXPECT_EQ(renderer.cached_pixmap(), nullptr);
    EXPECT_EQ(renderer.cached_svg(), broken);
    EXPECT_EQ(renderer.render(broken, 8, 8), nullptr);
    const Pixmap* back = renderer.render(filled("#405060"), 8, 8);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pixel(4, 4), (PremultipliedRgba{0x40, 0x50, 0x60, 0xFF}));
    // A size that cannot be allocated fails the same way.
    renderer.forget_text();
    EXPECT_EQ(renderer.render(filled("#405060"), 0, 8), nullptr);
}

}  // namespace
}  // namespace orvella
