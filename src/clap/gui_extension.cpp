#include "clap/gui_extension.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "clap/extensions.h"
#include "clap/plugin_instance.h"
#include "window/platform_window.h"

namespace orvella {

struct GuiExtension::Session {
    const clap_host_timer_support_t* timers = nullptr;
    clap_id timer_id = CLAP_INVALID_ID;
    const clap_host_posix_fd_support_t* fds = nullptr;  // null: X events are read at each tick
    int watched_fd = -1;
    EditorHandle handle;
    bool visible = true;
    bool closed_reported = false;
};

namespace {

template <typename Extension>
const Extension* host_extension(const clap_host_t* host, const char* id) {
    if (host == nullptr || host->get_extension == nullptr) return nullptr;
    return static_cast<const Extension*>(host->get_extension(host, id));
}

// The host's window as a native handle: X11 hands over a window id, every other system a pointer.
NativeHandle parent_handle(const clap_window_t& window) {
    if (std::strcmp(window.api, CLAP_WINDOW_API_X11) == 0) return static_cast<NativeHandle>(window.x11);
    return reinterpret_cast<NativeHandle>(window.ptr);
}

}  // namespace

GuiExtension::GuiExtension(PluginInstance& owner)
    : owner_(owner), editor_(std::make_unique<PanelEditor>(owner.plugin().shares())) {}

GuiExtension::~GuiExtension() {
    destroy();
}

bool GuiExtension::is_api_supported(const char* api, bool is_floating) const {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    return api != nullptr && std::strcmp(api, WINDOW_SYSTEM.api) == 0 && !is_floating;
}

bool GuiExtension::create(const char* api, bool is_floating) {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    if (session_ || !is_api_supported(api, is_floating)) return false;
    auto session = std::make_unique<Session>();
    if (WINDOW_SYSTEM.needs_host_loop) {
        // The editor's frame loop runs on the host's timer; without one it could never draw.
        const auto* timers = host_extension<clap_host_timer_support_t>(owner_.host(), CLAP_EXT_TIMER_SUPPORT);
        if (timers == nullptr || timers->register_timer == nullptr || timers->unregister_timer == nullptr)
            return false;
        session->timers = timers;
        if (!timers->register_timer(owner_.host(), TICK_MS, &session->timer_id)) return false;
    }
    const auto* fds = host_extension<clap_host_posix_fd_support_t>(owner_.host(), CLAP_EXT_POSIX_FD_SUPPORT);
    if (fds != nullptr && fds->register_fd != nullptr && fds->unregister_fd != nullptr) session->fds = fds;
    session_ = std::move(session);
    return true;
}

void GuiExtension::destroy() {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    if (!session_) return;
    // Unregister first, while the descriptor still belongs to the shell, then close the window.
    if (session_->watched_fd >= 0) session_->fds->unregister_fd(owner_.host(), session_->watched_fd);
    if (session_->timers != nullptr) session_->timers->unregister_timer(owner_.host(), session_->timer_id);
    session_.reset();
}

bool GuiExtension::set_scale(double scale) {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    if (!std::isfinite(scale) || !(scale > 0.0) || scale > std::numeric_limits<float>::max()) return false;
    return editor_->set_scale(static_cast<float>(scale));
}

bool GuiExtension::get_size(std::uint32_t* width, std::uint32_t* height) const {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    if (width == nullptr || height == nullptr) return false;
    // The same rounding the window itself is made with.
    *width = window_side(PanelEditor::LOGICAL_WIDTH, editor_->scale());
    *height = window_side(PanelEditor::LOGICAL_HEIGHT, editor_->scale());
    return true;
}

bool GuiExtension::set_size(std::uint32_t width, std::uint32_t height) const {
    std::uint32_t w = 0, h = 0;
    return get_size(&w, &h) && width == w && height == h;
}

bool GuiExtension::set_parent(const clap_window_t* window) {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    if (!session_ || session_->handle.has_window() || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, WINDOW_SYSTEM.api) != 0)
        return false;
    const NativeHandle parent = parent_handle(*window);
    if (parent == 0) return false;
    // The editor holds the context as a share; the instance outlives every window it opens.
    std::shared_ptr<GuiContext> gui(std::shared_ptr<void>(), &owner_.gui_context());
    EditorHandle handle = editor_->open_window(WindowParent::embedded(parent), gui);
    if (!handle.has_window()) return false;
    session_->handle = std::move(handle);
    session_->visible = true;
    session_->closed_reported = false;
    // A window that ticks itself (Win32) runs the host's per-tick duty after each of its ticks, as
    // on_timer() does where the host's timer drives the window.
    session_->handle.shell()->set_after_tick([this] { owner_.retry_gestures(); });
    const int fd = session_->handle.shell()->poll_fd();
    if (session_->fds != nullptr && fd >= 0 &&
        session_->fds->register_fd(owner_.host(), fd, CLAP_POSIX_FD_READ))
        session_->watched_fd = fd;
    return true;
}

// Hidden, the window is unmapped (a host may keep its own window on screen) and the frame ticks
// are skipped, so that a hidden editor costs nothing.
bool GuiExtension::show() {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    if (!session_ || !session_->handle.has_window()) return false;
    session_->handle.shell()->set_visible(true);
    session_->visible = true;
    return true;
}

