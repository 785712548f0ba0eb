/*
 * Seeds each engine's two noise generators from a shared counter and picks new gain tolerances for
 * the tone sections whose setting changed.
 */
#include "tone/analog_colour.h"

#include <atomic>
#include <cmath>

namespace orvella {

namespace {

std::atomic<std::uint64_t> seed_counter{SEED_COUNTER_START};

}  // namespace

ChannelRng seed_rng() {
    const std::uint64_t v = seed_counter.fetch_add(SEED_STEP);
    return ChannelRng{v, v ^ RIGHT_SEED_XOR};
}

void redraw_tolerances(ChannelRng& rng, ChannelTolerance& tolerance_target, const ToneTolerance& old,
                       const ToneTolerance& now, bool analog_on) {
    for (std::size_t ch = 0; ch < 2; ++ch) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (old[k] == now[k]) continue;  // a NaN on either side counts as a change
            double& target = tolerance_target[ch][k];
            if (!analog_on) {
                target = 0.0;
                continue;
            }
            const double d = now[k] - old[k];
            // From a held target of 0, a 0.05 dB move gives 0, while a 0.5 dB move with a draw of
            // 0.75 gives 0.02. The generator advances only when a value is drawn.
            target = std::fabs(d - target) > TOLERANCE_SPAN_DB
                         ? (next_uniform(rng[ch]) - 0.5) * TOLERANCE_SPAN_DB
                         : 0.0;
        }
    }
}

}  // namespace orvella
