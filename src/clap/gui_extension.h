#pragma once
// The editor embedded in a host's window, in the window system this build was made for. Everything
// runs on the host's main thread. Where the window system needs the host's loop (X11), the editor
// ticks from the host's timer and reads its events when the host reports the window's descriptor
// readable (or at each tick when the host cannot watch descriptors). Elsewhere (Win32) the window
// ticks itself through the host's message loop and needs neither.

#include <clap/ext/gui.h>

#include <cstdint>
#include <memory>

#include "clap/clap_abi_additions.h"
#include "editor/panel_editor.h"

namespace orvella {

class PluginInstance;

class GuiExtension {
  public:
    static constexpr std::uint32_t TICK_MS = 15;

    explicit GuiExtension(PluginInstance& owner);
    ~GuiExtension();
    GuiExtension(const GuiExtension&) = delete;
    GuiExtension& operator=(const GuiExtension&) = delete;

    // [main-thread] all of them
    bool is_api_supported(const char* api, bool is_floating) const;
    bool create(const char* api, bool is_floating);
    void destroy();
    bool set_scale(double scale);
    bool get_size(std::uint32_t* width, std::uint32_t* height) const;
    bool set_size(std::uint32_t width, std::uint32_t height) const;
    bool set_parent(const clap_window_t* window);
    bool show();
    bool hide();
    void on_timer(clap_id timer_id);
    void on_fd(int fd, clap_posix_fd_flags_t flags);

  private:
    struct Session;

    // Stops watching a shell whose window went away on its own and tells the host once.
    void notice_closed_window();

    PluginInstance& owner_;
    std::unique_ptr<PanelEditor> editor_;  // one per instance, made with it
    std::unique_ptr<Session> session_;     // from create to destroy
};

}  // namespace orvella
