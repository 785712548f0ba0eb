/*
 * Reads the two graphs of the display box back out of rendered panels: the filled spectrum area
 * and the stroked response curve. spectrum_points and response_points check the frame of a path
 * and return its points as text, so rounding can be compared exactly. Two further tests skip the
 * drawing and examine the decibel values of response_curve_db, one of them against response_db.
 */
#include "panel/spectrum_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "document_support.h"
#include "filters/response.h"
#include "settings/block_settings.h"

namespace orvella {
namespace {

using test::attribute;
using test::elements_with;
using test::panel;
using test::path_points;
using test::PathPoint;

std::vector<PathPoint> spectrum_points(const std::string& doc) {
    const auto areas = elements_with(doc, "fill='#a1b9ad'");
    EXPECT_EQ(areas.size(), 1u);
    const std::string_view d = attribute(areas[0], "d");
    EXPECT_TRUE(d.starts_with("M 245 77 L ")) << d.substr(0, 20);
    EXPECT_TRUE(d.ends_with(" L 485 77 Z"));
    auto points = path_points(d);
    // A start corner, 96 band points and an end corner make 98; the closing Z adds no point.
    EXPECT_EQ(points.size(), 98u);
    return {points.begin() + 1, points.end() - 1};  // the 96 bands
}

std::vector<PathPoint> response_points(const std::string& doc) {
    const auto curves = elements_with(doc, "stroke='#ed6c46' fill='none' stroke-width='1.8'");
    EXPECT_EQ(curves.size(), 1u);
    const std::string_view d = attribute(curves[0], "d");
    EXPECT_TRUE(d.starts_with("M245.00,")) << d.substr(0, 20);
    EXPECT_TRUE(d.ends_with(" ")) << "the curve ends with a blank and has no closing command";
    const auto points = path_points(d);
    // 160 steps of 1.5 units span the box from x 245 to 485, which takes 161 points.
    EXPECT_EQ(points.size(), 161u);
    return points;
}

TEST(SpectrumArea, BandLevelsMapOntoTheDisplay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Levels from -90 to 0 run linearly from y 77 up to y 25: -22.5 gives 77 - 52 x 67.5 / 90 =
    // 38. Levels outside are held at the ends, and NaN goes to the bottom.
    const struct {
        float level;
        const char* y;
    } cases[] = {
        {-100.0f, "77.0"}, {-90.0f, "77.0"}, {-45.0f, "51.0"}, {0.0f, "25.0"}, {3.0f, "25.0"},
        {-22.5f, "38.0"},  {nan, "77.0"},    {inf, "25.0"},    {-inf, "77.0"},
    };
    SpectrumBands bands = test::silent_bands();
    for (std::size_t i = 0; i < std::size(cases); ++i) bands[i * 10] = cases[i].level;
    const auto points = spectrum_points(panel(EqParams{}, 0.0f, 48000.0, bands));
    ASSERT_EQ(points.size(), 96u);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(points[i * 10].y, cases[i].y) << cases[i].level;
    for (const auto& p : points) EXPECT_EQ(p.command, 'L');
    // Band centres at 246.25, 248.75, ... written with one decimal, ties to even.
    EXPECT_EQ(points[0].x, "246.2");
    EXPECT_EQ(points[1].x, "248.8");
    // A band is 240 / 96 = 2.5 units wide, so band 95 has its centre at 245 + 95.5 x 2.5 = 483.75,
    // a tie that goes to the even 8.
    EXPECT_EQ(points[95].x, "483.8");
}

TEST(SpectrumArea, NoSignalIsASliverAlongTheBottom) {
    for (const auto& p : spectrum_points(panel(EqParams{}))) EXPECT_EQ(p.y, "77.0");
}

std::vector<double> response_ys(const std::string& doc) {
    std::vector<double> ys;
    const auto points = response_points(doc);
    for (std::size_t n = 0; n < points.size(); ++n) {
        EXPECT_EQ(points[n].command, n == 0 ? 'M' : 'L');
        // to_string writes six decimals, which are cut to the length of the drawn text. Cutting
        // equals rounding here because the x values are multiples of 0.5.
        EXPECT_EQ(points[n].x,
                  std::to_string(245.0 + 1.5 * static_cast<double>(n)).substr(0, points[n].x.size()));
        EXPECT_EQ(points[n].y.size() - points[n].y.find('.'), 3u) << "two decimals: " << points[n].y;
        ys.push_back(std::stod(points[n].y));
    }
    return ys;
}

TEST(ResponseCurve, FlatWhenNeutralOrBypassed) {
    EqParams neutral;
    EqParams bypassed;
    // These settings would bend the curve strongly, so a flat line shows that bypass takes them
    // out.
    bypassed.tilt.set_plain(12.0f);
    bypassed.low_cut.set_plain(400.0f);
    bypassed.low_slope.set_plain(4.0f);
    bypassed.bypass.set_plain(1.0f);
    for (const EqParams* params : {&neutral, &bypassed}) {
        for (const auto& p : response_points(panel(*params))) EXPECT_EQ(p.y, "51.00");
    }
}

TEST(ResponseCurve, ShowsTiltAndCutsAndIgnoresVolume) {
    EqParams params;
    params.tilt.set_plain(12.0f);
    const std::string tilted = panel(params);
    const auto ys = response_ys(tilted);
    // -12 dB at 20 Hz and +12 dB at 20 kHz, 1.125 units per dB about y 51.
    EXPECT_NEAR(ys.front(), 51.0 + 12.0 * 1.125, 0.12);
    // y grows downwards, so the boost at the top end gives the smaller number, 37.5, and the loss
    // at the low end gives 64.5. The tolerance of 0.12 units is about 0.1 dB.
    EXPECT_NEAR(ys.back(), 51.0 - 12.0 * 1.125, 0.12);

    params.volume.set_plain(-24.0f);
    const std::string quieter = panel(params);
    EXPECT_EQ(attribute(elements_with(quieter, "stroke-width='1.8'")[0], "d"),
              attribute(elements_with(tilted, "stroke-width='1.8'")[0], "d"));

    // A steep cut far below the floor is held two units inside the box.
    EqParams cut;
    cut.low_cut.set_plain(500.0f);
    cut.low_slope.set_plain(4.0f);
    const auto cut_ys = response_ys(panel(cut));
    EXPECT_EQ(cut_ys.front(), 76.0);
    // Point 100 stands for 20 x 1000^(100/160), about 1500 Hz. That is well above the cut, so the
    // loss there must be under 1 / 1.125, about 0.9 dB.
    EXPECT_LT(cut_ys[100], 52.0);
}

TEST(ResponseCurve, PointsAboveTheTopFrequencyShareIt) {
    // At 32 kHz everything above 0.49 x 32000 = 15680 Hz is evaluated at 15680 Hz (points 155..160).
    EqParams params;
    // The high cut makes the curve fall near the top; on a flat curve the final inequality could
    // not hold.
    params.high_cut.set_plain(6000.0f);
    const auto curve = response_curve_db(params, 32000.0);
    for (std::size_t n = 155; n < 161; ++n) EXPECT_EQ(curve[n], curve[160]) << n;
    // Point 154 is at about 15436 Hz, still below the cap, while point 155 would be at about 16117
    // Hz and is the first one held.
    EXPECT_NE(curve[154], curve[155]);
}

// The curve may design its sections once per document, but every value must be response_db's.
TEST(ResponseCurve, EqualsResponseDbBitForBit) {
    struct Setup {
        float tilt, pivot, bass, q, bass_q, low_cut, high_cut;
        int low_slope, high_slope;
        bool analog;
        double sample_rate;
    };
    const Setup setups[] = {
        {0, 900, 0, 0.70710677f, 0.70710677f, 20, 22000, 0, 0, false, 48000},
        {4.5f, 1200, -3.5f, 0.4f, 1.3f, 80, 9000, 4, 4, true, 48000},
        {-12, 4000, 12, 2.0f, 0.1f, 500, 1000, 3, 1, false, 44100},
        {12, 200, -12, 0.1f, 2.0f, 20.5f, 21950, 2, 0, false, 96000},  // both cuts half faded in
        {6, 3900, 6, 1.0f, 0.9f, 300, 2000, 1, 3, true, 8000},         // corners above the limit
        {-7, 650, 3, 1.7f, 0.5f, 45, 15000, 4, 2, false, 32000},
    };
    for (const Setup& s : setups) {
        EqParams params;
        params.tilt.set_plain(s.tilt);
        params.pivot.set_plain(s.pivot);
        params.bass.set_plain(s.bass);
        params.q.set_plain(s.q);
        params.bass_q.set_plain(s.bass_q);
        params.low_cut.set_plain(s.low_cut);
        params.high_cut.set_plain(s.high_cut);
        params.low_slope.set_plain(static_cast<float>(s.low_slope));
        params.high_slope.set_plain(static_cast<float>(s.high_slope));
        params.analog.set_plain(s.analog ? 1.0f : 0.0f);
        params.volume.set_plain(5.0f);
        BlockSettings settings = from_params(params);
        // The curve leaves the volume out, so the 5 dB set above is removed from the reference
        // settings as well.
        settings.volume_db = 0.0;
        const auto curve = response_curve_db(params, s.sample_rate);
        for (std::size_t n = 0; n < curve.size(); ++n) {
            // Frequencies rise from 20 Hz at point 0 to 20 kHz at point 160, capped at 0.49 of the
            // sample rate, which is 3920 Hz at 8000. The comparison is exact, so even a reordered
            // formula that changes the last bit of f could fail.
            const double f =
                std::fmin(20.0 * std::pow(1000.0, static_cast<double>(n) / 160.0), 0.49 * s.sample_rate);
            const double expected = response_db(settings, f, s.sample_rate);
            ASSERT_EQ(curve[n], expected) << "point " << n << " at " << s.sample_rate;
        }
    }
}

TEST(SpectrumDisplay, FrequencyLabels) {
    const std::string doc = panel(EqParams{});
    const auto labels = elements_with(doc, "fill='#899598'>");
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0],
              "<text x='245' y='90' text-anchor='start' font-size='7' fill='#899598'>20 Hz</text>");
    EXPECT_EQ(labels[1],
              "<text x='380.84' y='90' text-anchor='middle' font-size='7' fill='#899598'>1 kHz</text>");
    EXPECT_EQ(labels[2], "<text x='485' y='90' text-anchor='end' font-size='7' fill='#899598'>20 kHz</text>");
}

}  // namespace
}  // namespace orvella
