/*
 * Routes CLAP's C callbacks to one PluginInstance and keeps that instance's lifecycle. The record
 * given to the host carries the instance's address in plugin_data, and the callbacks turn it back
 * into an object. init comes first, then activate, then start_processing; stop_processing and
 * deactivate undo the last two in reverse, and the cycle may repeat. active_ changes on the main
 * thread and gates the audio calls, while processing_ is atomic because both threads use it.
 * Saving, loading and host value reads go through state_.
 */
#include "clap/plugin_instance.h"

#include <cstring>

#include "clap/descriptor.h"
#include "clap/extensions.h"
#include "clap/gui_extension.h"
#include "clap/state_stream.h"
#include "framework/flush_to_zero.h"
#include "plugin/host_block.h"
#include "window/platform_window.h"

namespace orvella {

namespace {

PluginInstance* self(const clap_plugin_t* plugin) {
    return PluginInstance::from(plugin);
}

bool plugin_init(const clap_plugin_t* plugin) {
    PluginInstance* p = self(plugin);
    return p != nullptr && p->init();
}

// The record is a member of the instance, so the host's pointer is dead once this returns.
void plugin_destroy(const clap_plugin_t* plugin) {
    delete self(plugin);
}

bool plugin_activate(const clap_plugin_t* plugin, double sample_rate, std::uint32_t min_frames,
                     std::uint32_t max_frames) {
    PluginInstance* p = self(plugin);
    return p != nullptr && p->activate(sample_rate, min_frames, max_frames);
}

void plugin_deactivate(const clap_plugin_t* plugin) {
    if (PluginInstance* p = self(plugin)) p->deactivate();
}

bool plugin_start_processing(const clap_plugin_t* plugin) {
    PluginInstance* p = self(plugin);
    return p != nullptr && p->start_processing();
}

void plugin_stop_processing(const clap_plugin_t* plugin) {
    if (PluginInstance* p = self(plugin)) p->stop_processing();
}

void plugin_reset(const clap_plugin_t* plugin) {
    if (PluginInstance* p = self(plugin)) p->reset();
}

clap_process_status plugin_process(const clap_plugin_t* plugin, const clap_process_t* process) {
    PluginInstance* p = self(plugin);
    // Both pointers are checked before the dereference below; a null one is reported as a
    // processing error.
    if (p == nullptr || process == nullptr) return CLAP_PROCESS_ERROR;
    return p->process(*process);
}

const void* plugin_get_extension(const clap_plugin_t* plugin, const char* id) {
    const PluginInstance* p = self(plugin);
    return p != nullptr ? p->extension(id) : nullptr;
}

void plugin_on_main_thread(const clap_plugin_t* /*plugin*/) {}

}  // namespace

// The bridge refers to parameters inside plugin_object_, which works because plugin_object_ is
// declared before bridge_ and is therefore built first and destroyed last. Keep that order in the
// class.
PluginInstance::PluginInstance(const clap_host_t* host) : host_(host), bridge_(*plugin_object_.params()) {
    // Creation must not call the host: extensions are looked up in init.
    plugin_.desc = &plugin_descriptor();
    plugin_.plugin_data = this;
    plugin_.init = plugin_init;
    plugin_.destroy = plugin_destroy;
    plugin_.activate = plugin_activate;
    plugin_.deactivate = plugin_deactivate;
    plugin_.start_processing = plugin_start_processing;
    plugin_.stop_processing = plugin_stop_processing;
    plugin_.reset = plugin_reset;
    plugin_.process = plugin_process;
    plugin_.get_extension = plugin_get_extension;
    plugin_.on_main_thread = plugin_on_main_thread;
}

PluginInstance::~PluginInstance() {
    // A host that destroys without closing down still gets an orderly end.
    gui_.reset();
    // Has to happen here, while state_ and the plug-in object still exist, because deactivate uses
    // the hand-off.
    if (active_) deactivate();
}

PluginInstance* PluginInstance::from(const clap_plugin_t* plugin) {
    if (plugin == nullptr || plugin->plugin_data == nullptr) return nullptr;
    return static_cast<PluginInstance*>(plugin->plugin_data);
}

bool PluginInstance::init() {
    // The thread rules need the host before the assertion on the next line can consult them.
    threads_.bind(host_);
    ORVELLA_ASSERT_MAIN_THREAD(threads_);
    // A repeated init succeeds without doing anything; running on would replace gui_ and destroy
    // an editor that may be open.
    if (initialised_) return true;
    if (host_->get_extension != nullptr)
        host_params_ = static_cast<const clap_host_params_t*>(host_->get_extension(host_, CLAP_EXT_PARAMS));
    gui_ = std::make_unique<GuiExtension>(*this);
    initialised_ = true;
    return true;
}

bool PluginInstance::activate(double sample_rate, std::uint32_t /*min_frames*/,
                              std::uint32_t /*max_frames*/) {
    ORVELLA_ASSERT_MAIN_THREAD(threads_);
    // Activation needs a finished init and must be paired with deactivate: a second call in a row
    // is refused and leaves the running rate as it was.
    if (!initialised_ || active_) return false;
    if (!accepts_sample_rate(sample_rate)) return false;
    // The rate is kept because a state applied later, from process or flush, needs it again.
    sample_rate_ = static_cast<float>(sample_rate);
    start_at_rate(plugin_object_, sample_rate_);
    active_ = true;
    return true;
}

void PluginInstance::deactivate() {
    ORVELLA_ASSERT_MAIN_THREAD(threads_);
    if (!active_) return;
    // Cleared here as well as in stop_processing: if a host skipped that call, a flag left true
    // would make start_processing refuse after the next activate.
    processing_.store(false, std::memory_order_relaxed);
    active_ = false;
    // With active_ now false, neither process nor flush picks up a waiting load, so the hand-off
    // is settled here.
    state_.settle();
}

bool PluginInstance::start_processing() {
    ORVELLA_ASSERT_AUDIO_THREAD(threads_);
    if (!active_ || processing_.load(std::memory_order_relaxed)) return false;
    // Relaxed order is enough because the flag stands alone: no other data is published through
    // it.
    processing_.store(true, std::memory_order_relaxed);
    return true;
}

void PluginInstance::stop_processing() {
    ORVELLA_ASSERT_AUDIO_THREAD(threads_);
    processing_.store(false, std::memory_order_relaxed);
}

void PluginInstance::reset() {
    ORVELLA_ASSERT_AUDIO_THREAD(threads_);
    if (!active_) return;
    FlushToZeroGuard ftz;
    plugin_object_.reset();
}

// Reads no member of the instance, so it can be called from any thread. An unknown ID gives null.
const void* PluginInstance::extension(const char* id) const {
    if (id == nullptr) return nullptr;
    const auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };
    if (is(CLAP_EXT_PARAMS)) return &PARAMS_EXTENSION;
    if (is(CLAP_EXT_STATE)) return &STATE_EXTENSION;
    if (is(CLAP_EXT_AUDIO_PORTS)) return &AUDIO_PORTS_EXTENSION;
    if (is(CLAP_EXT_AUDIO_PORTS_CONFIG)) return &AUDIO_PORTS_CONFIG_EXTENSION;
    if (is(CLAP_EXT_LATENCY)) return &LATENCY_EXTENSION;
    if (is(CLAP_EXT_TAIL)) return &TAIL_EXTENSION;
    if (is(CLAP_EXT_RENDER)) return &RENDER_EXTENSION;
    if (is(CLAP_EXT_REMOTE_CONTROLS) || is(CLAP_EXT_REMOTE_CONTROLS_COMPAT))
        return &REMOTE_CONTROLS_EXTENSION;
    if (is(CLAP_EXT_GUI)) return &GUI_EXTENSION;
    // The editor's timer and descriptor callbacks come through these two, where it lives on the
    // host's loop; a window that drives itself needs neither.
    if (WINDOW_SYSTEM.needs_host_loop) {
        if (is(CLAP_EXT_TIMER_SUPPORT)) return &TIMER_SUPPORT_EXTENSION;
        if (is(CLAP_EXT_POSIX_FD_SUPPORT)) return &POSIX_FD_SUPPORT_EXTENSION;
    }
    return nullptr;
}

