#pragma once
// Values the editor has sent through the GUI context that the parameter does not show yet.
//
// Hosts apply editor changes later than they are sent (the standalone after the current audio
// block, a CLAP host at its next process or flush), so a second wheel line or click arriving within
// that time would start from the stale value and be lost. An entry speaks for its parameter while
// the parameter still holds the value it had when the entry was made; once the parameter changes
// (our value arrived, or anything else moved it), the parameter speaks for itself again.
// [window thread]

#include <array>
#include <cstdint>
#include <optional>

#include "params/eq_params.h"

namespace orvella {

class SentValues {
  public:
    // `position` is the control's position (a knob's 0..1 travel, a switch's 0 or 1) just sent.
    void record(const Param& param, std::uint32_t index, float position) {
        if (index >= entries_.size()) return;
        Entry& e = entries_[index];
        // A later send while the first is still on its way keeps the value the parameter had then.
        if (!current(param, e)) e.plain_when_sent = param.unmodulated_plain();
        e.position = position;
        e.valid = true;
    }

    // The position last sent for this parameter, while the parameter has not moved since.
    std::optional<float> position(const Param& param, std::uint32_t index) {
        if (index >= entries_.size()) return std::nullopt;
        Entry& e = entries_[index];
        if (!current(param, e)) {
            e.valid = false;
            return std::nullopt;
        }
        return e.position;
    }

  private:
    struct Entry {
        float position = 0.0f;
        float plain_when_sent = 0.0f;
        bool valid = false;
    };

    static bool current(const Param& param, const Entry& e) {
        return e.valid && param.unmodulated_plain() == e.plain_when_sent;
    }

    std::array<Entry, EqParams::COUNT> entries_{};
};

}  // namespace orvella
