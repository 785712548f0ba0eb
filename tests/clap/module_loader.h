#pragma once
// How the CLAP test host loads a module and looks into it. One implementation per system, added to
// the host by that system's test folder: dlopen on Linux (tests/linux), LoadLibraryW on Windows
// (tests/windows).

#include <string>
#include <vector>

namespace orvella::test {

class LoadedModule {
  public:
    // Loads the module at `path` (UTF-8). Throws std::runtime_error with the system's reason.
    explicit LoadedModule(const std::string& path);
    // Unloads it.
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The address of an exported symbol; null when the module exports no such name.
    void* symbol(const char* name) const;
    // Every name the module exports, as the system's loader sees them.
    std::vector<std::string> exported_names() const;

  private:
    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace orvella::test
