// Linux: JACK, then ALSA.

#include "standalone/backends/alsa_backend.h"
#include "standalone/backends/jack_backend.h"
#include "standalone/backends/platform_backends.h"

namespace orvella {
namespace {

std::unique_ptr<AudioBackend> open_alsa(const CommandLine& options, const AudioLayout& layout,
                                        StopSignal& stop) {
    // The fields are filled by position, so the input device must stay ahead of the output device.
    const AlsaSettings settings{options.input_device, options.output_device, options.sample_rate,
                                options.period_size};
    auto backend = std::make_unique<AlsaBackend>(layout, settings, stop);
    // Reached only once the backend has been constructed; an exception from the constructor skips
    // it.
    warn_about_midi_options(options);
    return backend;
}

constexpr BackendEntry BACKENDS[] = {
    {"jack", "JACK", open_jack_backend},
    {SYSTEM_AUDIO_VALUE, SYSTEM_AUDIO_NAME, open_alsa},
};

}  // namespace

// The span refers to an array with static storage, so callers may keep it.
std::span<const BackendEntry> platform_backends() {
    return BACKENDS;
}

}  // namespace orvella
