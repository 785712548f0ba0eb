// The one symbol the shared module exports.

#include <clap/entry.h>

#include "clap/descriptor.h"
#include "clap/plugin_entry.h"

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {
    orvella::PLUGIN_CLAP_VERSION, orvella::entry_init, orvella::entry_deinit, orvella::entry_get_factory};
