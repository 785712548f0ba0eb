// Pixel probes on the rasterised panel document, at the window sizes the editor meets.

#include <gtest/gtest.h>

#include <string>

#include "editor/frame_renderer.h"
#include "panel/panel_scene.h"
#include "params/eq_params.h"
#include "raster_probe.h"

namespace orvella {
namespace {

using testing_raster::Box;
using testing_raster::ink_box;
using testing_raster::near;
using testing_raster::opaque;

struct Scale {
    std::uint32_t width, height;
    double sx, sy;
};
constexpr Scale SCALES[] = {{800, 418, 1, 1}, {1600, 836, 2, 2}, {800, 836, 1, 2}};

class PanelPixels : public testing::Test {
  protected:
    std::string document(bool about = false) {
        SpectrumBands bands{};
        bands.fill(SPECTRUM_FLOOR_DB);
        std::string text;
        build_frame_svg(text, params_, 0.0f, 48000.0, bands, about);
        return text;
    }
    Pixmap render(const std::string& text, const Scale& scale) {
        std::optional<Pixmap> pixmap = rasterise(text, scale.width, scale.height, options_);
        EXPECT_TRUE(pixmap);
        return pixmap ? std::move(*pixmap) : *Pixmap::allocate(1, 1);
    }
    EqParams params_;
    RendererOptions options_ = build_render_options();
};

struct Probe {
    double x, y;  // panel units
    std::uint32_t rgb;
    const char* what;
};

void expect_probes(const Pixmap& pixmap, const Scale& scale, std::initializer_list<Probe> probes,
                   int tolerance = 0) {
    for (const Probe& p : probes) {
        const auto x = static_cast<std::uint32_t>(p.x * scale.sx);
        const auto y = static_cast<std::uint32_t>(p.y * scale.sy);
        EXPECT_PRED3(near, pixmap.pixel(x, y), opaque(p.rgb), tolerance)
            << p.what << " at " << x << "," << y << " is " << pixmap.pixel(x, y);
    }
}

// Ink box, in panel units, of the pixels in `area` (panel units) whose red channel lies beyond the
// midpoint between the background and the text colour.
std::optional<Box> text_ink(const Pixmap& pixmap, const Scale& scale, Box area, int background_red,
                            int text_red) {
    const int midpoint = (background_red + text_red) / 2;
    const Box device{int(area.x0 * scale.sx), int(area.y0 * scale.sy), int(area.x1 * scale.sx),
                     int(area.y1 * scale.sy)};
    return ink_box(pixmap, device, [&](PremultipliedRgba p) {
        return text_red > background_red ? p.r > midpoint : p.r < midpoint;
    });
}

// Expected ink edges in panel units; the measured box's pixel edges must lie within one device pixel.
void expect_ink_box(const std::optional<Box>& box, const Scale& scale, double left, double right, double top,
                    double bottom) {
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x0, left * scale.sx, 1.0);
    EXPECT_NEAR(box->x1 + 1, right * scale.sx, 1.0);
    EXPECT_NEAR(box->y0, top * scale.sy, 1.0);
    EXPECT_NEAR(box->y1 + 1, bottom * scale.sy, 1.0);
}

TEST_F(PanelPixels, DefaultPanel) {
    const std::string text = document();
    for (const Scale& scale : SCALES) {
        SCOPED_TRACE(testing::Message() << scale.width << "x" << scale.height);
        const Pixmap pixmap = render(text, scale);
        ASSERT_EQ(pixmap.width(), scale.width);
        ASSERT_EQ(pixmap.height(), scale.height);
        EXPECT_EQ(pixmap.pixel(0, 0).a, 0) << "the panel's rounded corner leaves the pixmap transparent";
        expect_probes(pixmap, scale,
                      {{400, 10, 0x141819, "background"},
                       {400, 99.5, 0xed6c46, "accent rule"},
                       {400, 100.5, 0xed6c46, "accent rule"},
                       {400, 102.5, 0x141819, "between the rules"},
                       {400, 104.5, 0xdce0d8, "lower rule"},
                       {400, 130, 0x1b2123, "control area"},
                       {560, 30, 0xed6c46, "lit EQ switch"},
                       {670, 30, 0x222729, "unlit ANALOG switch"},
                       {350, 238, 0x292f31, "knurled cap"},
                       {350 - 72, 238, 0xed6c46, "outer ring"},
                       {350, 238 + 60, 0xe5e7df, "middle ring"},
                       {64, 236, 0xed6c46, "lit 12 dB/oct button"},
                       {90, 236, 0x222729, "unlit 24 dB/oct button"},
                       {764, 77, 0x313b3d, "idle output LED"}});
        // The level indicator at 0 dB points straight up: accent on the cap above its centre.
        expect_probes(pixmap, scale, {{350, 238 - 30, 0xed6c46, "level indicator"}}, 24);

        // "ORVELLA" at (28, 59), 40 units, start-anchored: O's ink from 44/1000 em, A's to 11/1000 em
        // short of the 4400-unit advance (kerning included); O overshoots the cap height to 752, base to -13.
        expect_ink_box(text_ink(pixmap, scale, {20, 20, 230, 66}, 0x14, 0xe5), scale, 28 + 44 * 0.04,
                       28 + (4400 - 11) * 0.04, 59 - 752 * 0.04, 59 + 13 * 0.04);
        // "EQ ON" centred at 601 on the lit switch, baseline 44, 11 units: advance 3293, E's ink from 76,
        // N's ink to 664 of its 740; Q reaches 752 up and 13 down.
        const double eq_pen = 601 - 3293 * 0.011 / 2;
        expect_ink_box(text_ink(pixmap, scale, {556, 28, 646, 52}, 0xed, 0x10), scale, eq_pen + 76 * 0.011,
                       eq_pen + (3293 - 740 + 664) * 0.011, 44 - 752 * 0.011, 44 + 13 * 0.011);
        // The version footer ends at 770: the final "0" keeps 29 of its 554 units clear on the right.
        const auto footer = text_ink(pixmap, scale, {600, 398, 790, 412}, 0x14, 0x8d);
        ASSERT_TRUE(footer);
        EXPECT_NEAR(footer->x1 + 1, (770 - 29 * 0.008) * scale.sx, 1.0);
    }
}

TEST_F(PanelPixels, SwitchesFollowTheParameters) {
    params_.bypass.set_plain(1.0f);
    params_.analog.set_plain(1.0f);
    params_.low_slope.set_plain(4.0f);
    const Pixmap pixmap = render(document(), SCALES[0]);
    expect_probes(pixmap, SCALES[0],
                  {{560, 30, 0x222729, "EQ switch unlit under bypass"},
                   {670, 30, 0xed6c46, "ANALOG lit"},
                   {64, 236, 0x222729, "12 dB/oct button unlit"},
                   {160, 236, 0xed6c46, "96 dB/oct button lit"}});
}

TEST_F(PanelPixels, AboutOverlayDimsThePanel) {
    const Pixmap pixmap = render(document(true), SCALES[1]);
    // #070b0c at .86 over the background #141819.
    expect_probes(pixmap, SCALES[1],
                  {{400, 10, 0x090d0e, "veiled background"},
                   {100, 100, 0x271914, "veiled accent rule"},
                   {200, 240, 0x22292b, "About box"},
                   {340, 270, 0xed6c46, "CLOSE button"}},
                  1);
    // "ABOUT" centred at 400 above the box's title.
    const auto box = text_ink(pixmap, SCALES[1], {300, 66, 500, 80}, 0x22, 0xed);
    ASSERT_TRUE(box);
    EXPECT_NEAR((box->x0 + box->x1 + 1) / 2.0, 800.0, 2.0);
}

}  // namespace
}  // namespace orvella
