#pragma once
// The records LV2 hosts load: two plug-in descriptors (stereo, mono) and one UI descriptor.
// The module exports them through lv2_descriptor and lv2ui_descriptor (module_entry.cpp).

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>

namespace orvella::lv2 {

// The plug-in record at `index` (0 stereo, 1 mono), null past the last.
const LV2_Descriptor* plugin_descriptor(std::uint32_t index);
// The UI record at `index` (0 only), null past the last.
const LV2UI_Descriptor* ui_descriptor(std::uint32_t index);

}  // namespace orvella::lv2
