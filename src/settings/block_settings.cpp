/*
 * Gathers the parameters into one plain snapshot, converting switches and percentages to factors
 * on the way.
 */
#include "settings/block_settings.h"

namespace orvella {

BlockSettings from_params(const EqParams& params) {
    BlockSettings s;
    s.tilt_db = params.tilt.get();
    s.pivot_hz = params.pivot.get();
    s.bass_db = params.bass.get();
    s.tilt_q = params.q.get();
    s.bass_q = params.bass_q.get();
    s.low_cut_hz = params.low_cut.get();
    s.high_cut_hz = params.high_cut.get();
    s.volume_db = params.volume.get();
    // Bypass changes only this factor; the other fields keep their values.
    s.eq_mix = params.bypass.get() ? 0.0 : 1.0;
    s.analog_amount = params.analog.get() ? 1.0 : 0.0;
    // Percent to fraction: 40 becomes 0.4.
    s.saturation_amount = static_cast<double>(params.saturation.get()) / 100.0;
    s.low_slope = params.low_slope.get();
    s.high_slope = params.high_slope.get();
    return s;
}

}  // namespace orvella
