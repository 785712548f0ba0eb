/*
 * Plays the host's side of the CLAP ABI so that tests can drive the built module in-process. The
 * module's entry yields a factory, the factory creates an instance against a TestHost, and the
 * handle walks that instance through its lifecycle. The host, event and stream structs carry a
 * pointer back to their owner in host_data or ctx, through which captureless lambdas, usable as
 * plain C function pointers, reach its state. Those owners must stay alive and in place while the
 * plug-in can still call them.
 */
#include "clap_test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace orvella::test {

// ---- module ------------------------------------------------------------------------------------------

ClapModule::ClapModule(const std::string& path) : module_(std::make_unique<LoadedModule>(path)) {
    entry_ = static_cast<const clap_plugin_entry_t*>(module_->symbol("clap_entry"));
    if (entry_ == nullptr) throw std::runtime_error("no clap_entry in " + path);
    // Throwing here leaves the constructor unfinished, so the destructor does not run and deinit
    // is not called for an init that failed.
    if (!entry_->init(path.c_str())) throw std::runtime_error("clap_entry.init failed");
}

// The body runs before module_ is destroyed, so the entry's code is still there when deinit is
// called.
ClapModule::~ClapModule() {
    entry_->deinit();
}

const clap_plugin_factory_t& ClapModule::factory() const {
    const auto* factory =
        static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr) throw std::runtime_error("no plug-in factory");
    return *factory;
}

std::string plugin_module_path() {
    return ORVELLA_CLAP_MODULE_PATH;
}
std::string plugin_id() {
    return ORVELLA_CLAP_TEST_ID;
}

// The static is built on the first call and destroyed at program exit, so init and deinit run once
// for all tests that share it. If loading throws, the next call tries again.
ClapModule& plugin_module() {
    static ClapModule module(plugin_module_path());
    return module;
}

// Each byte is XORed in before the multiplication, which wraps modulo 2^32. For "a" this is
// (0x811c9dc5 ^ 0x61) * 0x01000193 = 0xe40c292c. Reading the bytes as unsigned char keeps values
// from 0x80 up from being sign-extended into the upper bits.
clap_id fnv_id(const std::string& id) {
    std::uint32_t hash = 0x811c9dc5u;
    for (const unsigned char c : id) hash = (hash ^ c) * 0x01000193u;
    return hash;
}

// ---- host -------------------------------------------------------------------------------------------

TestHost::TestHost() {
    host_.clap_version = CLAP_VERSION;
    // self() casts this pointer back to the TestHost in each callback that needs it; the class is
    // not copyable, as a copy's host_data would still name the first object.
    host_.host_data = this;
    host_.name = "orvella test host";
    host_.vendor = "orvella";
    host_.url = "";
    host_.version = "1";
    host_.get_extension = get_extension;
    host_.request_restart = [](const clap_host_t* h) {
        self(h).note_call();
        ++self(h).restart_requests;
    };
    host_.request_process = [](const clap_host_t* h) {
        self(h).note_call();
        ++self(h).process_requests;
    };
    host_.request_callback = [](const clap_host_t* h) {
        self(h).note_call();
        ++self(h).callback_requests;
    };

    // The two thread-check answers skip note_call, so asking them while `creating` is set does not
    // raise calls_before_init. The ids are read at each call, so a test can change audio_thread at
    // any time.
    thread_check_.is_main_thread = [](const clap_host_t* h) {
        return std::this_thread::get_id() == self(h).main_thread;
    };
    thread_check_.is_audio_thread = [](const clap_host_t* h) {
        return std::this_thread::get_id() == self(h).audio_thread;
    };
    params_.rescan = [](const clap_host_t* h, clap_param_rescan_flags) { self(h).note_call(); };
    params_.clear = [](const clap_host_t* h, clap_id, clap_param_clear_flags) { self(h).note_call(); };
    params_.request_flush = [](const clap_host_t* h) {
        self(h).note_call();
        ++self(h).flush_requests;
    };
    timer_support_.register_timer = [](const clap_host_t* h, std::uint32_t period_ms, clap_id* id) {
        TestHost& host = self(h);
        host.note_call();
        // Refused before an id is taken, so a null `id` leaves both next_timer_id and the timers
        // map as they were.
        if (id == nullptr) return false;
        *id = host.next_timer_id++;
        host.timers[*id] = period_ms;
        return true;
    };
    timer_support_.unregister_timer = [](const clap_host_t* h, clap_id id) {
        self(h).note_call();
        return self(h).timers.erase(id) == 1;
    };
    fd_support_.register_fd = [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) {
        self(h).note_call();
        // emplace does not overwrite: registering an fd a second time returns false and keeps the
        // first flags. Changing them takes modify_fd, which in turn refuses an fd that is not
        // registered.
        return self(h).fds.emplace(fd, flags).second;
    };
    fd_support_.modify_fd = [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) {
        self(h).note_call();
        const auto it = self(h).fds.find(fd);
        if (it == self(h).fds.end()) return false;
        it->second = flags;
        return true;
    };
    fd_support_.unregister_fd = [](const clap_host_t* h, int fd) {
        self(h).note_call();
        return self(h).fds.erase(fd) == 1;
    };
    gui_.resize_hints_changed = [](const clap_host_t* h) { self(h).note_call(); };
    gui_.request_resize = [](const clap_host_t* h, std::uint32_t, std::uint32_t) {
        self(h).note_call();
        return false;
    };
    gui_.request_show = [](const clap_host_t* h) {
        self(h).note_call();
        return false;
    };
    gui_.request_hide = [](const clap_host_t* h) {
        self(h).note_call();
        return false;
    };
    gui_.closed = [](const clap_host_t* h, bool) { self(h).note_call(); };
    state_.mark_dirty = [](const clap_host_t* h) { self(h).note_call(); };
    audio_ports_.is_rescan_flag_supported = [](const clap_host_t* h, std::uint32_t) {
        self(h).note_call();
        return true;
    };
    audio_ports_.rescan = [](const clap_host_t* h, std::uint32_t) { self(h).note_call(); };
    audio_ports_config_.rescan = [](const clap_host_t* h) { self(h).note_call(); };
    remote_controls_.changed = [](const clap_host_t* h) { self(h).note_call(); };
    remote_controls_.suggest_page = [](const clap_host_t* h, clap_id) { self(h).note_call(); };
    tail_.changed = [](const clap_host_t* h) { self(h).note_call(); };
}

