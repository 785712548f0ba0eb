// Parameters as a host sees them: IDs, info records, values, texts, events and flush.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clap_test_host.h"

namespace orvella::test {
namespace {

// Checks the parameter extension by acting as the host: it reads records, converts texts, sends
// events through process or flush, and then reads the values back. Continuous parameters travel
// normalised from 0 to 1, while stepped ones travel as their step index, so the same tests cover
// both scales. One hand-written table holds the expected records in the plug-in's own index order;
// it also supplies the list of IDs when two instances are compared. The event tests share a
// fixture that runs one block and returns what came out, and the plug-in must be activated and
// started before that helper is used.
struct Expected {
    const char* id;
    const char* name;
    std::uint32_t flags;
    double min;
    double max;
    double default_value;
};

// The flags build on each other: a choice is a switch with the enum flag, and both are stepped.
// Only the continuous kind is modulatable, which is why a modulation event for a slope is expected
// to do nothing.
constexpr std::uint32_t AUTO = CLAP_PARAM_IS_AUTOMATABLE;
constexpr std::uint32_t CONTINUOUS = AUTO | CLAP_PARAM_IS_MODULATABLE;
constexpr std::uint32_t SWITCH = AUTO | CLAP_PARAM_IS_STEPPED;
constexpr std::uint32_t CHOICE = SWITCH | CLAP_PARAM_IS_ENUM;

// Defaults as normalised 32-bit values widened to double.
const Expected EXPECTED[] = {
    {"tilt", "Tilt", CONTINUOUS, 0, 1, 0.5},
    {"pivot", "Pivot", CONTINUOUS, 0, 1, double{0.6551317f}},
    {"bass", "Bass Lift", CONTINUOUS, 0, 1, 0.5},
    {"q", "Tilt Q", CONTINUOUS, 0, 1, double{0.31952986f}},
    {"low_cut", "Low Cut (20 = off)", CONTINUOUS, 0, 1, 0.0},
    {"high_cut", "High Cut (22000 = off)", CONTINUOUS, 0, 1, 1.0},
    {"volume", "Volume", CONTINUOUS, 0, 1, double{0.6666667f}},
    {"bypass", "Bypass", SWITCH | CLAP_PARAM_IS_BYPASS, 0, 1, 0},
    {"analog", "Analog", SWITCH, 0, 1, 0},
    {"saturation", "Saturation", CONTINUOUS, 0, 1, 0.0},
    {"low_slope", "Low Cut Slope", CHOICE, 0, 4, 0},
    {"high_slope", "High Cut Slope", CHOICE, 0, 4, 0},
    {"bass_q", "Bass Lift Q", CONTINUOUS, 0, 1, double{0.31952986f}},
};

TEST(ClapParams, InfoRecords) {
    TestHost host;
    PluginHandle plugin(host);
    const auto& params = plugin.params();
    // The table is matched by index, so a parameter added or moved in the plug-in must be added or
    // moved there too.
    ASSERT_EQ(params.count(plugin.get()), 13u);
    std::set<clap_id> ids;
    for (std::uint32_t i = 0; i < 13; ++i) {
        const Expected& e = EXPECTED[i];
        clap_param_info_t info{};
        ASSERT_TRUE(params.get_info(plugin.get(), i, &info));
        EXPECT_EQ(info.id, fnv_id(e.id)) << e.id;
        EXPECT_STREQ(info.name, e.name);
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.flags, e.flags) << e.id;
        EXPECT_EQ(info.min_value, e.min) << e.id;
        EXPECT_EQ(info.max_value, e.max) << e.id;
        // Exact comparison works because the table widens the same 32-bit value; a plain double
        // literal such as 0.6551317 would differ in its last digits.
        EXPECT_EQ(info.default_value, e.default_value) << e.id;
        EXPECT_GE(info.default_value, info.min_value);
        EXPECT_LE(info.default_value, info.max_value);
        // A fresh instance holds its defaults.
        EXPECT_EQ(plugin.value(info.id), info.default_value) << e.id;
        EXPECT_NE(info.id, CLAP_INVALID_ID);
        ids.insert(info.id);
    }
    // A set drops duplicates, so 13 entries prove that no two IDs collide.
    EXPECT_EQ(ids.size(), 13u);
    clap_param_info_t info{};
    EXPECT_FALSE(params.get_info(plugin.get(), 13, &info));
    double v = 0;
    EXPECT_FALSE(params.get_value(plugin.get(), CLAP_INVALID_ID, &v));
    // IDs are hashed from the lower-case identifier; the display name "Tilt" hashes to something
    // else and must not be found.
    EXPECT_FALSE(params.get_value(plugin.get(), fnv_id("Tilt"), &v));
}

// The numbers CLAP hosts have stored in projects and automation: whatever changes in the parameter
// set, these never do.
TEST(ClapParams, TheIdsHostsSavedNeverChange) {
    // These are written as literals on purpose: if the plug-in and the test helper changed their
    // hash together, comparing one with the other would still pass.
    const std::pair<const char*, clap_id> SAVED[] = {
        {"tilt", 0x603a6206u},       {"pivot", 0xfbf05517u},     {"bass", 0x53dcb77au},
        {"q", 0xf40c425cu},          {"low_cut", 0x3c02cf3au},   {"high_cut", 0x38badb7eu},
        {"volume", 0x2ee0698fu},     {"bypass", 0x5dcb1cadu},    {"analog", 0x3114e811u},
        {"saturation", 0xf5a2e289u}, {"low_slope", 0xb074eeddu}, {"high_slope", 0x45cc1789u},
        {"bass_q", 0x9018d7cau},
    };
    TestHost host;
    PluginHandle plugin(host);
    const auto& params = plugin.params();
    ASSERT_EQ(params.count(plugin.get()), std::size(SAVED));
    // Position is checked along with the number, so reordering the parameters fails here too.
    for (std::uint32_t i = 0; i < std::size(SAVED); ++i) {
        const auto& [id, saved] = SAVED[i];
        clap_param_info_t info{};
        ASSERT_TRUE(params.get_info(plugin.get(), i, &info));
        EXPECT_EQ(info.id, saved) << id;
        EXPECT_EQ(fnv_id(id), saved) << id;
        double value = -1.0;
        EXPECT_TRUE(params.get_value(plugin.get(), saved, &value)) << id;
    }
}

TEST(ClapParams, ValueToTextAndBack) {
    TestHost host;
    PluginHandle plugin(host);
    const auto& params = plugin.params();
    struct Case {
        const char* id;
        double value;
        const char* text;
    };
    // Pivot follows 200 + 3800 * v^4 Hz, so 0.5 gives 200 + 3800 * 0.0625 = 437.5. A value beyond
    // the range is clamped first: 1.2 reads as 1 and gives 4000 Hz.
    const Case to_text[] = {
        {"pivot", double{0.6551317f}, "900 Hz"},
        {"pivot", 0.5, "437.5 Hz"},
        {"pivot", 1.2, "4000 Hz"},
        {"tilt", 0.5, "0 dB"},
        {"q", double{0.31952986f}, "0.70710677"},
        {"low_slope", 2, "36 dB/oct"},
        {"high_slope", 4, "96 dB/oct"},
        {"bypass", 1, "On"},
        {"analog", 0, "Off"},
        {"saturation", 0.125, "12.5 %"},
    };
    for (const Case& c : to_text)
        EXPECT_EQ(plugin.text(fnv_id(c.id), c.value), c.text) << c.id << " " << c.value;

    struct Parse {
        const char* id;
        const char* text;
        bool accepted;
        double value;
    };
    // Outer spaces are ignored, but "3dB" without its inner space is refused. Numbers beyond the
    // range are clamped, so "7" becomes step 4. A slope takes a whole step number or its full
    // label: "24 dB/oct" is step 1, while "24 dB" and "1.5" are refused.
    const Parse from_text[] = {
        {"pivot", "5000 Hz", true, 1.0},
        {"pivot", "abc", false, 0},
        {"tilt", "3dB", false, 0},
        {"tilt", " -12 dB ", true, 0.0},
        {"low_slope", "2", true, 2.0},
        {"low_slope", "24 dB/oct", true, 1},
        {"low_slope", "7", true, 4.0},
        {"analog", "TRUE", true, 1.0},
        {"analog", "yes", true, 0.0},
        {"bypass", " on ", true, 1.0},
        {"high_slope", "24 dB", false, 0},
        {"high_slope", "1.5", false, 0},
        {"pivot", "900 Hz", true, double{0.6551317f}},
    };
    for (const Parse& c : from_text) {
        // No parameter can have the value -1, so a call that reports success without writing a
        // result is caught.
        double v = -1.0;
        const bool ok = params.text_to_value(plugin.get(), fnv_id(c.id), c.text, &v);
        EXPECT_EQ(ok, c.accepted) << c.id << " '" << c.text << "'";
        if (ok && c.accepted) {
            EXPECT_EQ(v, c.value) << c.id << " '" << c.text << "'";
        }
    }

    char buffer[8];
    double v = 0;
    EXPECT_FALSE(params.value_to_text(plugin.get(), CLAP_INVALID_ID, 0.5, buffer, sizeof buffer));
    EXPECT_FALSE(params.text_to_value(plugin.get(), CLAP_INVALID_ID, "1", &v));
    EXPECT_FALSE(params.value_to_text(plugin.get(), fnv_id("tilt"), std::nan(""), buffer, sizeof buffer));
    // A short buffer gets a terminated prefix.
    ASSERT_TRUE(params.value_to_text(plugin.get(), fnv_id("pivot"), 1.0, buffer, 5));
    // The full text is "4000 Hz"; a capacity of 5 leaves room for four characters and the
    // terminator.
    EXPECT_STREQ(buffer, "4000");
}

// Whatever value a host starts from, text -> value -> text gives the same text again.
TEST(ClapParams, TextRoundTripsAcrossTheRange) {
    TestHost host;
    PluginHandle plugin(host);
    const auto& params = plugin.params();
    for (std::uint32_t i = 0; i < params.count(plugin.get()); ++i) {
        clap_param_info_t info{};
        ASSERT_TRUE(params.get_info(plugin.get(), i, &info));
        for (int step = 0; step <= 200; ++step) {
            // For a five-step choice this also lands between steps: step 30 of 200 gives 4 * 30 /
            // 200 = 0.6.
            const double value = info.min_value + (info.max_value - info.min_value) * step / 200.0;
            const std::string text = plugin.text(info.id, value);
            double parsed = -1.0;
            ASSERT_TRUE(params.text_to_value(plugin.get(), info.id, text.c_str(), &parsed))
                << info.name << " " << text;
            // Texts are compared rather than values, because a value between two steps comes back
            // as the step its text names.
            EXPECT_EQ(plugin.text(info.id, parsed), text) << info.name << " at " << value;
        }
    }
}

class ClapParamEvents : public ::testing::Test {
  protected:
    // Members are built in order and destroyed in reverse, so the host must be declared first to
    // outlive the plug-in that refers to it.
    TestHost host;
    PluginHandle plugin{host};

