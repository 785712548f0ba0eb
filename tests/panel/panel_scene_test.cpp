/*
 * Renders whole panels as SVG text and checks that text for repeatability, structure, number
 * format, labels and colours. Parameters, an output peak, a sample rate and spectrum bands go into
 * the panel helper, which returns one document; elements_with then picks elements by a piece of
 * their markup, and attribute, texts and text_content read out the parts to compare. The searches
 * match literal markup, so a moved coordinate can leave a selector with no match even where the
 * behaviour under test is intact.
 */
#include "panel/panel_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "document_support.h"

namespace orvella {
namespace {

using test::attribute;
using test::elements;
using test::elements_with;
using test::panel;
using test::texts;

constexpr std::string_view END = "</g></svg>";

// Moves twelve parameters off their defaults and leaves bypass alone, so the filters still shape
// the drawn curve and negative and fractional numbers reach the text.
void make_busy(EqParams& params) {
    params.tilt.set_plain(-4.5f);
    params.pivot.set_plain(1234.5f);
    params.bass.set_plain(7.25f);
    params.q.set_plain(1.5f);
    params.bass_q.set_plain(0.33f);
    params.low_cut.set_plain(63.0f);
    params.high_cut.set_plain(7777.0f);
    params.low_slope.set_plain(4.0f);
    params.high_slope.set_plain(2.0f);
    params.saturation.set_plain(42.0f);
    params.volume.set_plain(-6.5f);
    params.analog.set_plain(1.0f);
}

SpectrumBands ragged_bands() {
    SpectrumBands bands{};
    // The ramp climbs from -100 to about 1.65 over the 96 bands and so leaves the drawn range of
    // -90 to 0 at both ends.
    for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = -100.0f + 1.07f * static_cast<float>(i);
    bands[5] = std::numeric_limits<float>::quiet_NaN();
    bands[6] = std::numeric_limits<float>::infinity();
    return bands;
}

TEST(PanelScene, SameInputsGiveTheSameBytes) {
    EqParams a;
    EqParams b;
    make_busy(a);
    make_busy(b);
    const SpectrumBands bands = ragged_bands();
    const std::string first = panel(a, 0.3f, 44100.0, bands);
    EXPECT_EQ(first, panel(a, 0.3f, 44100.0, bands));
    EXPECT_EQ(first, panel(b, 0.3f, 44100.0, bands));
    // The response curve is computed for a sample rate, so changing that alone has to change the
    // bytes.
    EXPECT_NE(first, panel(b, 0.3f, 48000.0, bands));

    // The frame entry reuses a string that held anything before.
    std::string reused = "left over from an older frame";
    build_frame_svg(reused, a, 0.3f, 44100.0, bands, false);
    EXPECT_EQ(reused, first);
}

TEST(PanelScene, OneDocumentWithoutWhiteSpaceBetweenElements) {
    EqParams params;
    make_busy(params);
    const std::string doc = panel(params, std::numeric_limits<float>::quiet_NaN(), 48000.0, ragged_bands());
    EXPECT_TRUE(
        doc.starts_with("<svg xmlns='http://www.w3.org/2000/svg' width='800' height='418' "
                        "viewBox='0 0 800 418'><rect width='800' height='418' rx='12' fill='#141819'/>"
                        "<g font-family='URW Gothic, sans-serif'>"));
    EXPECT_TRUE(doc.ends_with(END));
    EXPECT_EQ(doc.find(END), doc.size() - END.size());
    for (std::size_t i = 1; i < doc.size(); ++i) {
        if (doc[i] != '<') continue;
        // Character data may stand before a closing text tag; everywhere else a tag must directly
        // follow another tag.
        const bool closes_text = doc.compare(i, 7, "</text>") == 0;
        ASSERT_TRUE(doc[i - 1] == '>' || closes_text) << doc.substr(i - 20, 40);
    }
    EXPECT_EQ(doc.find('\n'), std::string::npos);
}

// -?[0-9]+(\.[0-9]+)?
bool is_plain_decimal(std::string_view word) {
    if (word.starts_with('-')) word.remove_prefix(1);
    // The empty check is needed because all_of is true for an empty range; with it, "5.", ".5" and
    // "-" are refused.
    const auto digits = [](std::string_view part) {
        return !part.empty() &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The word is split at its first point, so "1.2.3" fails on the point left in "2.3".
    const auto point = word.find('.');
    if (point == std::string_view::npos) return digits(word);
    return digits(word.substr(0, point)) && digits(word.substr(point + 1));
}

TEST(PanelScene, EveryNumberIsPlainPositionalDecimal) {
    EqParams params;
    make_busy(params);
    // If the infinite peak or a non-finite band reached the output as a number, its word would
    // hold letters and fail below.
    const std::string doc = panel(params, std::numeric_limits<float>::infinity(), 96000.0, ragged_bands());
    for (const auto e : elements(doc)) {
        for (const char* name : {"x", "y", "cx", "cy", "r", "width", "height", "rx", "font-size"}) {
            const std::string value(attribute(e, name));
            if (!value.empty()) {
                EXPECT_TRUE(is_plain_decimal(value)) << name << "='" << value << "'";
            }
        }
        // Path data: command letters and numbers, separated by blanks or commas.
        const std::string d(attribute(e, "d"));
        std::size_t at = 0;
        while (at < d.size()) {
            // The last word has no separator after it, and min turns npos into the end of the
            // string. Two separators in a row give end equal to at, which is skipped as an empty
            // word.
            const std::size_t end = std::min(d.find_first_of(" ,", at), d.size());
            if (end > at) {
                const std::string word = d.substr(at, end - at);
                // A command letter alone or directly before a number ("M245.00"), or a number.
                const bool letter = std::isalpha(static_cast<unsigned char>(word[0])) != 0;
                EXPECT_TRUE(letter ? (word.size() == 1 || is_plain_decimal(std::string_view(word).substr(1)))
                                   : is_plain_decimal(word))
                    << word;
            }
            at = end + 1;
        }
    }
}

TEST(PanelScene, OutputLed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Clipping starts at exactly 1.0 and includes infinity. The lit colour needs a peak above
    // 0.004, since 0.004 itself stays dark while 0.0041 does not; NaN and negative infinity fall
    // to the dark state.
    const struct {
        float peak;
        const char* colour;
        const char* caption;
    } cases[] = {
        {1.0f, "#ed6c46", "CLIP"},     {7.5f, "#ed6c46", "CLIP"},      {inf, "#ed6c46", "CLIP"},
        {0.999f, "#8faa95", "OUTPUT"}, {0.0041f, "#8faa95", "OUTPUT"}, {0.004f, "#313b3d", "OUTPUT"},
        {0.0f, "#313b3d", "OUTPUT"},   {nan, "#313b3d", "OUTPUT"},     {-inf, "#313b3d", "OUTPUT"},
    };
    for (const auto& c : cases) {
        const std::string doc = panel(EqParams{}, c.peak);
        const auto leds = elements_with(doc, "<circle cx='764' cy='77' r='3'");
        // ASSERT stops the test here, because the next line indexes the first match and would read
        // past an empty list.
        ASSERT_EQ(leds.size(), 1u);
        EXPECT_EQ(attribute(leds[0], "fill"), c.colour) << c.peak;
        const auto captions = elements_with(doc, "<text x='748' y='80' text-anchor='end' font-size='8'");
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_EQ(test::text_content(captions[0]), c.caption) << c.peak;
    }
}

TEST(PanelScene, HeaderSwitches) {
    for (const bool bypass : {false, true}) {
        for (const bool analog : {false, true}) {
            EqParams params;
            params.bypass.set_plain(bypass ? 1.0f : 0.0f);
            params.analog.set_plain(analog ? 1.0f : 0.0f);
            const std::string doc = panel(params);
            const auto eq = elements_with(doc, "<rect x='552' y='24'");
            const auto an = elements_with(doc, "<rect x='664' y='24'");
            ASSERT_EQ(eq.size(), 1u);
            ASSERT_EQ(an.size(), 1u);
            // The EQ switch is lit while bypass is off, the reverse of the ANALOG switch, which
            // follows its parameter directly.
            EXPECT_EQ(attribute(eq[0], "fill"), bypass ? "#222729" : "#ed6c46");
            EXPECT_EQ(attribute(an[0], "fill"), analog ? "#ed6c46" : "#222729");
            const auto eq_label = elements_with(doc, "<text x='601' y='44'");
            ASSERT_EQ(eq_label.size(), 1u);
            EXPECT_EQ(test::text_content(eq_label[0]), bypass ? "BYPASS" : "EQ ON");
            EXPECT_EQ(attribute(eq_label[0], "fill"), bypass ? "#c3cbc7" : "#101415");
        }
    }
}

TEST(PanelScene, TextsInEmissionOrder) {
    EqParams params;
    const auto all = texts(panel(params));
    // Positions matter beyond this test: the modulation test below reads index 8, the tilt value,
    // so a text added before it shifts that index. ORVELLA_VERSION must be a string literal, as it
    // is joined to the literal before it at compile time.
    const std::vector<std::string> expected = {
        "ORVELLA",
        "MARROWEN / TILT EQUALIZER",
        "20 Hz",
        "1 kHz",
        "20 kHz",
        "EQ ON",
        "ANALOG",
        "OUTPUT",
        // The tilt knob.
        "+0.0 dB",
        "900 Hz",
        "Q 0.71",
        "DARKER",
        "BRIGHTER",
        "INNER: LEVEL / MIDDLE: Q / OUTER: FREQ",
        // The small knobs, with the cut knobs' slope buttons.
        "LOW CUT",
        "OFF",
        "12",
        "24",
        "36",
        "48",
        "96",
        "HIGH CUT",
        "OFF",
        "12",
        "24",
        "36",
        "48",
        "96",
        "BASS LIFT",
        "+0.0 dB",
        "300 Hz",
        "BASS Q",
        "0.71",
        "300 Hz SHELF",
        "SATURATION",
        "0%",
        "HARMONICS",
        "VOLUME",
        "+0.0 dB",
        "OUTPUT GAIN",
        "DRAG / SCROLL \xc2\xb7 SHIFT: FINE \xc2\xb7 CTRL-CLICK: RESET",
        "ORVELLA / " ORVELLA_VERSION,
    };
    EXPECT_EQ(all, expected);
}

TEST(PanelScene, FixedBodyFollowsTheLedCaption) {
    const std::string doc = panel(EqParams{});
    const std::string body =
        "<path d='M 28 100 H 772' stroke='#ed6c46' stroke-width='2'/><path d='M 28 105 H 772' "
        "stroke='#dce0d8' "
        "stroke-width='2'/><rect x='28' y='117' width='744' height='275' rx='8' fill='#1b2123' "
        "stroke='#343c3f'/>"
        "<path d='M 230 136 V 373 M 478 136 V 373' stroke='#30383a'/>";
    // This guards the expected text itself: a slip in the joined literals fails here and not as a
    // confusing miss in the search below.
    ASSERT_EQ(body.size(), 266u);
    EXPECT_NE(doc.find("OUTPUT</text>" + body + "<path d='M "), std::string::npos);
}

// Value texts show the current value; knob positions the value without host modulation.
TEST(PanelScene, ModulationMovesTheTextButNotTheKnob) {
    EqParams plain;
    EqParams modulated;
    // Modulation is added on the normalised scale: 0.5 + 0.25 = 0.75, and on Tilt's range of -12
    // to 12 that gives -12 + 0.75 x 24 = 6.
    modulated.tilt.set_modulation(0.25f);
    ASSERT_EQ(modulated.tilt.get(), 6.0f);
    const std::string a = panel(plain);
    const std::string b = panel(modulated);
    EXPECT_EQ(elements_with(a, "fill='#292f31' stroke='#3e474a'"),
              elements_with(b, "fill='#292f31' stroke='#3e474a'"));
    EXPECT_EQ(texts(b)[8], "+6.0 dB");
    EXPECT_EQ(texts(a)[8], "+0.0 dB");
}

}  // namespace
}  // namespace orvella
