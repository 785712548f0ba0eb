// Saved state through the host's streams: format, round trips, migration, and refusals that leave
// every parameter as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "clap_test_host.h"

namespace orvella::test {
namespace {

const char* const IDS[] = {"tilt",   "pivot",  "bass",       "q",         "low_cut",    "high_cut", "volume",
                           "bypass", "analog", "saturation", "low_slope", "high_slope", "bass_q"};

std::vector<double> all_values(const PluginHandle& plugin) {
    std::vector<double> values;
    for (const char* id : IDS) values.push_back(plugin.value(fnv_id(id)));
    return values;
}

// Moves every parameter away from its default through the host's flush.
void set_values(PluginHandle& plugin, const std::vector<std::pair<const char*, double>>& values) {
    InputEvents events;
    for (const auto& [id, v] : values) events.add(value_event(fnv_id(id), v));
    plugin.params().flush(plugin.get(), events.get(), nullptr);
}

const std::vector<std::pair<const char*, double>> NON_DEFAULT = {
    {"tilt", 0.8},     {"pivot", 0.3},    {"bass", 0.2},    {"q", 0.9},    {"low_cut", 0.4},
    {"high_cut", 0.6}, {"volume", 0.1},   {"bypass", 1},    {"analog", 1}, {"saturation", 0.37},
    {"low_slope", 3},  {"high_slope", 4}, {"bass_q", 0.05},
};

std::string save(const PluginHandle& plugin, std::size_t chunk = SIZE_MAX) {
    MemoryOStream out(chunk);
    EXPECT_TRUE(plugin.state().save(plugin.get(), out.get()));
    return out.bytes;
}

bool load(const PluginHandle& plugin, const std::string& bytes, std::size_t chunk = SIZE_MAX,
          std::int64_t fail_at = -1) {
    MemoryIStream in(bytes, chunk, fail_at);
    return plugin.state().load(plugin.get(), in.get());
}

TEST(ClapState, JsonWithVersionAndTypedValues) {
    TestHost host;
    PluginHandle plugin(host);
    set_values(plugin, NON_DEFAULT);
    const auto doc = nlohmann::json::parse(save(plugin));
    EXPECT_EQ(doc.at("version"), ORVELLA_VERSION);
    const auto& params = doc.at("params");
    ASSERT_EQ(params.size(), 13u);
    // Plain values, typed by kind; the pivot's normalised 0.3 is 200 + 3800 * 0.3^4 Hz.
    EXPECT_TRUE(params.at("tilt").is_number_float());
    EXPECT_EQ(params.at("tilt").get<float>(), -12.0f + 0.8f * 24.0f);
    EXPECT_EQ(params.at("pivot").get<float>(), 230.78f);
    EXPECT_EQ(params.at("q").get<float>(), 1.81f);
    EXPECT_EQ(params.at("low_slope"), 3);
    EXPECT_TRUE(params.at("low_slope").is_number_integer());
    EXPECT_EQ(params.at("bypass"), true);
    EXPECT_EQ(params.at("analog"), true);
}

TEST(ClapState, SaveLoadSaveGivesIdenticalBytesThroughSmallChunks) {
    TestHost host;
    PluginHandle source(host);
    set_values(source, NON_DEFAULT);
    MemoryOStream out(23);  // 23 bytes taken per write
    ASSERT_TRUE(source.state().save(source.get(), out.get()));
    ASSERT_GT(out.bytes.size(), 23u * 4);

    PluginHandle restored(host);
    MemoryIStream in(out.bytes, 17);  // 17 bytes given per read
    ASSERT_TRUE(restored.state().load(restored.get(), in.get()));
    EXPECT_GT(in.read_calls, out.bytes.size() / 17);
    EXPECT_EQ(all_values(restored), all_values(source));
    EXPECT_EQ(save(restored), out.bytes);
}

TEST(ClapState, RefusedStatesChangeNothing) {
    TestHost host;
    PluginHandle plugin(host);
    set_values(plugin, NON_DEFAULT);
    const auto before = all_values(plugin);
    const std::string good = save(plugin);

    std::mt19937 random(1234);
    std::string noise(std::size_t{1} << 20 | 4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // Valid JSON, but padded beyond the 1 MiB cap.
    std::string padded =
        R"({"version":"0.1.10","params":{"tilt":0.0})" + std::string(std::size_t{1} << 20, ' ') + "}";

    const std::string refused[] = {
        "",
        "not json",
        good.substr(0, good.size() / 2),
        "[1,2,3]",
        R"({"version":"0.1.10"})",
        R"({"version":"0.1.10","params":[0.0]})",
        R"({"version":1,"params":{"tilt":0.0}})",
        R"({"params":{"tilt":0.0}} trailing)",
        std::string(1 << 16, '[') + std::string(1 << 16, ']'),
        noise,
        padded,
    };
    for (const std::string& bytes : refused) {
        EXPECT_FALSE(load(plugin, bytes)) << bytes.substr(0, 60);
        EXPECT_EQ(all_values(plugin), before) << bytes.substr(0, 60);
    }
    // An error from the stream in the middle of a good state.
    EXPECT_FALSE(load(plugin, R"({"params":{"tilt":0.0,"pivot":0.0}})", 5, 12));
    EXPECT_EQ(all_values(plugin), before);
    EXPECT_FALSE(plugin.state().load(plugin.get(), nullptr));
    EXPECT_EQ(all_values(plugin), before);
    // A stream that fails on its first write makes save fail.
    MemoryOStream broken;
    broken.fail_after_calls = 0;
    EXPECT_FALSE(plugin.state().save(plugin.get(), broken.get()));
}

// A state from before Analog, Saturation, the slopes and Bass Lift Q sets those to their old sound.
TEST(ClapState, OldStateGetsTheLaterParametersNeutral) {
    TestHost host;
    PluginHandle plugin(host);
    set_values(plugin, NON_DEFAULT);
    const std::string old = R"({"version":"0.1.0","params":{"tilt":3.0,"pivot":1000.0,"bass":-2.0,"q":1.0,
        "low_cut":20.0,"high_cut":22000.0,"volume":0.0,"bypass":false}})";
    ASSERT_TRUE(load(plugin, old));
    EXPECT_EQ(plugin.text(fnv_id("tilt"), plugin.value(fnv_id("tilt"))), "3 dB");
    const auto saved = nlohmann::json::parse(save(plugin)).at("params");
    // No normalised value reaches 1000 Hz on Pivot: it restores as a host typing "1000 Hz" sets it.
    double typed_pivot = 0.0;
    ASSERT_TRUE(plugin.params().text_to_value(plugin.get(), fnv_id("pivot"), "1000 Hz", &typed_pivot));
    EXPECT_EQ(plugin.value(fnv_id("pivot")), typed_pivot);
    EXPECT_EQ(saved.at("bass"), -2.0);
    EXPECT_EQ(plugin.value(fnv_id("bypass")), 0.0);
    EXPECT_EQ(plugin.value(fnv_id("analog")), 0.0);
    EXPECT_EQ(plugin.value(fnv_id("saturation")), 0.0);
    EXPECT_EQ(plugin.value(fnv_id("low_slope")), 0.0);
    EXPECT_EQ(plugin.value(fnv_id("high_slope")), 0.0);
    EXPECT_EQ(plugin.text(fnv_id("bass_q"), plugin.value(fnv_id("bass_q"))), "0.70710677");
}

