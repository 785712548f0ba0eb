#pragma once
// One block's parameter values, as the tone engine and the response curve read them.

#include <cstdint>

#include "params/eq_params.h"

namespace orvella {

struct BlockSettings {
    double tilt_db = 0.0;
    double pivot_hz = 900.0;
    double bass_db = 0.0;
    double tilt_q = 0.70710677f;
    double bass_q = 0.70710677f;  // sits after tilt_q, ahead of the cuts, unlike the parameter order
    double low_cut_hz = 20.0;
    double high_cut_hz = 22000.0;
    double volume_db = 0.0;          // stays in dB; the engine converts
    double eq_mix = 1.0;             // 0 when bypassed
    double analog_amount = 0.0;      // 0 or 1
    double saturation_amount = 0.0;  // 0..1
    std::int64_t low_slope = 0;      // index into SLOPE_DB_PER_OCT
    std::int64_t high_slope = 0;

    // Field by field; a not-a-number field never compares equal.
    bool operator==(const BlockSettings&) const = default;
};

// Reads each parameter's current plain value once (relaxed) and converts it. [any thread]
BlockSettings from_params(const EqParams& params);

}  // namespace orvella
