#pragma once
// Values the editor has sent through the GUI context that the parameter does not show yet.
//
// Hosts apply editor changes later than they are sent (the standalone after the current audio
// block, a CLAP host at its next process or flush), so a second wheel line or click arriving within
// that time would start from the stale value and be lost. An entry speaks for its parameter only
// until the parameter has been written since it was made: the host applying our value, or anything
// else setting it (automation, an undo, a preset, the host's own bypass button). Writes are counted,
// not values compared, so a change that was undone before anyone looked still ends the entry; and
// once an entry has ended it never speaks again.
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
        // A later send while the first is still on its way keeps the count the parameter had then.
        if (!current(param, e)) e.writes_when_sent = param.write_count();
        e.position = position;
        e.valid = true;
    }

    // The position last sent for this parameter, while the parameter has not been written since.
    std::optional<float> position(const Param& param, std::uint32_t index) {
        if (index >= entries_.size()) return std::nullopt;
        Entry& e = entries_[index];
        if (!current(param, e)) {
            e.valid = false;
            return std::nullopt;
        }
        return e.position;
    }

    // Ends every entry whose parameter has been written since it was made. [at every frame tick]
    void expire(const EqParams& params) {
        for (std::uint32_t i = 0; i < entries_.size(); ++i) {
            if (!current(params.at(i), entries_[i])) entries_[i].valid = false;
        }
    }

  private:
    struct Entry {
        float position = 0.0f;
        std::uint32_t writes_when_sent = 0;
        bool valid = false;
    };

    static bool current(const Param& param, const Entry& e) {
        return e.valid && param.write_count() == e.writes_when_sent;
    }

    std::array<Entry, EqParams::COUNT> entries_{};
};

}  // namespace orvella
