#pragma once
// The parameter changes a host sends with a block, at the frames where they take effect. The block
// is cut at every change: each piece between two changes runs as a block of its own, with its own
// settings snapshot. Each format decodes its own events into this list; parameters are named by
// registration index.

#include <cstdint>
#include <optional>

#include "params/eq_params.h"
#include "plugin/eq_plugin.h"
#include "plugin/host_block.h"

namespace orvella {

struct ParamChange {
    enum class Kind : std::uint8_t {
        None,        // changes nothing (a transport event, a parameter not ours): only cuts the block
        Normalised,  // the parameter's normalised value
        Plain,       // its plain value
        Modulation,  // its modulation offset, in normalised units
    };
    Kind kind = Kind::None;
    std::uint32_t index = 0;
    float value = 0.0f;
};

// Applies a change by the parameter's own rules: a non-finite value, an index past the last or a
// None change leaves every parameter as it was. [the thread that writes parameters] No allocation.
void apply_change(EqParams& params, const ParamChange& change);

struct TimedChange {
    std::uint32_t time = 0;  // frame within the block
    ParamChange change;
};

// One block's changes in the order the host gave them. An entry that is no change at all (an event
// of another kind) is nothing: it neither cuts the block nor applies.
class TimedChanges {
  public:
    virtual ~TimedChanges() = default;
    virtual std::uint32_t count() const = 0;
    virtual std::optional<TimedChange> at(std::uint32_t index) const = 0;
};

// Applies every change in order, times aside, as a host's flush outside processing does.
// [the thread that writes parameters] No allocation.
void apply_changes(EqParams& params, const TimedChanges& changes);

// Runs frames [0, frames) of the host's block through the plug-in, applying every change at its
// frame. A change timed before one already reached takes effect where the block is; one past the
// end, after the last frame. An empty block still runs once, so the changes reach its snapshot.
// Callers hold a FlushToZeroGuard. No allocation. [audio thread]
void process_with_changes(EqPlugin& plugin, const HostBuffers& buffers, std::uint32_t frames,
                          const TimedChanges& changes);

}  // namespace orvella
