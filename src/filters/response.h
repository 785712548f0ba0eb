#pragma once
// Analytic response of the equaliser, computed from the very designs the engine runs.
// Pure; called by the panel on the editor thread, never on the audio thread.

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>

#include "filters/biquad.h"
#include "filters/filter_design.h"
#include "settings/block_settings.h"

namespace orvella {

// H(e^jw) of one section; w in radians per sample.
std::complex<double> section_response(const Biquad& section, double w);

// Linear magnitude of a cut filter of the given slope blended in by fade (1 when fade is 0).
double cut_magnitude(double sample_rate, double cutoff_hz, double freq_hz, PassKind kind,
                     std::int64_t slope_index, double fade);

// Magnitude in dB of tone shelves, both cuts and volume at freq_hz; saturation, analog colour and
// bypass are left out. The cut slopes come from the settings' slope indices.
double response_db(const BlockSettings& settings, double freq_hz, double sample_rate);

// response_db of one settings record at many frequencies: the sections are designed once, and
// db_at(f) equals response_db(settings, f, sample_rate) bit for bit (response_db is built on it).
class ResponseEvaluator {
  public:
    ResponseEvaluator(const BlockSettings& settings, double sample_rate);
    double db_at(double freq_hz) const;

    // A faded cut filter as cut_magnitude designs it.
    struct Cut {
        std::array<Biquad, MAX_CASCADE_SECTIONS> sections{};
        std::size_t count = 0;
        double fade = 0.0;
    };

  private:
    double sample_rate_;
    double volume_db_;
    ToneSections tone_;
    Cut low_cut_;
    Cut high_cut_;
};

}  // namespace orvella
