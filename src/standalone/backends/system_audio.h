#pragma once
// The system's own audio API as the program opens it: ALSA on Linux, WASAPI on Windows. The build links
// the one backend source that defines open_system_audio.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "standalone/audio_layout.h"
#include "standalone/backends/audio_backend.h"
#include "standalone/stop_signal.h"

namespace orvella {

struct SystemAudioSettings {
    std::optional<std::string> input_device;   // none: the input is silence
    std::optional<std::string> output_device;  // none: the system's default output
    // The stream format asked for; what a device that cannot take it gets instead is each backend's
    // to say.
    double sample_rate = 48000.0;
    std::uint32_t period_size = 512;
};

// Opens the devices; throws std::runtime_error with the reason a person reads. `stop` is raised when a
// device is lost. [main thread]
std::unique_ptr<AudioBackend> open_system_audio(const AudioLayout& layout,
                                                const SystemAudioSettings& settings, StopSignal& stop);

}  // namespace orvella
