#include <string>
#include <vector>

#include "clap/plugin_entry.h"
#include "standalone/standalone_host.h"
#include "system/program_console.h"

int main(int argc, char** argv) {
    // The program is the plug-in in a host of its own, its CLAP entry included; only the module exports it.
    [[maybe_unused]] const clap_plugin_entry_t& entry = orvella::plugin_entry();
    orvella::use_utf8_console();
    const std::vector<std::string> arguments = orvella::utf8_arguments(argc, argv);
    const std::vector<const char*> pointers = orvella::argument_pointers(arguments);
    return orvella::run_standalone(static_cast<int>(pointers.size()), pointers.data());
}