std::optional<double> PluginInstance::host_value(clap_id id) const {
    ORVELLA_ASSERT_MAIN_THREAD(threads_);
    const auto index = bridge_.index_of(id);
    if (!index) return std::nullopt;
    // Takes the plain value from the hand-off, not from the parameter, which may still hold the
    // old value while a loaded state waits for the audio side.
    return bridge_.host_value(plugin_object_.params()->at(*index), state_.read_back_plain(*index));
}

bool PluginInstance::save_state(const clap_ostream_t* stream) const {
    ORVELLA_ASSERT_MAIN_THREAD(threads_);
    if (stream == nullptr) return false;
    return write_all(*stream, state_.save());
}

bool PluginInstance::load_state(const clap_istream_t* stream) {
    ORVELLA_ASSERT_MAIN_THREAD(threads_);
    if (stream == nullptr) return false;
    const auto bytes = read_all(*stream);
    // A failed read stops here and leaves the state untouched. active_ tells the hand-off whether
    // the audio side has to apply the load.
    return bytes && state_.load(*bytes, active_);
}

bool PluginInstance::select_layout(clap_id config_id) {
    ORVELLA_ASSERT_MAIN_THREAD(threads_);
    // The ID doubles as the index into AUDIO_LAYOUTS, hence the range check. The layout must stay
    // fixed while active, since process compares the host's buffers with its channel count.
    if (active_ || config_id >= AUDIO_LAYOUTS.size()) return false;
    layout_index_ = config_id;
    return true;
}

}  // namespace orvella
