/*
 * Checks the parameter set from the outside: lookup by id and index, default values, and
 * conversion between normalised values, plain values and text. A normalised write is clamped or
 * snapped to a plain value, and the normalised value read back comes from that plain value. Text
 * goes the other way, parsed to a normalised value and then set. Several tables run against one
 * shared set of parameters, so the order of their rows matters.
 */
#include "params/eq_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace orvella {
namespace {

// Index, id and name must agree at each position, so inserting or reordering a parameter means
// changing both tables at the same place. Lookup works by id: the display name "Tilt" finds
// nothing, and a failed index search returns COUNT, one past the last valid index.
TEST(EqParams, RegistrationOrderNamesAndIds) {
    const EqParams p;
    const char* ids[] = {"tilt",   "pivot",  "bass",       "q",         "low_cut",    "high_cut", "volume",
                         "bypass", "analog", "saturation", "low_slope", "high_slope", "bass_q"};
    const char* names[] = {
        "Tilt",       "Pivot",  "Bass Lift", "Tilt Q",     "Low Cut (20 = off)", "High Cut (22000 = off)",
        "Volume",     "Bypass", "Analog",    "Saturation", "Low Cut Slope",      "High Cut Slope",
        "Bass Lift Q"};
    ASSERT_EQ(p.size(), 13u);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p.at(i).id(), ids[i]);
        EXPECT_EQ(p.at(i).name(), names[i]);
        EXPECT_EQ(p.index_of(ids[i]), i);
        EXPECT_EQ(p.find(ids[i]), &p.at(i));
    }
    EXPECT_EQ(p.find("Tilt"), nullptr);
    EXPECT_EQ(p.index_of("nope"), EqParams::COUNT);
    EXPECT_TRUE(p.bypass.is_bypass());
    EXPECT_FALSE(p.analog.is_bypass());
    // The step count is the number of positions minus one: 0 for a continuous range, 4 for five
    // slopes, 1 for a switch.
    EXPECT_EQ(p.tilt.step_count(), 0);
    EXPECT_EQ(p.low_slope.step_count(), 4);
    EXPECT_EQ(p.bypass.step_count(), 1);
}

TEST(EqParams, DefaultsAndTheirTexts) {
    const EqParams p;
    struct Case {
        const char* id;
        float normalised;
        const char* text;  // with unit
    };
    // The normalised defaults are compared exactly as floats. Volume shows the linear mapping: 0
    // dB lies 24 dB above the bottom of a 36 dB range, hence 24 / 36 = 0.6666667.
    const Case cases[] = {
        {"tilt", 0.5f, "0 dB"},
        {"pivot", 0.6551317f, "900 Hz"},
        {"bass", 0.5f, "0 dB"},
        {"q", 0.31952986f, "0.70710677"},
        {"low_cut", 0.0f, "20 Hz"},
        {"high_cut", 1.0f, "22000 Hz"},
        {"volume", 0.6666667f, "0 dB"},
        {"bypass", 0.0f, "Off"},
        {"analog", 0.0f, "Off"},
        {"saturation", 0.0f, "0 %"},
        {"low_slope", 0.0f, "12 dB/oct"},
        {"high_slope", 0.0f, "12 dB/oct"},
        {"bass_q", 0.31952986f, "0.70710677"},
    };
    for (const auto& c : cases) {
        // The result is dereferenced at once, so each id in the table must be registered; an
        // unknown one would give nullptr.
        const Param& param = *p.find(c.id);
        EXPECT_EQ(param.default_normalised(), c.normalised) << c.id;
        EXPECT_EQ(param.normalised(), c.normalised) << c.id;
        EXPECT_EQ(param.value_text(true), c.text) << c.id;
    }
    EXPECT_EQ(p.pivot.value_text(false), "900");
}

TEST(EqParams, NormalisedToPlain) {
    EqParams p;
    struct Case {
        Param* param;
        float normalised;
        float plain;
    };
    // Frequencies follow a fourth-power curve: pivot at 0.5 is 200 + 3800 * 0.5^4 = 437.5. Slopes
    // round to the nearest step with halves going up: 0.124 * 4 = 0.496 gives 0, while 0.125 * 4 =
    // 0.5 gives 1. A switch turns on only above 0.5.
    const Case cases[] = {
        {&p.pivot, 0.5f, 437.5f},     {&p.pivot, 1.0f, 4000.0f},    {&p.pivot, 1.2f, 4000.0f},
        {&p.pivot, -1.0f, 200.0f},    {&p.low_cut, 0.5f, 50.0f},    {&p.high_cut, 0.5f, 2312.5f},
        {&p.tilt, 0.75f, 6.0f},       {&p.volume, 0.0f, -24.0f},    {&p.saturation, 0.5f, 50.0f},
        {&p.low_slope, 0.124f, 0.0f}, {&p.low_slope, 0.125f, 1.0f}, {&p.low_slope, 0.374f, 1.0f},
        {&p.low_slope, 0.375f, 2.0f}, {&p.high_slope, 1.0f, 4.0f},  {&p.bypass, 0.5f, 0.0f},
        {&p.bypass, 0.51f, 1.0f},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.param->set_normalised(c.normalised));
        EXPECT_EQ(c.param->plain(), c.plain) << c.param->id() << " at " << c.normalised;
        // The normalised value is derived from the stored plain value.
        EXPECT_EQ(c.param->normalised(), c.param->to_normalised(c.plain)) << c.param->id();
    }
    // These texts depend on the last row for each parameter: low_slope ended at step 2, high_slope
    // at step 4 and bypass on.
    EXPECT_EQ(p.low_slope.value_text(true), "36 dB/oct");
    EXPECT_EQ(p.high_slope.value_text(true), "96 dB/oct");
    EXPECT_EQ(p.bypass.value_text(true), "On");
}

