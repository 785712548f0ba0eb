// The one symbol the shared module exports: the entry record, constant-initialised from the one
// plugin_entry.h states.

#include <clap/entry.h>

#include "clap/plugin_entry.h"

extern "C" CLAP_EXPORT constinit const clap_plugin_entry_t clap_entry = orvella::PLUGIN_ENTRY;