TEST(ClapState, EntriesByKindUnknownIgnoredOutOfRangeClamped) {
    TestHost host;
    PluginHandle plugin(host);
    set_values(plugin, NON_DEFAULT);
    const auto before = [&](const char* id) { return plugin.value(fnv_id(id)); };
    const double volume = before("volume"), low_slope = before("low_slope"), q = before("q"),
                 pivot = before("pivot");
    const std::string state = R"({"version":"0.1.10","params":{
        "tilt":100.0, "bass":-1e300, "volume":3,
        "low_slope":2.0, "high_slope":-5, "q":true, "analog":1,
        "bypass":false, "saturation":"50", "pivot":null, "bass_q":[1.0],
        "unknown":1.0, "low_cut":25.5}})";
    ASSERT_TRUE(load(plugin, state));
    const auto text = [&](const char* id) { return plugin.text(fnv_id(id), plugin.value(fnv_id(id))); };
    EXPECT_EQ(text("tilt"), "12 dB");                    // clamped
    EXPECT_EQ(text("bass"), "-12 dB");                   // clamped
    EXPECT_EQ(plugin.value(fnv_id("high_slope")), 0.0);  // clamped
    EXPECT_EQ(text("low_cut"), "25.5 Hz");
    EXPECT_EQ(plugin.value(fnv_id("bypass")), 0.0);
    // Wrong kinds are ignored: these keep their values from before.
    EXPECT_EQ(plugin.value(fnv_id("volume")), volume);
    EXPECT_EQ(plugin.value(fnv_id("low_slope")), low_slope);
    EXPECT_EQ(plugin.value(fnv_id("q")), q);
    EXPECT_EQ(plugin.value(fnv_id("analog")), 1.0);
    EXPECT_EQ(plugin.value(fnv_id("pivot")), pivot);
    // A value of no parameter kind (string, array) is no entry at all, so migration supplies the
    // neutral values of Saturation and Bass Lift Q.
    EXPECT_EQ(plugin.value(fnv_id("saturation")), 0.0);
    EXPECT_EQ(text("bass_q"), "0.70710677");
}

