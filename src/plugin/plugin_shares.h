#pragma once
// What the plug-in shares with its editor: the parameters, the output peak, the sample rate and the
// analyser ring. Each lives as long as its last holder, so an editor may outlive the plug-in object.

#include <memory>

#include "params/eq_params.h"
#include "settings/shared_cells.h"
#include "spectrum/analyser_ring.h"

namespace orvella {

struct PluginShares {
    std::shared_ptr<EqParams> params;
    std::shared_ptr<OutputPeak> peak;
    std::shared_ptr<SampleRateCell> sample_rate;
    std::shared_ptr<AnalyserRing> ring;
};

}  // namespace orvella
