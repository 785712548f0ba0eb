// The extension records other than the editor's: each entry finds its instance and forwards.
// Calls on a record that is not ours, or with null arguments, fail cleanly.

#include "clap/extensions.h"

#include <string_view>

#include "clap/plugin_instance.h"
#include "clap/remote_controls.h"

namespace orvella {

namespace {

// Makes no thread check, so an entry that calls this directly instead of main_thread_self asserts
// nothing by itself about where it runs.
PluginInstance* self(const clap_plugin_t* plugin) {
    return PluginInstance::from(plugin);
}

// The instance behind a call that hosts may make only on the main thread.
PluginInstance* main_thread_self(const clap_plugin_t* plugin) {
    PluginInstance* p = self(plugin);
    // The thread record belongs to the instance, so the null test has to come first. A null result
    // is passed on, and each caller turns it into its own failure value: false or a count of 0.
    if (p != nullptr) ORVELLA_ASSERT_MAIN_THREAD(p->threads());
    return p;
}

// ---- params ----

std::uint32_t params_count(const clap_plugin_t* plugin) {
    PluginInstance* p = main_thread_self(plugin);
    return p != nullptr ? p->params().count() : 0;
}

// Parameters are picked by index here; the value and text calls below take the CLAP ID, a hash of
// the string ID, and the two must not be mixed.
bool params_get_info(const clap_plugin_t* plugin, std::uint32_t index, clap_param_info_t* info) {
    PluginInstance* p = main_thread_self(plugin);
    return p != nullptr && p->params().info(index, info);
}

bool params_get_value(const clap_plugin_t* plugin, clap_id id, double* value) {
    PluginInstance* p = main_thread_self(plugin);
    if (p == nullptr || value == nullptr) return false;
    // An empty result makes the call fail with the host's variable left as it was.
    const auto v = p->host_value(id);
    if (!v) return false;
    *value = *v;
    return true;
}

bool params_value_to_text(const clap_plugin_t* plugin, clap_id id, double value, char* out,
                          std::uint32_t size) {
    PluginInstance* p = main_thread_self(plugin);
    return p != nullptr && p->params().value_to_text(id, value, out, size);
}

bool params_text_to_value(const clap_plugin_t* plugin, clap_id id, const char* text, double* value) {
    PluginInstance* p = main_thread_self(plugin);
    if (p == nullptr || text == nullptr || value == nullptr) return false;
    // Building the view measures the text up to its terminating null, which is why a null pointer
    // has to be turned away before this.
    const auto v = p->params().text_to_value(id, std::string_view(text));
    if (!v) return false;
    *value = *v;
    return true;
}

void params_flush(const clap_plugin_t* plugin, const clap_input_events_t* in,
                  const clap_output_events_t* out) {
    // main_thread_self would not do here, because an active plug-in is flushed from the audio
    // thread and the main-thread assertion would not hold. The active state only picks which
    // assertion applies; the same flush runs either way.
    PluginInstance* p = self(plugin);
    if (p == nullptr) return;
    // [active ? audio-thread : main-thread]
    if (p->is_active()) {
        ORVELLA_ASSERT_AUDIO_THREAD(p->threads());
    } else {
        ORVELLA_ASSERT_MAIN_THREAD(p->threads());
    }
    p->flush(in, out);
}

// ---- state ----

bool state_save(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    PluginInstance* p = self(plugin);
    // False covers both a record that is not ours and a save that failed, and the host cannot tell
    // them apart. state_load answers in the same way.
    return p != nullptr && p->save_state(stream);
}

bool state_load(const clap_plugin_t* plugin, const clap_istream_t* stream) {
    PluginInstance* p = self(plugin);
    return p != nullptr && p->load_state(stream);
}

// ---- audio ports and their two layouts ----

std::uint32_t ports_count(const clap_plugin_t* plugin, bool /*is_input*/) {
    // Both sides have one port in every layout, so the side makes no difference. The 1 has to
    // agree with audio_port_info, which accepts index 0 alone.
    return main_thread_self(plugin) != nullptr ? 1 : 0;
}

bool ports_get(const clap_plugin_t* plugin, std::uint32_t index, bool is_input,
               clap_audio_port_info_t* info) {
    PluginInstance* p = main_thread_self(plugin);
    // The channel counts come from this instance's own layout, whereas configs_get describes any
    // entry of the table and needs the instance only to accept the call.
    return p != nullptr && audio_port_info(p->layout(), index, is_input, info);
}

std::uint32_t configs_count(const clap_plugin_t* plugin) {
    // The same table size bounds the index in audio_ports_config, so each index below this count
    // can be described.
    return main_thread_self(plugin) != nullptr ? static_cast<std::uint32_t>(AUDIO_LAYOUTS.size()) : 0;
}

bool configs_get(const clap_plugin_t* plugin, std::uint32_t index, clap_audio_ports_config_t* config) {
    return main_thread_self(plugin) != nullptr && audio_ports_config(index, config);
}

bool configs_select(const clap_plugin_t* plugin, clap_id config_id) {
    PluginInstance* p = self(plugin);
    // config_id is the number audio_ports_config gave out, a position in AUDIO_LAYOUTS. Whether
    // the change is accepted is for select_layout to decide.
    return p != nullptr && p->select_layout(config_id);
}

// ---- latency, tail, render ----

std::uint32_t latency_get(const clap_plugin_t* /*plugin*/) {
    // Zero tells the host that it has no delay to compensate for. No instance is looked up, so the
    // answer is the same for any record.
    return 0;
}

// The filters ring out within a block or two; hosts need not keep feeding silence.
std::uint32_t tail_get(const clap_plugin_t* /*plugin*/) {
    return 0;
}

bool render_has_hard_realtime_requirement(const clap_plugin_t* /*plugin*/) {
    // Leaves the host free to render faster or slower than real time, in keeping with render_set,
    // which accepts the offline mode.
    return false;
}

// Rendering is the same in both modes.
bool render_set(const clap_plugin_t* plugin, clap_plugin_render_mode mode) {
    // The mode is checked but not stored; a value other than these two is refused.
    return main_thread_self(plugin) != nullptr &&
           (mode == CLAP_RENDER_REALTIME || mode == CLAP_RENDER_OFFLINE);
}

// ---- remote controls ----

std::uint32_t remote_count(const clap_plugin_t* plugin) {
    return main_thread_self(plugin) != nullptr ? remote_controls_page_count() : 0;
}

bool remote_get(const clap_plugin_t* plugin, std::uint32_t page_index, clap_remote_controls_page_t* page) {
    // The pages do not depend on the instance, which only decides whether the call is answered.
    return main_thread_self(plugin) != nullptr && remote_controls_page(page_index, page);
}

}  // namespace

// The records hold nothing but functions, so one copy serves every instance and the clap_plugin_t
// argument tells them apart. The entries are matched by position, so their order must follow the
// members of the CLAP struct, here and in the records below.
const clap_plugin_params_t PARAMS_EXTENSION = {params_count,         params_get_info,      params_get_value,
                                               params_value_to_text, params_text_to_value, params_flush};
const clap_plugin_state_t STATE_EXTENSION = {state_save, state_load};
const clap_plugin_audio_ports_t AUDIO_PORTS_EXTENSION = {ports_count, ports_get};
const clap_plugin_audio_ports_config_t AUDIO_PORTS_CONFIG_EXTENSION = {configs_count, configs_get,
                                                                       configs_select};
const clap_plugin_latency_t LATENCY_EXTENSION = {latency_get};
const clap_plugin_tail_t TAIL_EXTENSION = {tail_get};
const clap_plugin_render_t RENDER_EXTENSION = {render_has_hard_realtime_requirement, render_set};
const clap_plugin_remote_controls_t REMOTE_CONTROLS_EXTENSION = {remote_count, remote_get};

}  // namespace orvella
