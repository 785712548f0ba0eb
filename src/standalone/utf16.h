#pragma once
// Text between Windows' UTF-16 (command line, device names, system messages) and the UTF-8 the rest of the
// program uses. Unpaired surrogates become U+FFFD, as Windows itself shows them. [Windows only]

#include <string>
#include <string_view>

namespace orvella {

std::string to_utf8(std::wstring_view text);
std::wstring to_utf16(std::string_view text);

// The system's own words for a Win32 error or HRESULT code, without the trailing line break and full stop,
// with `subject` in the place its text keeps for one ("%1 is not a valid Win32 application"); empty when
// the system has none.
std::string system_message(unsigned long code, std::string_view subject = "it");

}  // namespace orvella
