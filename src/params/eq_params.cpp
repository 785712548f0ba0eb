/*
 * Builds the ordered pointer table over the parameter members, searches it by ID, labels slope
 * choices and fills gaps in stored states.
 */
#include "params/eq_params.h"

#include <algorithm>

namespace orvella {

namespace {

std::string slope_label(std::int32_t index) {
    // at() throws std::out_of_range for a bad index; a negative one becomes huge in the cast.
    return std::to_string(SLOPE_DB_PER_OCT.at(static_cast<std::size_t>(index))) + " dB/oct";
}

}  // namespace

// Hosts see two formatters of identical behaviour, one per slope parameter.
std::string low_slope_label(std::int32_t index) {
    return slope_label(index);
}
std::string high_slope_label(std::int32_t index) {
    return slope_label(index);
}

// The table points into this very object. An entry left out would be a null pointer, which
// index_of dereferences.
EqParams::EqParams()
    : all_{&tilt,   &pivot,  &bass,       &q,         &low_cut,    &high_cut, &volume,
           &bypass, &analog, &saturation, &low_slope, &high_slope, &bass_q} {}

std::size_t EqParams::index_of(std::string_view id) const {
    const auto it = std::find_if(all_.begin(), all_.end(), [id](const Param* p) { return p->id() == id; });
    // A miss leaves `it` at the end, giving 13, which is COUNT; find turns that into nullptr.
    return static_cast<std::size_t>(it - all_.begin());
}

Param* EqParams::find(std::string_view id) {
    const std::size_t index = index_of(id);
    return index < COUNT ? all_[index] : nullptr;
}

const Param* EqParams::find(std::string_view id) const {
    const std::size_t index = index_of(id);
    return index < COUNT ? all_[index] : nullptr;
}

void migrate_state(StateMap& state) {
    state.try_emplace("analog", false);
    state.try_emplace("saturation", 0.0f);
    // Slope index 0 is 12 dB/oct.
    state.try_emplace("low_slope", std::int32_t{0});
    state.try_emplace("high_slope", std::int32_t{0});
    state.try_emplace("bass_q", 0.70710677f);
}

}  // namespace orvella
