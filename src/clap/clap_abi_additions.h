/*
 * Declares, with C linkage, the records and function tables that pass between the plug-in and a
 * host. Tables named clap_plugin_* are filled in by the plug-in and called by the host; those
 * named clap_host_* go the other way, and each extension is looked up by its ID string. Both sides
 * are compiled separately and agree only on byte positions, so the order and type of the fields
 * are a contract: a changed field would make a host read the wrong memory without any compile
 * error on its side.
 */
#pragma once
// The CLAP 1.2 extensions (and one flag) that the system's CLAP 1.1 headers lack. Layouts follow the
// CLAP 1.2.2 ABI on x86-64; the static_asserts below pin every size and offset hosts rely on.

#include <clap/host.h>
#include <clap/id.h>
#include <clap/plugin.h>
#include <clap/string-sizes.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// A stepped parameter whose values are named choices.
static constexpr std::uint32_t CLAP_PARAM_IS_ENUM = 1u << 16;

// ---- audio ports config -------------------------------------------------------------------------

static constexpr const char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

// One selectable set of ports. The bools sit between 4-byte fields and pointers, so the compiler
// inserts padding after them; moving a field shifts the offsets checked at the end of the file.
typedef struct clap_audio_ports_config {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t input_port_count;
    std::uint32_t output_port_count;
    bool has_main_input;
    std::uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    std::uint32_t main_output_channel_count;
    const char* main_output_port_type;
} clap_audio_ports_config_t;

// The host reads configurations by index from 0 to count - 1, then passes the id found in the
// record, not the index, to select.
typedef struct clap_plugin_audio_ports_config {
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);  // [main-thread]
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, std::uint32_t index,
                        clap_audio_ports_config_t* config);                  // [main-thread]
    bool(CLAP_ABI* select)(const clap_plugin_t* plugin, clap_id config_id);  // [main-thread & !active]
} clap_plugin_audio_ports_config_t;

typedef struct clap_host_audio_ports_config {
    void(CLAP_ABI* rescan)(const clap_host_t* host);  // [main-thread]
} clap_host_audio_ports_config_t;

// ---- tail ---------------------------------------------------------------------------------------

static constexpr const char CLAP_EXT_TAIL[] = "clap.tail";

// A table with one entry is still a struct, since the host receives a pointer to the table and not
// to the function.
typedef struct clap_plugin_tail {
    // Tail in frames; INT32_MAX or more means infinite. [main-thread, audio-thread]
    std::uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
} clap_plugin_tail_t;

typedef struct clap_host_tail {
    void(CLAP_ABI* changed)(const clap_host_t* host);  // [audio-thread]
} clap_host_tail_t;

// ---- render -------------------------------------------------------------------------------------

static constexpr const char CLAP_EXT_RENDER[] = "clap.render";

enum { CLAP_RENDER_REALTIME = 0, CLAP_RENDER_OFFLINE = 1 };
// A fixed 32-bit integer rather than the enum's own type, whose width the compiler may choose, so
// that the argument of set has the same size on both sides.
typedef std::int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render {
    bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin_t* plugin);      // [main-thread]
    bool(CLAP_ABI* set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);  // [main-thread]
} clap_plugin_render_t;

// ---- remote controls ----------------------------------------------------------------------------

static constexpr const char CLAP_EXT_REMOTE_CONTROLS[] = "clap.remote-controls/2";
// Hosts written against the draft still ask for it by this name.
static constexpr const char CLAP_EXT_REMOTE_CONTROLS_COMPAT[] = "clap.remote-controls.draft/2";

enum { CLAP_REMOTE_CONTROLS_COUNT = 8 };

// One page of eight parameter slots. Unused slots need the invalid ID written explicitly, because
// a zeroed slot would name parameter 0.
typedef struct clap_remote_controls_page {
    char section_name[CLAP_NAME_SIZE];
    clap_id page_id;
    char page_name[CLAP_NAME_SIZE];
    clap_id param_ids[CLAP_REMOTE_CONTROLS_COUNT];  // CLAP_INVALID_ID for an empty slot
    bool is_for_preset;
} clap_remote_controls_page_t;

