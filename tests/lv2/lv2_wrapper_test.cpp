// The LV2 wrapper under a lilv host: control ports read at block starts, buffers connected between
// runs or shared in place, empty blocks, the parameter rules for port values, the two bypass ports,
// every sample rate from 8 kHz to 768 kHz, and no allocation in run. Each result is held bit for bit
// against EqPlugin driven directly with the values the ports stand for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "lv2_host.h"
#include "support/allocation_counter.h"

namespace orvella::test {
namespace {

constexpr float NAN_VALUE = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

using Values = std::vector<std::pair<const char*, float>>;

// One run: its size, what the host writes to control ports before it, and the parameter values
// (by ID) the plug-in should hold from its start.
struct Step {
    std::uint32_t frames;
    Values ports;
    Values expected;
};

enum class Buffers { Fixed, SwitchedEveryRun, InPlace };

struct Stream {
    std::vector<std::vector<float>> output;  // per channel
};

// Runs `steps` through the plug-in. Input and output buffers are fresh copies for every run when
// switching, the same buffers all along when fixed, one buffer for both in place.
Stream run_plugin(const char* uri, double rate, const Values& before, const std::vector<Step>& steps,
                  Buffers mode) {
    Lv2World world;
    Lv2Instance plugin(world, uri, rate);
    const std::uint32_t channels = plugin.channels();
    std::uint32_t total = 0;
    for (const Step& s : steps) total += s.frames;
    const auto input = test_signal(channels, total);
    Stream stream{std::vector<std::vector<float>>(channels)};

    std::uint32_t longest = 1;
    for (const Step& s : steps) longest = std::max(longest, s.frames);
    // Two sets of buffers, for hosts that alternate.
    std::vector<std::vector<float>> in_sets[2], out_sets[2];
    for (int k = 0; k < 2; ++k) {
        in_sets[k].assign(channels, std::vector<float>(longest));
        out_sets[k].assign(channels, std::vector<float>(longest));
    }
    for (const auto& [symbol, value] : before) plugin.control(symbol) = value;
    plugin.activate();

    std::uint32_t position = 0;
    int set = 0;
    for (const Step& step : steps) {
        if (mode == Buffers::SwitchedEveryRun) set = 1 - set;
        std::array<float*, 2> in{}, out{};
        for (std::uint32_t c = 0; c < channels; ++c) {
            in[c] = in_sets[set][c].data();
            out[c] = mode == Buffers::InPlace ? in[c] : out_sets[set][c].data();
            std::copy_n(input[c].begin() + position, step.frames, in[c]);
            // A sample the run must not leave alone; after an empty run it must still be there.
            out[c][0] = step.frames == 0 ? 12345.0f : out[c][0];
        }
        plugin.connect_audio(std::span<float* const>(in.data(), channels),
                             std::span<float* const>(out.data(), channels));
        for (const auto& [symbol, value] : step.ports) plugin.control(symbol) = value;
        plugin.run(step.frames);
        for (std::uint32_t c = 0; c < channels; ++c) {
            if (step.frames == 0) {
                EXPECT_EQ(out[c][0], 12345.0f) << "an empty run wrote a sample";
            }
            stream.output[c].insert(stream.output[c].end(), out[c], out[c] + step.frames);
        }
        position += step.frames;
    }
    return stream;
}

// EqPlugin with `before` set ahead of the start and each step's expected values at its block start.
Stream run_reference(std::uint32_t channels, float rate, const Values& before,
                     const std::vector<Step>& steps) {
    Reference reference(channels);
    const auto set = [&](const Values& values) {
        for (const auto& [id, plain] : values) {
            Param* p = reference.params().find(id);
            ASSERT_NE(p, nullptr) << id;
            p->set_plain(plain);
        }
    };
    set(before);
    reference.start(rate);
    std::uint32_t total = 0;
    for (const Step& s : steps) total += s.frames;
    auto samples = test_signal(channels, total);
    std::uint32_t position = 0;
    for (const Step& step : steps) {
        set(step.expected);
        std::array<float*, 2> piece{};
        for (std::uint32_t c = 0; c < channels; ++c) piece[c] = samples[c].data() + position;
        reference.block(std::span<float* const>(piece.data(), channels), step.frames);
        position += step.frames;
    }
    return Stream{samples};
}

void expect_same(const Stream& actual, const Stream& expected) {
    ASSERT_EQ(actual.output.size(), expected.output.size());
    for (std::size_t c = 0; c < actual.output.size(); ++c) {
        ASSERT_EQ(actual.output[c].size(), expected.output[c].size());
        for (std::size_t i = 0; i < actual.output[c].size(); ++i)
            ASSERT_EQ(actual.output[c][i], expected.output[c][i]) << "channel " << c << " frame " << i;
    }
}

struct Variant {
    const char* uri;
    std::uint32_t channels;
};
const Variant VARIANTS[] = {{STEREO_URI, 2}, {MONO_URI, 1}};

TEST(Lv2Wrapper, ControlChangesStartAtTheBlockThatFirstSeesThemWhateverTheBuffers) {
    // Blocks of uneven sizes, an empty block carrying a change, both bypass ports switched. Analog stays
    // off in these comparisons: its noise streams are seeded per engine in the order engines are made,
    // so two engines in one process differ on purpose.
    const std::vector<Step> steps = {
        {256, {}, {}},
        {100, {{"tilt", 6.0f}}, {{"tilt", 6.0f}}},
        {0, {{"volume", -6.0f}}, {{"volume", -6.0f}}},
        {37, {}, {}},
        {512,
         {{"low_slope", 3.0f}, {"pivot", 2000.0f}, {"low_cut", 150.0f}},
         {{"low_slope", 3.0f}, {"pivot", 2000.0f}, {"low_cut", 150.0f}}},
        {1, {{"bypass", 1.0f}}, {{"bypass", 1.0f}}},
        {300, {}, {}},
        // Bypass off while the host's switch is off: still bypassed.
        {200, {{"bypass", 0.0f}, {"enabled", 0.0f}}, {{"bypass", 1.0f}}},
        {400, {{"enabled", 1.0f}}, {{"bypass", 0.0f}}},
        {129,
         {{"saturation", 40.0f}, {"high_cut", 5000.0f}, {"high_slope", 4.0f}},
         {{"saturation", 40.0f}, {"high_cut", 5000.0f}, {"high_slope", 4.0f}}},
        {700,
         {{"bass", 5.0f}, {"bass_q", 1.6f}, {"q", 0.3f}},
         {{"bass", 5.0f}, {"bass_q", 1.6f}, {"q", 0.3f}}},
    };
    for (const Variant& v : VARIANTS) {
        const Stream expected = run_reference(v.channels, 44100.0f, {}, steps);
        for (const Buffers mode : {Buffers::Fixed, Buffers::SwitchedEveryRun, Buffers::InPlace}) {
            SCOPED_TRACE(std::string(v.uri) + " buffers " + std::to_string(static_cast<int>(mode)));
            expect_same(run_plugin(v.uri, 44100.0, {}, steps, mode), expected);
        }
        // The changes were heard: without them the output differs.
        std::vector<Step> unchanged = steps;
        for (Step& s : unchanged) s.expected.clear();
        EXPECT_NE(run_reference(v.channels, 44100.0f, {}, unchanged).output, expected.output);
    }
}

TEST(Lv2Wrapper, PortValuesGoThroughTheParameterRules) {
    // A port value, and the plain value the parameter takes from it; the value before is 3 dB tilt etc.
    struct Case {
        const char* id;
        float port;
        float plain;
    };
    const Values before = {{"tilt", 3.0f}, {"volume", -2.0f}, {"low_slope", 1.0f}, {"pivot", 1000.0f}};
    const Case cases[] = {
        {"tilt", NAN_VALUE, 3.0f},       // refused: keeps its value
        {"tilt", INF, 3.0f},             // refused
        {"volume", -INF, -2.0f},         // refused
        {"volume", 100.0f, 12.0f},       // clamped
        {"volume", -1000.0f, -24.0f},    // clamped
        {"pivot", 50.0f, 200.0f},        // clamped
        {"low_slope", 2.6f, 3.0f},       // the nearest step
        {"low_slope", -5.0f, 0.0f},      // clamped
        {"low_slope", 77.0f, 4.0f},      // clamped
        {"bypass", 0.7f, 1.0f},          // a switch is on above one half
        {"bypass", 0.3f, 0.0f},          // and off at or below it
        {"saturation", 250.0f, 100.0f},  // clamped
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.id) + " = " + std::to_string(k.port));
        const std::vector<Step> steps = {
            {300, {}, {}}, {600, {{k.id, k.port}}, {{k.id, k.plain}}}, {300, {}, {}}};
        expect_same(run_plugin(MONO_URI, 48000.0, before, steps, Buffers::Fixed),
                    run_reference(1, 48000.0f, before, steps));
    }
}

