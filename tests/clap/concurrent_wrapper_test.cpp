// The instance's thread hand-offs under load: the editor's gestures and state loads on the main
// thread while the audio thread processes. Run under ThreadSanitizer, this shows the hand-offs are
// race-free; in any build it shows every gesture arrives paired and the values end consistent.

#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "clap/clap_param_ids.h"
#include "clap/plugin_instance.h"
#include "params/eq_params.h"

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

// Gives the same bytes again at every rewind.
struct StateStream {
    std::string bytes;
    std::size_t at = 0;
    clap_istream_t stream{};
    explicit StateStream(std::string text) : bytes(std::move(text)) {
        stream.ctx = this;
        stream.read = [](const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
            auto& self = *static_cast<StateStream*>(s->ctx);
            const std::size_t n = std::min<std::size_t>(size, self.bytes.size() - self.at);
            std::memcpy(buffer, self.bytes.data() + self.at, n);
            self.at += n;
            return static_cast<std::int64_t>(n);
        };
    }
    const clap_istream_t* rewound() {
        at = 0;
        return &stream;
    }
};

// Host value events, all at one frame of a block.
struct ValueEvents {
    std::vector<clap_event_param_value_t> events;
    clap_input_events_t list{};
    ValueEvents() {
        list.ctx = this;
        list.size = [](const clap_input_events_t* l) -> std::uint32_t {
            return static_cast<std::uint32_t>(static_cast<const ValueEvents*>(l->ctx)->events.size());
        };
        list.get = [](const clap_input_events_t* l, std::uint32_t i) -> const clap_event_header_t* {
            return &static_cast<const ValueEvents*>(l->ctx)->events[i].header;
        };
    }
    void add(const char* id, double value, std::uint32_t time) {
        clap_event_param_value_t e{};
        e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        e.param_id = clap_param_id(id);
        e.note_id = -1;
        e.port_index = -1;
        e.channel = -1;
        e.key = -1;
        e.value = value;
        events.push_back(e);
    }
};

// What an instance reports and holds after a setting: host values and plain values of all thirteen.
struct Expected {
    std::array<double, EqParams::COUNT> host{};
    std::array<float, EqParams::COUNT> plain{};
};

