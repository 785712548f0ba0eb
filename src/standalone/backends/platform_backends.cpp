// JACK (when its library and a server are there), then the system's own audio API.

#include "standalone/backends/platform_backends.h"

#include "framework/logger.h"
#include "standalone/backends/jack_backend.h"
#include "standalone/backends/system_audio.h"

namespace orvella {
namespace {

// The plug-in takes and makes no MIDI, so a MIDI device has nothing to connect to: the system API's
// backend accepts the MIDI options and says why they change nothing.
void warn_about_midi_options(const CommandLine& options) {
    if (options.midi_input) log_warn("The plugin has no MIDI input; --midi-input is ignored");
    if (options.midi_output) log_warn("The plugin has no MIDI output; --midi-output is ignored");
}

std::unique_ptr<AudioBackend> open_system(const CommandLine& options, const AudioLayout& layout,
                                          StopSignal& stop) {
    const SystemAudioSettings settings{options.input_device, options.output_device, options.sample_rate,
                                       options.period_size};
    auto backend = open_system_audio(layout, settings, stop);
    warn_about_midi_options(options);
    return backend;
}

constexpr BackendEntry BACKENDS[] = {
    {"jack", "JACK", open_jack_backend},
    {SYSTEM_AUDIO_VALUE, SYSTEM_AUDIO_NAME, open_system},
};

}  // namespace

std::span<const BackendEntry> platform_backends() {
    return BACKENDS;
}

}  // namespace orvella
