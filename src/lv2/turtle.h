#pragma once
// The bundle's Turtle, written from the parameter set at build time, so that names, ranges, defaults,
// units and labels have one source: EqParams. The generator program writes these texts into the
// bundle; the build fails when a parameter cannot be described (a unit without an LV2 unit).

#include <string>

#include "params/eq_params.h"

namespace orvella::lv2 {

// File name of the plug-in and UI description inside the bundle.
inline constexpr const char DESCRIPTION_FILE[] = "orvella.ttl";

// manifest.ttl: both plug-ins and the UI, each with its binary and a pointer to the description.
std::string manifest_turtle();

// orvella.ttl: the two plug-ins with their ports, and the UI with its features. `version` is
// "major.minor.micro"; LV2 hosts compare the minor and micro numbers to pick the newer bundle.
// Throws std::invalid_argument for a parameter it cannot describe.
std::string description_turtle(const EqParams& params, const char* version);

}  // namespace orvella::lv2
