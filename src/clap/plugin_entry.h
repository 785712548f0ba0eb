#pragma once
// The CLAP entry and its one-plug-in factory. The shared module exports the entry record as
// `clap_entry`; the standalone program links the same record without exporting it.

#include <clap/entry.h>

namespace orvella {

const clap_plugin_entry_t& plugin_entry();

// The entry's three functions, for the exported record.
bool entry_init(const char* plugin_path);
void entry_deinit();
const void* entry_get_factory(const char* factory_id);

}  // namespace orvella
