#pragma once
// The parameters as CLAP hosts see them: numeric IDs, info records, values in host units, texts,
// and the host's value and modulation events.
//
// Host units: continuous floats travel as their normalised value 0..1, the slopes as their step
// index 0..4 and the switches as 0 or 1. Values hosts read back are always the unmodulated ones.

#include <clap/events.h>
#include <clap/ext/params.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "params/eq_params.h"

namespace orvella {

class ParamBridge {
  public:
    explicit ParamBridge(EqParams& params);

    EqParams& params() { return params_; }
    std::uint32_t count() const { return static_cast<std::uint32_t>(EqParams::COUNT); }
    clap_id id_at(std::size_t index) const { return ids_[index]; }
    // Registration index of a host ID, or nothing for an ID we do not have.
    std::optional<std::size_t> index_of(clap_id id) const;

    bool info(std::uint32_t index, clap_param_info_t* info) const;
    // Unmodulated value in host units.
    double host_value(const Param& param) const { return host_value(param, param.unmodulated_plain()); }
    // A plain value of this parameter in host units.
    double host_value(const Param& param, float plain) const;
    std::optional<double> host_value(clap_id id) const;

    bool value_to_text(clap_id id, double value, char* out, std::uint32_t capacity) const;
    std::optional<double> text_to_value(clap_id id, std::string_view text) const;

    // Applies a host value or modulation event; events of other spaces or types are ignored.
    // [audio-thread, or main-thread while not processing] No allocation.
    void apply_event(const clap_event_header_t& event);
    // Sets a parameter from a value in host units; a non-finite value is refused.
    static bool set_host_value(Param& param, double value);

  private:
    EqParams& params_;
    std::array<clap_id, EqParams::COUNT> ids_{};
};

// True for the events that cut a host block into pieces: parameter values, modulation, transport.
bool splits_block(const clap_event_header_t& event);

}  // namespace orvella
