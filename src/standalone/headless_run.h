#pragma once
// Running without a window: the audio goes on until a stop is requested (STOP_KEYS, a lost backend).

#include "standalone/stop_signal.h"

namespace orvella {

// Logs one info line saying so and blocks until `stop` is raised. [main thread]
void run_headless(const StopSignal& stop);

}  // namespace orvella
