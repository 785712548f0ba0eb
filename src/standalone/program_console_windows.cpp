#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "standalone/program_console.h"
#include "standalone/utf16.h"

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

void use_utf8_console() {
    // Without a console (output to a file or a pipe) these fail, and the bytes go out unchanged anyway.
    SetConsoleOutputCP(CP_UTF8);
}

}  // namespace orvella