// The inverse direction clamps as well: 50 Hz lies below the pivot's 200 Hz minimum and gives 0,
// and step 7 lies beyond the last slope and gives 1.
TEST(EqParams, PlainToNormalisedClampsForEveryKind) {
    const EqParams p;
    EXPECT_EQ(p.tilt.to_normalised(-12.0f), 0.0f);
    EXPECT_EQ(p.tilt.to_normalised(30.0f), 1.0f);
    EXPECT_EQ(p.pivot.to_normalised(437.5f), 0.5f);
    EXPECT_EQ(p.pivot.to_normalised(50.0f), 0.0f);
    EXPECT_EQ(p.low_slope.to_normalised(2.0f), 0.5f);
    EXPECT_EQ(p.low_slope.to_normalised(7.0f), 1.0f);
    EXPECT_EQ(p.analog.to_normalised(1.0f), 1.0f);
}

TEST(EqParams, TypedEntry) {
    EqParams p;
    struct Case {
        Param* param;
        const char* text;
        bool accepted;
        float plain_after;  // the value afterwards (unchanged when rejected)
    };
    // Each row starts from what earlier rows left, so a rejected text expects the previous value
    // of its parameter. Continuous parameters need a blank before the unit but accept it repeated.
    // Slopes take a step index or an exact label, so "2" is step 2 and "24 dB/oct" is step 1, and
    // "1.0" is refused. A switch rejects nothing here: unrecognised text such as "yes" means off.
    const Case cases[] = {
        {&p.pivot, "5000 Hz", true, 4000.0f},
        {&p.pivot, "abc", false, 4000.0f},
        {&p.pivot, "200", true, 200.0f},
        {&p.tilt, "3dB", false, 0.0f},
        {&p.tilt, " 3 dB ", true, 3.0f},
        {&p.tilt, "-2.5 dB dB", true, -2.5f},
        {&p.tilt, "", false, -2.5f},
        {&p.tilt, "nan", false, -2.5f},
        {&p.tilt, "dB", false, -2.5f},
        {&p.tilt, "+6e0 dB", true, 6.0f},
        {&p.saturation, "12.5 %", true, 12.5f},
        {&p.q, "1.5", true, 1.5f},
        {&p.low_slope, "2", true, 2.0f},
        {&p.low_slope, "24 dB/oct", true, 1.0f},
        {&p.low_slope, " 96 dB/oct ", true, 4.0f},
        {&p.low_slope, "96 dB/oct dB/oct", false, 4.0f},
        {&p.high_slope, "36 dB/oct", true, 2.0f},
        {&p.low_slope, "7", true, 4.0f},
        {&p.low_slope, "-1", true, 0.0f},
        {&p.low_slope, "1.0", false, 0.0f},
        {&p.analog, "TRUE", true, 1.0f},
        {&p.analog, "yes", true, 0.0f},
        {&p.analog, " On ", true, 1.0f},
        {&p.analog, "", true, 0.0f},
    };
    for (const auto& c : cases) {
        // Typed entry as every host and tool applies it: the text's normalised value, then set.
        const std::optional<float> normalised = c.param->text_to_normalised(c.text);
        if (normalised) c.param->set_normalised(*normalised);
        EXPECT_EQ(normalised.has_value(), c.accepted) << c.param->id() << " '" << c.text << "'";
        EXPECT_EQ(c.param->plain(), c.plain_after) << c.param->id() << " '" << c.text << "'";
    }
}

// Text is compared instead of the normalised value, because stepping loses the original number:
// 0.33 on a slope becomes step 1, which reads back as 0.25 but prints the same label.
TEST(EqParams, TextRoundTripsToTheSameText) {
    EqParams p;
    for (std::size_t i = 0; i < p.size(); ++i) {
        Param& param = p.at(i);
        for (float n : {0.0f, 0.1f, 0.33f, 0.5f, 0.77f, 1.0f}) {
            ASSERT_TRUE(param.set_normalised(n));
            const std::string text = param.value_text(true);
            const auto back = param.text_to_normalised(text);
            ASSERT_TRUE(back.has_value()) << param.id() << " '" << text << "'";
            EXPECT_EQ(param.normalised_to_text(*back, true), text) << param.id();
        }
    }
}

}  // namespace
}  // namespace orvella
