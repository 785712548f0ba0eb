#pragma once
// One plug-in instance as a CLAP host drives it: CLAP's lifecycle, process and flush calls, events
// and streams translated onto the host core (timed changes, gesture drain, state hand-off), the
// editor's gestures as output events, and the extension records.

#include <clap/ext/params.h>
#include <clap/host.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "clap/audio_ports.h"
#include "clap/param_bridge.h"
#include "clap/thread_rules.h"
#include "framework/gesture_queue.h"
#include "plugin/eq_plugin.h"
#include "plugin/state_handoff.h"

namespace orvella {

class GuiExtension;

class PluginInstance {
  public:
    explicit PluginInstance(const clap_host_t* host);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    const clap_plugin_t* clap_plugin() const { return &plugin_; }
    // The instance behind a plug-in record of ours; null for a null record or one not set up.
    static PluginInstance* from(const clap_plugin_t* plugin);

    // ---- lifecycle ----
    bool init();  // [main-thread]
    bool activate(double sample_rate, std::uint32_t min_frames,
                  std::uint32_t max_frames);                     // [main-thread & !active]
    void deactivate();                                           // [main-thread & active]
    bool start_processing();                                     // [audio-thread & active & !processing]
    void stop_processing();                                      // [audio-thread & active & processing]
    void reset();                                                // [audio-thread & active]
    clap_process_status process(const clap_process_t& process);  // [audio-thread & active & processing]
    const void* extension(const char* id) const;                 // [thread-safe]

    // ---- parameters ----
    ParamBridge& params() { return bridge_; }
    // The value hosts read back, in host units: a state loaded but not yet applied by the audio
    // side already answers for the parameters it names. [main-thread]
    std::optional<double> host_value(clap_id id) const;
    // Applies host events and the editor's pending gestures outside processing.
    // [active ? audio-thread : main-thread]
    void flush(const clap_input_events_t* in, const clap_output_events_t* out);

    // ---- state ----  [main-thread]
    // Through the state hand-off: while the instance is active a load is only read and checked
    // here, and the audio side applies it whole at the start of its next block or flush.
    bool save_state(const clap_ostream_t* stream) const;
    bool load_state(const clap_istream_t* stream);

    // ---- ports ----  [main-thread]
    const AudioLayout& layout() const { return AUDIO_LAYOUTS[layout_index_]; }
    bool select_layout(clap_id config_id);  // [main-thread & !active]

    // ---- editor side ----
    const clap_host_t* host() const { return host_; }
    const ThreadRules& threads() const { return threads_; }
    EqPlugin& plugin() { return plugin_object_; }
    GuiContext& gui_context() { return gui_context_; }
    // Sends gestures a full queue held back; true when nothing is held any more. [main-thread]
    bool retry_gestures() { return queued_gestures_.retry_pending(); }
    bool is_active() const { return active_; }
    // The editor's embedding; null before init.
    GuiExtension* gui() { return gui_.get(); }

  private:
    // Forwards the editor's gestures into the queue and asks the host for a flush while it is not
    // processing, so that the values reach the plug-in and the host's automation promptly.
    class HostGuiContext final : public GuiContext {
      public:
        explicit HostGuiContext(PluginInstance& owner) : owner_(owner) {}
        void begin_set_parameter(std::uint32_t index) override;
        void set_parameter_normalised(std::uint32_t index, float normalised) override;
        void end_set_parameter(std::uint32_t index) override;

      private:
        void request_flush();
        PluginInstance& owner_;
    };

    // Applies the editor's queued gestures, reporting them as output events when `out` takes any.
    void drain_gestures(const clap_output_events_t* out);

    clap_plugin_t plugin_{};
    const clap_host_t* host_;
    const clap_host_params_t* host_params_ = nullptr;
    ThreadRules threads_;

    EqPlugin plugin_object_;
    ParamBridge bridge_;
    GestureQueue gestures_;
    QueuedGuiContext<EqParams::COUNT> queued_gestures_{gestures_};
    HostGuiContext gui_context_{*this};
    std::unique_ptr<GuiExtension> gui_;

    std::uint32_t layout_index_ = 0;  // the port configuration's ID
    bool initialised_ = false;
    bool active_ = false;
    std::atomic<bool> processing_{false};
    float sample_rate_ = 48000.0f;
    StateHandOff state_{plugin_object_};
};

}  // namespace orvella