// The lookup itself counts as a host call. The offer flags are read at each query, and an
// extension switched off gets the same null answer as an unknown id.
const void* TestHost::get_extension(const clap_host_t* h, const char* id) {
    TestHost& host = self(h);
    host.note_call();
    // A std::string must not be built from a null pointer, hence the check; with it, the
    // comparisons below compare text and not addresses.
    const std::string name = id != nullptr ? id : "";
    if (name == CLAP_EXT_THREAD_CHECK) return host.offer_thread_check ? &host.thread_check_ : nullptr;
    if (name == CLAP_EXT_PARAMS) return &host.params_;
    if (name == CLAP_EXT_TIMER_SUPPORT) return host.offer_timer_support ? &host.timer_support_ : nullptr;
    if (name == CLAP_EXT_POSIX_FD_SUPPORT) return host.offer_posix_fd_support ? &host.fd_support_ : nullptr;
    if (name == CLAP_EXT_GUI) return &host.gui_;
    if (name == CLAP_EXT_STATE) return &host.state_;
    if (name == CLAP_EXT_AUDIO_PORTS) return &host.audio_ports_;
    if (name == CLAP_EXT_AUDIO_PORTS_CONFIG) return &host.audio_ports_config_;
    if (name == CLAP_EXT_REMOTE_CONTROLS) return &host.remote_controls_;
    if (name == CLAP_EXT_TAIL) return &host.tail_;
    return nullptr;
}

// ---- plug-in handle ---------------------------------------------------------------------------------

PluginHandle::PluginHandle(TestHost& host, ClapModule& module) {
    plugin_ = module.factory().create_plugin(&module.factory(), host.clap(), plugin_id().c_str());
    if (plugin_ == nullptr) throw std::runtime_error("create_plugin failed");
    if (!plugin_->init(plugin_)) throw std::runtime_error("plugin init failed");
}

// CLAP wants processing stopped before deactivation and deactivation before destroy. The flags
// skip the steps that do not apply, so a test may end in any state the shortcuts left.
PluginHandle::~PluginHandle() {
    if (processing_) plugin_->stop_processing(plugin_);
    if (active_) plugin_->deactivate(plugin_);
    plugin_->destroy(plugin_);
}

const clap_plugin_params_t& PluginHandle::params() const {
    const auto* p = ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (p == nullptr) throw std::runtime_error("no params extension");
    return *p;
}

const clap_plugin_state_t& PluginHandle::state() const {
    const auto* s = ext<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (s == nullptr) throw std::runtime_error("no state extension");
    return *s;
}

