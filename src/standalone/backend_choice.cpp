#include "standalone/backend_choice.h"

#include <stdexcept>
#include <string>

#include "framework/logger.h"
#include "standalone/backends/dummy_backend.h"

namespace orvella {
namespace {

std::unique_ptr<AudioBackend> open_dummy(const CommandLine& options, const AudioLayout& layout,
                                         StopSignal& /*stop*/) {
    return std::make_unique<DummyBackend>(layout.outputs, options.sample_rate, options.period_size);
}

constexpr BackendEntry DUMMY = {"dummy", "dummy", open_dummy};

std::string backend_message(std::string_view before, std::string_view name, std::string_view after) {
    return std::string(before).append(name).append(after);
}

// Opens the backend, prepares the callback for its format and starts it; throws with the reason
// when any step fails, and then nothing of the backend is left running.
std::unique_ptr<AudioBackend> open_and_start(const BackendEntry& entry, const CommandLine& options,
                                             const AudioLayout& layout, StopSignal& stop,
                                             AudioCallback& callback) {
    std::unique_ptr<AudioBackend> backend = entry.open(options, layout, stop);
    callback.stream_changed(backend->sample_rate(), backend->period_size());
    backend->start(callback);
    return backend;
}

// The one backend asked for by name; null after the error line when it does not start.
std::unique_ptr<AudioBackend> start_chosen(const BackendEntry& entry, const CommandLine& options,
                                           const AudioLayout& layout, StopSignal& stop,
                                           AudioCallback& callback) {
    try {
        return open_and_start(entry, options, layout, stop, callback);
    } catch (const std::exception& e) {
        log_error(backend_message("Could not initialize the ", entry.name, " backend: ") + e.what());
        return nullptr;
    }
}

}  // namespace

std::unique_ptr<AudioBackend> start_backend(const CommandLine& options, const AudioLayout& layout,
                                            StopSignal& stop, AudioCallback& callback,
                                            std::span<const BackendEntry> backends) {
    if (options.backend == DUMMY.value) return start_chosen(DUMMY, options, layout, stop, callback);
    for (const BackendEntry& backend : backends) {
        if (options.backend == backend.value) return start_chosen(backend, options, layout, stop, callback);
    }
    // auto: each in turn, the last one's failure reported with the fallback.
    std::string last_failure;
    for (const BackendEntry& backend : backends) {
        try {
            auto started = open_and_start(backend, options, layout, stop, callback);
            log_info(backend_message("Using the ", backend.name, " backend"));
            return started;
        } catch (const std::exception& e) {
            last_failure = e.what();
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
    return start_chosen(DUMMY, options, layout, stop, callback);
}

}  // namespace orvella
