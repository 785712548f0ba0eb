#pragma once
// Fixed texts shared by the panel and its About overlay.

#include <string_view>

#include "plugin/plugin_facts.h"

namespace orvella {

inline constexpr std::string_view PRODUCT_TITLE = "ORVELLA";
// The plug-in's version as it declares itself to hosts.
inline constexpr std::string_view PRODUCT_VERSION = PLUGIN_VERSION;

// Every document ends with exactly these bytes; the About overlay is composed in front of them.
inline constexpr std::string_view DOCUMENT_END = "</g></svg>";

}  // namespace orvella
