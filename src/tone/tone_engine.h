#pragma once
// The whole audio path: analog noise, tilt shelves and bass shelf, low and high cut, saturation,
// output gain and the bypass mix. Every parameter change glides over 20 ms, with coefficients
// redesigned every 8 frames and on the ramp's last frame; a settled engine does no design work.
// Owned by the plug-in's processing side and used on the audio thread only.

#include <array>
#include <cstddef>
#include <cstdint>

#include "cuts/cut_filter.h"
#include "filters/biquad.h"
#include "filters/filter_design.h"
#include "filters/stereo_biquad.h"
#include "settings/block_settings.h"
#include "tone/analog_colour.h"
#include "tone/saturation.h"

namespace orvella {

struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
};

inline constexpr double RAMP_SECONDS = 0.02;
inline constexpr std::uint64_t DESIGN_INTERVAL = 8;  // frames between redesigns during a ramp

class ToneEngine {
  public:
    using ChannelSections = std::array<ToneSections, 2>;

    // Identity sections, default settings at 48 kHz, fresh generator seeds. [any thread]
    ToneEngine();

    // Restart at a sample rate with the settings in force at once: memories cleared, no ramp.
    // The generators continue their streams. [audio thread]
    void reset(double sample_rate, const BlockSettings& settings);

    // A block's settings; any difference from the last accepted ones starts a full-length ramp
    // from the values reached so far. [audio thread]
    void update(const BlockSettings& settings);

    // One stereo frame (a mono caller feeds the same sample to both sides). [audio thread]
    StereoFrame process_frame(float left, float right);

    // n frames in order, each exactly as process_frame makes it, but faster: successive frames
    // overlap in a pipeline. The outputs may be the inputs (in place), and in_r may be in_l (mono).
    // [audio thread]
    void process_block(const float* in_l, const float* in_r, float* out_l, float* out_r, std::size_t n);

    // Clears every filter and saturation memory that a NaN or infinite input sample has made
    // non-finite, so finite input gives finite output again; finite memories keep their bits. The
    // block driver calls it after each block: a non-finite sample still passes through, and from
    // the next block on its trace is gone. Costs a scan of some two hundred doubles. [audio thread]
    void clear_non_finite();

    // Read-only views of the state.
    const BlockSettings& current() const { return current_; }
    const BlockSettings& target() const { return target_; }
    std::uint64_t ramp_remaining() const { return ramp_remaining_; }
    std::uint64_t design_counter() const { return design_counter_; }
    double output_gain() const { return output_gain_; }
    double sample_rate() const { return sample_rate_; }
    const ChannelSections& tone_sections() const { return tone_sections_; }
    BiquadState tone_state(int channel, std::size_t section) const {
        return channel_state(tone_state_[section], channel);
    }
    const ChannelTolerance& tolerance() const { return tolerance_; }
    const ChannelTolerance& tolerance_target() const { return tolerance_target_; }
    const ChannelRng& rng() const { return rng_; }
    const std::array<double, 2>& sat_prev() const { return sat_prev_; }
    const CutFilter& low_cut_filter() const { return low_cut_filter_; }
    const CutFilter& high_cut_filter() const { return high_cut_filter_; }

  private:
    // One step of the running ramp: glides, weights, and a redesign when it is due.
    void ramp_step();

    // What a frame's saturation stage and output take from the settings of its frame.
    struct FrameScalars {
        double saturation_amount, output_gain, eq_mix;
    };

    // The stages of process_frame: noise and tone sections, then saturation, gain and mix.
    [[gnu::always_inline]] inline F64x2 tone_frame(F64x2 x);
    [[gnu::always_inline]] inline StereoFrame finish_frame(F64x2 v, F64x2 x, const FrameScalars& f);
    // finish_frame for `count` frames in order: inputs x, filtered signals v.
    [[gnu::always_inline]] inline void finish_frames(const F64x2* x, const F64x2* v, const FrameScalars* f,
                                                     float* out_l, float* out_r, std::size_t count);

    // process_block on each path of the cut cascades (see cut_kernels.h).
    template <class Runner>
    void run(const float* in_l, const float* in_r, float* out_l, float* out_r, std::size_t n);
    void run_sse2(const float* in_l, const float* in_r, float* out_l, float* out_r, std::size_t n);
    void run_avx2(const float* in_l, const float* in_r, float* out_l, float* out_r, std::size_t n);
    void run_avx512(const float* in_l, const float* in_r, float* out_l, float* out_r, std::size_t n);

    // Recomputes every coefficient set and the output gain from current_.
    void redesign();
    void redesign_tone();

    // Everything the tone sections are designed from; an unchanged key means unchanged coefficients.
    struct ToneInputs {
        double sample_rate, pivot_hz, tilt_db, tilt_q, bass_db, bass_q, analog_amount;
        ChannelTolerance tolerance;
        bool operator==(const ToneInputs&) const = default;
    };

    std::array<StereoBiquadState, 3> tone_state_{};  // lane 0 left, lane 1 right
    ChannelSections tone_sections_{};
    std::array<StereoBiquad, 3> tone_lanes_{};  // tone_sections_, one channel per lane
    ChannelRng rng_;
    ChannelTolerance tolerance_{};
    ChannelTolerance tolerance_target_{};
    std::array<double, 2> sat_prev_{};
    std::array<SaturationCache, 2> sat_cache_{};
    double sample_rate_ = 48000.0;
    BlockSettings current_{};
    BlockSettings target_{};
    CutFilter low_cut_filter_;
    CutFilter high_cut_filter_;
    std::uint64_t ramp_remaining_ = 0;
    std::uint64_t design_counter_ = 0;
    double output_gain_ = 1.0;

    // Inputs of the last design, so a redesign repeats no work whose result it already holds.
    bool tone_designed_ = false;
    ToneInputs tone_inputs_{};
    // What each section of each channel was last designed from.
    struct SectionInputs {
        double db, q, c, s;
        bool operator==(const SectionInputs&) const = default;
    };
    std::array<std::array<SectionInputs, 3>, 2> section_inputs_{};
    Corner pivot_corner_{};
    Corner bass_corner_{};
    double gain_volume_db_ = 0.0;
};

}  // namespace orvella
