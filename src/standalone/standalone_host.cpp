#include "standalone/standalone_host.h"

#include <iostream>
#include <memory>

#include "framework/gesture_queue.h"
#include "framework/logger.h"
#include "plugin/eq_plugin.h"
#include "standalone/audio_layout.h"
#include "standalone/backend_choice.h"
#include "standalone/command_line.h"
#include "standalone/editor_session.h"
#include "standalone/headless_run.h"
#include "standalone/plugin_audio.h"
#include "standalone/stop_signal.h"

namespace orvella {

int run_standalone(int argc, const char* const* argv) {
    const ParseResult parsed = parse_command_line(argc, argv, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_code;
    const CommandLine& options = *parsed.options;

    // The layout comes first, so a bad value is answered before any server or device is contacted.
    const std::optional<AudioLayout> layout = choose_audio_layout(options.audio_layout);
    if (!layout) {
        for (const std::string& line : audio_layout_listing()) log_info(line);
        return 1;
    }

    StopSignal stop;
    stop_on_signals(stop);
    // Each start begins from the parameter defaults: the program keeps no state.
    EqPlugin plugin;
    auto gestures = std::make_unique<GestureQueue>();
    PluginAudio audio(plugin, *gestures);

    // The audio runs before the window opens: a backend that cannot start ends the program (or, in
    // "auto", gives way to the next) before any window has shown.
    std::unique_ptr<AudioBackend> backend = start_backend(options, *layout, stop, audio);
    if (!backend) return 1;
    // Whatever happens below, no callback may outlive `audio` and `plugin`.
    struct StopAudio {
        AudioBackend& backend;
        ~StopAudio() { backend.stop(); }
    } stop_audio{*backend};

    std::string why;
    std::unique_ptr<EditorSession> editor =
        EditorSession::open(plugin, *gestures, static_cast<float>(options.dpi_scale), stop, why);
    if (!editor) log_error("The editor window cannot open: " + why);

    if (editor)
        editor->run();
    else
        run_headless(stop);
    backend->stop();

    if (const std::optional<std::string> failure = backend->failure()) {
        log_error(*failure);
        return 1;
    }
    return 0;
}

}  // namespace orvella
