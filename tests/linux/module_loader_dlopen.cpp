// The CLAP test host's module loading on Linux: dlopen, and nm for the dynamic symbol table.

#include <dlfcn.h>

#include <cstdio>
#include <stdexcept>

#include "clap/module_loader.h"

namespace orvella::test {

LoadedModule::LoadedModule(const std::string& path) : path_(path) {
#if defined(ORVELLA_SANITIZED)
    // pixman (under cairo) leaves its start-up tables behind when it is unloaded; keep the module
    // and its libraries mapped so the leak checker sees them as the loaded libraries they were.
    constexpr int FLAGS = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
    constexpr int FLAGS = RTLD_NOW | RTLD_LOCAL;
#endif
    handle_ = dlopen(path.c_str(), FLAGS);
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
}

LoadedModule::~LoadedModule() {
    dlclose(handle_);
}

void* LoadedModule::symbol(const char* name) const {
    return dlsym(handle_, name);
}

std::vector<std::string> LoadedModule::exported_names() const {
    std::vector<std::string> names;
    const std::string command = "nm -D --defined-only '" + path_ + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        names.push_back(s.substr(s.rfind(' ') + 1));
    }
    pclose(pipe);
    return names;
}

}  // namespace orvella::test