TEST(Lv2Wrapper, BypassedWhileTheBypassPortIsOnOrTheHostsEnabledPortIsOff) {
    struct Case {
        float bypass;
        float enabled;
        bool bypassed;
    };
    for (const Case& k : {Case{0, 1, false}, Case{1, 1, true}, Case{0, 0, true}, Case{1, 0, true}}) {
        SCOPED_TRACE("bypass " + std::to_string(k.bypass) + " enabled " + std::to_string(k.enabled));
        const Values ports = {{"bypass", k.bypass}, {"enabled", k.enabled}, {"volume", -9.0f}};
        const Values params = {{"bypass", k.bypassed ? 1.0f : 0.0f}, {"volume", -9.0f}};
        const std::vector<Step> steps = {{2048, {}, {}}};
        expect_same(run_plugin(STEREO_URI, 48000.0, ports, steps, Buffers::Fixed),
                    run_reference(2, 48000.0f, params, steps));
    }
}

TEST(Lv2Wrapper, TheFirstRunAfterEachActivationStartsSettledAtThePortValues) {
    Lv2World world;
    Lv2Instance plugin(world, STEREO_URI, 48000.0);
    const auto input = test_signal(2, 1024);
    std::vector<float> l(1024), r(1024);
    std::array<float*, 2> out{l.data(), r.data()};
    std::array<float*, 2> in{const_cast<float*>(input[0].data()), const_cast<float*>(input[1].data())};
    plugin.connect_audio(in, out);
    for (const float volume : {-12.0f, 6.0f}) {
        SCOPED_TRACE(volume);
        plugin.control("volume") = volume;
        plugin.control("tilt") = -volume / 2;
        plugin.activate();
        plugin.run(1024);
        plugin.deactivate();
        const Stream expected =
            run_reference(2, 48000.0f, {{"volume", volume}, {"tilt", -volume / 2}}, {{1024, {}, {}}});
        expect_same(Stream{{l, r}}, expected);
    }
}

