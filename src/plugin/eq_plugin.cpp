#include "plugin/eq_plugin.h"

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

float EqPlugin::process_mono(float* samples, std::size_t frames) {
    float peak = 0.0f;
    AnalyserRing& ring = *ring_;
    for (std::size_t i = 0; i < frames; ++i) {
        const float x = samples[i];
        const StereoFrame out = engine_.process_frame(x, x);
        ring.push(out.left, out.right);  // the analyser and the peak see the unheard right side too
        samples[i] = out.left;
        peak = raise_peak(peak, out);
    }
    return peak;
}

float EqPlugin::process_stereo(float* left, float* right, std::size_t frames) {
    float peak = 0.0f;
    AnalyserRing& ring = *ring_;
    for (std::size_t i = 0; i < frames; ++i) {
        const StereoFrame out = engine_.process_frame(left[i], right[i]);
        ring.push(out.left, out.right);
        left[i] = out.left;
        right[i] = out.right;
        peak = raise_peak(peak, out);
    }
    return peak;
}

}  // namespace orvella
