/*
 * Each conversion calls the system twice, first to measure and then to fill a string of that size.
 */
#include "system/utf16.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace orvella {
namespace {

int checked_length(std::size_t size) {
    // The system takes lengths as int, which a larger size would not fit.
    if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long to convert");
    return static_cast<int>(size);
}

}  // namespace

std::string to_utf8(std::wstring_view text) {
    // A zero length is an error to the system call, so empty text returns early.
    if (text.empty()) return {};
    const int length = checked_length(text.size());
    // With an explicit length no terminator is counted: U+00E9 alone gives 2 bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::wstring to_utf16(std::string_view text) {
    if (text.empty()) return {};
    const int length = checked_length(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), units);
    return result;
}

}  // namespace orvella