// Hosts load presets and undo while the audio thread keeps playing: the loaded state takes effect
// whole at a block's start, parameters the host's events move in between end at one or the other,
// and no parameter ever holds two values at once (its base and its current value disagreeing).
TEST(ClapConcurrency, StateLoadsWhileProcessingApplyWholeBetweenBlocks) {
    const clap_host_t host = quiet_host();
    const std::string state_a = R"({"version":"0.1.10","params":{"tilt":-3.0,"pivot":500.0,"bass":2.0,
        "q":0.5,"low_cut":80.0,"high_cut":9000.0,"volume":-6.0,"bypass":false,"analog":true,
        "saturation":10.0,"low_slope":1,"high_slope":3,"bass_q":1.5}})";
    const std::string state_b = R"({"version":"0.1.10","params":{"tilt":5.0,"pivot":2500.0,"bass":-4.0,
        "q":1.25,"low_cut":150.0,"high_cut":4000.0,"volume":3.0,"bypass":true,"analog":false,
        "saturation":70.0,"low_slope":4,"high_slope":0,"bass_q":0.3}})";
    // The host's events during playback: tilt, volume and the low slope.
    const std::array<std::pair<const char*, double>, 3> event_values = {
        {{"tilt", 0.9}, {"volume", 0.2}, {"low_slope", 2.0}}};

    // What each setting looks like on an instance of its own.
    const auto expected_after = [&](auto&& set) {
        auto* reference = new PluginInstance(&host);
        const clap_plugin_t* p = reference->clap_plugin();
        EXPECT_TRUE(p->init(p));
        set(*reference);
        Expected e;
        for (std::size_t i = 0; i < EqParams::COUNT; ++i) {
            e.host[i] = reference->params().host_value(reference->params().id_at(i)).value_or(-1.0);
            e.plain[i] = reference->plugin().params()->at(i).unmodulated_plain();
        }
        p->destroy(p);
        return e;
    };
    StateStream stream_a(state_a), stream_b(state_b);
    const auto* state = [&] {
        auto* probe = new PluginInstance(&host);
        const auto* ext = static_cast<const clap_plugin_state_t*>(
            probe->clap_plugin()->get_extension(probe->clap_plugin(), CLAP_EXT_STATE));
        probe->clap_plugin()->destroy(probe->clap_plugin());
        return ext;
    }();
    const Expected a =
        expected_after([&](PluginInstance& i) { state->load(i.clap_plugin(), stream_a.rewound()); });
    const Expected b =
        expected_after([&](PluginInstance& i) { state->load(i.clap_plugin(), stream_b.rewound()); });
    ValueEvents host_events;
    for (const auto& [id, value] : event_values) host_events.add(id, value, 100);
    const Expected e = expected_after([&](PluginInstance& i) { i.flush(&host_events.list, nullptr); });
    std::array<bool, EqParams::COUNT> moved_by_events{};
    {
        const EqParams names;
        for (const auto& [id, value] : event_values) moved_by_events[names.index_of(id)] = true;
    }
    for (std::size_t i = 0; i < EqParams::COUNT; ++i) {
        ASSERT_NE(a.plain[i], b.plain[i]) << i;
        if (moved_by_events[i]) {
            ASSERT_TRUE(e.plain[i] != a.plain[i] && e.plain[i] != b.plain[i]) << i;
        }
    }

    auto* instance = new PluginInstance(&host);
    const clap_plugin_t* plugin = instance->clap_plugin();
    ASSERT_TRUE(plugin->init(plugin));
    ASSERT_TRUE(state->load(plugin, stream_a.rewound()));
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
    ASSERT_TRUE(plugin->start_processing(plugin));
    const EqParams& params = *instance->plugin().params();

    // Checked on the audio thread between blocks, where it alone writes the parameters.
    std::atomic<int> torn{0}, mixed{0}, stray{0};
    const auto check_between_blocks = [&] {
        int from_a = 0, from_b = 0;
        for (std::size_t i = 0; i < EqParams::COUNT; ++i) {
            const Param& p = params.at(i);
            const float value = p.unmodulated_plain();
            if (p.plain() != value) ++torn;
            if (moved_by_events[i]) {
                if (value != a.plain[i] && value != b.plain[i] && value != e.plain[i]) ++stray;
            } else {
                from_a += value == a.plain[i];
                from_b += value == b.plain[i];
            }
        }
        const int unmoved = static_cast<int>(EqParams::COUNT - event_values.size());
        if (from_a != unmoved && from_b != unmoved) ++mixed;
    };

    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(256, 0.1f), right(256, -0.1f);
        float* channels[2] = {left.data(), right.data()};
        clap_audio_buffer_t buffer{};
        buffer.data32 = channels;
        buffer.channel_count = 2;
        ValueEvents none;
        CountingEvents out;
        clap_process_t p{};
        p.frames_count = 256;
        p.audio_inputs = &buffer;
        p.audio_outputs = &buffer;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        p.out_events = &out.list;
        for (long n = 0; !done.load(); ++n) {
            p.in_events = n % 3 == 0 ? &host_events.list : &none.list;
            plugin->process(plugin, &p);
            check_between_blocks();
            blocks.store(n + 1);
        }
        plugin->process(plugin, &p);  // whatever the last load left waiting
        check_between_blocks();
    });

    const auto* params_ext =
        static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
    int wrong_answers = 0;
    // Long enough for loads and blocks to meet many times even when other work shares the cores.
    const auto start = std::chrono::steady_clock::now();
    const auto busy = [&](int loads) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (loads >= 40000 || elapsed > std::chrono::seconds(20)) return false;
        return loads < 4000 || elapsed < std::chrono::seconds(2);
    };
    int loads = 0;
    for (; busy(loads); ++loads) {
        const bool to_b = loads % 2 == 0;
        const Expected& loaded = to_b ? b : a;
        ASSERT_TRUE(state->load(plugin, to_b ? stream_b.rewound() : stream_a.rewound()));
        // Hosts read the values back at once: they must be the loaded ones, or an event's after them.
        for (std::size_t i = 0; i < EqParams::COUNT; ++i) {
            double value = -1.0;
            ASSERT_TRUE(params_ext->get_value(plugin, instance->params().id_at(i), &value));
            const bool ok = value == loaded.host[i] || (moved_by_events[i] && value == e.host[i]);
            if (!ok && ++wrong_answers < 5) {
                ADD_FAILURE() << "load " << loads << ", parameter " << i << " answers " << value;
            }
        }
        // Now and then let a block or two pass, so that loads meet blocks at every point.
        if (loads % 16 == 0) {
            const long seen = blocks.load();
            while (blocks.load() < seen + 2) std::this_thread::yield();
        }
    }
    done = true;
    audio.join();
    EXPECT_EQ(wrong_answers, 0);
    EXPECT_EQ(torn, 0) << "base and current values disagreed";
    EXPECT_EQ(mixed, 0) << "a block saw parts of two states";
    EXPECT_EQ(stray, 0);
    // The last load stands, apart from what the events moved after it.
    const Expected& last = loads % 2 == 1 ? b : a;
    for (std::size_t i = 0; i < EqParams::COUNT; ++i) {
        const float value = params.at(i).unmodulated_plain();
        if (moved_by_events[i]) {
            EXPECT_TRUE(value == last.plain[i] || value == e.plain[i]) << i;
        } else {
            EXPECT_EQ(value, last.plain[i]) << i;
        }
    }
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

}  // namespace
}  // namespace orvella
