// The saved-state document on its own: migration of older states, entries checked by kind, and a
// save and restore that reproduces every parameter exactly.

#include "plugin/state_document.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvella {
namespace {

// A state's entries applied as a load applies them.
void restore(EqParams& params, const StateMap& state) {
    apply_restored(params, restored_values(params, state));
}

TEST(StateMigration, OldStateGetsNeutralValuesForLaterParameters) {
    EqParams p;
    // Values an older state does not know about, set to something other than neutral.
    p.analog.set_plain(1.0f);
    p.saturation.set_plain(40.0f);
    p.low_slope.set_plain(3.0f);
    p.high_slope.set_plain(2.0f);
    p.bass_q.set_plain(1.9f);
    const StateMap old_state = {{"tilt", 2.0f},    {"pivot", 1000.0f}, {"bass", -1.0f},
                                {"q", 0.5f},       {"low_cut", 30.0f}, {"high_cut", 15000.0f},
                                {"volume", -3.0f}, {"bypass", true}};
    restore(p, old_state);
    EXPECT_FALSE(p.analog.get());
    EXPECT_EQ(p.saturation.get(), 0.0f);
    EXPECT_EQ(p.low_slope.get(), 0);
    EXPECT_EQ(p.high_slope.get(), 0);
    EXPECT_EQ(p.bass_q.get(), 0.70710677f);
    EXPECT_EQ(p.tilt.get(), 2.0f);
    // 1000 Hz lies between two values Pivot's normalisation reaches: it restores as typing it sets it.
    EXPECT_EQ(p.pivot.get(), p.pivot.to_plain(p.pivot.text_to_normalised("1000").value()));
    EXPECT_TRUE(p.bypass.get());
}

TEST(StateMigration, PresentEntriesWinAndUnknownOrMistypedEntriesAreIgnored) {
    EqParams p;
    p.volume.set_plain(-7.0f);
    p.low_slope.set_plain(1.0f);
    StateMap state = {
        {"analog", true}, {"saturation", 25.0f}, {"low_slope", 3.5f}, {"high_slope", std::int32_t{4}},
        {"bass_q", 1.0f}, {"mystery", 1.0f},     {"tilt", true}};
    migrate_state(state);
    EXPECT_EQ(std::get<bool>(state.at("analog")), true);
    EXPECT_EQ(std::get<float>(state.at("saturation")), 25.0f);
    restore(p, state);
    EXPECT_EQ(p.volume.get(), -7.0f);  // not named: unchanged
    EXPECT_EQ(p.low_slope.get(), 1);   // a float for an integer parameter is ignored
    EXPECT_EQ(p.high_slope.get(), 4);
    EXPECT_EQ(p.tilt.get(), 0.0f);  // a boolean for a float parameter is ignored
    EXPECT_TRUE(p.analog.get());
    EXPECT_EQ(p.saturation.get(), 25.0f);
}

TEST(StateMigration, SaveThenRestoreReproducesNormalisedValuesExactly) {
    EqParams a;
    for (std::size_t i = 0; i < a.size(); ++i)
        a.at(i).set_normalised(0.123f * static_cast<float>(i % 8) + 0.05f);
    const std::optional<StateMap> state = parse_state_json(state_to_json(a, "0.1.0"));
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->size(), 13u);
    EqParams b;
    restore(b, *state);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b.at(i).normalised(), a.at(i).normalised()) << a.at(i).id();
        EXPECT_EQ(b.at(i).plain(), a.at(i).plain()) << a.at(i).id();
    }
}

}  // namespace
}  // namespace orvella
