// The cut cascades of one filter four lanes wide, for callers compiled for the baseline: the
// tone engine's frame-by-frame path. Only this function and what it inlines use AVX2.
#include "cuts/cut_kernels.h"

namespace orvella {

#if defined(ORVELLA_CUT_KERNELS_WIDE)
__attribute__((target("avx2"))) F64x2 cut_sum_avx2(CutLanes& lanes, const CutWeightLanes& weights, F64x2 x) {
    return run_cut(Avx2CutRunner(lanes, weights, x));
}
#else
// Never called: cut_path_supported offers only the two-lane path here.
F64x2 cut_sum_avx2(CutLanes&, const CutWeightLanes&, F64x2 x) {
    return x;
}
#endif

}  // namespace orvella
