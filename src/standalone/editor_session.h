#pragma once
// The editor in a top-level window on the main thread, for as long as the program runs.

#include <memory>
#include <string>

#include "framework/gesture_queue.h"
#include "plugin/eq_plugin.h"
#include "standalone/stop_signal.h"

namespace orvella {

class EditorSession {
  public:
    // Opens the window titled "ORVELLA" at the editor's size times `scale`; the editor's parameter changes go
    // into `gestures`. A stop request closes the window. Null, with the reason in `why`, when no window can
    // be opened (no display, for one). [main thread]
    static std::unique_ptr<EditorSession> open(EqPlugin& plugin, GestureQueue& gestures, float scale,
                                               StopSignal& stop, std::string& why);
    virtual ~EditorSession() = default;

    // Runs the window until it is closed or a stop is requested. [main thread]
    virtual void run() = 0;
};

}  // namespace orvella
