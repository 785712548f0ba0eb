/*
 * Pops gestures one at a time until the queue is empty or one capacity's worth is taken, writes
 * values into the parameters and passes events to the report.
 */
#include "plugin/gesture_drain.h"

#include <cstddef>

namespace orvella {

void drain_gestures(GestureQueue& queue, EqParams& params, GestureReport* report) {
    for (std::size_t n = 0; n < GestureQueue::capacity; ++n) {
        const auto gesture = queue.try_pop();
        if (!gesture) return;
        const std::uint32_t index = gesture->param_index;
        if (index >= EqParams::COUNT) continue;
        switch (gesture->kind) {
            case GestureKind::Begin:
                if (report != nullptr) report->begin(index);
                break;
            case GestureKind::Value:
                // The set stands first in the condition: with the operands swapped, a null report
                // would short-circuit and the value would not be applied.
                if (Param& param = params.at(index);
                    param.set_normalised(gesture->normalised) && report != nullptr)
                    report->value(index, param);
                break;
            case GestureKind::End:
                if (report != nullptr) report->end(index);
                break;
        }
    }
}

}  // namespace orvella