void PluginHandle::activate(double sample_rate, std::uint32_t max_frames) {
    // On refusal ASSERT_TRUE records a fatal failure and returns from this method only: active_
    // stays false, the destructor will not deactivate, and the calling test goes on. start() works
    // the same way with processing_.
    ASSERT_TRUE(plugin_->activate(plugin_, sample_rate, 1, max_frames));
    active_ = true;
}

void PluginHandle::start() {
    ASSERT_TRUE(plugin_->start_processing(plugin_));
    processing_ = true;
}

void PluginHandle::stop() {
    plugin_->stop_processing(plugin_);
    processing_ = false;
}

void PluginHandle::deactivate() {
    if (processing_) stop();
    plugin_->deactivate(plugin_);
    active_ = false;
}

// Scans by index and returns the first exact match of the display name. An index whose get_info
// fails is passed over.
clap_id PluginHandle::param_id(const std::string& name) const {
    const auto& p = params();
    for (std::uint32_t i = 0; i < p.count(plugin_); ++i) {
        clap_param_info_t info{};
        if (p.get_info(plugin_, i, &info) && name == info.name) return info.id;
    }
    throw std::runtime_error("no parameter named " + name);
}

double PluginHandle::value(clap_id id) const {
    double v = -1.0;
    if (!params().get_value(plugin_, id, &v)) throw std::runtime_error("get_value failed");
    return v;
}

std::string PluginHandle::text(clap_id id, double value) const {
    char buffer[CLAP_NAME_SIZE] = {};
    if (!params().value_to_text(plugin_, id, value, buffer, sizeof buffer)) return "<refused>";
    return buffer;
}

// ---- events -----------------------------------------------------------------------------------------

namespace {
// The struct's field order is size, time, space, type, flags, which differs from the parameter
// order here. `size` must be that of the whole event, not of the header alone.
clap_event_header_t header(std::uint32_t size, std::uint16_t type, std::uint32_t time) {
    return clap_event_header_t{size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}
}  // namespace

clap_event_param_value_t value_event(clap_id id, double value, std::uint32_t time) {
    clap_event_param_value_t e{};
    e.header = header(sizeof e, CLAP_EVENT_PARAM_VALUE, time);
    e.param_id = id;
    // With no cookie the plug-in has to find the parameter by param_id. The -1 values below are
    // CLAP's wildcards, so the event addresses the parameter as a whole and no single note, port,
    // channel or key.
    e.cookie = nullptr;
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    return e;
}

clap_event_param_mod_t mod_event(clap_id id, double amount, std::uint32_t time) {
    clap_event_param_mod_t e{};
    e.header = header(sizeof e, CLAP_EVENT_PARAM_MOD, time);
    e.param_id = id;
    e.cookie = nullptr;
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.amount = amount;
    return e;
}

clap_event_transport_t transport_event(std::uint32_t time) {
    clap_event_transport_t e{};
    e.header = header(sizeof e, CLAP_EVENT_TRANSPORT, time);
    e.flags = CLAP_TRANSPORT_IS_PLAYING;
    e.tempo = 120.0;
    e.tsig_num = 4;
    e.tsig_denom = 4;
    return e;
}

// Events are handed out in the order they were added; nothing here sorts them by time.
InputEvents::InputEvents() {
    list_.ctx = this;
    list_.size = [](const clap_input_events_t* list) {
        return static_cast<std::uint32_t>(static_cast<const InputEvents*>(list->ctx)->events_.size());
    };
    list_.get = [](const clap_input_events_t* list, std::uint32_t index) -> const clap_event_header_t* {
        const auto& events = static_cast<const InputEvents*>(list->ctx)->events_;
        if (index >= events.size()) return nullptr;
        // Points into that event's own byte vector, whose storage stays put when later additions
        // make the outer vector grow.
        return reinterpret_cast<const clap_event_header_t*>(events[index].data());
    };
}

OutputEvents::OutputEvents() {
    list_.ctx = this;
    list_.try_push = [](const clap_output_events_t* list, const clap_event_header_t* event) {
        auto& self = *static_cast<OutputEvents*>(list->ctx);
        // Keeps a copy of the fields, since the plug-in's event need not outlive the call. Types
        // not handled below keep CLAP_INVALID_ID and 0.0, and a gesture has an id but no value.
        OutputEvent out;
        out.type = event->type;
        out.time = event->time;
        if (event->type == CLAP_EVENT_PARAM_VALUE) {
            const auto* e = reinterpret_cast<const clap_event_param_value_t*>(event);
            out.param_id = e->param_id;
            out.value = e->value;
        } else if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                   event->type == CLAP_EVENT_PARAM_GESTURE_END) {
            out.param_id = reinterpret_cast<const clap_event_param_gesture_t*>(event)->param_id;
        }
        self.events.push_back(out);
        return true;
    };
}