// Loading while active restarts the engine with the restored values in force from the next block,
// exactly like a fresh activation with those values.
TEST(ClapState, LoadWhileActiveTakesEffectAtOnce) {
    TestHost host;
    PluginHandle source(host);
    set_values(source, {{"tilt", 1.0}, {"volume", 0.2}, {"low_cut", 0.7}});
    const std::string state = save(source);

    const auto first_block = [](PluginHandle& plugin) {
        AudioBlock block(2, 256);
        for (std::size_t i = 0; i < 256; ++i)
            block.in[0][i] = block.in[1][i] = std::sin(0.05f * static_cast<float>(i));
        const clap_process_t p = block.process();
        EXPECT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
        return block.out;
    };
    PluginHandle running(host);
    running.activate();
    running.start();
    first_block(running);
    ASSERT_TRUE(load(running, state));
    const auto after_load = first_block(running);

    PluginHandle fresh(host);
    ASSERT_TRUE(load(fresh, state));
    fresh.activate();
    fresh.start();
    EXPECT_EQ(after_load, first_block(fresh));
}

// While active, a load reaches the audio side at its next block or flush (or, failing both, at
// deactivation); hosts reading or saving in between already see the loaded values, and events that
// come after the load apply on top of it.
TEST(ClapState, LoadWhileActiveAnswersAtOnceAndLaterEventsApplyOnTop) {
    const std::string state = R"({"version":"0.1.10","params":{"tilt":6.0,"volume":-3.0}})";
    const clap_id tilt = fnv_id("tilt"), volume = fnv_id("volume");
    enum class Reach { Block, Flush, Deactivation };
    for (const Reach reach : {Reach::Block, Reach::Flush, Reach::Deactivation}) {
        SCOPED_TRACE(static_cast<int>(reach));
        TestHost host;
        PluginHandle plugin(host);
        plugin.activate();
        if (reach == Reach::Block) plugin.start();
        ASSERT_TRUE(load(plugin, state));
        EXPECT_EQ(plugin.text(tilt, plugin.value(tilt)), "6 dB");
        EXPECT_EQ(nlohmann::json::parse(save(plugin)).at("params").at("volume"), -3.0);

        InputEvents events;
        events.add(value_event(volume, 0.25));
        if (reach == Reach::Block) {
            AudioBlock block(2, 64);
            const clap_process_t p = block.process(events.get());
            ASSERT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
        } else if (reach == Reach::Flush) {
            plugin.params().flush(plugin.get(), events.get(), nullptr);
        } else {
            plugin.deactivate();
        }
        EXPECT_EQ(plugin.text(tilt, plugin.value(tilt)), "6 dB");
        EXPECT_EQ(plugin.text(volume, plugin.value(volume)),
                  reach == Reach::Deactivation ? "-3 dB" : "-15 dB");
    }
}

