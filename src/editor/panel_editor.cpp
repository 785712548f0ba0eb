/*
 * Opens the editor window and ties its lifetime to the returned EditorHandle. The editor and its
 * handles share two objects, the window-open flag and the About signal: open_window sets the flag
 * once a window exists, set_scale refuses while it is set, and disposing of the handle closes the
 * window and then clears both. forward_key reaches the window only through the About signal.
 */
#include "editor/panel_editor.h"

#include <cmath>

#include "editor/editor_window.h"

namespace orvella {

EditorHandle::EditorHandle(std::unique_ptr<PlatformWindow> shell,
                           std::shared_ptr<std::atomic<bool>> window_open, std::shared_ptr<AboutSignal> about)
    : shell_(std::move(shell)), window_open_(std::move(window_open)), about_(std::move(about)) {}

EditorHandle::~EditorHandle() {
    dispose();
}

EditorHandle::EditorHandle(EditorHandle&& other) noexcept
    : shell_(std::move(other.shell_)),
      window_open_(std::move(other.window_open_)),
      about_(std::move(other.about_)),
      error_(std::move(other.error_)) {}

EditorHandle& EditorHandle::operator=(EditorHandle&& other) noexcept {
    // Without this test, self-assignment would close the handle's own window.
    if (this != &other) {
        dispose();
        shell_ = std::move(other.shell_);
        window_open_ = std::move(other.window_open_);
        about_ = std::move(other.about_);
        error_ = std::move(other.error_);
    }
    return *this;
}

void EditorHandle::dispose() {
    // Each pointer is tested because a default, moved-from or already disposed handle holds none;
    // disposing again then does nothing.
    if (shell_) {
        shell_->close();
        shell_.reset();
    }
    if (window_open_) window_open_->store(false);
    if (about_) {
        about_->overlay_open.store(false);
        about_->close_requested.store(false);
    }
    window_open_.reset();
    about_.reset();
}

PanelEditor::PanelEditor(PluginShares shares) : shares_(std::move(shares)) {}

EditorHandle PanelEditor::open_window(WindowParent parent, std::shared_ptr<GuiContext> gui) {
    // This handle carries no error text, unlike the one for a failed open below.
    if (parent.kind == WindowParent::Kind::Embedded && parent.handle == 0) return {};
    const double scale = scale_;
    WindowOptions options;
    options.parent = parent;
    options.title = "ORVELLA";
    options.logical_width = LOGICAL_WIDTH;
    options.logical_height = LOGICAL_HEIGHT;
    options.scale = scale;
    EditorShares shares{shares_, about_};
    std::string error;
    auto shell = PlatformWindow::open(
        options,
        [&](ShellWindow& window) { return std::make_unique<EditorWindow>(window, shares, gui, scale); },
        &error);
    if (!shell) {
        EditorHandle none;
        none.set_error(error);
        return none;
    }
    // Set only after success, so a failed open does not block set_scale.
    window_open_->store(true);
    return EditorHandle(std::move(shell), window_open_, about_);
}

bool PanelEditor::set_scale(float factor) {
    if (window_open_->load()) return false;
    // Zero, negatives, infinities and NaN are refused; 1.5 is kept and makes the next window 1200
    // x 627.
    if (!std::isfinite(factor) || !(factor > 0.0f)) return false;
    scale_ = factor;
    return true;
}

bool PanelEditor::forward_key(const KeyPress& press) {
    constexpr std::uint32_t HELD = modifier::SHIFT | modifier::CONTROL | modifier::ALT | modifier::ALT_GRAPH;
    // Modifiers outside HELD do not matter. With the overlay closed the key is left to the host.
    if ((press.modifiers & HELD) != 0 || !about_->overlay_open.load()) return false;
    if (!closes_about_overlay(press)) return false;
    // Only a request is stored here, which is why other threads may call this; the window acts on
    // it later.
    about_->close_requested.store(true);
    return true;
}

}  // namespace orvella
