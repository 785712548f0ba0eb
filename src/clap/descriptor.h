#pragma once
// What the plug-in declares to CLAP hosts.

#include <clap/plugin.h>
#include <clap/version.h>

namespace orvella {

// We speak CLAP 1.2.2, although the system's headers are of an earlier version with the same layouts.
inline constexpr clap_version_t PLUGIN_CLAP_VERSION = {1, 2, 2};

inline constexpr const char PLUGIN_NAME[] = "ORVELLA";
inline constexpr const char PLUGIN_VENDOR[] = "MARROWEN";
inline constexpr const char PLUGIN_VERSION[] = "0.1.10";
inline constexpr const char PLUGIN_DESCRIPTION[] =
    "Vintage tilt equalizer with bass lift, low cut and high cut";

// The reverse-domain identifier, a build setting.
const char* plugin_clap_id();

const clap_plugin_descriptor_t& plugin_descriptor();

}  // namespace orvella
