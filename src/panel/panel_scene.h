#pragma once
// The panel document: one SVG text per rendered editor frame, a pure function of its inputs so that
// an unchanged state gives byte-identical text.
//
// [editor thread] Parameter values are read one by one with relaxed loads; a document may mix
// values from before and after a concurrent change, which the next frame corrects.

#include <string>

#include "params/eq_params.h"
#include "spectrum/spectrum_bands.h"

namespace orvella {

// The main panel document.
std::string build_panel_svg(const EqParams& params, float peak_hold, double sample_rate,
                            const SpectrumBands& bands);

// The frame's document into `out`, reusing its storage: the main panel, with the About overlay
// composed over it when `about_open`. This is what the editor calls at each redraw; once `out`
// has grown to a document's size it allocates nothing.
void build_frame_svg(std::string& out, const EqParams& params, float peak_hold, double sample_rate,
                     const SpectrumBands& bands, bool about_open);

}  // namespace orvella
