#include "standalone/editor_session.h"

#include <cstdlib>
#include <string_view>

#include "editor/panel_editor.h"
#include "window/platform_window.h"
#include "window/wake_signal.h"

namespace orvella {
namespace {

using EditorGuiContext = QueuedGuiContext<EqParams::COUNT>;

class WindowSession final : public EditorSession {
  public:
    WindowSession(std::unique_ptr<PanelEditor> editor, std::shared_ptr<EditorGuiContext> gui,
                  EditorHandle handle, StopSignal& stop)
        : editor_(std::move(editor)),
          gui_(std::move(gui)),
          handle_(std::move(handle)),
          stop_(stop),
          wake_(handle_.shell()->wake_signal()) {
        // A stop from anywhere (a signal handler included) closes the window, which ends `run`.
        stop_.forward_to(&close_window, wake_.get());
    }

    ~WindowSession() override { stop_.forward_to(nullptr, nullptr); }

    void run() override {
        PlatformWindow& shell = *handle_.shell();
        // A stop requested before the window could hear of it.
        if (stop_.requested()) shell.close();
        // The window's own loop, plus one duty of ours per tick: resending editor changes that a full
        // queue held back, so the last value arrives even when the user has stopped moving.
        shell.run([this] { gui_->retry_pending(); });
    }

  private:
    static void close_window(void* wake) noexcept { static_cast<WakeSignal*>(wake)->request_close(); }

    std::unique_ptr<PanelEditor> editor_;
    std::shared_ptr<EditorGuiContext> gui_;
    EditorHandle handle_;
    StopSignal& stop_;
    std::shared_ptr<WakeSignal> wake_;
};

}  // namespace

std::unique_ptr<EditorSession> EditorSession::open(EqPlugin& plugin, GestureQueue& gestures, float scale,
                                                   StopSignal& stop, std::string& why) {
    std::unique_ptr<PanelEditor> editor = std::make_unique<PanelEditor>(plugin.shares());
    if (!editor->set_scale(scale)) {
        why = "the scale factor is not usable";
        return nullptr;
    }
    auto gui = std::make_shared<EditorGuiContext>(gestures);
    EditorHandle handle = editor->open_window(WindowParent::top_level(), gui);
    if (!handle.has_window()) {
        why = handle.error().empty() ? "no window could be opened" : handle.error();
        // An X11 window needs a display to open on; say so when the environment names none.
        const char* display = std::getenv("DISPLAY");
        if (std::string_view(WINDOW_SYSTEM.api) == "x11" && (display == nullptr || *display == '\0'))
            why += " (DISPLAY is not set)";
        return nullptr;
    }
    return std::make_unique<WindowSession>(std::move(editor), std::move(gui), std::move(handle), stop);
}

}  // namespace orvella
