#pragma once
// The About overlay's two flags, shared by the editor object, its handles and the open window,
// which a framework may use from different threads.

#include <atomic>

namespace orvella {

struct AboutSignal {
    // Mirrors the window's own flag: the overlay is shown.
    std::atomic<bool> overlay_open{false};
    // Set by a key forwarded to the editor object; the next frame tick takes it exactly once.
    std::atomic<bool> close_requested{false};
};

}  // namespace orvella
