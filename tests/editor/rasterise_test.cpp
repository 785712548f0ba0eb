/*
 * Feeds SVG text straight to the rasteriser and probes the pixels that come back. Documents are
 * laid out in panel units of 800 x 418, which are stretched over whatever device size is asked
 * for, so expected positions are panel positions times a horizontal and a vertical scale.
 * Malformed text or an impossible size gives no pixmap, while extreme values inside a valid
 * document may only spoil their own element. Text is checked by comparing the bounding box of its
 * ink with the font's metrics. The final tests look at what outlives one call: fonts kept by cairo
 * and cached shaping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editor/frame_renderer.h"
#include "raster_probe.h"

namespace orvella {
namespace {

using testing_raster::Box;
using testing_raster::ink_box;
using testing_raster::near;
using testing_raster::opaque;

// A document shaped like the panel's: 800 x 418 units, texts inside a group naming the family list.
std::string scene(const std::string& body) {
    // The view box equals the document size, so coordinates in the body are panel units without
    // further scaling. The texts inherit the font family from the group and need not name it.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='418' viewBox='0 0 800 418'>"
           "<g font-family='URW Gothic, sans-serif'>" +
           body + "</g></svg>";
}

// GoogleTest builds a new fixture for each test, so the options, and whatever they cache, are
// shared by the renders of one test but not between tests.
class Rasterise : public testing::Test {
  protected:
    std::optional<Pixmap> render(const std::string& text, std::uint32_t width = 800,
                                 std::uint32_t height = 418) {
        return rasterise(text, width, height, options_);
    }
    RendererOptions options_ = build_render_options();
};

TEST_F(Rasterise, TextThatIsNotAWellFormedSvgDocumentGivesNoPixmap) {
    // The list goes from no markup at all, through a cut tag, an unclosed root and a mismatched
    // end tag, to two roots, text on either side of the root, and a well-formed root that is not
    // svg.
    for (const char* text :
         {"", "   ", "not a document", "<svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect/>",
          "<svg><g></svg>", "<svg/><svg/>", "<svg/>trailing", "text<svg/>", "<html/>"}) {
        EXPECT_FALSE(render(text)) << text;
    }
    // An XML declaration, a comment and line breaks around the root are legal. A document that
    // draws nothing still succeeds, with a fully transparent pixmap, so callers can tell an empty
    // drawing from a failure.
    const std::optional<Pixmap> empty =
        render("<?xml version='1.0'?>\n<!-- c -->\n<svg xmlns='http://www.w3.org/2000/svg'/>\n");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(ink_box(*empty, {0, 0, 799, 417}, [](PremultipliedRgba p) { return p.a != 0; }));
}

TEST_F(Rasterise, SizeThatCannotBeAllocatedGivesNoPixmap) {
    const std::string text = scene("<rect width='800' height='418' fill='#141819'/>");
    // 40000 x 10 is only 400,000 pixels, so it is the length of the side that is refused there and
    // not the area.
    for (const auto& [width, height] : {std::pair{0u, 418u}, std::pair{800u, 0u}, std::pair{0u, 0u},
                                        std::pair{40000u, 10u}, std::pair{10u, 4294967295u}}) {
        EXPECT_FALSE(render(text, width, height)) << width << "x" << height;
    }
    // The smallest valid size squeezes the whole panel into one pixel. The rectangle covers that
    // pixel entirely, so its colour must come out exact.
    const std::optional<Pixmap> one = render(text, 1, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->pixel(0, 0), opaque(0x141819));
}

TEST_F(Rasterise, PanelSpaceIsStretchedOverTheDeviceSize) {
    // Edges on whole panel units, so that at these scales every edge falls on a pixel boundary.
    const std::string text = scene("<rect x='100' y='50' width='200' height='100' fill='#ff8000'/>");
    struct Case {
        std::uint32_t width, height;
        double sx, sy;
    };
    // The two scales are independent: 800 x 836 stretches only the height and 2400 x 418 only the
    // width. At half size the rectangle covers x 50 to 149 and y 25 to 74.
    for (const Case c : {Case{800, 418, 1, 1}, Case{1600, 836, 2, 2}, Case{800, 836, 1, 2},
                         Case{400, 209, 0.5, 0.5}, Case{2400, 418, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::optional<Pixmap> pixmap = render(text, c.width, c.height);
        ASSERT_TRUE(pixmap);
        ASSERT_EQ(pixmap->width(), c.width);
        ASSERT_EQ(pixmap->height(), c.height);
        // Any alpha above zero counts as ink here, so even a faint antialiased fringe outside the
        // expected edges would widen the box and fail the test. The area reaches one pixel too far
        // on the right and bottom, which ink_box clamps.
        const auto box = ink_box(*pixmap, {0, 0, int(c.width), int(c.height)},
                                 [](PremultipliedRgba p) { return p.a != 0; });
        ASSERT_TRUE(box);
        EXPECT_EQ(box->x0, int(100 * c.sx));
        EXPECT_EQ(box->y0, int(50 * c.sy));
        EXPECT_EQ(box->x1, int(300 * c.sx) - 1);
        EXPECT_EQ(box->y1, int(150 * c.sy) - 1);
        EXPECT_EQ(pixmap->pixel(std::uint32_t(200 * c.sx), std::uint32_t(100 * c.sy)), opaque(0xff8000));
    }
}

TEST_F(Rasterise, RootViewBoxMapsOntoTheDocumentSize) {
    struct Case {
        const char* root_attributes;
        const char* rect;
        Box expected;
    };
    // The pixmap always stands for 800 x 418 units, whatever size the root declares. In the first
    // case the 400 x 209 document therefore fills only the top left quarter: x 100 maps to 50, and
    // the right edge 300 to 150, making 149 the last pixel. In the fourth the scale is 2 and the
    // origin moves, so x runs from (100 - 100) * 2 = 0 to (300 - 100) * 2 - 1 = 399. In the fifth
    // the square is 418 wide and starts at (800 - 418) / 2 = 191.
    const Case cases[] = {
        {"width='400' height='209' viewBox='0 0 800 418'",
         "x='100' y='50' width='200' height='100'",
         {50, 25, 149, 74}},
        {"viewBox='0 0 800 418'", "x='100' y='50' width='200' height='100'", {100, 50, 299, 149}},
        {"width='800' height='418'", "x='100' y='50' width='200' height='100'", {100, 50, 299, 149}},
        {"width='800' height='418' viewBox='100 50 400 209'",
         "x='100' y='50' width='200' height='100'",
         {0, 0, 399, 199}},
        // Uniform scale 418/400, centred across the width.
        {"width='800' height='418' viewBox='0 0 400 400'", "width='400' height='400'", {191, 0, 608, 417}},
        {"width='800' height='418' viewBox='0 0 400 400' preserveAspectRatio='none'",
         "width='400' height='400'",
         {0, 0, 799, 417}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root_attributes);
        const std::string text = std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.root_attributes +
                                 "><rect " + c.rect + " fill='#ffffff'/></svg>";
        const std::optional<Pixmap> pixmap = render(text);
        ASSERT_TRUE(pixmap);
        // Counting pixels from half coverage up puts an edge that falls between pixels on the
        // nearer one, which the fractional scale of 1.045 may need.
        const auto box = ink_box(*pixmap, {0, 0, 799, 417}, [](PremultipliedRgba p) { return p.a >= 128; });
        ASSERT_TRUE(box);
        EXPECT_EQ(box->x0, c.expected.x0);
        EXPECT_EQ(box->y0, c.expected.y0);
        EXPECT_EQ(box->x1, c.expected.x1);
        EXPECT_EQ(box->y1, c.expected.y1);
    }
}

TEST_F(Rasterise, ExtremeValuesDoNotStopTheRestOfTheFrame) {
    // A value cairo cannot honour must cost at most its own element, not every element after it.
    const char* elements[] = {
        "<text x='10' y='100' font-size='1e300' fill='#ffffff'>HUGE</text>",
        "<text x='10' y='100' font-size='1e-300' fill='#ffffff'>TINY</text>",
        "<text x='1e308' y='-1e308' font-size='12' fill='#ffffff'>FAR</text>",
        "<rect x='-1e308' y='0' width='1e308' height='1e308' fill='#00ff00'/>",
        "<rect x='0' y='0' width='10' height='10' rx='1e-320' fill='#00ff00'/>",
        "<rect x='0' y='0' width='1e308' height='1e308' rx='1e308' fill='#00ff00'/>",
        "<rect x='0' y='0' width='10' height='10' fill='#00ff00' stroke='#ffffff' stroke-width='1e300'/>",
        "<circle cx='0' cy='0' r='1e308' fill='#ff0000' fill-opacity='.1'/>",
        "<path d='M 0 0 L 1e308 1e308' stroke='#ffffff' stroke-dasharray='1e-300 1e-300'/>",
        "<path d='M 0 0 L 100 100' stroke='#ffffff' stroke-dasharray='1e308'/>",
        "<g opacity='1e-300'><rect width='10' height='10'/></g>",
    };
    // The marker comes after the extreme element, so it is drawn on top and shows only if drawing
    // still works by then. Its centre is (725, 325).
    const std::string marker = "<rect x='700' y='300' width='50' height='50' fill='#0000ff'/>";
    for (const char* element : elements) {
        SCOPED_TRACE(element);
        for (const auto& [width, height] : {std::pair{800u, 418u}, std::pair{1600u, 836u}}) {
            const std::optional<Pixmap> pixmap = render(scene(std::string(element) + marker), width, height);
            ASSERT_TRUE(pixmap);
            // Multiplying before dividing keeps the integer arithmetic exact: at 1600 x 836 the
            // probe lands on (1450, 650).
            EXPECT_EQ(pixmap->pixel(725 * width / 800, 325 * height / 418), opaque(0x0000ff));
        }
    }
    // Fitting these view boxes would need a scale that overflows or collapses everything to
    // nothing. The marker is expected where it would be with no view box at all.
    for (const char* view_box : {"0 0 1e-320 1e-320", "0 0 1e308 1e-308", "0 0 1e-300 1e300"}) {
        const std::optional<Pixmap> pixmap =
            render("<svg xmlns='http://www.w3.org/2000/svg' width='800' height='418' viewBox='" +
                   std::string(view_box) + "'>" + marker + "</svg>");
        ASSERT_TRUE(pixmap);
        EXPECT_EQ(pixmap->pixel(725, 325), opaque(0x0000ff)) << view_box;
    }
}

TEST_F(Rasterise, DeeplyNestedGroupsDoNotExhaustTheStack) {
    std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg'><rect width='10' height='10' fill='#ffffff'/>";
    // With one recursive call per level, reading, drawing or freeing this tree would need 200,000
    // nested stack frames. The square ahead of the groups shows that the document was really drawn
    // and not merely survived.
    for (int i = 0; i < 200000; ++i) text += "<g>";
    for (int i = 0; i < 200000; ++i) text += "</g>";
    text += "</svg>";
    const std::optional<Pixmap> pixmap = render(text);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->pixel(5, 5), opaque(0xffffff));
}

TEST_F(Rasterise, ShapesAndPaintsAsScenesUseThem) {
    // The shapes stand apart from each other, so each probe below sees one shape or bare pixmap.
    // Keep new shapes clear of the existing probe points.
    const std::string text = scene(
        // rounded rectangle, and one with a stroke only
        "<rect x='20' y='20' width='100' height='60' rx='20' fill='#ff0000'/>"
        "<rect x='140' y='20' width='100' height='60' fill='none' stroke='#00ff00' stroke-width='4'/>"
        // circle
        "<circle cx='300' cy='60' r='40' fill='#0000ff' stroke='#ffffff' stroke-width='2'/>"
        // outlined triangle; relative commands closing a filled box
        "<path d='M 400 20 L 480 20 L 440 100 Z' fill='none' stroke='#ffffff' stroke-width='2'/>"
        "<path d='m 500 20 h 60 v 40 h -60 z' fill='#00ff00'/>"
        // translucent paints: fill-opacity, stroke-opacity, and an opacity over fill and stroke
        "<rect x='600' y='20' width='40' height='40' fill='#ffffff' fill-opacity='.5'/>"
        "<path d='M 660 40 H 700' stroke='#ffffff' stroke-opacity='.5' stroke-width='10'/>"
        "<rect x='720' y='20' width='60' height='60' fill='#ff0000' stroke='#0000ff' stroke-width='20' "
        "opacity='.5'/>"
        // dashed line, 3 on and 4 off; round and butt caps
        "<path d='M 0 150 h 100' stroke='#ffffff' stroke-width='2' stroke-dasharray='3 4'/>"
        "<path d='M 200 150 L 300 150' stroke='#ffffff' stroke-width='10' stroke-linecap='round'/>"
        "<path d='M 200 180 L 300 180' stroke='#ffffff' stroke-width='10'/>"
        // inherited fill; a colour that does not read leaves the default black
        "<g fill='#00ff00'><rect x='400' y='140' width='20' height='20'/></g>"
        "<rect x='440' y='140' width='20' height='20' fill='red'/>"
        // unknown elements are skipped with their content, unknown attributes ignored
        "<defs><rect x='500' y='140' width='20' height='20' fill='#ffffff'/></defs>"
        "<blink><rect x='540' y='140' width='20' height='20' fill='#ffffff'/></blink>"
        "<rect x='580' y='140' width='20' height='20' fill='#ffffff' filter='url(#x)' wobble='3'/>"
        // outlined text: a stroked O with its counter left open
        "<text x='620' y='250' font-size='60' fill='none' stroke='#ffffff' stroke-width='2'>O</text>");
    const std::optional<Pixmap> pixmap = render(text);
    ASSERT_TRUE(pixmap);

    const PremultipliedRgba clear{};
    // Channels are premultiplied, so half-transparent white has its colour channels halved along
    // with the alpha: 255 * 0.5 rounds to 128.
    const PremultipliedRgba half_white{128, 128, 128, 128};
    struct Probe {
        std::uint32_t x, y;
        PremultipliedRgba expected;
        const char* what;
    };
    // A stroke is centred on its outline: 4 units wide at y 20 it covers 18 to 22, so row 19 is
    // stroke. Round caps add half the width, 5 units, which takes the line from 200 to 300 out to
    // 195 and 305. The rectangle with opacity has a stroke covering y 10 to 30, so row 25 has
    // stroke over fill. Fill and stroke must be combined first and faded together; fading each by
    // itself would let red show through the blue.
    const Probe probes[] = {
        {70, 50, opaque(0xff0000), "rounded rectangle inside"},
        {21, 21, clear, "rounded corner cut away"},
        {70, 20, opaque(0xff0000), "rounded rectangle's straight top edge"},
        {190, 50, clear, "stroke-only rectangle inside"},
        {190, 19, opaque(0x00ff00), "stroke straddling the top edge"},
        {300, 60, opaque(0x0000ff), "circle centre"},
        {300, 99, opaque(0xffffff), "circle stroke at the bottom"},
        {330, 30, clear, "outside the circle"},
        {440, 45, clear, "unfilled triangle inside"},
        {440, 20, opaque(0xffffff), "triangle's top side"},
        {530, 40, opaque(0x00ff00), "box from relative commands"},
        {600, 140, clear, "nothing drawn below"},
        {620, 40, half_white, "fill-opacity"},
        {680, 40, half_white, "stroke-opacity"},
        {750, 50, {255 / 2, 0, 0, 128}, "group opacity: fill alone"},
        {750, 25, {0, 0, 128, 128}, "group opacity: stroke over fill shows no fill"},
        {196, 150, opaque(0xffffff), "round cap beyond the start"},
        {303, 150, opaque(0xffffff), "round cap beyond the end"},
        {196, 180, clear, "butt cap ends at the start"},
        {303, 180, clear, "butt cap ends at the end"},
        {410, 150, opaque(0x00ff00), "inherited fill"},
        {450, 150, opaque(0x000000), "unreadable colour"},
        {510, 150, clear, "defs content"},
        {550, 150, clear, "unknown element's content"},
        {590, 150, opaque(0xffffff), "unknown attributes"},
    };
    for (const Probe& p : probes) {
        // Two levels of slack absorb the rounding of half opacities; a wrong paint or a missing
        // shape is off by far more.
        EXPECT_PRED3(near, pixmap->pixel(p.x, p.y), p.expected, 2)
            << p.what << " at " << p.x << "," << p.y << " is " << pixmap->pixel(p.x, p.y);
    }
    const auto outline =
        ink_box(*pixmap, {600, 190, 700, 260}, [](PremultipliedRgba p) { return p.a >= 128; });
    ASSERT_TRUE(outline);
    EXPECT_NEAR(outline->x0, 620 + 44 * 0.06 - 1, 1.0);  // O's ink from 44/1000 em, less half the stroke
    // At size 60 one font unit is 0.06 panel units. The O's ink ends at 825, so its right edge is
    // 620 + 49.5, plus 1 for the outer half of the stroke.
    EXPECT_NEAR(outline->x1 + 1, 620 + 825 * 0.06 + 1, 1.0);
    // The point is the middle of the O: halfway between its ink edges across, and about 22 units
    // above the baseline at 250.
    EXPECT_EQ(pixmap->pixel(646, 228), clear) << "the O's counter";
    // Dashes: three pixels on, four off, from the start of the line.
    for (std::uint32_t x = 0; x < 98; ++x) {
        // The pattern repeats every 7 pixels, so x 0 to 2 are on, 3 to 6 off, and 7 on again.
        // Stopping at 98 covers 14 whole periods and leaves out the last dash, which the end of
        // the line at 100 cuts short.
        const bool on = x % 7 < 3;
        EXPECT_EQ(pixmap->pixel(x, 150), on ? opaque(0xffffff) : clear) << "dash at x " << x;
    }
}

// Ink of white text: pixels at least half covered.
bool text_ink(PremultipliedRgba p) {
    return p.a >= 128;
}

std::string white_text(double x, const char* anchor, double size, const char* content) {
    // The baseline is fixed at y 200, the number from which callers work out the expected top and
    // bottom edges.
    return "<text x='" + std::to_string(x) + "' y='200' text-anchor='" + anchor + "' font-size='" +
           std::to_string(size) + "' fill='#ffffff'>" + content + "</text>";
}

// Extents in font units (1000 to the em) from the face's metrics: advances, kerning and glyph boxes.
struct TextMetrics {
    const char* content;
    double ink_left;   // from the pen start to the first glyph's ink
    double ink_right;  // from the pen start to the last glyph's ink
    // Kerning is part of the advance: the widths in ORVELLA add up to 4378, and -12 and +34 bring
    // that to 4400. Anchoring depends on this sum, so an error here shifts middle and end texts.
    double advance;
    double top;     // above the baseline
    double bottom;  // below the baseline
};
// "ORVELLA": O 869, R 607, V 702, E 536, L 462, L 462, A 740 wide; kerning R-V -12, L-A +34;
// O's ink starts at 44 and overshoots to 752 and -13; A's ink ends 11 short of its advance.
constexpr TextMetrics ORVELLA{"ORVELLA", 44, 4400 - 11, 4400, 752, 13};
// "AV": A 740 with kerning -70, then V (ink 10..692): a face without kerning would end at 1432.
constexpr TextMetrics AV{"AV", 11, 740 - 70 + 692, 740 - 70 + 702, 739, 0};

TEST_F(Rasterise, TextIsShapedInTheEmbeddedFaceAndAnchored) {
    struct Case {
        const TextMetrics& text;
        const char* anchor;
        double x;
        double size;
    };
    // Size 100 makes the AV kerning of -70 units 7 pixels wide, well beyond the tolerance of one:
    // with it the ink ends near 236 for the start anchor, without it near 243.
    for (const Case c :
         {Case{ORVELLA, "start", 28, 40}, Case{ORVELLA, "middle", 400, 40}, Case{ORVELLA, "end", 772, 40},
          Case{AV, "start", 100, 100}, Case{AV, "end", 700, 100}}) {
        SCOPED_TRACE(testing::Message() << c.text.content << " " << c.anchor);
        const std::optional<Pixmap> pixmap = render(scene(white_text(c.x, c.anchor, c.size, c.text.content)));
        ASSERT_TRUE(pixmap);
        // The whole frame is searched, so stray ink anywhere would also stretch the box.
        const auto box = ink_box(*pixmap, {0, 0, 799, 417}, text_ink);
        ASSERT_TRUE(box);
        const double unit = c.size / 1000.0;
        const double anchor_shift = std::string_view(c.anchor) == "middle" ? 0.5
                                    : std::string_view(c.anchor) == "end"  ? 1.0
                                                                           : 0.0;
        // The anchor moves the pen back by none, half or all of the advance, not of the ink width.
        // ORVELLA at size 40 advances 176, so the middle anchor at 400 starts the pen at 312 and
        // the end anchor at 772 starts it at 596.
        const double pen = c.x - c.text.advance * unit * anchor_shift;
        EXPECT_NEAR(box->x0, pen + c.text.ink_left * unit, 1.0);
        EXPECT_NEAR(box->x1 + 1, pen + c.text.ink_right * unit, 1.0);
        EXPECT_NEAR(box->y0, 200 - c.text.top * unit, 1.0);
        EXPECT_NEAR(box->y1 + 1, 200 + c.text.bottom * unit, 1.0);
    }
}

TEST_F(Rasterise, TextStretchesWithThePanel) {
    const std::string text = scene(white_text(28, "start", 40, "ORVELLA"));
    // The unequal pairs matter most: glyph shapes have to stretch with the panel and not just move
    // apart. The ink starts at 28 + 1.76 = 29.76 in panel units, so at about 59.5 when the width
    // doubles. The tolerance stays at one device pixel at every scale.
    for (const auto& [sx, sy] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 2}, std::pair{2, 1}}) {
        SCOPED_TRACE(testing::Message() << "scale " << sx << "," << sy);
        const std::optional<Pixmap> pixmap = render(text, std::uint32_t(800 * sx), std::uint32_t(418 * sy));
        ASSERT_TRUE(pixmap);
        const auto box = ink_box(*pixmap, {0, 0, 800 * sx, 418 * sy}, text_ink);
        ASSERT_TRUE(box);
        const double unit = 40 / 1000.0;
        EXPECT_NEAR(box->x0, (28 + ORVELLA.ink_left * unit) * sx, 1.0);
        EXPECT_NEAR(box->x1 + 1, (28 + ORVELLA.ink_right * unit) * sx, 1.0);
        EXPECT_NEAR(box->y0, (200 - ORVELLA.top * unit) * sy, 1.0);
        EXPECT_NEAR(box->y1 + 1, (200 + ORVELLA.bottom * unit) * sy, 1.0);
    }
}

TEST(RendererOptions, EditorWindowsCanComeAndGo) {
    // Each window builds its own options and drops them when it closes, while cairo may keep the
    // face's sized fonts for a while after; the face must outlive them (the sanitizer build sees it).
    const std::string text = scene(white_text(28, "start", 40, "ORVELLA"));
    for (int window = 0; window < 300; ++window) {
        // The options are local to the loop body, so each pass destroys them before the next pass
        // builds its own.
        RendererOptions options = build_render_options();
        // The width grows from 80 to 379, so each pass draws the text at a new horizontal scale
        // and cannot simply reuse the sized font of the pass before.
        ASSERT_TRUE(rasterise(text, 80 + std::uint32_t(window), 42, options));
    }
}

TEST_F(Rasterise, RepeatedScenesGiveIdenticalPixelsWhateverCameBetween) {
    // Cached shaping and glyphs must not leak from one document, size or scale into another.
    const std::string first =
        scene(white_text(28, "start", 40, "ORVELLA") + white_text(400, "middle", 11, "EQ ON"));
    // The second scene has the same strings, with one size and one anchor changed. A cache that
    // looked only at the string would hand back the wrong glyph size or pen position.
    const std::string second =
        scene(white_text(28, "start", 12, "ORVELLA") + white_text(400, "end", 11, "EQ ON"));
    const std::optional<Pixmap> before = render(first);
    ASSERT_TRUE(before);
    // The second scene is drawn at double size and then at normal size, so the caches have seen
    // another scale as well before the first scene returns.
    ASSERT_TRUE(render(second, 1600, 836));
    ASSERT_TRUE(render(second));
    const std::optional<Pixmap> after = render(first);
    ASSERT_TRUE(after);
    // The comparison takes its length from the first frame only, which holds because both frames
    // are 800 x 418. It asks for identical words, with no tolerance.
    EXPECT_TRUE(std::equal(before->words().begin(), before->words().end(), after->words().begin()));
    RendererOptions fresh = build_render_options();
    // New options have no earlier scenes behind them, so equality here shows that the result does
    // not depend on what one set of options has drawn before.
    const std::optional<Pixmap> other = rasterise(first, 800, 418, fresh);
    ASSERT_TRUE(other);
    EXPECT_TRUE(std::equal(before->words().begin(), before->words().end(), other->words().begin()));
}

}  // namespace
}  // namespace orvella
