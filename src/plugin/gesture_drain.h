#pragma once
// The editor's gestures on the audio side: every host drains the gesture queue the same way, and
// those that record automation hear of each gesture as it is applied.

#include <cstdint>

#include "framework/gesture_queue.h"
#include "params/eq_params.h"

namespace orvella {

// What a host tells its own host of the gestures it drains. [audio thread] No allocation.
class GestureReport {
  public:
    virtual ~GestureReport() = default;
    virtual void begin(std::uint32_t index) = 0;
    // The parameter has just taken the gesture's value.
    virtual void value(std::uint32_t index, const Param& param) = 0;
    virtual void end(std::uint32_t index) = 0;
};

// Applies the queued gestures in order: values set the parameter's normalised value (a non-finite
// one is refused and not reported), begins and ends change nothing; events for an index past the
// last are dropped. Bounded by the queue's capacity, so a busy editor cannot hold the audio side
// here. `report` may be null. [audio thread] No allocation.
void drain_gestures(GestureQueue& queue, EqParams& params, GestureReport* report);

}  // namespace orvella
