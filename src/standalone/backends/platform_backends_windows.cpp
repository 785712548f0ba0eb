// Windows: JACK (when its library and a server are there), then WASAPI.

#include "standalone/backends/jack_backend.h"
#include "standalone/backends/platform_backends.h"
#include "standalone/backends/wasapi_backend.h"

namespace orvella {
namespace {

std::unique_ptr<AudioBackend> open_wasapi(const CommandLine& options, const AudioLayout& layout,
                                          StopSignal& stop) {
    // WasapiSettings is an aggregate filled by position, and both device names have the same type,
    // so swapping them would still compile.
    const WasapiSettings settings{options.input_device, options.output_device, options.sample_rate,
                                  options.period_size};
    // The constructor opens the endpoints and throws std::runtime_error when it cannot, so the
    // MIDI warning below appears only after the audio device has opened.
    auto backend = std::make_unique<WasapiBackend>(layout, settings, stop);
    warn_about_midi_options(options);
    return backend;
}

constexpr BackendEntry BACKENDS[] = {
    {"jack", "JACK", open_jack_backend},
    {SYSTEM_AUDIO_VALUE, SYSTEM_AUDIO_NAME, open_wasapi},
};

}  // namespace

std::span<const BackendEntry> platform_backends() {
    return BACKENDS;
}

}  // namespace orvella
