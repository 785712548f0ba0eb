#pragma once
// The audio backends a build of the program offers beside the dummy, in the order `auto` tries them:
// JACK, then the system's own audio API.

#include <memory>
#include <span>
#include <string_view>

#include "standalone/audio_layout.h"
#include "standalone/backends/audio_backend.h"
#include "standalone/command_line.h"
#include "standalone/stop_signal.h"

namespace orvella {

struct BackendEntry {
    std::string_view value;  // the --backend value
    std::string_view name;   // as messages name it: "Using the JACK backend"
    // Opens the backend, or throws with the reason a person reads. [main thread]
    std::unique_ptr<AudioBackend> (*open)(const CommandLine& options, const AudioLayout& layout,
                                          StopSignal& stop);
};

// JACK first, then the system's own API.
std::span<const BackendEntry> platform_backends();

}  // namespace orvella
