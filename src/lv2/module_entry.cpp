// The two symbols the bundle's shared object exports; everything else stays hidden
// (module_exports.map).

#include "lv2/lv2_entry.h"

extern "C" {

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return orvella::lv2::plugin_descriptor(index);
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return orvella::lv2::ui_descriptor(index);
}

}  // extern "C"
