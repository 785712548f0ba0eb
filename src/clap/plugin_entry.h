#pragma once
// The CLAP entry and its one-plug-in factory. The shared module exports the entry record as
// `clap_entry` (module_entry.cpp); the standalone program carries the same record unexported.

#include <clap/entry.h>

#include "clap/descriptor.h"

namespace orvella {

// The entry's three functions.
bool entry_init(const char* plugin_path);
void entry_deinit();
const void* entry_get_factory(const char* factory_id);

inline constexpr clap_plugin_entry_t PLUGIN_ENTRY = {PLUGIN_CLAP_VERSION, entry_init, entry_deinit,
                                                     entry_get_factory};

// The record, from the library that holds the factory: linking against this links the whole plug-in.
const clap_plugin_entry_t& plugin_entry();

}  // namespace orvella