typedef struct clap_plugin_remote_controls {
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);  // [main-thread]
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, std::uint32_t page_index,
                        clap_remote_controls_page_t* page);  // [main-thread]
} clap_plugin_remote_controls_t;

typedef struct clap_host_remote_controls {
    void(CLAP_ABI* changed)(const clap_host_t* host);                        // [main-thread]
    void(CLAP_ABI* suggest_page)(const clap_host_t* host, clap_id page_id);  // [main-thread]
} clap_host_remote_controls_t;

// ---- POSIX file descriptors ---------------------------------------------------------------------

static constexpr const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

// Separate bits, so that one registration can combine them: READ with ERROR is 1 | 4 = 5.
enum { CLAP_POSIX_FD_READ = 1 << 0, CLAP_POSIX_FD_WRITE = 1 << 1, CLAP_POSIX_FD_ERROR = 1 << 2 };
typedef std::uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support {
    void(CLAP_ABI* on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);  // [main-thread]
} clap_plugin_posix_fd_support_t;

// The plug-in hands its descriptors to the host's event loop here, and the host reports activity
// through on_fd of the plug-in's table above. A descriptor should be unregistered before it is
// closed, as its number can be reused by another file.
typedef struct clap_host_posix_fd_support {
    bool(CLAP_ABI* register_fd)(const clap_host_t* host, int fd,
                                clap_posix_fd_flags_t flags);                                 // [main-thread]
    bool(CLAP_ABI* modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);  // [main-thread]
    bool(CLAP_ABI* unregister_fd)(const clap_host_t* host, int fd);                           // [main-thread]
} clap_host_posix_fd_support_t;

}  // extern "C"

// Layout checks against the CLAP 1.2.2 ABI (x86-64).
#if defined(__x86_64__)
static_assert(sizeof(clap_audio_ports_config_t) == 304);
// The id takes bytes 0 to 3 and the 256-byte name follows, so the counts start at 4 + 256 = 260
// and end at 268.
static_assert(offsetof(clap_audio_ports_config_t, name) == 4);
static_assert(offsetof(clap_audio_ports_config_t, input_port_count) == 260);
static_assert(offsetof(clap_audio_ports_config_t, has_main_input) == 268);
// The bool at 268 takes one byte and three of padding, which aligns the 32-bit count to 272. The
// count ends at 276, and the pointer after it needs a multiple of 8, hence 280.
static_assert(offsetof(clap_audio_ports_config_t, main_input_channel_count) == 272);
static_assert(offsetof(clap_audio_ports_config_t, main_input_port_type) == 280);
static_assert(offsetof(clap_audio_ports_config_t, has_main_output) == 288);
static_assert(offsetof(clap_audio_ports_config_t, main_output_channel_count) == 292);
static_assert(offsetof(clap_audio_ports_config_t, main_output_port_type) == 296);

static_assert(sizeof(clap_remote_controls_page_t) == 552);
static_assert(offsetof(clap_remote_controls_page_t, page_id) == 256);
static_assert(offsetof(clap_remote_controls_page_t, page_name) == 260);
// 256 + 4 + 256 = 516; eight 4-byte IDs then end at 548, and the final bool is padded to a total
// of 552.
static_assert(offsetof(clap_remote_controls_page_t, param_ids) == 516);
static_assert(offsetof(clap_remote_controls_page_t, is_for_preset) == 548);

static_assert(sizeof(clap_plugin_render_mode) == 4);
static_assert(sizeof(clap_posix_fd_flags_t) == 4);

// Each table is its number of function pointers times 8 bytes, here 3 x 8 = 24. Swapping two
// entries would leave the size unchanged, so these checks do not guard the order.
static_assert(sizeof(clap_plugin_audio_ports_config_t) == 24);
static_assert(sizeof(clap_host_audio_ports_config_t) == 8);
static_assert(sizeof(clap_plugin_tail_t) == 8);
static_assert(sizeof(clap_host_tail_t) == 8);
static_assert(sizeof(clap_plugin_render_t) == 16);
static_assert(sizeof(clap_plugin_remote_controls_t) == 16);
static_assert(sizeof(clap_host_remote_controls_t) == 16);
static_assert(sizeof(clap_plugin_posix_fd_support_t) == 8);
static_assert(sizeof(clap_host_posix_fd_support_t) == 24);
#endif
