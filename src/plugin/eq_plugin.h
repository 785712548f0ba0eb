#pragma once
// The plug-in object as hosts drive it: initialise, reset and process on the audio side, and the
// four members it shares with an editor (parameters, output peak, sample rate, analyser ring).
// The tone engine is owned by value and touched only by the audio-side steps.

#include <cstddef>
#include <memory>
#include <span>

#include "params/eq_params.h"
#include "plugin/plugin_shares.h"
#include "settings/shared_cells.h"
#include "spectrum/analyser_ring.h"
#include "tone/tone_engine.h"

namespace orvella {

class EqPlugin {
  public:
    // Parameters at their defaults, peak 0, sample rate 48000, a zeroed ring, the engine in its
    // default state. Fails only by running out of memory. [main thread]
    EqPlugin();
    EqPlugin(const EqPlugin&) = delete;
    EqPlugin& operator=(const EqPlugin&) = delete;

    // Stores the host's rate in the shared cell and restarts the engine on the current
    // parameters. Never fails, never allocates. [main thread before the audio starts (activation),
    // or audio thread between blocks (after a state load); never during process or reset]
    void initialise(float sample_rate);

    // Restarts the engine at the last initialised rate, clears the peak and rewinds the analyser's
    // count (its frames stay). Never allocates. [audio thread between blocks, or main thread before
    // the audio starts]
    void reset();

    // One block, in place: channels[0] (and channels[1] for stereo) hold `frames` samples each,
    // each read before it is overwritten. One channel is mono, two are stereo; channels past the
    // second are left alone, and no channel at all counts as an empty block. A NaN or infinite
    // input sample passes through; filter memories it made non-finite are cleared at the end of
    // the block, so the next block's output is finite again. Never fails, never allocates.
    // [audio thread]
    void process(std::span<float* const> channels, std::size_t frames);

    // Shared with the editor; each lives as long as its last holder. [any thread]
    const std::shared_ptr<EqParams>& params() const { return params_; }
    const std::shared_ptr<OutputPeak>& peak() const { return peak_; }
    const std::shared_ptr<SampleRateCell>& sample_rate() const { return sample_rate_; }
    const std::shared_ptr<AnalyserRing>& ring() const { return ring_; }
    // All four, for the plug-in's editor.
    PluginShares shares() const { return {params_, peak_, sample_rate_, ring_}; }

    // The engine, for inspection. [audio thread]
    const ToneEngine& engine() const { return engine_; }

  private:
    static constexpr std::size_t MONO_CHUNK = 256;  // frames of the mono path's right-side scratch
    float process_mono(float* samples, std::size_t frames);
    float process_stereo(float* left, float* right, std::size_t frames);

    std::shared_ptr<EqParams> params_;
    std::shared_ptr<OutputPeak> peak_;
    std::shared_ptr<SampleRateCell> sample_rate_;
    std::shared_ptr<AnalyserRing> ring_;
    ToneEngine engine_;
};

}  // namespace orvella
