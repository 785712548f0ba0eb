#pragma once
// What the plug-in declares to CLAP hosts.

#include <clap/plugin.h>
#include <clap/version.h>

#include "plugin/plugin_facts.h"

namespace orvella {

// We speak CLAP 1.2.2, although the system's headers are of an earlier version with the same layouts.
inline constexpr clap_version_t PLUGIN_CLAP_VERSION = {1, 2, 2};

// The reverse-domain identifier, a build setting.
const char* plugin_clap_id();

const clap_plugin_descriptor_t& plugin_descriptor();

}  // namespace orvella
