/*
 * Checks how from_params turns an EqParams into the BlockSettings it returns, and what the shared
 * cells hold before anything is stored. Plain values test the conversions, such as percent to
 * fraction. Normalised values, set through a lookup by id, then test that each listed parameter
 * reaches its own field and no other.
 */
#include "settings/block_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "settings/shared_cells.h"

namespace orvella {
namespace {

TEST(FromParams, DefaultsAndTransforms) {
    EqParams p;
    const BlockSettings d = from_params(p);
    EXPECT_EQ(d, BlockSettings{});
    EXPECT_EQ(d.pivot_hz, 900.0);
    // The parameter is a float, so the expected value is that float widened; the double literal
    // 0.70710677 would differ in its low bits.
    EXPECT_EQ(d.tilt_q, static_cast<double>(0.70710677f));
    EXPECT_EQ(d.eq_mix, 1.0);

    p.bypass.set_plain(1.0f);
    p.saturation.set_plain(50.0f);
    p.analog.set_plain(1.0f);
    p.high_slope.set_plain(4.0f);
    p.volume.set_plain(-6.5f);
    const BlockSettings s = from_params(p);
    // Bypass is inverted: 1 gives a mix of 0, and the default gives 1.
    EXPECT_EQ(s.eq_mix, 0.0);
    EXPECT_EQ(s.saturation_amount, 0.5);
    EXPECT_EQ(s.analog_amount, 1.0);
    EXPECT_EQ(s.high_slope, 4);
    EXPECT_EQ(s.volume_db, -6.5);  // stays in dB
    // Percent divided in f64, not in f32.
    p.saturation.set_plain(33.3f);
    EXPECT_EQ(from_params(p).saturation_amount, static_cast<double>(33.3f) / 100.0);
}

TEST(FromParams, EachParameterChangesOnlyItsOwnField) {
    struct Case {
        const char* id;
        float normalised;
        std::function<bool(const BlockSettings&, const BlockSettings&)> only_changed;
    };
    // Copies the one field from a into a copy of b. If the copy then equals a, no other compared
    // field differs, and the first test shows that this field really moved.
    auto differs_only = [](auto field) {
        return [field](const BlockSettings& a, const BlockSettings& b) {
            BlockSettings copy = b;
            copy.*field = a.*field;
            return a.*field != b.*field && copy == a;
        };
    };
    const Case cases[] = {
        {"tilt", 0.9f, differs_only(&BlockSettings::tilt_db)},
        {"pivot", 0.1f, differs_only(&BlockSettings::pivot_hz)},
        {"bass", 0.2f, differs_only(&BlockSettings::bass_db)},
        {"q", 0.9f, differs_only(&BlockSettings::tilt_q)},
        {"bass_q", 0.9f, differs_only(&BlockSettings::bass_q)},
        {"low_cut", 0.5f, differs_only(&BlockSettings::low_cut_hz)},
        {"high_cut", 0.5f, differs_only(&BlockSettings::high_cut_hz)},
        {"volume", 0.1f, differs_only(&BlockSettings::volume_db)},
        {"bypass", 1.0f, differs_only(&BlockSettings::eq_mix)},
        {"analog", 1.0f, differs_only(&BlockSettings::analog_amount)},
        {"saturation", 0.3f, differs_only(&BlockSettings::saturation_amount)},
        {"low_slope", 0.5f, differs_only(&BlockSettings::low_slope)},
        {"high_slope", 0.75f, differs_only(&BlockSettings::high_slope)},
    };
    for (const auto& c : cases) {
        // Fresh parameters for each case keep an earlier change from hiding a later one. Each
        // normalised value must also differ from its parameter's default, or the case fails.
        EqParams p;
        const BlockSettings before = from_params(p);
        ASSERT_TRUE(p.find(c.id)->set_normalised(c.normalised));
        EXPECT_TRUE(c.only_changed(from_params(p), before)) << c.id;
    }
}

// NaN is unequal to itself, so even a plain copy compares as different. Code that uses == to
// detect changed settings would see a change every time.
TEST(BlockSettings, NotANumberNeverComparesEqual) {
    BlockSettings a;
    a.tilt_db = std::nan("");
    const BlockSettings b = a;
    EXPECT_FALSE(a == b);
}

TEST(SharedCells, InitialValues) {
    const OutputPeak peak;
    const SampleRateCell rate;
    EXPECT_EQ(peak.load(), 0.0f);
    EXPECT_EQ(rate.load(), 48000.0f);
}

}  // namespace
}  // namespace orvella
