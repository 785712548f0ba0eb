// The audio side of an instance: blocks cut at every parameter and transport event, the editor's
// gestures, and flush outside processing.

#include "clap/plugin_instance.h"
#include "framework/flush_to_zero.h"
#include "plugin/host_block.h"

namespace orvella {

namespace {

clap_event_header_t header_for(std::uint32_t size, std::uint16_t type, std::uint32_t time) {
    clap_event_header_t header{};
    header.size = size;
    header.time = time;
    header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    header.type = type;
    header.flags = 0;
    return header;
}

void push_gesture(const clap_output_events_t* out, std::uint16_t type, clap_id id, std::uint32_t time) {
    clap_event_param_gesture_t event{};
    event.header = header_for(sizeof event, type, time);
    event.param_id = id;
    out->try_push(out, &event.header);
}

void push_value(const clap_output_events_t* out, clap_id id, double value, std::uint32_t time) {
    clap_event_param_value_t event{};
    event.header = header_for(sizeof event, CLAP_EVENT_PARAM_VALUE, time);
    event.param_id = id;
    event.cookie = nullptr;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    out->try_push(out, &event.header);
}

// The buffers of one process call, checked once: the main output and, when the host gives one,
// the main input with the same channel count.
bool bind_buffers(const clap_process_t& process, std::uint32_t channels, HostBuffers& buffers) {
    if (process.audio_outputs == nullptr || process.audio_outputs_count < 1) return false;
    const clap_audio_buffer_t& out = process.audio_outputs[0];
    if (out.data32 == nullptr || out.channel_count != channels) return false;
    buffers.channels = channels;
    for (std::uint32_t c = 0; c < channels; ++c) {
        if (out.data32[c] == nullptr) return false;
        buffers.out[c] = out.data32[c];
    }
    if (process.audio_inputs != nullptr && process.audio_inputs_count >= 1) {
        const clap_audio_buffer_t& in = process.audio_inputs[0];
        if (in.data32 == nullptr || in.channel_count != channels) return false;
        for (std::uint32_t c = 0; c < channels; ++c) {
            if (in.data32[c] == nullptr) return false;
            buffers.in[c] = in.data32[c];
        }
        buffers.has_input = true;
    }
    return true;
}

}  // namespace

void PluginInstance::HostGuiContext::begin_set_parameter(std::uint32_t index) {
    owner_.queued_gestures_.begin_set_parameter(index);
    request_flush();
}

void PluginInstance::HostGuiContext::set_parameter_normalised(std::uint32_t index, float normalised) {
    owner_.queued_gestures_.set_parameter_normalised(index, normalised);
    request_flush();
}

void PluginInstance::HostGuiContext::end_set_parameter(std::uint32_t index) {
    owner_.queued_gestures_.end_set_parameter(index);
    request_flush();
}

void PluginInstance::HostGuiContext::request_flush() {
    // While processing, the next block drains the queue anyway.
    if (owner_.processing_.load(std::memory_order_relaxed)) return;
    const clap_host_params_t* host_params = owner_.host_params_;
    if (host_params != nullptr && host_params->request_flush != nullptr)
        host_params->request_flush(owner_.host_);
}

void PluginInstance::drain_gestures(const clap_output_events_t* out, std::uint32_t time) {
    // Bounded by the queue's capacity so a busy editor cannot hold the audio side here.
    for (std::size_t n = 0; n < GestureQueue::capacity; ++n) {
        const auto gesture = gestures_.try_pop();
        if (!gesture) break;
        if (gesture->param_index >= EqParams::COUNT) continue;
        Param& param = plugin_object_.params()->at(gesture->param_index);
        const clap_id id = bridge_.id_at(gesture->param_index);
        const bool can_report = out != nullptr && out->try_push != nullptr;
        switch (gesture->kind) {
            case GestureKind::Begin:
                if (can_report) push_gesture(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, id, time);
                break;
            case GestureKind::Value:
                if (param.set_normalised(gesture->normalised) && can_report)
                    push_value(out, id, bridge_.host_value(param), time);
                break;
            case GestureKind::End:
                if (can_report) push_gesture(out, CLAP_EVENT_PARAM_GESTURE_END, id, time);
                break;
        }
    }
}

void PluginInstance::apply_pending_restore() {
    const PendingRestore* restore = restores_.take();
    if (restore == nullptr) return;
    apply_restored(*plugin_object_.params(), restore->values);
    // The engine restarts from the restored values at once (no glide).
    start_at_rate(plugin_object_, sample_rate_);
    loads_applied_.store(restore->load, std::memory_order_release);
}

void PluginInstance::flush(const clap_input_events_t* in, const clap_output_events_t* out) {
    // A state loaded before these events goes in first, so that they apply on top of it.
    if (active_) apply_pending_restore();
    if (in != nullptr && in->size != nullptr && in->get != nullptr) {
        const std::uint32_t count = in->size(in);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (const clap_event_header_t* event = in->get(in, i)) bridge_.apply_event(*event);
        }
    }
    drain_gestures(out, 0);
}

clap_process_status PluginInstance::process(const clap_process_t& process) {
    ORVELLA_ASSERT_AUDIO_THREAD(threads_);
    if (!active_ || !processing_.load(std::memory_order_relaxed)) return CLAP_PROCESS_ERROR;
    HostBuffers buffers;
    if (!bind_buffers(process, channel_count(layout_), buffers)) return CLAP_PROCESS_ERROR;

    apply_pending_restore();
    drain_gestures(process.out_events, 0);

    const clap_input_events_t* in = process.in_events;
    const std::uint32_t event_count =
        (in != nullptr && in->size != nullptr && in->get != nullptr) ? in->size(in) : 0;
    const std::uint32_t frames = process.frames_count;

    FlushToZeroGuard ftz;
    std::uint32_t position = 0;
    bool processed_any = false;
    // Each piece between two events is a block of its own with its own settings snapshot.
    const auto run_until = [&](std::uint32_t end) {
        process_piece(plugin_object_, buffers, position, end);
        position = end;
        processed_any = true;
    };

    for (std::uint32_t i = 0; i < event_count; ++i) {
        const clap_event_header_t* event = in->get(in, i);
        if (event == nullptr) continue;
        // Events out of order take effect where we are; events past the end after the last frame.
        if (event->time > position && splits_block(*event)) {
            const std::uint32_t end = event->time < frames ? event->time : frames;
            if (end > position) run_until(end);
        }
        bridge_.apply_event(*event);
    }
    if (position < frames || !processed_any) run_until(frames);
    return CLAP_PROCESS_CONTINUE;
}

}  // namespace orvella
