/*
 * Fetches the system's text as UTF-16, trims its end, converts it to UTF-8 and then puts the
 * subject in.
 */
#include "system/system_message.h"

#include <windows.h>

#include "system/utf16.h"

namespace orvella {

std::string system_message(unsigned long code, std::string_view subject) {
    wchar_t* buffer = nullptr;
    // Ignoring inserts leaves "%1" in the text, as no arguments are passed to fill it.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When the lookup fails, length is 0 and buffer stays null, giving an empty result.
    std::wstring text(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
        text.pop_back();
    }
    std::string message = to_utf8(text);
    // The search goes on after the inserted subject, which may itself hold "%1" (a user's file name).
    for (std::size_t at = message.find("%1"); at != std::string::npos;
         at = message.find("%1", at + subject.size())) {
        message.replace(at, 2, subject);
    }
    return message;
}

}  // namespace orvella