TEST(Lv2Wrapper, RunsAtEveryRateTheClapBuildAcceptsAndRefusesTheRest) {
    const Values settings = {
        {"low_cut", 120.0f}, {"low_slope", 4.0f}, {"tilt", -4.0f}, {"high_cut", 3000.0f}};
    const std::vector<Step> steps = {{700, {}, {}}, {300, {{"pivot", 300.0f}}, {{"pivot", 300.0f}}}};
    for (const double rate : {8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                              192000.0, 352800.0, 384000.0, 705600.0, 768000.0}) {
        SCOPED_TRACE(rate);
        const Stream actual = run_plugin(MONO_URI, rate, settings, steps, Buffers::Fixed);
        expect_same(actual, run_reference(1, static_cast<float>(rate), settings, steps));
        for (const float s : actual.output[0]) ASSERT_TRUE(std::isfinite(s));
    }
    Lv2World world;
    const LilvPlugin* plugin = world.plugin(STEREO_URI);
    for (const double rate :
         {0.0, -48000.0, 17.0e6, static_cast<double>(NAN_VALUE), static_cast<double>(INF)}) {
        SCOPED_TRACE(rate);
        LilvInstance* instance = lilv_plugin_instantiate(plugin, rate, nullptr);
        EXPECT_EQ(instance, nullptr);
        if (instance != nullptr) lilv_instance_free(instance);
    }
}

TEST(Lv2Wrapper, RunDoesNotAllocate) {
    if (!ALLOCATIONS_COUNTED) GTEST_SKIP() << "the sanitizer runtime owns operator new";
    Lv2World world;
    Lv2Instance plugin(world, STEREO_URI, 48000.0);
    {
        // The counter sees the module's allocations: instantiating builds the plug-in object.
        const AllocationCount c;
        Lv2Instance other(world, MONO_URI, 48000.0);
        ASSERT_GT(c.count(), 0);
    }
    auto a = test_signal(2, 4096), b = test_signal(2, 4096, 3);
    std::array<float*, 2> in_a{a[0].data(), a[1].data()}, in_b{b[0].data(), b[1].data()};
    plugin.connect_audio(in_a, in_a);
    plugin.activate();
    float other_volume = -3.0f;
    long allocations = 0;
    const AllocationCount c;
    for (int i = 0; i < 40; ++i) {
        plugin.control("tilt") = static_cast<float>(i % 7) - 3.0f;
        plugin.control("low_slope") = static_cast<float>(i % 5);
        plugin.control("bypass") = static_cast<float>(i % 3 == 0);
        plugin.control("enabled") = static_cast<float>(i % 4 != 0);
        plugin.control("pivot") = i % 9 == 0 ? NAN_VALUE : 300.0f + 50.0f * static_cast<float>(i);
        plugin.connect_audio(i % 2 == 0 ? in_a : in_b, i % 3 == 0 ? in_b : in_a);
        plugin.connect(plugin.index_of("volume"), &other_volume);
        plugin.run(i % 10 == 0 ? 0 : 4096 - static_cast<std::uint32_t>(i) * 10);
    }
    allocations += c.count();
    // The first run after a new activation restarts the engine.
    plugin.deactivate();
    plugin.activate();
    const AllocationCount after;
    plugin.run(512);
    allocations += after.count();
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace orvella::test
