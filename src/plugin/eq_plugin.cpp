#include "plugin/eq_plugin.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "settings/block_settings.h"

namespace orvella {
namespace {

// A not-a-number sample never raises the peak; infinities do.
float raise_peak(float peak, StereoFrame out) {
    const float l = std::fabs(out.left);
    if (l > peak) peak = l;
    const float r = std::fabs(out.right);
    if (r > peak) peak = r;
    return peak;
}

}  // namespace

EqPlugin::EqPlugin()
    : params_(std::make_shared<EqParams>()),
      peak_(std::make_shared<OutputPeak>()),
      sample_rate_(std::make_shared<SampleRateCell>()),
      ring_(std::make_shared<AnalyserRing>()) {}

void EqPlugin::initialise(float sample_rate) {
    sample_rate_->store(sample_rate);
    engine_.reset(static_cast<double>(sample_rate), from_params(*params_));
}

void EqPlugin::reset() {
    const double rate = static_cast<double>(sample_rate_->load());
    engine_.reset(rate, from_params(*params_));
    peak_->store(0.0f);
    ring_->reset();
}

void EqPlugin::process(std::span<float* const> channels, std::size_t frames) {
    engine_.update(from_params(*params_));  // every block; the engine detects changes itself
    float peak = 0.0f;
    if (channels.size() == 1) {
        peak = process_mono(channels[0], frames);
    } else if (channels.size() >= 2) {
        peak = process_stereo(channels[0], channels[1], frames);
    }
    engine_.clear_non_finite();  // a NaN or infinity in this block leaves no trace in the next
    peak_->store(peak);
}

// The engine runs the whole block first (its settled frames overlap in a pipeline); then every
// output frame enters the analyser and the peak, in order. Nothing reads the ring or the peak
// before process returns, so the two passes are one block as the host sees it.
float EqPlugin::process_mono(float* samples, std::size_t frames) {
    float peak = 0.0f;
    AnalyserRing& ring = *ring_;
    // The unheard right side still goes to the analyser and the peak: it needs a place of its own.
    std::array<float, MONO_CHUNK> right;
    for (std::size_t start = 0; start < frames; start += MONO_CHUNK) {
        const std::size_t n = std::min(MONO_CHUNK, frames - start);
        float* left = samples + start;
        engine_.process_block(left, left, left, right.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            ring.push(left[i], right[i]);
            peak = raise_peak(peak, StereoFrame{left[i], right[i]});
        }
    }
    return peak;
}

float EqPlugin::process_stereo(float* left, float* right, std::size_t frames) {
    engine_.process_block(left, right, left, right, frames);
    float peak = 0.0f;
    AnalyserRing& ring = *ring_;
    for (std::size_t i = 0; i < frames; ++i) {
        ring.push(left[i], right[i]);
        peak = raise_peak(peak, StereoFrame{left[i], right[i]});
    }
    return peak;
}

}  // namespace orvella
