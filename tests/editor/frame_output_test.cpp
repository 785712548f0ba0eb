// The presenter side of a frame: surface creation and sizing, pixmap-to-window conversion, and the
// rasterise-only-on-change cache in front of it.

#include "editor/frame_output.h"

#include <gtest/gtest.h>

#include "editor/pixmap_words.h"
#include "editor_fakes.h"
#include "panel/panel_scene.h"

namespace orvella {
namespace {

using test::FakeWindow;

// The words are written as given, so a colour with partial alpha must already be premultiplied. If
// allocation fails the result is empty, and the caller has to check it.
std::optional<Pixmap> solid_pixmap(std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
    auto pixmap = Pixmap::allocate(width, height);
    if (pixmap)
        for (auto& w : pixmap->words()) w = argb;
    return pixmap;
}

TEST(Presenter, SurfaceNeedsANativeWindowAndABinding) {
    FakeWindow window;
    auto surface = create_surface(window, 800, 418);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->width(), 800u);
    EXPECT_EQ(surface->height(), 418u);

    window.own = 0;
    EXPECT_FALSE(create_surface(window, 800, 418));
    // The window handle is restored first, so that the failed binding is the only reason left for
    // getting no surface.
    window.own = 0x100;
    window.can_bind = false;
    EXPECT_FALSE(create_surface(window, 800, 418));
}

TEST(Presenter, ResizeSkipsZeroSidesAndTheCurrentSize) {
    FakeWindow window;
    auto surface = create_surface(window, 800, 418);
    ASSERT_TRUE(surface);
    // Creating the surface already sized it once, so the counts below start from 1.
    EXPECT_EQ(window.surface_log->resizes, 1);
    resize_surface(surface.get(), 0, 418);
    resize_surface(surface.get(), 800, 0);
    resize_surface(surface.get(), 800, 418);
    // 2147483648 is 2^31, one more than a signed 32-bit integer can hold, and such a side is
    // skipped like a zero one.
    resize_surface(surface.get(), 2147483648u, 418);
    resize_surface(nullptr, 100, 100);
    EXPECT_EQ(window.surface_log->resizes, 1);
    resize_surface(surface.get(), 1600, 836);
    EXPECT_EQ(window.surface_log->resizes, 2);
    EXPECT_EQ(surface->width(), 1600u);
}

TEST(Presenter, PixmapWordsDropAlphaAndTheRestIsBackdrop) {
    FakeWindow window;
    auto surface = create_surface(window, 4, 3);
    // Premultiplied red 0x80, green 0x40, blue 0x20 at alpha 0x80.
    const auto pixmap = solid_pixmap(2, 2, 0x80804020);
    ASSERT_TRUE(pixmap);
    present_pixmap(surface.get(), 4, 3, *pixmap);
    ASSERT_EQ(window.surface_log->presents, 1);
    const auto& words = window.surface_log->last_presented;
    const std::uint32_t P = 0x00804020, B = BACKDROP_COLOUR;
    // The 2 x 2 pixmap sits in the top-left corner of the 4 x 3 window. Alpha is cleared but the
    // colours are not divided by it, so 0x80804020 becomes 0x00804020. Everything to the right and
    // below is backdrop.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{P, P, B, B, P, P, B, B, B, B, B, B}));
}

TEST(Presenter, NothingIsPresentedIntoATooSmallOrUnsizedBuffer) {
    FakeWindow window;
    const auto pixmap = solid_pixmap(4, 4, 0xFF112233);
    // Bound directly instead of through create_surface, so this surface has never been given a
    // size.
    auto unsized = window.bind_surface();
    present_pixmap(unsized.get(), 4, 4, *pixmap);
    auto small = create_surface(window, 4, 3);
    // A 4 x 4 frame needs 16 words and this buffer has 12, so nothing is drawn, not even the part
    // that would fit. The 3 x 3 frame below needs only 9.
    present_pixmap(small.get(), 4, 4, *pixmap);
    present_pixmap(nullptr, 4, 4, *pixmap);
    EXPECT_EQ(window.surface_log->presents, 0);
    present_pixmap(small.get(), 3, 3, *pixmap);  // a smaller frame fits
    EXPECT_EQ(window.surface_log->presents, 1);
}

// What a pixmap rasterised from `text` at width x height presents as.
std::vector<std::uint32_t> presented(std::string_view text, std::uint32_t width, std::uint32_t height) {
    // A new window and output for every call, so no cached pixmap can affect the reference
    // picture.
    FakeWindow window;
    RenderedFrameOutput output(window, width, height);
    output.show(text, width, height);
    return window.surface_log->last_presented;
}

TEST(RenderedFrameOutput, UnchangedTextIsPresentedAgainButNotRasterisedAgain) {
    EqParams params;
    SpectrumBands bands;
    bands.fill(-100.0f);
    const std::string panel = build_panel_svg(params, 0.0f, 48000.0, bands);

    FakeWindow window;
    RenderedFrameOutput output(window, 800, 418);
    output.show(panel, 800, 418);
    output.show(panel, 800, 418);
    EXPECT_EQ(window.surface_log->presents, 2);
    const auto full = window.surface_log->last_presented;
    EXPECT_EQ(full, presented(panel, 800, 418));

    // The window shrank, but the size change was not announced: the same text is not rasterised
    // again, so the old 800 x 418 pixmap's top-left corner is what shows.
    const auto corner = presented(panel, 400, 209);
    output.show(panel, 400, 209);
    std::vector<std::uint32_t> expected_corner;
    // The old pixmap is 800 wide, so its rows are 800 words apart although only 400 of each are
    // taken.
    for (std::uint32_t y = 0; y < 209; ++y)
        for (std::uint32_t x = 0; x < 400; ++x) expected_corner.push_back(full[y * 800 + x]);
    // The surface was not resized either and still holds 800 x 418 words. The smaller frame is
    // packed into the first 400 * 209 = 83600 of them, so only those are compared.
    std::vector<std::uint32_t> shown(window.surface_log->last_presented.begin(),
                                     window.surface_log->last_presented.begin() + 400 * 209);
    EXPECT_EQ(shown, expected_corner);
    // Shows that the check above means something: a fresh picture at this size differs from the
    // cropped old one.
    EXPECT_NE(shown, corner);

    // Announced, the next frame is rasterised afresh at the new size.
    output.resize(400, 209);
    // The text is the same as before, so only the announced resize can have made the cached pixmap
    // give way to a new one.
    output.show(panel, 400, 209);
    EXPECT_EQ(window.surface_log->last_presented, corner);
}

TEST(RenderedFrameOutput, TextThatDoesNotParseShowsNothingUntilTheNextGoodText) {
    EqParams params;
    SpectrumBands bands;
    bands.fill(-100.0f);
    FakeWindow window;
    RenderedFrameOutput output(window, 80, 42);
    output.show("<svg", 80, 42);
    // Showing the same bad text again must not present anything either, whether or not it is
    // parsed a second time.
    output.show("<svg", 80, 42);
    EXPECT_EQ(window.surface_log->presents, 0);
    output.show(build_panel_svg(params, 0.0f, 48000.0, bands), 80, 42);
    EXPECT_EQ(window.surface_log->presents, 1);
}

TEST(RenderedFrameOutput, WithoutSurfaceFramesAreStillRasterised) {
    EqParams params;
    SpectrumBands bands;
    bands.fill(-100.0f);
    // With no window there is no surface to present to, so the cache is the only place where the
    // result can be seen.
    RenderedFrameOutput output(nullptr);
    const std::string panel = build_panel_svg(params, 0.0f, 48000.0, bands);
    output.show(panel, 80, 42);
    EXPECT_EQ(output.renderer().cached_svg(), panel);
    ASSERT_NE(output.renderer().cached_pixmap(), nullptr);
    EXPECT_EQ(output.renderer().cached_pixmap()->width(), 80u);
}

}  // namespace
}  // namespace orvella
