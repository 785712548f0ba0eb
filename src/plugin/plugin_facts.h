#pragma once
// What every plug-in format says about the product: its name, maker, version and one-line description.

namespace orvella {

inline constexpr const char PLUGIN_NAME[] = "ORVELLA";
inline constexpr const char PLUGIN_VENDOR[] = "MARROWEN";
inline constexpr const char PLUGIN_VERSION[] = ORVELLA_VERSION;  // the project version, from the build
inline constexpr const char PLUGIN_DESCRIPTION[] =
    "Vintage tilt equalizer with bass lift, low cut and high cut";

}  // namespace orvella
