// Windows: the 64-bit client library the JACK2 installer puts on the system's search path.

#include <windows.h>

#include <stdexcept>
#include <string>

#include "standalone/backends/jack_library.h"
#include "system/system_message.h"

namespace orvella::jack {

const char* const LIBRARY_FILE = "libjack64.dll";

void* open_library() {
    HMODULE module = LoadLibraryW(L"libjack64.dll");
    if (module == nullptr) {
        const DWORD error = GetLastError();
        // Error 126 means either that the file is nowhere on the search path or that a library it needs is
        // missing; only the first means that JACK is not installed.
        wchar_t path[MAX_PATH];
        if (error == ERROR_MOD_NOT_FOUND &&
            SearchPathW(nullptr, L"libjack64.dll", nullptr, MAX_PATH, path, nullptr) == 0) {
            throw std::runtime_error("JACK is not installed (libjack64.dll was not found)");
        }
        throw std::runtime_error(
            "libjack64.dll could not be loaded: " + system_message(error, "libjack64.dll") + " (error " +
            std::to_string(error) + ")");
    }
    return module;
}

Symbol find_symbol(void* library, const char* name) {
    return reinterpret_cast<Symbol>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace orvella::jack
