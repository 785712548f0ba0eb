#pragma once
// Fixed texts shared by the panel and its About overlay.

#include <string_view>

namespace orvella {

inline constexpr std::string_view PRODUCT_TITLE = "ORVELLA";
// The plug-in's version as it declares itself to hosts: the project version, which the panel
// library's CMakeLists passes in as ORVELLA_VERSION (this header is private to that library).
inline constexpr std::string_view PRODUCT_VERSION = ORVELLA_VERSION;

// Every document ends with exactly these bytes; the About overlay is composed in front of them.
inline constexpr std::string_view DOCUMENT_END = "</g></svg>";

}  // namespace orvella
