/*
 * Turns the host's feature list into an open editor window, then carries parameter values both
 * ways between that window and the host's ports. UiFeatures::read gathers what the host offers,
 * and create checks it, sets up the shared state and opens the window before anything else runs.
 * After that, port_event brings host values in and set_parameter_normalised sends editor values
 * out. Both store into the same parameter set, and both pass through show_bypass first, because
 * the panel's Bypass switch depends on two ports.
 */
#include "lv2/lv2_ui.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>

#include <cmath>
#include <cstring>

#include "lv2/lv2_plugin.h"
#include "plugin/host_block.h"

namespace orvella::lv2 {

namespace {

bool is_ours(const char* plugin_uri) {
    if (plugin_uri == nullptr) return false;
    for (const Variant& v : VARIANTS)
        if (std::strcmp(plugin_uri, v.uri) == 0) return true;
    return false;
}

// A number option of type atom:Float or atom:Double; nothing for any other type.
bool read_number(const LV2_Options_Option& option, LV2_URID float_type, LV2_URID double_type, float& out) {
    // Type and size must both match before the value is dereferenced. On false, `out` is left as
    // the caller set it.
    if (option.value == nullptr) return false;
    if (option.type == float_type && option.size == sizeof(float)) {
        out = *static_cast<const float*>(option.value);
        return true;
    }
    if (option.type == double_type && option.size == sizeof(double)) {
        out = static_cast<float>(*static_cast<const double*>(option.value));
        return true;
    }
    return false;
}

}  // namespace

// A null or empty list gives the defaults, and a feature listed twice keeps its last entry. The
// pointers stored are the host's own; nothing behind them is copied.
UiFeatures UiFeatures::read(const LV2_Feature* const* features) {
    UiFeatures found;
    // Held back until the loop ends, because the host may list the options before the map that is
    // needed to read them.
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        const char* uri = (*f)->URI;
        void* data = (*f)->data;
        if (uri == nullptr) continue;
        if (std::strcmp(uri, LV2_UI__parent) == 0) {
            // The window id is the pointer value itself, so it is cast and not dereferenced.
            found.parent = reinterpret_cast<NativeHandle>(data);
        } else if (std::strcmp(uri, LV2_UI__resize) == 0) {
            found.resize = static_cast<const LV2UI_Resize*>(data);
        } else if (std::strcmp(uri, LV2_UI__touch) == 0) {
            found.touch = static_cast<const LV2UI_Touch*>(data);
        } else if (std::strcmp(uri, LV2_INSTANCE_ACCESS_URI) == 0) {
            found.plugin_instance = data;
        } else if (std::strcmp(uri, LV2_URID__map) == 0) {
            map = static_cast<const LV2_URID_Map*>(data);
        } else if (std::strcmp(uri, LV2_OPTIONS__options) == 0) {
            options = static_cast<const LV2_Options_Option*>(data);
        }
    }
    // Options are keyed by URIDs, so they need the host's map.
    if (map != nullptr && map->map != nullptr && options != nullptr) {
        const LV2_URID scale_key = map->map(map->handle, LV2_UI__scaleFactor);
        const LV2_URID rate_key = map->map(map->handle, LV2_PARAMETERS__sampleRate);
        const LV2_URID float_type = map->map(map->handle, LV2_ATOM__Float);
        const LV2_URID double_type = map->map(map->handle, LV2_ATOM__Double);
        // The list ends at the entry whose key is 0 and whose value is null; an entry with just
        // one of the two does not stop the loop.
        for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
            float value = 0.0f;
            if (o->context != LV2_OPTIONS_INSTANCE || !read_number(*o, float_type, double_type, value))
                continue;
            // A zero, negative or non-finite factor leaves the scale at 1.0.
            if (o->key == scale_key && std::isfinite(value) && value > 0.0f) found.scale = value;
            // A refused rate leaves sample_rate at 0, which create takes as not given.
            if (o->key == rate_key && accepts_sample_rate(value)) found.sample_rate = value;
        }
    }
    return found;
}

