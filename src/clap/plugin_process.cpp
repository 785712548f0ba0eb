// The audio side of an instance: CLAP's buffers and events onto the host core's blocks cut at
// timed changes, the editor's gestures as output events, and flush outside processing.

#include "clap/plugin_instance.h"
#include "framework/flush_to_zero.h"
#include "plugin/gesture_drain.h"
#include "plugin/host_block.h"
#include "plugin/timed_changes.h"

namespace orvella {

namespace {

// The size is that of the whole event, not of the header, because a reader uses it to tell how
// many fields follow.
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
    // The event lives on this stack frame, so the pointer is good for the duration of the call;
    // CLAP hosts copy what they accept.
    out->try_push(out, &event.header);
}

void push_value(const clap_output_events_t* out, clap_id id, double value, std::uint32_t time) {
    clap_event_param_value_t event{};
    event.header = header_for(sizeof event, CLAP_EVENT_PARAM_VALUE, time);
    event.param_id = id;
    event.cookie = nullptr;
    // In CLAP, -1 is the wildcard for note, port, channel and key, so the value applies to the
    // parameter as a whole and not to a single voice.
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
    // On false the buffers may be half filled, so the caller must not use them. With a two-channel
    // layout, a host output of one channel fails here and the block ends in an error.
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
        // A missing input is accepted, but one that is present must match: a wrong channel count
        // or a null channel fails the call and is not treated as silence.
        if (in.data32 == nullptr || in.channel_count != channels) return false;
        for (std::uint32_t c = 0; c < channels; ++c) {
            if (in.data32[c] == nullptr) return false;
            buffers.in[c] = in.data32[c];
        }
        // Set after the channel pointers have all been checked, so the flag vouches for the whole
        // input.
        buffers.has_input = true;
    }
    return true;
}

// A host's input event list as the block's timed changes.
class ClapChanges final : public TimedChanges {
  public:
    // A list lacking either callback is stored as null and then counts as empty, so callers can
    // pass on whatever the host gave them.
    ClapChanges(const clap_input_events_t* in, const ParamBridge& bridge)
        : in_(in != nullptr && in->size != nullptr && in->get != nullptr ? in : nullptr), bridge_(bridge) {}

    std::uint32_t count() const override { return in_ != nullptr ? in_->size(in_) : 0; }
    // Valid for indices below count(): with a null list the count is 0, and in_ must not be
    // dereferenced. Events that decode to nothing come back empty.
    std::optional<TimedChange> at(std::uint32_t index) const override {
        const clap_event_header_t* event = in_->get(in_, index);
        if (event == nullptr) return std::nullopt;
        return bridge_.timed_change(*event);
    }

  private:
    const clap_input_events_t* in_;
    const ParamBridge& bridge_;
};

// The drained gestures as gesture-begin, value and gesture-end output events at the block's start.
class ClapGestureReport final : public GestureReport {
  public:
    // May be built with a null out, but must not be called then; drain_gestures sees to that.
    ClapGestureReport(const clap_output_events_t* out, const ParamBridge& bridge)
        : out_(out), bridge_(bridge) {}

    void begin(std::uint32_t index) override {
        push_gesture(out_, CLAP_EVENT_PARAM_GESTURE_BEGIN, bridge_.id_at(index), 0);
    }
    void value(std::uint32_t index, const Param& param) override {
        // Reports the unmodulated value in host units, so modulation does not end up in the host's
        // recorded automation.
        push_value(out_, bridge_.id_at(index), bridge_.host_value(param), 0);
    }
    void end(std::uint32_t index) override {
        push_gesture(out_, CLAP_EVENT_PARAM_GESTURE_END, bridge_.id_at(index), 0);
    }

  private:
    const clap_output_events_t* out_;
    const ParamBridge& bridge_;
};

}  // namespace

void PluginInstance::HostGuiContext::begin_set_parameter(std::uint32_t index) {
    // The gesture is queued before the flush is requested; the other way round, the flush could
    // run first and find nothing to drain.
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
    // Null before init or when the host has no params extension. The gesture then waits in the
    // queue for the next process or flush call.
    const clap_host_params_t* host_params = owner_.host_params_;
    if (host_params != nullptr && host_params->request_flush != nullptr)
        host_params->request_flush(owner_.host_);
}

void PluginInstance::drain_gestures(const clap_output_events_t* out) {
    // Without a usable output list the gestures are still applied to the parameters; they just go
    // unreported.
    const bool can_report = out != nullptr && out->try_push != nullptr;
    ClapGestureReport report(out, bridge_);
    // The namespace has to be spelled out, because inside the class the plain name finds this
    // member function instead.
    orvella::drain_gestures(gestures_, *plugin_object_.params(), can_report ? &report : nullptr);
}

void PluginInstance::flush(const clap_input_events_t* in, const clap_output_events_t* out) {
    // A state loaded before these events goes in first, so that they apply on top of it.
    if (active_) state_.apply_pending(sample_rate_);
    // Host events come before the editor's gestures here, so if both set the same parameter the
    // gesture's value stays. In process the order is the reverse.
    apply_changes(*plugin_object_.params(), ClapChanges(in, bridge_));
    drain_gestures(out);
}

clap_process_status PluginInstance::process(const clap_process_t& process) {
    ORVELLA_ASSERT_AUDIO_THREAD(threads_);
    // Both flags are needed: active_ means a sample rate is set, processing_ that the host has
    // started this run.
    if (!active_ || !processing_.load(std::memory_order_relaxed)) return CLAP_PROCESS_ERROR;
    HostBuffers buffers;
    // Checked before any state or gesture is consumed, so a refused block leaves them waiting for
    // the next one.
    if (!bind_buffers(process, layout().outputs, buffers)) return CLAP_PROCESS_ERROR;

    // A loaded state goes in first, then the gestures, then the host's events. Applied later, the
    // state would overwrite edits made after it was loaded.
    state_.apply_pending(sample_rate_);
    drain_gestures(process.out_events);

    const FlushToZeroGuard ftz;
    // Cuts the block at the events' times: one event at frame 100 of a 256-frame block gives runs
    // of 100 and 156 frames.
    process_with_changes(plugin_object_, buffers, process.frames_count,
                         ClapChanges(process.in_events, bridge_));
    // Returned even for silent input, so the host is not told that it may put the plug-in to
    // sleep.
    return CLAP_PROCESS_CONTINUE;
}

}  // namespace orvella
