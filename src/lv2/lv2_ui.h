#pragma once
// The LV2 UI (ui:X11UI): the same editor as in every host, in a child of the host's window
// (ui:parent), driven from the host's ui:idleInterface calls on the UI thread; it keeps no timer or
// thread of its own.
//
// Values: the UI holds its own parameter set, which the host's port_event calls keep up to date, so
// it works whether or not it shares a process with the plug-in. The editor's gestures become port
// writes, framed by ui:touch grab and release where the host offers it; the UI's own parameters take
// the written value at once, so the panel follows a drag even in hosts that do not echo it back.
//
// Live picture: through instance-access the editor reads the plug-in's own output peak, sample rate
// and analyser ring. Without it the panel shows no live spectrum and no peak (the ring stays silent),
// and draws the response at the rate from the host's param:sampleRate option, else at 48 kHz.
//
// [UI thread] Every call, from instantiate to cleanup.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <string>

#include "editor/panel_editor.h"
#include "framework/gui_context.h"
#include "lv2/bypass_ports.h"
#include "lv2/lv2_ports.h"

namespace orvella::lv2 {

// What instantiate found in the host's features.
struct UiFeatures {
    NativeHandle parent = 0;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    void* plugin_instance = nullptr;  // instance-access
    float scale = 1.0f;               // ui:scaleFactor
    float sample_rate = 0.0f;         // param:sampleRate; 0 when not given

    static UiFeatures read(const LV2_Feature* const* features);
};

class Lv2Ui final : public GuiContext {
  public:
    // Opens the editor in the parent window. Null, with the reason in `error`, when it cannot
    // (no parent, no display, a plug-in URI that is not ours).
    static std::unique_ptr<Lv2Ui> create(const char* plugin_uri, LV2UI_Write_Function write,
                                         LV2UI_Controller controller, const UiFeatures& features,
                                         std::string& error);
    ~Lv2Ui() override;
    Lv2Ui(const Lv2Ui&) = delete;
    Lv2Ui& operator=(const Lv2Ui&) = delete;

    // The X11 window the host embeds.
    LV2UI_Widget widget() const;
    // A value of one of our ports from the host; audio ports and other formats are ignored.
    void port_event(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
    // One turn of the editor's loop: waiting events, then its frame tick. Non-zero once the window
    // has gone (the host should stop calling).
    int idle();

    // GuiContext: the editor's gestures, as port writes.
    void begin_set_parameter(std::uint32_t param_index) override;
    void set_parameter_normalised(std::uint32_t param_index, float normalised) override;
    void end_set_parameter(std::uint32_t param_index) override;

    // What the panel shows, for inspection.
    const PluginShares& shares() const { return shares_; }

  private:
    Lv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller, const UiFeatures& features,
          PluginShares shares);
    // Takes a value of either bypass port, and shows what the two make; false for every other port.
    bool show_bypass(std::uint32_t port, float value);

    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2UI_Touch* touch_;
    PluginShares shares_;
    PanelEditor editor_;
    EditorHandle handle_;
    // The two ports behind the panel's Bypass switch, as for the plug-in.
    BypassPorts bypass_ports_;
};

}  // namespace orvella::lv2
