#pragma once
// The saved-state document every format stores: the parameter values as JSON,
// {"version": "...", "params": {"tilt": 0.0, ...}}, floats as numbers with a fraction, the slopes as
// integers, the switches as booleans; and the checks a document passes before anything applies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "params/eq_params.h"

namespace orvella {

// Larger documents are refused unread: ours is a few hundred bytes.
inline constexpr std::size_t MAX_STATE_BYTES = std::size_t{1} << 20;

// The values a saved state sets, checked and ready to apply, one slot per parameter in registration
// order: a fixed record, so that it can travel to the audio side as it is.
struct RestoredValues {
    static_assert(EqParams::COUNT <= 32, "one bit per parameter");
    std::array<float, EqParams::COUNT> plain{};
    std::uint32_t named = 0;  // bit i: the state sets parameter i to plain[i]

    bool names(std::size_t index) const { return ((named >> index) & 1u) != 0; }
    // What applying this and then `newer` sets: `newer` wins where both name a parameter.
    void overlay(const RestoredValues& newer);
};

// Migrates the stored values and checks each against its parameter (Param::restored_plain);
// unknown IDs and values of another kind name nothing. [any thread; allocates]
RestoredValues restored_values(const EqParams& params, StateMap state);
// Sets every parameter the values name; the others keep theirs. [the thread that writes parameters]
void apply_restored(EqParams& params, const RestoredValues& values);

// `pending`, when given, names values about to replace the parameters' own: they are saved instead.
std::string state_to_json(const EqParams& params, std::string_view version,
                          const RestoredValues* pending = nullptr);

// The stored values by ID, or nothing when the text is not a state of ours (not JSON, wrong shape).
// Entries of unknown IDs are kept (restore ignores them); entries that are neither number nor
// boolean are dropped as a kind that no parameter has.
std::optional<StateMap> parse_state_json(std::string_view text);

// A whole document read and checked against `params`: the values it sets, or nothing when it is
// not a state of ours. [any thread; allocates]
std::optional<RestoredValues> read_state_document(const EqParams& params, std::string_view text);

}  // namespace orvella
