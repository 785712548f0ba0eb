#pragma once
// CLAP's parameter IDs: the 32-bit FNV-1a hash of each parameter's string ID, in the one parameter
// order. Hosts store these numbers in their projects and automation, so the scheme never changes.
// They are CLAP's alone: every other format numbers the parameters its own way.

#include <clap/id.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "params/eq_params.h"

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

// The CLAP ID of the parameter with this string ID.
constexpr clap_id clap_param_id(std::string_view string_id) {
    return fnv1a_32(string_id);
}

// The CLAP ID of every parameter, by registration index.
class ClapParamIds {
  public:
    explicit ClapParamIds(const EqParams& params) {
        for (std::size_t i = 0; i < EqParams::COUNT; ++i) ids_[i] = clap_param_id(params.at(i).id());
    }

    clap_id at(std::size_t index) const { return ids_[index]; }
    // Registration index of a CLAP ID, or nothing for an ID we do not have.
    std::optional<std::size_t> index_of(clap_id id) const {
        for (std::size_t i = 0; i < EqParams::COUNT; ++i)
            if (ids_[i] == id) return i;
        return std::nullopt;
    }

  private:
    std::array<clap_id, EqParams::COUNT> ids_{};
};

}  // namespace orvella
