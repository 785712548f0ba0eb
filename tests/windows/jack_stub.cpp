// A stand-in for JACK's Windows client library (libjack64.dll) with no server behind it: every client
// open fails as the real library fails when no server answers. JACK for Windows cannot run under wine, so
// this is what lets the tests see the program load the library, find its functions and report the
// outcome. Built twice: complete, and without jack_port_get_buffer (ORVELLA_STUB_INCOMPLETE), as an older
// or foreign library might be.

#include <cstdint>

extern "C" {

// JackFailure | JackServerFailed, as libjack reports an unreachable server.
constexpr int NO_SERVER = 0x01 | 0x10;

void* jack_client_open(const char*, int, int* status, ...) {
    if (status != nullptr) *status = NO_SERVER;
    return nullptr;
}
int jack_client_close(void*) {
    return 0;
}
void* jack_port_register(void*, const char*, const char*, unsigned long, unsigned long) {
    return nullptr;
}
std::uint32_t jack_get_sample_rate(void*) {
    return 0;
}
std::uint32_t jack_get_buffer_size(void*) {
    return 0;
}
int jack_set_process_callback(void*, void*, void*) {
    return -1;
}
int jack_set_buffer_size_callback(void*, void*, void*) {
    return -1;
}
int jack_set_sample_rate_callback(void*, void*, void*) {
    return -1;
}
void jack_on_info_shutdown(void*, void*, void*) {}
int jack_activate(void*) {
    return -1;
}
int jack_deactivate(void*) {
    return -1;
}
const char* jack_port_name(const void*) {
    return "";
}
int jack_connect(void*, const char*, const char*) {
    return -1;
}
const char** jack_get_ports(void*, const char*, const char*, unsigned long) {
    return nullptr;
}
void jack_free(void*) {}
#ifndef ORVELLA_STUB_INCOMPLETE
void* jack_port_get_buffer(void*, std::uint32_t) {
    return nullptr;
}
#endif
void jack_set_error_function(void (*)(const char*)) {}
void jack_set_info_function(void (*)(const char*)) {}
}
