#pragma once
// The parameters as CLAP hosts see them: CLAP IDs, info records, values in host units, texts, and
// the host's value and modulation events decoded into the host core's timed changes.
//
// Host units: continuous floats travel as their normalised value 0..1, the slopes as their step
// index 0..4 and the switches as 0 or 1. Values hosts read back are always the unmodulated ones.

#include <clap/events.h>
#include <clap/ext/params.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "clap/clap_param_ids.h"
#include "params/eq_params.h"
#include "plugin/timed_changes.h"

namespace orvella {

class ParamBridge {
  public:
    explicit ParamBridge(EqParams& params);

    EqParams& params() { return params_; }
    std::uint32_t count() const { return static_cast<std::uint32_t>(EqParams::COUNT); }
    clap_id id_at(std::size_t index) const { return ids_.at(index); }
    // Registration index of a host ID, or nothing for an ID we do not have.
    std::optional<std::size_t> index_of(clap_id id) const { return ids_.index_of(id); }

    bool info(std::uint32_t index, clap_param_info_t* info) const;
    // Unmodulated value in host units.
    double host_value(const Param& param) const { return host_value(param, param.unmodulated_plain()); }
    // A plain value of this parameter in host units.
    double host_value(const Param& param, float plain) const;
    std::optional<double> host_value(clap_id id) const;

    bool value_to_text(clap_id id, double value, char* out, std::uint32_t capacity) const;
    std::optional<double> text_to_value(clap_id id, std::string_view text) const;

    // The change a host event makes, at its frame: parameter values and modulation, and transport
    // events, which change nothing but still cut the block there. Nothing for every other event.
    // [any thread] No allocation.
    std::optional<TimedChange> timed_change(const clap_event_header_t& event) const;

  private:
    // A value event's change: by its parameter's host units.
    ParamChange value_change(const clap_event_param_value_t& event) const;
    // A modulation event's change; only the continuous parameters are declared modulatable.
    ParamChange modulation_change(const clap_event_param_mod_t& event) const;

    EqParams& params_;
    ClapParamIds ids_;
};

}  // namespace orvella
