#include "standalone/plugin_audio.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "framework/gesture_queue.h"
#include "plugin/eq_plugin.h"
#include "standalone/backends/dummy_backend.h"

namespace orvella {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t VOLUME = 6;  // registration index of `volume`

// Members are built in declaration order, and audio is given plugin and queue, so it must stay
// below them.
struct Rig {
    EqPlugin plugin;
    GestureQueue queue;
    PluginAudio audio{plugin, queue};
    std::array<std::vector<float>, 2> buffers{std::vector<float>(64, 0.5f), std::vector<float>(64, 0.5f)};

    void block() {
        // process works in place, so the constant input is written afresh for each block.
        for (auto& b : buffers) std::fill(b.begin(), b.end(), 0.5f);
        std::array<float*, 2> channels{buffers[0].data(), buffers[1].data()};
        audio.process(channels.data(), 2, 64);
    }
};

TEST(PluginAudio, EditorChangesApplyAfterTheBlockInWhichTheyArrive) {
    Rig rig;
    rig.audio.prepare(48000.0);
    EqParams& params = *rig.plugin.params();
    // Fails at once if the registration order changes and VOLUME no longer means the volume.
    ASSERT_EQ(&params.at(VOLUME), static_cast<Param*>(&params.volume));
    const float minus_six = params.volume.to_normalised(-6.0f);
    ASSERT_TRUE(rig.queue.try_push({VOLUME, GestureKind::Begin, 0.0f}));
    ASSERT_TRUE(rig.queue.try_push({VOLUME, GestureKind::Value, minus_six}));
    ASSERT_TRUE(rig.queue.try_push({VOLUME, GestureKind::End, 0.0f}));
    ASSERT_TRUE(rig.queue.try_push({99, GestureKind::Value, 0.0f}));  // no such parameter: dropped
    EXPECT_EQ(params.volume.plain(), 0.0f);
    rig.block();
    // This block still ran at 0 dB; the change is in place for the next one.
    EXPECT_EQ(rig.buffers[0][63], 0.5f);
    EXPECT_EQ(params.volume.plain(), -6.0f);
    // The block drained the queue completely, the unknown index 99 included.
    EXPECT_FALSE(rig.queue.try_pop().has_value());
    // After the 20 ms glide the output sits 6 dB down.
    for (int i = 0; i < 40; ++i) rig.block();
    // Forty blocks of 64 are 2560 samples, 53 ms, well past the glide's 960. The expected level is
    // about 0.2506.
    EXPECT_NEAR(rig.buffers[0][63], 0.5f * std::pow(10.0f, -6.0f / 20.0f), 1e-4f);
    EXPECT_NEAR(rig.buffers[1][63], 0.5f * std::pow(10.0f, -6.0f / 20.0f), 1e-4f);
}

TEST(PluginAudio, StreamChangesReinitialiseAtTheNewRateAndTheCallerKeepsItsFloatingPointMode) {
    Rig rig;
    rig.audio.prepare(48000.0);
    rig.block();
    // The peak must be above zero first, or the zero after the stream change would prove nothing.
    EXPECT_GT(rig.plugin.peak()->load(), 0.0f);
    // Read before stream_changed, so the final comparison covers both that call and the block
    // after it.
    const unsigned before = _mm_getcsr();
    rig.audio.stream_changed(44100.0, 128);
    EXPECT_EQ(rig.plugin.sample_rate()->load(), 44100.0f);
    EXPECT_EQ(rig.plugin.peak()->load(), 0.0f);  // reset ran
    rig.block();
    EXPECT_EQ(_mm_getcsr(), before);
}

// The editor thread feeds gestures through its GuiContext while a backend thread runs the plug-in.
TEST(PluginAudio, GesturesFromTheEditorThreadReachTheAudioThread) {
    EqPlugin plugin;
    GestureQueue queue;
    PluginAudio audio(plugin, queue);
    audio.prepare(48000.0);
    DummyBackend backend(2, 48000.0, 32);
    backend.start(audio);
    QueuedGuiContext<EqParams::COUNT> gui(queue);
    const EqParams& params = *plugin.params();
    // Each round ends on a value halfway between two steps, which no step sends: the wait below can only
    // end on the last round's, once everything before it has been applied.
    const auto closing = [](int round) { return (400.0f * static_cast<float>(round) + 0.5f) / 2000.0f; };
    for (int round = 0; round < 5; ++round) {
        gui.begin_set_parameter(VOLUME);
        for (int step = 0; step <= 2000; ++step) {
            gui.set_parameter_normalised(VOLUME, static_cast<float>(step) / 2000.0f);
            (void)params.volume.plain();  // the editor reads while the audio side writes
        }
        gui.set_parameter_normalised(VOLUME, closing(round));
        gui.end_set_parameter(VOLUME);
    }
    const float last = params.volume.to_plain(closing(4));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((!gui.retry_pending() || params.volume.plain() != last) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    backend.stop();
    EXPECT_TRUE(gui.retry_pending());
    EXPECT_EQ(params.volume.plain(), last);  // the last value sent
}

}  // namespace
}  // namespace orvella
