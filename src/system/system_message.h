#pragma once
// The system's own words for an error code. [Windows only]

#include <string>
#include <string_view>

namespace orvella {

// The text Windows has for a Win32 error or HRESULT code, without the trailing line break and full stop,
// with `subject` in each place the text keeps for one ("%1 is not a valid Win32 application"); empty when
// the system has none. The subject is taken as it is, whatever it holds ("%1" included).
std::string system_message(unsigned long code, std::string_view subject = "it");

}  // namespace orvella
