#include "clap/gui_extension.h"

#include <cmath>
#include <cstring>

#include "clap/extensions.h"
#include "clap/plugin_instance.h"

namespace orvella {

struct GuiExtension::Session {};

GuiExtension::GuiExtension(PluginInstance& owner) : owner_(owner) {}

GuiExtension::~GuiExtension() { destroy(); }

bool GuiExtension::is_api_supported(const char* api, bool is_floating) const {
    return api != nullptr && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && !is_floating;
}

bool GuiExtension::create(const char* /*api*/, bool /*is_floating*/) { return false; }

void GuiExtension::destroy() { session_.reset(); }

bool GuiExtension::set_scale(double /*scale*/) { return false; }

bool GuiExtension::get_size(std::uint32_t* width, std::uint32_t* height) const {
    if (width == nullptr || height == nullptr) return false;
    *width = static_cast<std::uint32_t>(std::lround(800.0 * scale_));
    *height = static_cast<std::uint32_t>(std::lround(418.0 * scale_));
    return true;
}

bool GuiExtension::set_size(std::uint32_t /*width*/, std::uint32_t /*height*/) const { return false; }
bool GuiExtension::set_parent(const clap_window_t* /*window*/) { return false; }
bool GuiExtension::show() { return false; }
bool GuiExtension::hide() { return false; }
void GuiExtension::on_timer(clap_id /*timer_id*/) {}
void GuiExtension::on_fd(int /*fd*/, clap_posix_fd_flags_t /*flags*/) {}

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
    *api = CLAP_WINDOW_API_X11;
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

bool gui_can_resize(const clap_plugin_t* /*plugin*/) { return false; }

bool gui_get_resize_hints(const clap_plugin_t* /*plugin*/, clap_gui_resize_hints_t* /*hints*/) { return false; }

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

bool gui_set_transient(const clap_plugin_t* /*plugin*/, const clap_window_t* /*window*/) { return false; }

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
    gui_is_api_supported, gui_get_preferred_api, gui_create,     gui_destroy,          gui_set_scale,
    gui_get_size,         gui_can_resize,        gui_get_resize_hints, gui_adjust_size, gui_set_size,
    gui_set_parent,       gui_set_transient,     gui_suggest_title,    gui_show,        gui_hide,
};
const clap_plugin_timer_support_t TIMER_SUPPORT_EXTENSION = {timer_on_timer};
const clap_plugin_posix_fd_support_t POSIX_FD_SUPPORT_EXTENSION = {fd_on_fd};

}  // namespace orvella
