// The instance's thread hand-offs under load: the editor's gestures and state loads on the main
// thread while the audio thread processes. Run under ThreadSanitizer, this shows the hand-offs are
// race-free; in any build it shows every gesture arrives paired and the values end consistent.

#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "clap/param_ids.h"
#include "clap/plugin_instance.h"

namespace orvella {
namespace {

clap_host_t quiet_host() {
    clap_host_t host{};
    host.clap_version = CLAP_VERSION;
    host.name = "concurrent host";
    host.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
    host.request_restart = [](const clap_host_t*) {};
    host.request_process = [](const clap_host_t*) {};
    host.request_callback = [](const clap_host_t*) {};
    return host;
}

struct CountingEvents {
    std::atomic<int> begins{0}, values{0}, ends{0};
    clap_output_events_t list{};
    CountingEvents() {
        list.ctx = this;
        list.try_push = [](const clap_output_events_t* l, const clap_event_header_t* e) {
            auto& self = *static_cast<CountingEvents*>(l->ctx);
            if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN) ++self.begins;
            if (e->type == CLAP_EVENT_PARAM_VALUE) ++self.values;
            if (e->type == CLAP_EVENT_PARAM_GESTURE_END) ++self.ends;
            return true;
        };
    }
};

TEST(ClapConcurrency, GesturesAndStateLoadsWhileProcessing) {
    const clap_host_t host = quiet_host();
    auto* instance = new PluginInstance(&host);
    const clap_plugin_t* plugin = instance->clap_plugin();
    ASSERT_TRUE(plugin->init(plugin));
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
    ASSERT_TRUE(plugin->start_processing(plugin));

    std::atomic<bool> done{false};
    CountingEvents seen;
    std::thread audio([&] {
        std::vector<float> left(256, 0.1f), right(256, -0.1f);
        float* channels[2] = {left.data(), right.data()};
        clap_audio_buffer_t buffer{};
        buffer.data32 = channels;
        buffer.channel_count = 2;
        clap_input_events_t none{};
        none.size = [](const clap_input_events_t*) -> std::uint32_t { return 0; };
        none.get = [](const clap_input_events_t*, std::uint32_t) -> const clap_event_header_t* {
            return nullptr;
        };
        clap_process_t p{};
        p.frames_count = 256;
        p.audio_inputs = &buffer;
        p.audio_outputs = &buffer;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.in_events = &none;
        p.out_events = &seen.list;
        while (!done.load()) plugin->process(plugin, &p);
        plugin->process(plugin, &p);  // whatever the editor sent last
    });

    const auto* state =
        static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
    const std::string saved = R"({"version":"0.1.10","params":{"tilt":3.0,"low_slope":2}})";
    struct Reader {
        const std::string* bytes;
        std::size_t at = 0;
    } reader{&saved};
    clap_istream_t in{};
    in.ctx = &reader;
    in.read = [](const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
        auto& r = *static_cast<Reader*>(s->ctx);
        const std::size_t n = std::min<std::size_t>(size, r.bytes->size() - r.at);
        std::memcpy(buffer, r.bytes->data() + r.at, n);
        r.at += n;
        return static_cast<std::int64_t>(n);
    };

    GuiContext& gui = instance->gui_context();
    const auto volume = static_cast<std::uint32_t>(instance->plugin().params()->index_of("volume"));
    constexpr int GESTURES = 2000;
    for (int i = 0; i < GESTURES; ++i) {
        gui.begin_set_parameter(volume);
        gui.set_parameter_normalised(volume, static_cast<float>(i % 100) / 100.0f);
        gui.end_set_parameter(volume);
        instance->retry_gestures();
        if (i % 200 == 0) {
            reader.at = 0;
            EXPECT_TRUE(state->load(plugin, &in));
        }
    }
    // Let the audio side drain what a full queue held back.
    while (!instance->retry_gestures()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = true;
    audio.join();
    // A full queue may merge gestures, never split or lose their ends.
    EXPECT_EQ(seen.begins, seen.ends);
    EXPECT_GT(seen.ends, 0);
    const EqParams& params = *instance->plugin().params();
    EXPECT_EQ(params.volume.unmodulated_plain(), params.volume.to_plain(0.99f));
    EXPECT_EQ(params.tilt.get(), 3.0f);
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

}  // namespace
}  // namespace orvella
