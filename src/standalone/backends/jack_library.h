#pragma once
// The part of JACK's client API the backend uses, declared here and loaded from the system's JACK library
// at run time, so that the program starts on a machine without JACK and says why JACK is not there.
// Declarations follow JACK's C headers (jack/types.h, jack/jack.h) for the same ABI; names live in our
// namespace so that they never meet those headers' own.

#include <cstdint>

namespace orvella::jack {

using NFrames = std::uint32_t;
struct Client;
struct Port;

// JackOptions, JackStatus and JackPortFlags: the values we pass or read.
inline constexpr int NO_START_SERVER = 0x01;
inline constexpr int STATUS_NAME_NOT_UNIQUE = 0x04;
inline constexpr int STATUS_SERVER_FAILED = 0x10;
inline constexpr int STATUS_SERVER_ERROR = 0x20;
inline constexpr int STATUS_SHM_FAILURE = 0x200;
inline constexpr int STATUS_VERSION_ERROR = 0x400;
inline constexpr unsigned long PORT_IS_INPUT = 0x1;
inline constexpr unsigned long PORT_IS_OUTPUT = 0x2;
inline constexpr unsigned long PORT_IS_PHYSICAL = 0x4;
inline constexpr const char* DEFAULT_AUDIO_TYPE = "32 bit float mono audio";

using NFramesCallback = int (*)(NFrames frames, void* arg);
using InfoShutdownCallback = void (*)(int status, const char* reason, void* arg);
using MessageFunction = void (*)(const char* message);

// One entry per function of the C API, named as there without the "jack_" prefix.
struct Library {
    Client* (*client_open)(const char* client_name, int options, int* status, ...);
    int (*client_close)(Client* client);
    Port* (*port_register)(Client* client, const char* port_name, const char* port_type, unsigned long flags,
                           unsigned long buffer_size);
    NFrames (*get_sample_rate)(Client* client);
    NFrames (*get_buffer_size)(Client* client);
    int (*set_process_callback)(Client* client, NFramesCallback callback, void* arg);
    int (*set_buffer_size_callback)(Client* client, NFramesCallback callback, void* arg);
    int (*set_sample_rate_callback)(Client* client, NFramesCallback callback, void* arg);
    void (*on_info_shutdown)(Client* client, InfoShutdownCallback callback, void* arg);
    int (*activate)(Client* client);
    int (*deactivate)(Client* client);
    const char* (*port_name)(const Port* port);
    int (*connect)(Client* client, const char* source_port, const char* destination_port);
    const char** (*get_ports)(Client* client, const char* port_name_pattern, const char* type_name_pattern,
                              unsigned long flags);
    void (*free)(void* ptr);
    void* (*port_get_buffer)(Port* port, NFrames frames);
    void (*set_error_function)(MessageFunction function);
    void (*set_info_function)(MessageFunction function);
};

// The system's JACK client library, loaded on first use and kept for the rest of the process's life.
// Throws std::runtime_error with a reason a person understands when it is not installed or lacks a
// function. [main thread]
const Library& library();

// This system's half of loading, one source file per platform: the library's file name as messages give
// it, opening it (throwing with the reason when it cannot be opened) and finding one of its functions
// (null when it is missing).
using Symbol = void (*)();
extern const char* const LIBRARY_FILE;
void* open_library();
Symbol find_symbol(void* library, const char* name);

}  // namespace orvella::jack
