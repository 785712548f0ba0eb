#pragma once
// Picks and opens the audio backend the command line asks for, logging the outcome.

#include <memory>

#include "standalone/audio_layout.h"
#include "standalone/backends/audio_backend.h"
#include "standalone/command_line.h"
#include "standalone/stop_signal.h"

namespace orvella {

// "dummy" or one of the platform's backends opens that backend; "auto" tries JACK, then the system's
// own audio API, then falls back to the dummy backend, which always opens. Null (after an error line)
// when an explicitly chosen backend fails.
// [main thread]
std::unique_ptr<AudioBackend> open_backend(const CommandLine& options, const AudioLayout& layout,
                                           StopSignal& stop);

}  // namespace orvella
