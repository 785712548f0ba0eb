/*
 * Splits a block at its change times: the frames before a change are processed with the old
 * values, then the change is written, and the rest continues from there.
 */
#include "plugin/timed_changes.h"

namespace orvella {

void apply_change(EqParams& params, const ParamChange& change) {
    if (change.index >= EqParams::COUNT) return;
    Param& param = params.at(change.index);
    switch (change.kind) {
        case ParamChange::Kind::None:
            break;
        case ParamChange::Kind::Normalised:
            param.set_normalised(change.value);
            break;
        case ParamChange::Kind::Plain:
            param.set_plain(change.value);
            break;
        case ParamChange::Kind::Modulation:
            param.set_modulation(change.value);
            break;
    }
}

void apply_changes(EqParams& params, const TimedChanges& changes) {
    const std::uint32_t count = changes.count();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (const std::optional<TimedChange> timed = changes.at(i)) apply_change(params, timed->change);
    }
}

void process_with_changes(EqPlugin& plugin, const HostBuffers& buffers, std::uint32_t frames,
                          const TimedChanges& changes) {
    std::uint32_t position = 0;
    bool processed_any = false;
    const auto run_until = [&](std::uint32_t end) {
        process_piece(plugin, buffers, position, end);
        position = end;
        processed_any = true;
    };
    const std::uint32_t count = changes.count();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::optional<TimedChange> timed = changes.at(i);
        if (!timed) continue;
        // With 64 frames and changes at 16, 16 and 100: frames 0 to 15 run, both changes at 16
        // apply with no empty piece between them, frames 16 to 63 run, then the last change
        // applies.
        if (timed->time > position) {
            const std::uint32_t end = timed->time < frames ? timed->time : frames;
            if (end > position) run_until(end);
        }
        apply_change(*plugin.params(), timed->change);
    }
    // Runs the tail after the last change, or the whole block when no change cut it. processed_any
    // tells an empty block, where position equals frames from the start, from one already
    // finished.
    if (position < frames || !processed_any) run_until(frames);
}

}  // namespace orvella