// The host's arguments are checked before anything is built. A later failure returns null while
// `ui` still owns the half-made object, which is destroyed on the way out.
std::unique_ptr<Lv2Ui> Lv2Ui::create(const char* plugin_uri, LV2UI_Write_Function write,
                                     LV2UI_Controller controller, const UiFeatures& features,
                                     std::string& error) {
    if (!is_ours(plugin_uri)) {
        error = "not an ORVELLA plug-in";
        return nullptr;
    }
    // set_parameter_normalised calls write_ without testing it, so a null one has to be refused
    // here.
    if (write == nullptr) {
        error = "the host gave no port write function";
        return nullptr;
    }
    if (features.parent == 0) {
        error = "the host gave no parent window (ui:parent)";
        return nullptr;
    }
    PluginShares shares;
    shares.params = std::make_shared<EqParams>();
    if (const Lv2Plugin* plugin = Lv2Plugin::from_handle(features.plugin_instance)) {
        const PluginShares live = plugin->shares();
        // The three live members are taken one by one so that shares.params stays the UI's own
        // set; the plug-in's parameters are reached through port writes alone.
        shares.peak = live.peak;
        shares.sample_rate = live.sample_rate;
        shares.ring = live.ring;
    } else {
        shares.peak = std::make_shared<OutputPeak>();
        shares.sample_rate = std::make_shared<SampleRateCell>();
        shares.ring = std::make_shared<AnalyserRing>();
        if (features.sample_rate > 0.0f) shares.sample_rate->store(features.sample_rate);
    }
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<Lv2Ui> ui(new Lv2Ui(write, controller, features, std::move(shares)));
    // Set before the window opens; the size requested from the host below is computed from the
    // same editor scale.
    ui->editor_.set_scale(features.scale);
    // The editor holds its context as a share; the UI outlives every window it opens.
    std::shared_ptr<GuiContext> gui(std::shared_ptr<void>(), ui.get());
    // `gui` points at the UI but has no owner behind it, so dropping the last copy does not delete
    // the UI, and the UI does not keep itself alive through its own window.
    ui->handle_ = ui->editor_.open_window(WindowParent::embedded(features.parent), gui);
    if (!ui->handle_.has_window()) {
        error = ui->handle_.error().empty() ? "the editor window could not be opened" : ui->handle_.error();
        return nullptr;
    }
    if (features.resize != nullptr && features.resize->ui_resize != nullptr) {
        features.resize->ui_resize(features.resize->handle,
                                   window_side(PanelEditor::LOGICAL_WIDTH, ui->editor_.scale()),
                                   window_side(PanelEditor::LOGICAL_HEIGHT, ui->editor_.scale()));
    }
    return ui;
}

Lv2Ui::Lv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller, const UiFeatures& features,
             PluginShares shares)
    : write_(write), controller_(controller), touch_(features.touch), shares_(shares), editor_(shares) {}

// Members are destroyed in reverse order, so without this line bypass_ports_ would go before
// handle_, while the open window could still call back into show_bypass.
Lv2Ui::~Lv2Ui() {
    handle_ = EditorHandle();  // the window goes first, while everything it uses is still here
}

LV2UI_Widget Lv2Ui::widget() const {
    const PlatformWindow* shell = handle_.shell();
    return shell != nullptr ? reinterpret_cast<LV2UI_Widget>(shell->native_handle()) : nullptr;
}

void Lv2Ui::port_event(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
    // Format 0 is LV2's plain float. The port limit admits 0 to 13, and 13, the enabled port, has
    // no parameter of its own.
    if (port >= CONTROL_PORT_COUNT || format != 0 || size != sizeof(float) || buffer == nullptr) return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    // The plug-in's rules: non-finite values refused, the rest clamped and snapped by the parameter.
    if (!std::isfinite(value)) return;
    // show_bypass has to come first: it takes port 13, so at() is reached with 0 to 12 only.
    // Nothing is written back to the host from here, so its values are not echoed.
    if (!show_bypass(port, value)) shares_.params->at(port).set_plain(value);
}

// The panel shows the combined state and not the value that came in: with the enabled port at 0, a
// Bypass value of 0 still shows as 1.
bool Lv2Ui::show_bypass(std::uint32_t port, float value) {
    EqParams& params = *shares_.params;
    if (!bypass_ports_.read(params, port, value)) return false;
    params.bypass.set_plain(bypass_ports_.bypass_plain());
    return true;
}

int Lv2Ui::idle() {
    PlatformWindow* shell = handle_.shell();
    if (shell == nullptr || !shell->is_open()) return 1;
    // The editor paces its own redraws; a host calling faster than it draws costs an event poll.
    shell->tick();
    // Asked again because the tick handles events, and one of them may have closed the window.
    return shell->is_open() ? 0 : 1;
}

// Tells the host that the user has taken hold of a control; end_set_parameter sends the matching
// release. Hosts without ui:touch get the value writes alone.
void Lv2Ui::begin_set_parameter(std::uint32_t param_index) {
    if (param_index < PARAM_PORT_COUNT && touch_ != nullptr && touch_->touch != nullptr)
        touch_->touch(touch_->handle, param_index, true);
}

void Lv2Ui::set_parameter_normalised(std::uint32_t param_index, float normalised) {
    if (param_index >= PARAM_PORT_COUNT || !std::isfinite(normalised)) return;
    Param& param = shares_.params->at(param_index);
    // Ports carry plain values; this is the value the plug-in's parameter will take.
    const float plain = param.snap_plain(param.to_plain(normalised));
    // The panel is updated before the host is told. If the user turns Bypass off while the enabled
    // port is off, 0 goes to the Bypass port but the panel stays at 1, since the plug-in is still
    // bypassed.
    if (!show_bypass(param_index, plain)) param.set_plain(plain);
    // The write goes to the parameter's own port, so a gesture on Bypass leaves the host's enabled
    // port alone.
    write_(controller_, param_index, sizeof plain, 0, &plain);
}

void Lv2Ui::end_set_parameter(std::uint32_t param_index) {
    if (param_index < PARAM_PORT_COUNT && touch_ != nullptr && touch_->touch != nullptr)
        touch_->touch(touch_->handle, param_index, false);
}

}  // namespace orvella::lv2
