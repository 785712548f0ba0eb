#include "standalone/headless_run.h"

#include "framework/logger.h"

namespace orvella {

void run_headless(const StopSignal& stop) {
    log_info("Running without a window; the audio keeps running until Ctrl-C or SIGTERM");
    stop.wait();
}

}  // namespace orvella
