#pragma once
// How the cut filter packs its 18 sections x 2 channels into vector lanes on each path, and the
// memory the packed sections live in. Internal to src/cuts.
//
// A cut runs five independent cascades of 1, 2, 3, 4 and 8 sections on the same input. A vector
// step runs one section of each of several "slots"; a slot runs its cascades one after another,
// and every section takes two adjacent lanes, left then right. No cascade is ever split, so each
// lane does exactly the scalar work of its channel, and the eight sections of the longest cascade
// set the least number of steps.
//
//   sse2   (2 lanes)  18 steps, one section each, cascades in order 1, 2, 3, 4, 8
//   avx2   (4 lanes)  8 steps  slot A: the 8-cascade
//                              slot B: the 4-cascade, then the 3, then the 1 (4 + 3 + 1 = 8)
//                     + 2 two-lane steps for the 2-cascade, a chain of its own beside them
//   avx512 (8 lanes)  4 steps  slot A: the 8-cascade's first four sections
//                              slot B: the 4-cascade
//                              slot C: the 3-cascade, then the 1
//                              slot D: the 2-cascade (idle in the last two steps)
//                     + 4 two-lane steps: the 8-cascade's last four sections
//
// So a stereo cut costs 18 two-lane steps on sse2, 8 four-lane and 2 two-lane steps on avx2, and
// 4 eight-lane and 4 two-lane steps on avx512; its longest dependency chain is 18, 8 and 8 steps.
// Lanes that run no section hold the identity section (b0 = 1) and are never read.

#include <array>
#include <cstddef>

#include "cuts/cut_path.h"
#include "filters/f64x2.h"
#include "filters/filter_design.h"

namespace orvella {

inline constexpr std::size_t CUT_LANES = 40;  // the widest packing, avx512's

// Lane of the left channel of section k of cascade i; the right channel is the next lane.
using CutPlaces = std::array<std::array<std::size_t, MAX_CASCADE_SECTIONS>, CUT_SLOPE_COUNT>;

constexpr CutPlaces sse2_places() {
    CutPlaces p{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i)
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k, at += 2) p[i][k] = at;
    return p;
}

constexpr CutPlaces avx2_places() {
    CutPlaces p{};
    for (std::size_t k = 0; k < 8; ++k) p[4][k] = 4 * k;            // slot A, steps 0-7
    for (std::size_t k = 0; k < 4; ++k) p[3][k] = 4 * k + 2;        // slot B, steps 0-3
    for (std::size_t k = 0; k < 3; ++k) p[2][k] = 4 * (4 + k) + 2;  // slot B, steps 4-6
    p[0][0] = 4 * 7 + 2;                                            // slot B, step 7
    for (std::size_t k = 0; k < 2; ++k) p[1][k] = 32 + 2 * k;       // two-lane steps
    return p;
}

constexpr CutPlaces avx512_places() {
    CutPlaces p{};
    for (std::size_t k = 0; k < 4; ++k) p[4][k] = 8 * k;             // slot A, steps 0-3
    for (std::size_t k = 4; k < 8; ++k) p[4][k] = 32 + 2 * (k - 4);  // two-lane steps
    for (std::size_t k = 0; k < 4; ++k) p[3][k] = 8 * k + 2;         // slot B, steps 0-3
    for (std::size_t k = 0; k < 3; ++k) p[2][k] = 8 * k + 4;         // slot C, steps 0-2
    p[0][0] = 8 * 3 + 4;                                             // slot C, step 3
    for (std::size_t k = 0; k < 2; ++k) p[1][k] = 8 * k + 6;         // slot D, steps 0-1
    return p;
}

inline constexpr CutPlaces SSE2_PLACES = sse2_places();
inline constexpr CutPlaces AVX2_PLACES = avx2_places();
inline constexpr CutPlaces AVX512_PLACES = avx512_places();

constexpr const CutPlaces& cut_places(CutPath path) {
    return path == CutPath::avx512 ? AVX512_PLACES : path == CutPath::avx2 ? AVX2_PLACES : SSE2_PLACES;
}

// Coefficients and memories, one array per quantity, lane by lane. Aligned for eight-lane loads.
struct alignas(64) CutLanes {
    alignas(64) std::array<double, CUT_LANES> a1{}, a2{}, b0{}, b1{}, b2{};
    alignas(64) std::array<double, CUT_LANES> s1{}, s2{};
};

// The weighted sum of the five cascades of both channels, lane 0 left: sum = 0 + y0 w0 + ... + y4 w4
// in that order, as the scalar path adds. Defined for the wide paths in their own files, compiled
// for their instruction sets; the caller makes sure the processor has them. [audio thread]
using CutWeightLanes = std::array<F64x2, CUT_SLOPE_COUNT>;
F64x2 cut_sum_avx2(CutLanes& lanes, const CutWeightLanes& weights, F64x2 x);
F64x2 cut_sum_avx512(CutLanes& lanes, const CutWeightLanes& weights, F64x2 x);

}  // namespace orvella