    // Runs one 64-frame block with these events; returns what the plug-in sent back.
    std::vector<OutputEvent> process(const InputEvents& events) {
        AudioBlock block(2, 64);
        OutputEvents out;
        const clap_process_t p = block.process(events.get(), out.get());
        EXPECT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
        return out.events;
    }
};

TEST_F(ClapParamEvents, ValueEventsApplyAndAreNeverEchoed) {
    plugin.activate();
    plugin.start();
    InputEvents events;
    events.add(value_event(fnv_id("tilt"), 0.75, 0));
    events.add(value_event(fnv_id("low_slope"), 3, 10));
    events.add(value_event(fnv_id("bypass"), 1, 20));
    // Both the ID and the value are valid, so only the foreign space keeps volume from dropping to
    // 0; the test expects its default.
    auto foreign = value_event(fnv_id("volume"), 0.0, 30);
    foreign.header.space_id = 7;  // another event space: not ours to read
    events.add(foreign);
    events.add(value_event(0x12345678u, 0.2, 40));  // unknown parameter
    // Values that are not finite are dropped, not clamped: infinity would otherwise turn analog
    // on, but it must stay 0.
    events.add(value_event(fnv_id("pivot"), std::nan(""), 50));
    events.add(value_event(fnv_id("analog"), std::numeric_limits<double>::infinity(), 50));
    const auto out = process(events);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(plugin.value(fnv_id("tilt")), 0.75);
    EXPECT_EQ(plugin.text(fnv_id("tilt"), 0.75), "6 dB");
    EXPECT_EQ(plugin.value(fnv_id("low_slope")), 3.0);
    EXPECT_EQ(plugin.value(fnv_id("bypass")), 1.0);
    EXPECT_EQ(plugin.value(fnv_id("volume")), double{0.6666667f});
    EXPECT_EQ(plugin.value(fnv_id("pivot")), double{0.6551317f});
    EXPECT_EQ(plugin.value(fnv_id("analog")), 0.0);
}

TEST_F(ClapParamEvents, SteppedValuesSnapAndOutOfRangeValuesClamp) {
    plugin.activate();
    plugin.start();
    InputEvents events;
    // Stepped values go to the nearest step, so 2.6 becomes 3 and analog's 0.7 becomes 1; 99 is
    // held at the last step, 4.
    events.add(value_event(fnv_id("low_slope"), 2.6, 0));
    events.add(value_event(fnv_id("high_slope"), 99, 0));
    events.add(value_event(fnv_id("tilt"), -3.0, 0));
    events.add(value_event(fnv_id("analog"), 0.7, 0));
    // This is finite but far beyond what a 32-bit float can hold, and it must still end at 1.
    events.add(value_event(fnv_id("volume"), 1e300, 0));
    process(events);
    EXPECT_EQ(plugin.value(fnv_id("low_slope")), 3.0);
    EXPECT_EQ(plugin.value(fnv_id("high_slope")), 4.0);
    EXPECT_EQ(plugin.value(fnv_id("tilt")), 0.0);
    EXPECT_EQ(plugin.value(fnv_id("analog")), 1.0);
    EXPECT_EQ(plugin.value(fnv_id("volume")), 1.0);
}

// Modulation moves the sound but not the value the host reads back.
TEST_F(ClapParamEvents, ModulationKeepsTheUnmodulatedValue) {
    plugin.activate();
    plugin.start();
    const clap_id volume = fnv_id("volume");
    InputEvents events;
    // The offset is added to the default: 0.6667 - 1 falls below 0 and is held at 0, the bottom of
    // the volume range.
    events.add(mod_event(volume, -1.0, 0));              // to -24 dB
    events.add(mod_event(fnv_id("low_slope"), 1.0, 0));  // not modulatable: ignored
    process(events);
    EXPECT_EQ(plugin.value(volume), double{0.6666667f});
    EXPECT_EQ(plugin.value(fnv_id("low_slope")), 0.0);

    // After the 20 ms glide, a full-scale input comes out at about -24 dB.
    AudioBlock block(2, 4096);
    for (auto& c : block.in) std::fill(c.begin(), c.end(), 0.5f);
    // No events are passed this time, so the modulation from the earlier block must still be in
    // force.
    const clap_process_t p = block.process();
    ASSERT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
    // The input is constant, so the last sample shows the settled gain directly: 0.5 * 0.063 is
    // about 0.032.
    EXPECT_NEAR(block.out[0].back(), 0.5 * std::pow(10.0, -24.0 / 20.0), 1e-3);
}

// Flush outside processing changes values exactly as the same events in a block do.
TEST(ClapParamFlush, InactiveFlushMatchesProcess) {
    TestHost host;
    // Two instances get the same events: this one is never activated, the other receives them in a
    // block.
    PluginHandle flushed(host);
    PluginHandle processed(host);
    InputEvents events;
    events.add(value_event(fnv_id("tilt"), 0.1, 0));
    events.add(value_event(fnv_id("pivot"), 0.33, 3));
    events.add(value_event(fnv_id("high_slope"), 2.2, 5));
    events.add(value_event(fnv_id("bypass"), 0.51, 9));
    events.add(value_event(fnv_id("q"), 7.0, 9));
    // Modulation must leave the value read back alone on both paths, so bass has to stay at its
    // default.
    events.add(mod_event(fnv_id("bass"), 0.25, 9));
    OutputEvents out;
    flushed.params().flush(flushed.get(), events.get(), out.get());
    EXPECT_TRUE(out.events.empty());

    processed.activate();
    processed.start();
    // The block must be longer than the latest event time, 9; a flush has no frames to place
    // events in.
    AudioBlock block(2, 16);
    const clap_process_t p = block.process(events.get());
    ASSERT_EQ(processed->process(processed.get(), &p), CLAP_PROCESS_CONTINUE);
    // Every parameter is compared, including those without an event, so a stray change on either
    // path shows.
    for (const Expected& e : EXPECTED)
        EXPECT_EQ(flushed.value(fnv_id(e.id)), processed.value(fnv_id(e.id))) << e.id;
    // The value passes through 32-bit storage, so 0.33 does not come back exactly. The two below
    // are exact because 2.2 snaps to step 2 and 7.0 clamps to 1.
    EXPECT_NEAR(flushed.value(fnv_id("pivot")), 0.33, 1e-6);
    EXPECT_EQ(flushed.value(fnv_id("high_slope")), 2.0);
    EXPECT_EQ(flushed.value(fnv_id("q")), 1.0);
    // Null lists are tolerated.
    flushed.params().flush(flushed.get(), nullptr, nullptr);
}

}  // namespace
}  // namespace orvella::test
