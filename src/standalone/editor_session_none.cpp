/*
 * Always refuses to open an editor, so run_standalone falls back to run_headless.
 */
#include "standalone/editor_session.h"
namespace orvella {
std::unique_ptr<EditorSession> EditorSession::open(EqPlugin&, GestureQueue&, float, StopSignal&, std::string& why) {
    why = "no editor in this build";
    return nullptr;
}
}  // namespace orvella
