// Linux: libjack from JACK 2 (or JACK 1, or PipeWire's replacement), through the dynamic loader.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "standalone/backends/jack_library.h"

namespace orvella::jack {

const char* const LIBRARY_FILE = "libjack.so.0";

void* open_library() {
    void* handle = dlopen(LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        throw std::runtime_error(std::string("JACK is not installed: ") +
                                 (why != nullptr ? why : "libjack.so.0 could not be loaded"));
    }
    return handle;
}

Symbol find_symbol(void* library, const char* name) {
    return reinterpret_cast<Symbol>(dlsym(library, name));
}

}  // namespace orvella::jack
