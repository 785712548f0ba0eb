// Linux: JACK, then ALSA.

#include "framework/logger.h"
#include "standalone/backends/alsa_backend.h"
#include "standalone/backends/jack_backend.h"
#include "standalone/backends/platform_backends.h"

namespace orvella {
namespace {

std::unique_ptr<AudioBackend> open_jack(const CommandLine& options, const AudioLayout& layout,
                                        StopSignal& stop) {
    JackConnections connections{options.connect_jack_inputs, options.connect_jack_midi_input,
                                options.connect_jack_midi_output};
    return std::make_unique<JackBackend>(PROGRAM_NAME, layout, std::move(connections), stop);
}

std::unique_ptr<AudioBackend> open_alsa(const CommandLine& options, const AudioLayout& layout,
                                        StopSignal& stop) {
    const AlsaSettings settings{options.input_device, options.output_device, options.sample_rate,
                                options.period_size};
    auto backend = std::make_unique<AlsaBackend>(layout, settings, stop);
    // The plug-in takes and makes no MIDI, so a MIDI device has nothing to connect to.
    if (options.midi_input) log_warn("The plugin has no MIDI input; --midi-input is ignored");
    if (options.midi_output) log_warn("The plugin has no MIDI output; --midi-output is ignored");
    return backend;
}

constexpr BackendEntry BACKENDS[] = {
    {"jack", "JACK", open_jack},
    {SYSTEM_AUDIO_VALUE, SYSTEM_AUDIO_NAME, open_alsa},
};

}  // namespace

std::span<const BackendEntry> platform_backends() {
    return BACKENDS;
}

}  // namespace orvella