// A project reopened from its saved state must sound exactly like the session it was saved from.
// Typed values that no normalised value reaches exactly (80 Hz on Low Cut) travel as the nearest one
// the host can send; a state naming the same value must restore that setting, not a sliver beside it.
TEST(ClapState, RestoredValuesSoundExactlyLikeTheSameValuesSetLive) {
    struct Case {
        const char* id;
        enum Kind { Float, Int, Bool } kind;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"tilt", Case::Float, {"-12", "-7.5", "0.3", "4.2", "12"}},
        {"pivot", Case::Float, {"200", "437.5", "900", "1000", "1234.5", "3000", "4000"}},
        {"bass", Case::Float, {"-12", "-3.3", "6.6", "12"}},
        {"q", Case::Float, {"0.1", "0.35", "1.33", "2"}},
        {"low_cut", Case::Float, {"20", "25.5", "50", "80", "100", "300", "437.5", "500"}},
        {"high_cut", Case::Float, {"1000", "2312.5", "4690", "9000", "15000", "22000"}},
        {"volume", Case::Float, {"-24", "-9.9", "0.1", "12"}},
        {"saturation", Case::Float, {"0", "12.5", "33.3", "100"}},
        {"bass_q", Case::Float, {"0.1", "0.5", "1.9", "2"}},
        {"low_slope", Case::Int, {"0", "1", "2", "3", "4"}},
        {"high_slope", Case::Int, {"0", "2", "4"}},
        {"bypass", Case::Bool, {"On", "Off"}},
        {"analog", Case::Bool, {"On", "Off"}},
    };
    constexpr std::uint32_t BLOCK = 512;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> input(2 * 2 * BLOCK);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = 0.3f * std::sin(0.01f * static_cast<float>(i)) + noise(random);
    // Activates and plays two blocks of the same noise through the instance.
    const auto play = [&](PluginHandle& plugin) {
        plugin.activate(48000.0, BLOCK);
        plugin.start();
        std::vector<float> output;
        for (std::size_t b = 0; b < 2; ++b) {
            AudioBlock block(2, BLOCK);
            for (std::uint32_t i = 0; i < BLOCK; ++i) {
                block.in[0][i] = input[(2 * b) * BLOCK + i];
                block.in[1][i] = input[(2 * b + 1) * BLOCK + i];
            }
            const clap_process_t p = block.process();
            EXPECT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
            for (const auto& channel : block.out) output.insert(output.end(), channel.begin(), channel.end());
        }
        plugin.stop();
        plugin.deactivate();
        return output;
    };

    TestHost host;
    for (const Case& c : cases) {
        for (const char* text : c.texts) {
            SCOPED_TRACE(std::string(c.id) + " = " + text);
            const clap_id id = fnv_id(c.id);
            // Analog gives every instance noise and tolerances of its own, so only the values compare.
            const bool own_noise = std::string(c.id) == "analog" && std::string(text) == "On";
            const auto same_sound = [&](const std::vector<float>& output,
                                        const std::vector<float>& expected) {
                if (!own_noise) {
                    EXPECT_EQ(output, expected);
                }
            };
            // Live: the value typed into the host, which sends what the plug-in makes of the text.
            PluginHandle live(host);
            double typed = 0.0;
            ASSERT_TRUE(live.params().text_to_value(live.get(), id, text, &typed));
            set_values(live, {{c.id, typed}});
            const std::string saved = save(live);
            const std::vector<float> live_output = play(live);

            // A state naming the same value, as a project or a preset written elsewhere holds it.
            nlohmann::json entry;
            if (c.kind == Case::Float) entry = std::stod(text);
            if (c.kind == Case::Int) entry = std::stoi(text);
            if (c.kind == Case::Bool) entry = std::string(text) == "On";
            const std::string named =
                nlohmann::json{{"version", "0.1.10"}, {"params", {{c.id, entry}}}}.dump();
            PluginHandle from_state(host);
            ASSERT_TRUE(load(from_state, named));
            EXPECT_EQ(from_state.value(id), live.value(id));
            same_sound(play(from_state), live_output);

            // The live session's own saved state, reopened.
            PluginHandle reopened(host);
            ASSERT_TRUE(load(reopened, saved));
            EXPECT_EQ(reopened.value(id), live.value(id));
            same_sound(play(reopened), live_output);
            EXPECT_EQ(save(reopened), saved);
        }
    }
}

}  // namespace
}  // namespace orvella::test
