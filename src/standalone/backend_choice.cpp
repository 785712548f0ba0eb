#include "standalone/backend_choice.h"

#include <stdexcept>
#include <string>

#include "framework/logger.h"
#include "standalone/backends/dummy_backend.h"
#include "standalone/backends/platform_backends.h"

namespace orvella {
namespace {

std::unique_ptr<AudioBackend> open_dummy(const CommandLine& options, const AudioLayout& layout) {
    return std::make_unique<DummyBackend>(layout.outputs, options.sample_rate, options.period_size);
}

std::string backend_message(std::string_view before, std::string_view name, std::string_view after) {
    return std::string(before).append(name).append(after);
}

}  // namespace

std::unique_ptr<AudioBackend> open_backend(const CommandLine& options, const AudioLayout& layout,
                                           StopSignal& stop) {
    if (options.backend == "dummy") return open_dummy(options, layout);
    const std::span<const BackendEntry> backends = platform_backends();
    for (const BackendEntry& backend : backends) {
        if (options.backend != backend.value) continue;
        try {
            return backend.open(options, layout, stop);
        } catch (const std::exception& e) {
            log_error(backend_message("Could not initialize the ", backend.name, " backend: ") + e.what());
            return nullptr;
        }
    }
    // auto: each in turn, the last one's failure reported with the fallback.
    std::string last_failure;
    for (const BackendEntry& backend : backends) {
        try {
            auto opened = backend.open(options, layout, stop);
            log_info(backend_message("Using the ", backend.name, " backend"));
            return opened;
        } catch (const std::exception& e) {
            last_failure = e.what();
            // Why a backend was passed over; the last one's reason goes with the fallback below.
            if (&backend != &backends.back())
                log_info(backend_message("The ", backend.name, " backend is not available: ") + last_failure);
        }
    }
    std::string names;
    for (std::size_t i = 0; i < backends.size(); ++i) {
        if (i > 0) names.append(i + 1 == backends.size() ? " or the " : ", the ");
        names.append(backends[i].name);
    }
    log_error("Could not initialize either the " + names +
              " backends, falling back to the dummy audio backend: " + last_failure);
    log_error("Falling back to the dummy audio backend, audio and MIDI will not work");
    return open_dummy(options, layout);
}

}  // namespace orvella
