#include "editor/panel_editor.h"

#include <cmath>

#include "editor/editor_window.h"
#include "plugin/eq_plugin.h"
#include "window/x11_window_shell.h"

namespace orvella {

EditorHandle::EditorHandle(std::unique_ptr<X11WindowShell> shell,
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

PanelEditor::PanelEditor(std::shared_ptr<EqParams> params, std::shared_ptr<OutputPeak> peak,
                         std::shared_ptr<SampleRateCell> sample_rate, std::shared_ptr<AnalyserRing> ring)
    : params_(std::move(params)),
      peak_(std::move(peak)),
      sample_rate_(std::move(sample_rate)),
      ring_(std::move(ring)) {}

EditorHandle PanelEditor::open_window(WindowParent parent, std::shared_ptr<GuiContext> gui) {
    if (parent.kind == WindowParent::Kind::X11 && parent.x11_window == 0) return {};
    const double scale = scale_;
    WindowOptions options;
    options.parent = parent.kind == WindowParent::Kind::X11 ? parent.x11_window : 0;
    options.title = "ORVELLA";
    options.logical_width = LOGICAL_WIDTH;
    options.logical_height = LOGICAL_HEIGHT;
    options.scale = scale;
    EditorShares shares{params_, peak_, sample_rate_, ring_, about_};
    std::string error;
    auto shell = X11WindowShell::open(
        options,
        [&](ShellWindow& window) { return std::make_unique<EditorWindow>(window, shares, gui, scale); },
        &error);
    if (!shell) {
        EditorHandle none;
        none.set_error(error);
        return none;
    }
    window_open_->store(true);
    return EditorHandle(std::move(shell), window_open_, about_);
}

bool PanelEditor::set_scale(float factor) {
    if (window_open_->load()) return false;
    if (!std::isfinite(factor) || !(factor > 0.0f)) return false;
    scale_ = factor;
    return true;
}

bool PanelEditor::forward_key(std::uint16_t character, std::int16_t key_code, std::int16_t modifiers) {
    if (modifiers != 0 || !about_->overlay_open.load()) return false;
    constexpr std::int16_t KEY_RETURN = 4, KEY_ESCAPE = 6, KEY_NUMPAD_ENTER = 19;
    const bool closing_character = character == 10 || character == 13 || character == 27;
    const bool closing_key = key_code == KEY_RETURN || key_code == KEY_ESCAPE || key_code == KEY_NUMPAD_ENTER;
    if (!closing_character && !closing_key) return false;
    about_->close_requested.store(true);
    return true;
}

std::unique_ptr<PanelEditor> make_panel_editor(const EqPlugin& plugin) {
    return std::make_unique<PanelEditor>(plugin.params(), plugin.peak(), plugin.sample_rate(), plugin.ring());
}

}  // namespace orvella
