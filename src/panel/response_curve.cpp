#include <array>
#include <cmath>
#include <cstddef>

#include "filters/response.h"
#include "panel/spectrum_display.h"
#include "settings/block_settings.h"

namespace orvella {

// The curve's 161 points are response_db's values; the evaluator designs the sections once for the
// whole curve instead of once per point.
std::array<double, RESPONSE_POINTS> response_curve_db(const EqParams& params, double sample_rate) {
    std::array<double, RESPONSE_POINTS> curve{};
    if (params.bypass.get()) return curve;
    // The output gain would only shift the whole curve, so it is left out.
    BlockSettings settings = from_params(params);
    settings.volume_db = 0.0;

    const ResponseEvaluator response(settings, sample_rate);
    const double top = 0.49 * sample_rate;
    for (std::size_t n = 0; n < curve.size(); ++n) {
        const double f = std::fmin(20.0 * std::pow(1000.0, static_cast<double>(n) / 160.0), top);
        curve[n] = response.db_at(f);
    }
    return curve;
}

}  // namespace orvella
