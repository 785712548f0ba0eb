#include "plugin/state_handoff.h"

#include "plugin/host_block.h"
#include "plugin/plugin_facts.h"

namespace orvella {

const RestoredValues* StateHandOff::in_flight() const {
    const bool applied = loads_applied_.load(std::memory_order_acquire) == loads_handed_over_;
    return applied ? nullptr : &restore_view_;
}

std::string StateHandOff::save() const {
    return state_to_json(*plugin_.params(), PLUGIN_VERSION, in_flight());
}

bool StateHandOff::load(std::string_view document, bool active) {
    const std::optional<RestoredValues> values = read_state_document(*plugin_.params(), document);
    if (!values) return false;
    if (!active) {
        // Nothing runs on the audio side; activation restarts the engine from these values.
        apply_restored(*plugin_.params(), *values);
        return true;
    }
    // Loads the audio side has not reached yet still apply, under this one.
    if (in_flight() != nullptr) {
        restore_view_.overlay(*values);
    } else {
        restore_view_ = *values;
    }
    const std::uint64_t load = ++loads_handed_over_;
    restores_.publish([&](PendingRestore& slot, bool waiting) {
        if (!waiting) slot.values = RestoredValues{};
        slot.values.overlay(*values);
        slot.load = load;
    });
    return true;
}

float StateHandOff::read_back_plain(std::size_t index) const {
    const RestoredValues* pending = in_flight();
    if (pending != nullptr && pending->names(index)) return pending->plain[index];
    return plugin_.params()->at(index).unmodulated_plain();
}

void StateHandOff::apply_pending(float sample_rate) {
    const PendingRestore* restore = restores_.take();
    if (restore == nullptr) return;
    apply_restored(*plugin_.params(), restore->values);
    // The engine restarts from the restored values at once (no glide).
    start_at_rate(plugin_, sample_rate);
    loads_applied_.store(restore->load, std::memory_order_release);
}

void StateHandOff::settle() {
    if (const PendingRestore* restore = restores_.take()) {
        apply_restored(*plugin_.params(), restore->values);
        loads_applied_.store(restore->load, std::memory_order_release);
    }
}

}  // namespace orvella
