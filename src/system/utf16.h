#pragma once
// Text between Windows' UTF-16 (command line, window titles, typed text, device names, system messages)
// and the UTF-8 the rest of the code uses. Invalid sequences and unpaired surrogates become U+FFFD, as
// Windows itself shows them. [Windows only]

#include <string>
#include <string_view>

namespace orvella {

// Both throw std::length_error for text longer than the system's conversion takes (2^31 - 1 units).
std::string to_utf8(std::wstring_view text);
std::wstring to_utf16(std::string_view text);

}  // namespace orvella
