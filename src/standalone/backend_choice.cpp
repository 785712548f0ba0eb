#include "standalone/backend_choice.h"

#include <stdexcept>

#include "framework/logger.h"
#include "standalone/backends/alsa_backend.h"
#include "standalone/backends/dummy_backend.h"
#include "standalone/backends/jack_backend.h"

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

std::unique_ptr<AudioBackend> open_dummy(const CommandLine& options, const AudioLayout& layout) {
    return std::make_unique<DummyBackend>(layout.outputs, options.sample_rate, options.period_size);
}

}  // namespace

std::unique_ptr<AudioBackend> open_backend(const CommandLine& options, const AudioLayout& layout,
                                           StopSignal& stop) {
    if (options.backend == "dummy") return open_dummy(options, layout);
    if (options.backend == "jack") {
        try {
            return open_jack(options, layout, stop);
        } catch (const std::exception& e) {
            log_error(std::string("Could not initialize the JACK backend: ") + e.what());
            return nullptr;
        }
    }
    if (options.backend == "alsa") {
        try {
            return open_alsa(options, layout, stop);
        } catch (const std::exception& e) {
            log_error(std::string("Could not initialize the ALSA backend: ") + e.what());
            return nullptr;
        }
    }
    try {
        auto backend = open_jack(options, layout, stop);
        log_info("Using the JACK backend");
        return backend;
    } catch (const std::exception&) {
    }
    try {
        auto backend = open_alsa(options, layout, stop);
        log_info("Using the ALSA backend");
        return backend;
    } catch (const std::exception& e) {
        log_error(
            std::string(
                "Could not initialize either the JACK or the ALSA backends, falling back to the dummy audio "
                "backend: ") +
            e.what());
        log_error("Falling back to the dummy audio backend, audio and MIDI will not work");
    }
    return open_dummy(options, layout);
}

}  // namespace orvella
