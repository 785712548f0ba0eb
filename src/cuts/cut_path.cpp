#include "cuts/cut_path.h"

#include <atomic>
#include <cstdlib>

namespace orvella {

namespace {

// Whether the build's list of paths (ORVELLA_CUT_PATHS, names joined by commas) holds this one.
constexpr bool built(CutPath path) {
    std::string_view rest = ORVELLA_CUT_PATHS;
    const std::string_view name = cut_path_name(path);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        if (rest.substr(0, comma) == name) return true;
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return false;
}
static_assert(built(CutPath::sse2), "every build offers the two-lane path");

CutPath widest_supported() {
    if (cut_path_supported(CutPath::avx512)) return CutPath::avx512;
    if (cut_path_supported(CutPath::avx2)) return CutPath::avx2;
    return CutPath::sse2;
}

CutPath initial_path() {
    const CutPath widest = widest_supported();
    const char* asked = std::getenv("ORVELLA_CUT_PATH");
    if (asked == nullptr) return widest;
    const std::optional<CutPath> path = parse_cut_path(asked);
    return path && cut_path_supported(*path) ? *path : widest;
}

// Chosen when the program or plug-in loads, before any audio thread can ask.
std::atomic<CutPath> default_path{initial_path()};

}  // namespace

std::optional<CutPath> parse_cut_path(std::string_view name) {
    for (const CutPath p : ALL_CUT_PATHS)
        if (cut_path_name(p) == name) return p;
    return std::nullopt;
}

bool cut_path_supported(CutPath path) {
    if (!built(path)) return false;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();  // may run from a static initialiser, before libgcc's own
    switch (path) {
        case CutPath::sse2:
            return true;
        case CutPath::avx2:
            return __builtin_cpu_supports("avx2");
        case CutPath::avx512:
            return __builtin_cpu_supports("avx512f");
    }
    return false;
#else
    return path == CutPath::sse2;
#endif
}

CutPath default_cut_path() {
    return default_path.load(std::memory_order_relaxed);
}

bool set_default_cut_path(CutPath path) {
    if (!cut_path_supported(path)) return false;
    default_path.store(path, std::memory_order_relaxed);
    return true;
}

}  // namespace orvella
