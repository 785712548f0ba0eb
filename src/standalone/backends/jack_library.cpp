/*
 * Fills a table of function pointers from the system's JACK library the first time it is asked
 * for. `library` runs `load` once, which opens the library through the platform's `open_library`
 * and looks up the functions one by one; a missing one throws, so callers never see a half-filled
 * table.
 */
#include "standalone/backends/jack_library.h"

#include <stdexcept>
#include <string>

namespace orvella::jack {
namespace {

// `Function` is deduced from the slot, so the cast restores whatever type the table declares. The
// compiler can't check that the name and the slot belong together; a mismatched pair would call a
// function through the wrong signature.
template <typename Function>
void resolve(void* handle, const char* name, Function& slot) {
    const Symbol symbol = find_symbol(handle, name);
    if (symbol == nullptr) {
        throw std::runtime_error(std::string(LIBRARY_FILE) + " has no function " + name +
                                 " (an incompatible JACK version?)");
    }
    slot = reinterpret_cast<Function>(symbol);
}

Library load() {
    void* handle = open_library();
    Library api{};
    resolve(handle, "jack_client_open", api.client_open);
    resolve(handle, "jack_client_close", api.client_close);
    resolve(handle, "jack_port_register", api.port_register);
    resolve(handle, "jack_get_sample_rate", api.get_sample_rate);
    resolve(handle, "jack_get_buffer_size", api.get_buffer_size);
    resolve(handle, "jack_set_process_callback", api.set_process_callback);
    resolve(handle, "jack_set_buffer_size_callback", api.set_buffer_size_callback);
    resolve(handle, "jack_set_sample_rate_callback", api.set_sample_rate_callback);
    resolve(handle, "jack_on_info_shutdown", api.on_info_shutdown);
    resolve(handle, "jack_activate", api.activate);
    resolve(handle, "jack_deactivate", api.deactivate);
    resolve(handle, "jack_port_name", api.port_name);
    resolve(handle, "jack_connect", api.connect);
    resolve(handle, "jack_get_ports", api.get_ports);
    resolve(handle, "jack_free", api.free);
    resolve(handle, "jack_port_get_buffer", api.port_get_buffer);
    resolve(handle, "jack_set_error_function", api.set_error_function);
    resolve(handle, "jack_set_info_function", api.set_info_function);
    return api;
}

}  // namespace

// The static is initialised under the language's own guard, so simultaneous first calls load it
// once.
const Library& library() {
    // A failed load throws out of the initialiser, so the next call tries again.
    static const Library api = load();
    return api;
}

}  // namespace orvella::jack
