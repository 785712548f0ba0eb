#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "system/program_console.h"
#include "system/utf16.h"

namespace orvella {

std::vector<std::string> utf8_arguments(int argc, const char* const* argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(to_utf16(text));
}

namespace {

UINT previous_output_code_page = 0;

void restore_output_code_page() {
    SetConsoleOutputCP(previous_output_code_page);
}

}  // namespace

void use_utf8_console() {
    // The code page belongs to the console, which outlives the program: it is given back at exit. Without a
    // console (output to a file or a pipe) there is nothing to set, and the bytes go out unchanged anyway.
    previous_output_code_page = GetConsoleOutputCP();
    if (previous_output_code_page != 0 && previous_output_code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(&restore_output_code_page);
}

void use_binary_standard_output() {
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace orvella
