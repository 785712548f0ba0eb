#pragma once
// The About box over the dimmed panel. Its elements follow the panel's inside the same group, so
// they are painted on top with the same font.

#include <string>
#include <string_view>

namespace orvella {

// `panel_text` without its closing "</g></svg>" (or whole, when it does not end with them),
// followed by the overlay and the closing tags.
std::string build_about_svg(std::string_view panel_text);

// The same, in place.
void compose_about_overlay(std::string& document);

}  // namespace orvella
