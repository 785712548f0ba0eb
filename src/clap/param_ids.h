#pragma once
// Numeric parameter IDs hosts see: the 32-bit FNV-1a hash of the string ID. Hosts store these in
// their projects, so the scheme must never change.

#include <cstdint>
#include <string_view>

namespace orvella {

constexpr std::uint32_t fnv1a_32(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

static_assert(fnv1a_32("") == 2166136261u);
static_assert(fnv1a_32("a") == 0xe40c292cu);

}  // namespace orvella
