// The editor's gestures, as the wrapper turns them into host events: they go out as gesture-begin,
// value and gesture-end output events from process or flush, and ask the host for a flush when it
// is not processing.

#include <clap/ext/params.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "clap/clap_param_ids.h"
#include "clap/plugin_instance.h"

namespace orvella {
namespace {

// Plays the host's side of a gesture by hand: one struct counts flush requests, another records
// the events the plug-in pushes, and the test makes the editor's calls in between. Both structs
// store their own address where CLAP passes it back (host_data, ctx), because the callbacks are
// lambdas without captures. The test first sends a gesture while inactive and drains it with a
// flush, then sends another while processing and drains it with a block. The whole recorded list
// is compared each time, so order counts as much as content.
struct FlushCountingHost {
    int flush_requests = 0;
    clap_host_params_t params{};
    clap_host_t host{};

    FlushCountingHost() {
        params.rescan = [](const clap_host_t*, clap_param_rescan_flags) {};
        params.clear = [](const clap_host_t*, clap_id, clap_param_clear_flags) {};
        params.request_flush = [](const clap_host_t* h) {
            ++static_cast<FlushCountingHost*>(h->host_data)->flush_requests;
        };
        host.clap_version = CLAP_VERSION;
        // The callbacks find this object through the stored address, so it must stay where it was
        // built: a copy would go on counting into the original.
        host.host_data = this;
        host.name = "gesture host";
        host.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
            if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
                return &static_cast<FlushCountingHost*>(h->host_data)->params;
            return nullptr;
        };
        host.request_restart = [](const clap_host_t*) {};
        host.request_process = [](const clap_host_t*) {};
        host.request_callback = [](const clap_host_t*) {};
    }
};

// Gesture events carry no value and are recorded with 0.0. The defaulted comparison lets two
// vectors be compared whole, with values matched exactly.
struct Seen {
    std::uint16_t type;
    clap_id id;
    double value;
    bool operator==(const Seen&) const = default;
};

struct Collector {
    std::vector<Seen> seen;
    clap_output_events_t list{};
    Collector() {
        list.ctx = this;
        list.try_push = [](const clap_output_events_t* l, const clap_event_header_t* e) {
            auto& self = *static_cast<Collector*>(l->ctx);
            if (e->type == CLAP_EVENT_PARAM_VALUE) {
                // A CLAP event struct starts with its header, so the header pointer can be cast
                // back to the full event once the type is known.
                const auto* v = reinterpret_cast<const clap_event_param_value_t*>(e);
                self.seen.push_back({e->type, v->param_id, v->value});
            } else {
                const auto* g = reinterpret_cast<const clap_event_param_gesture_t*>(e);
                self.seen.push_back({e->type, g->param_id, 0.0});
            }
            // True tells the plug-in that the event was taken; false would mean it could not be
            // pushed.
            return true;
        };
    }
};

TEST(ClapGestures, BecomeOutputEventsThroughFlushAndProcess) {
    FlushCountingHost host;
    auto* instance = new PluginInstance(&host.host);
    const clap_plugin_t* plugin = instance->clap_plugin();
    ASSERT_TRUE(plugin->init(plugin));
    const auto& params = instance->plugin().params();
    const std::size_t tilt = params->index_of("tilt");
    const std::size_t slope = params->index_of("high_slope");

    // Not processing: each call asks the host for a flush.
    GuiContext& gui = instance->gui_context();
    gui.begin_set_parameter(static_cast<std::uint32_t>(tilt));
    gui.set_parameter_normalised(static_cast<std::uint32_t>(tilt), 0.25f);
    gui.end_set_parameter(static_cast<std::uint32_t>(tilt));
    EXPECT_EQ(host.flush_requests, 3);
    EXPECT_EQ(params->tilt.get(), 0.0f);  // nothing changes before the flush

    Collector flushed;
    instance->flush(nullptr, &flushed.list);
    const clap_id tilt_id = clap_param_id("tilt");
    EXPECT_EQ(flushed.seen, (std::vector<Seen>{{CLAP_EVENT_PARAM_GESTURE_BEGIN, tilt_id, 0.0},
                                               {CLAP_EVENT_PARAM_VALUE, tilt_id, 0.25},
                                               {CLAP_EVENT_PARAM_GESTURE_END, tilt_id, 0.0}}));
    // The event carried the normalised 0.25, but the parameter holds decibels from -12 to 12: -12
    // + 0.25 * 24 = -6.
    EXPECT_EQ(params->tilt.get(), -6.0f);

    // Processing: no flush requests; the next block carries the events. A stepped parameter
    // reports its step index, as hosts see it.
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 64));
    ASSERT_TRUE(plugin->start_processing(plugin));
    gui.begin_set_parameter(static_cast<std::uint32_t>(slope));
    // The slope has steps 0 to 4, so 0.5 lands on step 0.5 * 4 = 2, which both the event and the
    // parameter must show.
    gui.set_parameter_normalised(static_cast<std::uint32_t>(slope), 0.5f);
    gui.end_set_parameter(static_cast<std::uint32_t>(slope));
    // Still the three requests of the first gesture.
    EXPECT_EQ(host.flush_requests, 3);

    std::vector<float> left(64, 0.0f), right(64, 0.0f);
    float* channels[2] = {left.data(), right.data()};
    clap_audio_buffer_t buffer{};
    buffer.data32 = channels;
    buffer.channel_count = 2;
    Collector processed;
    clap_input_events_t no_events{};
    no_events.size = [](const clap_input_events_t*) -> std::uint32_t { return 0; };
    no_events.get = [](const clap_input_events_t*, std::uint32_t) -> const clap_event_header_t* {
        return nullptr;
    };
    clap_process_t p{};
    p.frames_count = 64;
    // Input and output share one buffer, so the block is processed in place.
    p.audio_inputs = &buffer;
    p.audio_outputs = &buffer;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = &no_events;
    p.out_events = &processed.list;
    ASSERT_EQ(plugin->process(plugin, &p), CLAP_PROCESS_CONTINUE);
    const clap_id slope_id = clap_param_id("high_slope");
    EXPECT_EQ(processed.seen, (std::vector<Seen>{{CLAP_EVENT_PARAM_GESTURE_BEGIN, slope_id, 0.0},
                                                 {CLAP_EVENT_PARAM_VALUE, slope_id, 2.0},
                                                 {CLAP_EVENT_PARAM_GESTURE_END, slope_id, 0.0}}));
    EXPECT_EQ(params->high_slope.get(), 2);

    // A second block has nothing more to say.
    processed.seen.clear();
    // The same process struct still points at the emptied collector, so an event sent twice would
    // show up here.
    ASSERT_EQ(plugin->process(plugin, &p), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(processed.seen.empty());
    plugin->destroy(plugin);
}

}  // namespace
}  // namespace orvella
