// Processing as validators drive it: buffers, block sizes, sample rates, numeric hygiene,
// sample-accurate events, wrong-state calls.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "clap_test_host.h"

namespace orvella::test {
namespace {

// Runs the plug-in's process call the way a host does and compares the samples that come back.
// Most tests build an instance, optionally flush parameter values into it, activate and start it,
// then hand it blocks of seeded noise, so a failure repeats with the same input. Results are
// judged by exact equality where two paths must agree, by a tolerance where a gain has settled,
// and by a finite-and-normal check elsewhere. The lifecycle tests walk through the states
// inactive, active and processing, and expect calls made in the wrong one to be refused.
constexpr float SENTINEL = -12345.0f;

// The generator is taken by reference and moves on with each call, so successive channels and
// blocks get different noise from one seed.
void fill_noise(std::vector<float>& samples, std::mt19937& random, float amplitude = 1.0f) {
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    for (float& s : samples) s = dist(random);
}

// Zero has a class of its own and passes, so silence is accepted while infinities, NaN and
// subnormals are not.
bool is_clean(float x) {
    return std::isfinite(x) && std::fpclassify(x) != FP_SUBNORMAL;
}

// Colourful settings so that every stage of the chain runs.
void set_busy_settings(PluginHandle& plugin) {
    // The two slopes are given as plain steps, while tilt and the other continuous values are
    // normalised: tilt 0.9 stands for -12 + 0.9 * 24 = 9.6 dB.
    InputEvents events;
    for (const auto& [id, v] : std::vector<std::pair<const char*, double>>{{"tilt", 0.9},
                                                                           {"bass", 0.8},
                                                                           {"low_cut", 0.5},
                                                                           {"high_cut", 0.5},
                                                                           {"saturation", 0.6},
                                                                           {"analog", 1},
                                                                           {"low_slope", 4},
                                                                           {"high_slope", 3},
                                                                           {"volume", 0.8}})
        events.add(value_event(fnv_id(id), v));
    // No output event list is passed, so flush has to cope with null there.
    plugin.params().flush(plugin.get(), events.get(), nullptr);
}

TEST(ClapProcess, WritesExactlyTheFramesAskedAndLeavesInputAlone) {
    TestHost host;
    PluginHandle plugin(host);
    plugin.activate(48000.0, 1024);
    plugin.start();
    std::mt19937 random(7);
    // The buffers hold 300 frames but only 257 are requested, which leaves 43 frames at the end to
    // reveal an overrun.
    AudioBlock block(2, 300);
    for (auto& c : block.in) fill_noise(c, random);
    // The marker lies far outside the noise range of -1 to 1, so a processed sample will not equal
    // it by chance.
    for (auto& c : block.out) std::fill(c.begin(), c.end(), SENTINEL);
    // The copy has to be taken before the call, as it is the only record of what the input held.
    const auto input = block.in;
    const clap_process_t p = block.process(nullptr, nullptr, 257);
    ASSERT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(block.in, input);
    for (const auto& c : block.out) {
        for (std::size_t i = 0; i < 257; ++i) ASSERT_NE(c[i], SENTINEL) << i;
        for (std::size_t i = 257; i < c.size(); ++i) ASSERT_EQ(c[i], SENTINEL) << i;
    }
}

TEST(ClapProcess, InPlaceBuffersWork) {
    TestHost host;
    PluginHandle plugin(host);
    plugin.activate();
    plugin.start();
    InputEvents events;
    events.add(value_event(fnv_id("volume"), 0.0));  // -24 dB, after the glide
    std::vector<float> left(2048, 0.5f), right(2048, -0.5f);
    float* channels[2] = {left.data(), right.data()};
    clap_audio_buffer_t buffer{};
    buffer.data32 = channels;
    buffer.channel_count = 2;
    // Serves only to fill in a process struct with the events; the frame count and both buffer
    // pointers are replaced below.
    AudioBlock unused(2, 0);
    clap_process_t p = unused.process(events.get());
    p.frames_count = 2048;
    p.audio_inputs = &buffer;
    // Input and output share the same memory, so a sample written before it has been read would
    // corrupt the result.
    p.audio_outputs = &buffer;
    ASSERT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
    // The gain of about 0.0631 turns 0.5 into roughly 0.0315. The right channel carries the
    // opposite sign, so swapped or mixed channels would show.
    EXPECT_NEAR(left.back(), 0.5 * std::pow(10.0, -1.2), 1e-3);
    EXPECT_NEAR(right.back(), -0.5 * std::pow(10.0, -1.2), 1e-3);
}

// Sizes from 1 to 16384 changing every call, many rates, noise then silence: every output sample
// finite and normal, also long after the signal stopped.
TEST(ClapProcess, BlockSizesAndRatesKeepOutputClean) {
    const double rates[] = {8000.0,  11025.0,  22050.5,  44100.0, 48000.0,
                            96000.0, 176400.0, 192000.0, 768000.0};
    // One pass adds up to 22598 frames, so the silent pass lasts about 2.8 s at 8 kHz but only
    // 0.03 s at 768 kHz. The largest size equals the maximum given to activate.
    const std::uint32_t sizes[] = {1, 2, 3, 17, 64, 511, 512, 1000, 4096, 16384, 7, 1};
    std::mt19937 random(99);
    for (const double rate : rates) {
        TestHost host;
        PluginHandle plugin(host);
        set_busy_settings(plugin);
        plugin.activate(rate, 16384);
        plugin.start();
        // Both passes use the same instance, so the silent one starts with whatever the noise left
        // in the filters. Such decaying state is where subnormal values would appear.
        for (int pass = 0; pass < 2; ++pass) {
            const bool silent = pass == 1;
            for (const std::uint32_t n : sizes) {
                AudioBlock block(2, n);
                if (!silent)
                    for (auto& c : block.in) fill_noise(c, random);
                const clap_process_t p = block.process();
                ASSERT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
                for (const auto& c : block.out)
                    for (const float x : c)
                        ASSERT_TRUE(is_clean(x)) << rate << " Hz, " << n << " frames: " << x;
            }
        }
    }
}

TEST(ClapProcess, BypassIsBitExactForNormalSamples) {
    TestHost host;
    PluginHandle plugin(host);
    set_busy_settings(plugin);
    // These values land on top of the busy ones. Tilt, bass and both cuts stay set, so identical
    // output shows that bypass takes them out of the path, while analog, saturation and volume are
    // made neutral here.
    InputEvents bypass;
    bypass.add(value_event(fnv_id("bypass"), 1));
    bypass.add(value_event(fnv_id("analog"), 0));
    bypass.add(value_event(fnv_id("saturation"), 0));
    // Volume spans -24 to 12 dB, so two thirds gives -24 + 36 * 2/3 = 0 dB. Writing it as a
    // widened float means that converting it back to float loses nothing.
    bypass.add(value_event(fnv_id("volume"), double{0.6666667f}));
    // Flushed before activation, because the very first block is already compared bit for bit and
    // a glide from older values would break it.
    plugin.params().flush(plugin.get(), bypass.get(), nullptr);
    plugin.activate(44100.0);
    plugin.start();
    std::mt19937 random(3);
    for (int i = 0; i < 4; ++i) {
        AudioBlock block(2, 1024);
        for (auto& c : block.in) fill_noise(c, random);
        const clap_process_t p = block.process();
        ASSERT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ(block.out, block.in) << "block " << i;
    }
}

TEST(ClapProcess, ResetAndReactivationKeepOutputValid) {
    TestHost host;
    PluginHandle plugin(host);
    set_busy_settings(plugin);
    std::mt19937 random(5);
    const auto run = [&](std::uint32_t n) {
        AudioBlock block(2, n);
        for (auto& c : block.in) fill_noise(c, random);
        const clap_process_t p = block.process();
        // The lambda returns a value, and the ASSERT macros work only in functions returning void,
        // so the checks in here use EXPECT.
        EXPECT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_CONTINUE);
        for (const auto& c : block.out)
            for (const float x : c) EXPECT_TRUE(is_clean(x));
        return block.out;
    };
    plugin.activate(48000.0);
    plugin.start();
    run(777);
    // Reset comes while processing, and the next run follows without another start, so it must
    // leave the instance processing.
    plugin->reset(plugin.get());
    run(333);
    plugin.deactivate();
    // A new rate needs a full cycle: activate is refused on an active instance, and after it
    // processing has to be started again.
    plugin.activate(96000.0);
    plugin.start();
    run(4096);
}

// An event at frame k takes effect exactly at k: the block behaves as two blocks split there.
TEST(ClapProcess, EventsSplitTheBlockAtTheirFrame) {
    std::mt19937 random(11);
    std::vector<float> input(1024);
    fill_noise(input, random, 0.8f);
    // 300 is not a multiple of 8, so a change rounded to a coarser grid of frames would miss it
    // and fail the comparison.
    const std::uint32_t change_at = 300;
    const std::vector<std::pair<const char*, double>> changes = {
        {"tilt", 1.0}, {"high_cut", 0.3}, {"high_slope", 4}};

    TestHost host;
    PluginHandle whole(host);
    whole.activate();
    whole.start();
    AudioBlock block(2, 1024);
    block.in = {input, input};
    InputEvents events;
    // Only this instance receives a transport event, so it must not alter the sound. It goes in
    // first because CLAP wants events sorted by time.
    events.add(transport_event(0));
    for (const auto& [id, v] : changes) events.add(value_event(fnv_id(id), v, change_at));
    const clap_process_t p = block.process(events.get());
    ASSERT_EQ(whole->process(whole.get(), &p), CLAP_PROCESS_CONTINUE);

    PluginHandle split(host);
    split.activate();
    split.start();
    AudioBlock first(2, change_at);
    first.in = {std::vector<float>(input.begin(), input.begin() + change_at),
                std::vector<float>(input.begin(), input.begin() + change_at)};
    const clap_process_t p1 = first.process();
    ASSERT_EQ(split->process(split.get(), &p1), CLAP_PROCESS_CONTINUE);
    AudioBlock second(2, 1024 - change_at);
    second.in = {std::vector<float>(input.begin() + change_at, input.end()),
                 std::vector<float>(input.begin() + change_at, input.end())};
    InputEvents at_start;
    // Event times count from the start of their own block, so frame 300 of the whole becomes frame
    // 0 of the second part, which holds the remaining 724 frames.
    for (const auto& [id, v] : changes) at_start.add(value_event(fnv_id(id), v, 0));
    const clap_process_t p2 = second.process(at_start.get());
    ASSERT_EQ(split->process(split.get(), &p2), CLAP_PROCESS_CONTINUE);

    // Equality is exact: sample 299 comes from the first part and sample 300 from the second, and
    // filter state has to carry across the seam unchanged.
    for (std::size_t c = 0; c < 2; ++c) {
        std::vector<float> joined = first.out[c];
        joined.insert(joined.end(), second.out[c].begin(), second.out[c].end());
        EXPECT_EQ(block.out[c], joined) << "channel " << c;
    }
    // And the change did do something from frame 300 on.
    PluginHandle unchanged(host);
    unchanged.activate();
    unchanged.start();
    AudioBlock plain(2, 1024);
    plain.in = {input, input};
    const clap_process_t p3 = plain.process();
    ASSERT_EQ(unchanged->process(unchanged.get(), &p3), CLAP_PROCESS_CONTINUE);
    // The first 300 frames must match a run without changes, so nothing took effect early. Any
    // difference found by the next check therefore lies at frame 300 or later.
    EXPECT_EQ(std::vector<float>(plain.out[0].begin(), plain.out[0].begin() + change_at),
              std::vector<float>(block.out[0].begin(), block.out[0].begin() + change_at));
    EXPECT_NE(plain.out[0], block.out[0]);
}

TEST(ClapLifecycle, WrongStateCallsFailCleanly) {
    TestHost host;
    PluginHandle plugin(host);
    AudioBlock block(2, 64);
    // The buffers fit the layout, so the refusals this struct meets below come from the state of
    // the instance alone.
    const clap_process_t p = block.process();
    EXPECT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_ERROR);  // not active
    EXPECT_FALSE(plugin->start_processing(plugin.get()));              // not active
    // These three return nothing; what counts is that they do no harm on an inactive instance,
    // which still has to activate and process further down.
    plugin->reset(plugin.get());
    plugin->stop_processing(plugin.get());
    plugin->deactivate(plugin.get());
    // Each value needs its own care: NaN makes every ordered comparison false, and infinity passes
    // a plain greater-than-zero test.
    for (const double bad_rate : {0.0, -48000.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(plugin->activate(plugin.get(), bad_rate, 1, 512)) << bad_rate;

    plugin.activate();
    EXPECT_FALSE(plugin->activate(plugin.get(), 48000.0, 1, 512));     // already active
    EXPECT_EQ(plugin->process(plugin.get(), &p), CLAP_PROCESS_ERROR);  // not processing
    plugin.start();
    EXPECT_FALSE(plugin->start_processing(plugin.get()));  // already processing

    // Buffers that do not match the layout are refused, not read.
    AudioBlock mono(1, 64);
    const clap_process_t wrong = mono.process();
    EXPECT_EQ(plugin->process(plugin.get(), &wrong), CLAP_PROCESS_ERROR);
    clap_process_t no_output = block.process();
    // A missing output port is an error, unlike the missing input port further down.
    no_output.audio_outputs_count = 0;
    EXPECT_EQ(plugin->process(plugin.get(), &no_output), CLAP_PROCESS_ERROR);
    EXPECT_EQ(plugin->process(plugin.get(), nullptr), CLAP_PROCESS_ERROR);

    // Without an input port the output is the processed silence.
    clap_process_t no_input = block.process();
    no_input.audio_inputs_count = 0;
    no_input.audio_inputs = nullptr;
    // Filled with the marker so that the zeros expected below must have been written by the call.
    for (auto& c : block.out) std::fill(c.begin(), c.end(), SENTINEL);
    EXPECT_EQ(plugin->process(plugin.get(), &no_input), CLAP_PROCESS_CONTINUE);
    for (const auto& c : block.out)
        for (const float x : c) EXPECT_EQ(x, 0.0f);

    // A block of zero frames is valid and must not be reported as an error.
    const clap_process_t empty = block.process(nullptr, nullptr, 0);
    EXPECT_EQ(plugin->process(plugin.get(), &empty), CLAP_PROCESS_CONTINUE);
    // The handle's destructor stops, deactivates and destroys in order.
}

TEST(ClapLifecycle, DestroyWhileActiveIsOrderly) {
    TestHost host;
    const auto& factory = plugin_module().factory();
    // Created straight from the factory, because PluginHandle would stop and deactivate the
    // instance before destroying it, and this test leaves out those two steps.
    const clap_plugin_t* plugin = factory.create_plugin(&factory, host.clap(), plugin_id().c_str());
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->init(plugin));
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 64));
    ASSERT_TRUE(plugin->start_processing(plugin));
    plugin->destroy(plugin);  // ASan would catch a leak or a use after free here
}

}  // namespace
}  // namespace orvella::test

namespace orvella::test {
namespace {

// Debug builds check the thread rules through the host's thread-check and stop at a violation;
// release builds trust the host.
TEST(ClapThreadRulesDeathTest, DebugBuildsStopCallsOnTheWrongThread) {
#if defined(NDEBUG)
    // Skipping keeps the test visible in the report instead of letting it pass without having
    // checked anything.
    GTEST_SKIP() << "thread rules are asserted in debug builds only";
#else
    // The threadsafe style runs the test binary anew for each death test instead of only forking,
    // which matters because these statements start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Host and plug-in are built inside the statement, so they live only in the child process that
    // dies. The text is matched against what the child writes to stderr.
    EXPECT_DEATH(
        {
            TestHost host;
            PluginHandle plugin(host);
            std::thread([&] { plugin.params().count(plugin.get()); }).join();
        },
        "main-thread call");
    // The instance is activated on the proper thread first, so the calling thread is the only rule
    // that start_processing breaks.
    EXPECT_DEATH(
        {
            TestHost host;
            PluginHandle plugin(host);
            plugin.activate();
            std::thread([&] { plugin->start_processing(plugin.get()); }).join();
        },
        "audio-thread call");
#endif
}

}  // namespace
}  // namespace orvella::test