bool GuiExtension::hide() {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    if (!session_ || !session_->handle.has_window()) return false;
    session_->handle.shell()->set_visible(false);
    session_->visible = false;
    return true;
}

void GuiExtension::on_timer(clap_id timer_id) {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    if (!session_ || timer_id != session_->timer_id) return;
    // Gestures a full queue held back go out even when the user has stopped moving.
    owner_.retry_gestures();
    PlatformWindow* shell = session_->handle.shell();
    if (shell == nullptr) return;
    if (session_->visible) {
        shell->tick();  // reads waiting X events first
    } else if (session_->watched_fd < 0) {
        shell->dispatch();
    }
    if (!shell->is_open()) notice_closed_window();
}

void GuiExtension::on_fd(int fd, clap_posix_fd_flags_t /*flags*/) {
    ORVELLA_ASSERT_MAIN_THREAD(owner_.threads());
    if (!session_ || fd != session_->watched_fd) return;
    PlatformWindow* shell = session_->handle.shell();
    shell->dispatch();
    if (!shell->is_open()) notice_closed_window();
}

void GuiExtension::notice_closed_window() {
    // A lost connection could leave the descriptor readable for ever: stop watching it.
    if (session_->watched_fd >= 0) {
        session_->fds->unregister_fd(owner_.host(), session_->watched_fd);
        session_->watched_fd = -1;
    }
    if (session_->closed_reported) return;
    session_->closed_reported = true;
    const auto* host_gui = host_extension<clap_host_gui_t>(owner_.host(), CLAP_EXT_GUI);
    if (host_gui != nullptr && host_gui->closed != nullptr) host_gui->closed(owner_.host(), true);
}

namespace {

GuiExtension* gui(const clap_plugin_t* plugin) {
    PluginInstance* p = PluginInstance::from(plugin);
    return p != nullptr ? p->gui() : nullptr;
}

bool gui_is_api_supported(const clap_plugin_t* plugin, const char* api, bool is_floating) {
    const GuiExtension* g = gui(plugin);
    return g != nullptr && g->is_api_supported(api, is_floating);
}

bool gui_get_preferred_api(const clap_plugin_t* plugin, const char** api, bool* is_floating) {
    if (gui(plugin) == nullptr || api == nullptr || is_floating == nullptr) return false;
    *api = WINDOW_SYSTEM.api;
    *is_floating = false;
    return true;
}

bool gui_create(const clap_plugin_t* plugin, const char* api, bool is_floating) {
    GuiExtension* g = gui(plugin);
    return g != nullptr && g->create(api, is_floating);
}

void gui_destroy(const clap_plugin_t* plugin) {
    if (GuiExtension* g = gui(plugin)) g->destroy();
}

bool gui_set_scale(const clap_plugin_t* plugin, double scale) {
    GuiExtension* g = gui(plugin);
    return g != nullptr && g->set_scale(scale);
}

bool gui_get_size(const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
    const GuiExtension* g = gui(plugin);
    return g != nullptr && g->get_size(width, height);
}

bool gui_can_resize(const clap_plugin_t* /*plugin*/) {
    return false;
}

bool gui_get_resize_hints(const clap_plugin_t* /*plugin*/, clap_gui_resize_hints_t* /*hints*/) {
    return false;
}

bool gui_adjust_size(const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
    // The size is fixed: whatever the host proposes, the answer is our size.
    const GuiExtension* g = gui(plugin);
    return g != nullptr && g->get_size(width, height);
}

bool gui_set_size(const clap_plugin_t* plugin, std::uint32_t width, std::uint32_t height) {
    const GuiExtension* g = gui(plugin);
    return g != nullptr && g->set_size(width, height);
}

bool gui_set_parent(const clap_plugin_t* plugin, const clap_window_t* window) {
    GuiExtension* g = gui(plugin);
    return g != nullptr && g->set_parent(window);
}

bool gui_set_transient(const clap_plugin_t* /*plugin*/, const clap_window_t* /*window*/) {
    return false;
}

void gui_suggest_title(const clap_plugin_t* /*plugin*/, const char* /*title*/) {}

bool gui_show(const clap_plugin_t* plugin) {
    GuiExtension* g = gui(plugin);
    return g != nullptr && g->show();
}

bool gui_hide(const clap_plugin_t* plugin) {
    GuiExtension* g = gui(plugin);
    return g != nullptr && g->hide();
}

void timer_on_timer(const clap_plugin_t* plugin, clap_id timer_id) {
    if (GuiExtension* g = gui(plugin)) g->on_timer(timer_id);
}

void fd_on_fd(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags) {
    if (GuiExtension* g = gui(plugin)) g->on_fd(fd, flags);
}

}  // namespace

const clap_plugin_gui_t GUI_EXTENSION = {
    gui_is_api_supported, gui_get_preferred_api, gui_create,           gui_destroy,     gui_set_scale,
    gui_get_size,         gui_can_resize,        gui_get_resize_hints, gui_adjust_size, gui_set_size,
    gui_set_parent,       gui_set_transient,     gui_suggest_title,    gui_show,        gui_hide,
};
const clap_plugin_timer_support_t TIMER_SUPPORT_EXTENSION = {timer_on_timer};
const clap_plugin_posix_fd_support_t POSIX_FD_SUPPORT_EXTENSION = {fd_on_fd};

}  // namespace orvella
