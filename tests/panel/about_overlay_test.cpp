/*
 * Checks how the about overlay is joined to a finished panel document and what it contains.
 * Building from an empty input yields the overlay alone, and that string is the reference for the
 * other comparisons. The string-returning call, the in-place call and the full frame builder must
 * agree byte for byte, so a change to one has to be matched in the others.
 */
#include "panel/about_overlay.h"

#include <gtest/gtest.h>

#include <string>

#include "document_support.h"
#include "panel/panel_scene.h"

namespace orvella {
namespace {

constexpr std::string_view END = "</g></svg>";

// Advances one character past each hit, so overlapping occurrences count too.
std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(AboutOverlay, FollowsThePanelInsideItsGroup) {
    EqParams params;
    params.tilt.set_plain(3.0f);
    const std::string doc = test::panel(params, 0.5f);
    const std::string overlay = build_about_svg("");  // the overlay alone, with the closing tags

    const std::string composed = build_about_svg(doc);
    // The panel loses its ten closing characters and the overlay brings its own, so the overlay
    // lands inside the panel's group and the document still closes once.
    EXPECT_EQ(composed, doc.substr(0, doc.size() - END.size()) + overlay);
    EXPECT_TRUE(composed.ends_with(END));
    EXPECT_EQ(count(composed, END), 1u);
    // Composing twice over the same panel gives the same bytes: the editor need not rasterise again.
    EXPECT_EQ(build_about_svg(doc), composed);

    std::string in_place = doc;
    compose_about_overlay(in_place);
    EXPECT_EQ(in_place, composed);

    std::string frame;
    // The peak, sample rate and silent bands repeat what test::panel used above; a different value
    // could alter the panel beneath the overlay.
    build_frame_svg(frame, params, 0.5f, 48000.0, test::silent_bands(), true);
    EXPECT_EQ(frame, composed);
}

TEST(AboutOverlay, InputWithoutTheClosingTagsIsKeptWhole) {
    const std::string overlay = build_about_svg("");
    const struct {
        std::string_view input;
        std::string_view kept;
    } cases[] = {
        {"abc", "abc"},
        {"svg>", "svg>"},                          // shorter than the closing tags
        {"</g></svg>", ""},                        // nothing but them
        {"<svg></g></svg> ", "<svg></g></svg> "},  // not at the very end
        {"<svg><g></g></svg>", "<svg><g>"},
    };
    // For the last case, 18 characters minus the 10 closing ones leaves "<svg><g>".
    for (const auto& c : cases) EXPECT_EQ(build_about_svg(c.input), std::string(c.kept) + overlay) << c.input;
}

TEST(AboutOverlay, Elements) {
    const std::string overlay = build_about_svg("");
    ASSERT_TRUE(overlay.starts_with(
        "<rect width='800' height='418' fill='#070b0c' opacity='.86'/><rect x='180' y='48' width='440' "
        "height='266' rx='10' fill='#22292b' stroke='#566265' stroke-width='1.2'/><text "));
    const std::string marks =
        "<path d='M 212 194 H 588' stroke='#465154'/><path d='M 590 64 L 600 74 M 600 64 L 590 74' "
        "stroke='#afb8b8' stroke-width='1.5'/>";
    EXPECT_EQ(marks.size(), 127u);
    EXPECT_NE(overlay.find("MARROWEN</text>" + marks + "<text x='400' y='216'"), std::string::npos);

    const auto all = test::texts(overlay);
    const std::vector<std::string> expected = {
        "ABOUT",
        "ORVELLA",
        "Version " ORVELLA_VERSION,
        "MARROWEN",
        "Tilt equalizer / Analog colour / Saturation",
        "CLOSE",
        "ESC / ENTER TO CLOSE",
    };
    // Whole-list equality also fails on an extra or reordered label.
    EXPECT_EQ(all, expected);
    for (const auto e : test::elements_with(overlay, "<text ")) {
        EXPECT_EQ(test::attribute(e, "x"), "400");
        EXPECT_EQ(test::attribute(e, "text-anchor"), "middle");
    }
    // The caption's x is the button's centre: 330 + 140 / 2 = 400.
    EXPECT_NE(
        overlay.find("<rect x='330' y='260' width='140' height='32' rx='4' fill='#ed6c46' stroke='#ed6c46' "
                     "stroke-width='1.3'/><text x='400' y='280' text-anchor='middle' font-size='11' "
                     "fill='#101415'>CLOSE</text>"),
        std::string::npos);
}

}  // namespace
}  // namespace orvella
