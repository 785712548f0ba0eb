#include "clap/plugin_entry.h"
#include "standalone/standalone_host.h"

int main(int argc, char** argv) {
    // The program carries the same CLAP entry record as the plug-in module; only the module exports it.
    [[maybe_unused]] const clap_plugin_entry_t& entry = orvella::plugin_entry();
    return orvella::run_standalone(argc, argv);
}
