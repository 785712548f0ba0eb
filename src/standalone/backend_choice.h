#pragma once
// Picks, opens and starts the audio backend the command line asks for, logging the outcome.

#include <memory>
#include <span>

#include "standalone/audio_layout.h"
#include "standalone/backends/audio_backend.h"
#include "standalone/backends/platform_backends.h"
#include "standalone/command_line.h"
#include "standalone/stop_signal.h"

namespace orvella {

// "dummy" or one of `backends` opens that backend; "auto" tries `backends` in turn, then falls back
// to the dummy backend. A backend counts as available only once it has started: each opened one
// first tells `callback` its stream's format (stream_changed, on this thread), then starts calling
// it, so a backend that opens but cannot start is reported, or passed over in "auto", exactly like
// one that cannot open. The running backend, or null (after an error line) when the chosen one, or
// in "auto" even the dummy, could not start.
// [main thread]
std::unique_ptr<AudioBackend> start_backend(const CommandLine& options, const AudioLayout& layout,
                                            StopSignal& stop, AudioCallback& callback,
                                            std::span<const BackendEntry> backends = platform_backends());

}  // namespace orvella
