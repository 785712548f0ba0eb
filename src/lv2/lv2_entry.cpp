/*
 * Adapts LV2's C callbacks to the C++ classes Lv2Plugin and Lv2Ui. A host fetches a descriptor by
 * index and calls its function pointers; instantiate returns a heap object as an opaque handle,
 * the other callbacks cast that handle back and forward to the object, and cleanup deletes it.
 * Both instantiate functions catch standard exceptions and answer null instead. The descriptor
 * tables are constants with static storage, so pointers into them stay valid while the module is
 * loaded.
 */
#include "lv2/lv2_entry.h"

#include <lv2/ui/ui.h>

#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "lv2/lv2_plugin.h"
#include "lv2/lv2_ui.h"
#include "plugin/host_block.h"

namespace orvella::lv2 {

namespace {

Lv2Plugin* self(LV2_Handle handle) {
    return static_cast<Lv2Plugin*>(handle);
}

// Index selects the variant at compile time, so each descriptor row gets its own plain function
// pointer and the descriptor argument is not needed.
template <std::size_t Index>
LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double sample_rate, const char* /*bundle_path*/,
                       const LV2_Feature* const* /*features*/) {
    // Refused like a CLAP activation at the same rate, so both formats run at the same rates.
    if (!accepts_sample_rate(sample_rate)) return nullptr;
    try {
        return new Lv2Plugin(VARIANTS[Index], sample_rate);
    } catch (const std::exception&) {
        return nullptr;  // out of memory: no exception crosses into the host
    }
}

void connect_port(LV2_Handle handle, std::uint32_t port, void* data) {
    self(handle)->connect_port(port, data);
}

void activate(LV2_Handle handle) {
    self(handle)->activate();
}

void run(LV2_Handle handle, std::uint32_t frames) {
    self(handle)->run(frames);
}

void deactivate(LV2_Handle handle) {
    self(handle)->deactivate();
}

void cleanup(LV2_Handle handle) {
    // Pairs with the new in instantiate; the handle is dangling afterwards.
    delete self(handle);
}

const void* extension_data(const char* /*uri*/) {
    return nullptr;
}

// Row order must follow VARIANTS: row 0 uses instantiate<0>, which builds VARIANTS[0], the stereo
// one.
const LV2_Descriptor PLUGINS[] = {
    {STEREO_URI, instantiate<0>, connect_port, activate, run, deactivate, cleanup, extension_data},
    {MONO_URI, instantiate<1>, connect_port, activate, run, deactivate, cleanup, extension_data},
};
// Compares the counts only; matching order is up to whoever edits the tables.
static_assert(std::size(PLUGINS) == VARIANTS.size());

// ---- UI ----

Lv2Ui* ui(LV2UI_Handle handle) {
    // The handle was made from an Lv2Ui pointer, so it must be cast back to exactly that type, not
    // to its GuiContext base.
    return static_cast<Lv2Ui*>(handle);
}

LV2UI_Handle ui_instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* plugin_uri,
                            const char* /*bundle_path*/, LV2UI_Write_Function write,
                            LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features) {
    try {
        std::string error;
        auto created = Lv2Ui::create(plugin_uri, write, controller, UiFeatures::read(features), error);
        if (!created) {
            // Hosts show nothing of why a UI failed; say it once on standard error.
            std::cerr << "ORVELLA: no editor: " << error << '\n';
            return nullptr;
        }
        // Read before release(), which empties the unique_ptr.
        if (widget != nullptr) *widget = created->widget();
        // Ownership passes to the host here and ends in ui_cleanup.
        return created.release();
    } catch (const std::exception& e) {
        std::cerr << "ORVELLA: no editor: " << e.what() << '\n';
        return nullptr;
    }
}

void ui_cleanup(LV2UI_Handle handle) {
    delete ui(handle);
}

void ui_port_event(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer) {
    ui(handle)->port_event(port, size, format, buffer);
}

int ui_idle(LV2UI_Handle handle) {
    return ui(handle)->idle();
}

const LV2UI_Idle_Interface IDLE = {ui_idle};

const void* ui_extension_data(const char* uri) {
    if (uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &IDLE;
    return nullptr;
}

const LV2UI_Descriptor UIS[] = {
    {UI_URI, ui_instantiate, ui_cleanup, ui_port_event, ui_extension_data},
};

}  // namespace

const LV2_Descriptor* plugin_descriptor(std::uint32_t index) {
    // With two rows, index 2 gives null, which ends a host's enumeration.
    return index < std::size(PLUGINS) ? &PLUGINS[index] : nullptr;
}

const LV2UI_Descriptor* ui_descriptor(std::uint32_t index) {
    return index < std::size(UIS) ? &UIS[index] : nullptr;
}

}  // namespace orvella::lv2
