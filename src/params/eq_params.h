#pragma once
// The equaliser's thirteen host-visible parameters, in the order hosts list them and saved states
// enumerate them. IDs key saved states and never change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "framework/param.h"

namespace orvella {

// Slope choices of the two cuts, in dB per octave. Five steps, not a doubling series: 48 jumps to 96.
inline constexpr std::array<std::int32_t, 5> SLOPE_DB_PER_OCT = {12, 24, 36, 48, 96};

// Text of a slope index: "12 dB/oct" .. "96 dB/oct". The index is in 0..4 (the range clamps first).
std::string low_slope_label(std::int32_t index);
std::string high_slope_label(std::int32_t index);

// Stored plain values by parameter ID, as a saved state carries them.
using StateMap = std::map<std::string, ParamValue, std::less<>>;

class EqParams {
  public:
    static constexpr std::size_t COUNT = 13;

    EqParams();
    EqParams(const EqParams&) = delete;
    EqParams& operator=(const EqParams&) = delete;

    FloatParam tilt{"tilt", "Tilt", 0.0f, {-12.0f, 12.0f}, " dB"};
    FloatParam pivot{"pivot", "Pivot", 900.0f, {200.0f, 4000.0f, 0.25f}, " Hz"};
    FloatParam bass{"bass", "Bass Lift", 0.0f, {-12.0f, 12.0f}, " dB"};
    FloatParam q{"q", "Tilt Q", 0.70710677f, {0.1f, 2.0f}};
    FloatParam low_cut{"low_cut", "Low Cut (20 = off)", 20.0f, {20.0f, 500.0f, 0.25f}, " Hz"};
    FloatParam high_cut{"high_cut", "High Cut (22000 = off)", 22000.0f, {1000.0f, 22000.0f, 0.25f}, " Hz"};
    FloatParam volume{"volume", "Volume", 0.0f, {-24.0f, 12.0f}, " dB"};
    BoolParam bypass{"bypass", "Bypass", false, /*is_bypass=*/true};
    BoolParam analog{"analog", "Analog", false};
    FloatParam saturation{"saturation", "Saturation", 0.0f, {0.0f, 100.0f}, " %"};
    IntParam low_slope{"low_slope", "Low Cut Slope", 0, 0, 4, &low_slope_label};
    IntParam high_slope{"high_slope", "High Cut Slope", 0, 0, 4, &high_slope_label};
    FloatParam bass_q{"bass_q", "Bass Lift Q", 0.70710677f, {0.1f, 2.0f}};

    // Registration order.
    std::size_t size() const { return COUNT; }
    Param& at(std::size_t index) { return *all_.at(index); }
    const Param& at(std::size_t index) const { return *all_.at(index); }
    // Index of the parameter with this ID, or COUNT when there is none.
    std::size_t index_of(std::string_view id) const;
    Param* find(std::string_view id);
    const Param* find(std::string_view id) const;

    auto begin() const { return all_.begin(); }
    auto end() const { return all_.end(); }

  private:
    std::array<Param*, COUNT> all_;
};

// Supplies the parameters that older saved states lack (Analog, Saturation, both slopes, Bass Lift Q)
// with their neutral values; entries already present are left untouched.
void migrate_state(StateMap& state);

}  // namespace orvella
