#pragma once
// Which vector width runs the cut cascades. Every path computes, lane by lane, exactly what the
// scalar `tick` computes (separate multiplies and adds in the same order, the same floor), so the
// choice changes speed only, never a bit of the output.
//   sse2    two lanes: one section of both channels per step (every x86-64 processor)
//   avx2    four lanes: two cascades of both channels per step
//   avx512  eight lanes: four cascades of both channels per step (AVX-512F)
// Each process picks the widest path its processor offers when it loads. The environment
// variable ORVELLA_CUT_PATH (sse2, avx2 or avx512) narrows that choice, so that one machine can run
// the test suites on each path; a path the processor lacks is never taken.

#include <optional>
#include <span>
#include <string_view>

namespace orvella {

enum class CutPath { sse2, avx2, avx512 };

inline constexpr CutPath ALL_CUT_PATHS[] = {CutPath::sse2, CutPath::avx2, CutPath::avx512};

constexpr std::string_view cut_path_name(CutPath path) {
    switch (path) {
        case CutPath::sse2:
            return "sse2";
        case CutPath::avx2:
            return "avx2";
        case CutPath::avx512:
            return "avx512";
    }
    return "sse2";
}
std::optional<CutPath> parse_cut_path(std::string_view name);

// One of the paths this build offers (the build's ORVELLA_CUT_PATHS) and offered by this processor
// (and its operating system). [any thread]
bool cut_path_supported(CutPath path);

// The path new cut filters take. [any thread]
CutPath default_cut_path();

// Changes the path of cut filters made from now on; a path the processor lacks is refused
// (returns false, nothing changes). For tests and benchmarks. [main thread]
bool set_default_cut_path(CutPath path);

}  // namespace orvella