// ---- streams ----------------------------------------------------------------------------------------

MemoryOStream::MemoryOStream(std::size_t chunk) : chunk_(chunk) {
    stream_.ctx = this;
    stream_.write = [](const clap_ostream_t* s, const void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<MemoryOStream*>(s->ctx);
        // Calls are counted only while fail_after_calls is set. With 2, the first two calls
        // succeed, and the third and later ones return -1.
        if (self.fail_after_calls >= 0 && self.calls_++ >= self.fail_after_calls) return -1;
        // A short write is legal in CLAP, so a small chunk tests that the plug-in loops: 10 bytes
        // with a chunk of 4 arrive as 4, 4 and 2.
        const std::size_t n = std::min<std::uint64_t>(size, self.chunk_);
        self.bytes.append(static_cast<const char*>(buffer), n);
        return static_cast<std::int64_t>(n);
    };
}

MemoryIStream::MemoryIStream(std::string data, std::size_t chunk, std::int64_t fail_at)
    : data_(std::move(data)), chunk_(chunk), fail_at_(fail_at) {
    stream_.ctx = this;
    stream_.read = [](const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<MemoryIStream*>(s->ctx);
        ++self.read_calls;
        // Testing this first also keeps the subtraction for fail_at_ below from wrapping. With 10
        // bytes, a chunk of 4 and fail_at 6, large reads give 4, then 2, then -1.
        if (self.fail_at_ >= 0 && self.position_ >= static_cast<std::size_t>(self.fail_at_)) return -1;
        // position_ never passes the end of the data, so the remainder is at least 0; once it is 0
        // the read returns 0, which means end of stream.
        std::size_t n = std::min<std::uint64_t>({size, self.chunk_, self.data_.size() - self.position_});
        if (self.fail_at_ >= 0) n = std::min(n, static_cast<std::size_t>(self.fail_at_) - self.position_);
        std::memcpy(buffer, self.data_.data() + self.position_, n);
        self.position_ += n;
        return static_cast<std::int64_t>(n);
    };
}

// ---- audio ------------------------------------------------------------------------------------------

AudioBlock::AudioBlock(std::uint32_t channels, std::uint32_t frames)
    : in(channels, std::vector<float>(frames, 0.0f)), out(channels, std::vector<float>(frames, 0.0f)) {}

// The returned record points into this block's members, so the block must outlive its use. Each
// call rebuilds the same pointer arrays, which takes in channels resized since the last call and
// also affects records returned earlier.
clap_process_t AudioBlock::process(const clap_input_events_t* in_events,
                                   const clap_output_events_t* out_events, std::uint32_t frames) {
    in_ptrs_.clear();
    out_ptrs_.clear();
    for (auto& c : in) in_ptrs_.push_back(c.data());
    for (auto& c : out) out_ptrs_.push_back(c.data());
    in_buffer_ = clap_audio_buffer_t{};
    in_buffer_.data32 = in_ptrs_.data();
    in_buffer_.channel_count = static_cast<std::uint32_t>(in.size());
    // Starting from zeros drops what a plug-in may have written here during an earlier call, such
    // as constant_mask.
    out_buffer_ = clap_audio_buffer_t{};
    out_buffer_.data32 = out_ptrs_.data();
    out_buffer_.channel_count = static_cast<std::uint32_t>(out.size());

    clap_process_t p{};
    p.steady_time = -1;
    // UINT32_MAX stands for the whole length of the first output channel, or 0 without channels.
    // An explicit 0 is kept and gives an empty block; other counts are not checked against the
    // buffers, so the caller must stay within them.
    p.frames_count =
        frames == UINT32_MAX ? static_cast<std::uint32_t>(out.empty() ? 0 : out[0].size()) : frames;
    p.transport = nullptr;
    p.audio_inputs = &in_buffer_;
    p.audio_outputs = &out_buffer_;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = in_events != nullptr ? in_events : empty_in_.get();
    // sink_ belongs to the block and is not cleared here, so events pushed to it add up over
    // calls.
    p.out_events = out_events != nullptr ? out_events : sink_.get();
    return p;
}

}  // namespace orvella::test
