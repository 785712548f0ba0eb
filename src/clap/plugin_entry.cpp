#include "clap/plugin_entry.h"

#include <clap/plugin-factory.h>

#include <cstring>
#include <mutex>
#include <new>

#include "clap/descriptor.h"
#include "clap/plugin_instance.h"

namespace orvella {

namespace {

// Hosts may init and deinit the entry repeatedly and, in theory, from several threads. The factory
// is handed out only between an init and its matching deinit.
std::mutex entry_mutex;
int init_count = 0;

std::uint32_t factory_count(const clap_plugin_factory_t* /*factory*/) {
    return 1;
}

const clap_plugin_descriptor_t* factory_descriptor(const clap_plugin_factory_t* /*factory*/,
                                                   std::uint32_t index) {
    return index == 0 ? &plugin_descriptor() : nullptr;
}

const clap_plugin_t* factory_create(const clap_plugin_factory_t* /*factory*/, const clap_host_t* host,
                                    const char* plugin_id) {
    // Exact match only: our identifier with anything appended is someone else's.
    if (host == nullptr || plugin_id == nullptr || std::strcmp(plugin_id, plugin_clap_id()) != 0)
        return nullptr;
    if (!clap_version_is_compatible(host->clap_version)) return nullptr;
    try {
        return (new PluginInstance(host))->clap_plugin();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const clap_plugin_factory_t FACTORY = {factory_count, factory_descriptor, factory_create};

}  // namespace

bool entry_init(const char* /*plugin_path*/) {
    // Nothing to load: parameters, descriptor and font are compiled in.
    const std::lock_guard lock(entry_mutex);
    ++init_count;
    return true;
}

void entry_deinit() {
    const std::lock_guard lock(entry_mutex);
    if (init_count > 0) --init_count;
}

const void* entry_get_factory(const char* factory_id) {
    if (factory_id == nullptr || std::strcmp(factory_id, CLAP_PLUGIN_FACTORY_ID) != 0) return nullptr;
    const std::lock_guard lock(entry_mutex);
    return init_count > 0 ? &FACTORY : nullptr;
}

const clap_plugin_entry_t& plugin_entry() {
    return PLUGIN_ENTRY;
}

}  // namespace orvella
