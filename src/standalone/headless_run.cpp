/*
 * Logs how to end the program, then blocks until a stop is requested.
 */
#include "standalone/headless_run.h"

#include <string>

#include "framework/logger.h"

namespace orvella {

void run_headless(const StopSignal& stop) {
    log_info("Running without a window; the audio keeps running until " + std::string(STOP_KEYS));
    stop.wait();
}

}  // namespace orvella
