/*
 * Converts parameter values between a host's doubles and the plug-in's floats, and turns host
 * event records into timed changes. Outward calls find the registration index for an ID and then
 * scale the parameter's plain value; inward ones narrow the double and tag it with the unit it
 * arrived in. Whether a parameter is continuous decides both its flags and its scale. Nothing here
 * modifies a parameter: the caller applies the changes that are returned.
 */
#include "clap/param_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "clap/clap_abi_additions.h"
#include "framework/number_text.h"

namespace orvella {

namespace {

// Narrows a host double without the undefined conversion of values beyond the float range;
// infinities and not-a-number become a not-a-number, which the parameter refuses.
float narrow(double value) {
    if (!std::isfinite(value)) return std::numeric_limits<float>::quiet_NaN();
    constexpr double LIMIT = std::numeric_limits<float>::max();
    // 1e300 comes out as the largest float, about 3.4e38, and -1e300 as its negative.
    return static_cast<float>(std::clamp(value, -LIMIT, LIMIT));
}

// The one test that separates normalised from plain host units. Info records, text conversion and
// event decoding must share it, or a host would be told a range in one unit and have its values
// read in the other.
bool is_continuous(const Param& param) {
    return param.kind() == ParamKind::Float;
}

bool copy_text(std::string_view text, char* out, std::uint32_t capacity) {
    if (out == nullptr || capacity == 0) return false;
    // One byte is kept for the terminator, so longer text is cut and still counts as success:
    // "Gain" into 4 bytes gives "Gai".
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return true;
}

}  // namespace

// Keeps a reference, so the parameters must outlive the bridge.
ParamBridge::ParamBridge(EqParams& params) : params_(params), ids_(params) {}

bool ParamBridge::info(std::uint32_t index, clap_param_info_t* info) const {
    if (info == nullptr || index >= count()) return false;
    const Param& p = params_.at(index);
    *info = clap_param_info_t{};
    info->id = ids_.at(index);
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (is_continuous(p)) {
        info->flags |= CLAP_PARAM_IS_MODULATABLE;
        info->min_value = 0.0;
        info->max_value = 1.0;
        info->default_value = p.exact_normalised(p.default_plain());
    } else {
        info->flags |= CLAP_PARAM_IS_STEPPED;
        // The slopes are named choices ("24 dB/oct"), so hosts may offer them as a list.
        if (p.kind() == ParamKind::Int) info->flags |= CLAP_PARAM_IS_ENUM;
        // The ends come from the parameter's own mapping: 0 to 4 for a slope, 0 to 1 for a switch.
        info->min_value = p.to_plain(0.0f);
        info->max_value = p.to_plain(1.0f);
        info->default_value = p.default_plain();
    }
    if (p.is_bypass()) info->flags |= CLAP_PARAM_IS_BYPASS;
    info->cookie = nullptr;  // events are looked up by ID, so hosts may send any cookie
    copy_text(p.name(), info->name, sizeof info->name);
    copy_text("", info->module, sizeof info->module);
    return true;
}

double ParamBridge::host_value(const Param& param, float plain) const {
    return is_continuous(param) ? param.exact_normalised(plain) : plain;
}

std::optional<double> ParamBridge::host_value(clap_id id) const {
    const auto index = index_of(id);
    if (!index) return std::nullopt;
    return host_value(params_.at(*index));
}

bool ParamBridge::value_to_text(clap_id id, double value, char* out, std::uint32_t capacity) const {
    const auto index = index_of(id);
    if (!index || !std::isfinite(value)) return false;
    const Param& p = params_.at(*index);
    // The formatter takes a normalised value, so a stepped parameter's plain value is converted
    // first.
    const float normalised = is_continuous(p) ? narrow(value) : p.to_normalised(narrow(value));
    return copy_text(p.normalised_to_text(normalised, true), out, capacity);
}

std::optional<double> ParamBridge::text_to_value(clap_id id, std::string_view text) const {
    const auto index = index_of(id);
    if (!index) return std::nullopt;
    const Param& p = params_.at(*index);
    const auto plain = p.text_to_plain(text);
    if (!plain) return std::nullopt;
    return is_continuous(p) ? p.exact_normalised(*plain) : *plain;
}

ParamChange ParamBridge::value_change(const clap_event_param_value_t& event) const {
    const auto index = index_of(event.param_id);
    if (!index) return {};
    const auto kind =
        is_continuous(params_.at(*index)) ? ParamChange::Kind::Normalised : ParamChange::Kind::Plain;
    return {kind, static_cast<std::uint32_t>(*index), narrow(event.value)};
}

ParamChange ParamBridge::modulation_change(const clap_event_param_mod_t& event) const {
    const auto index = index_of(event.param_id);
    // A stepped parameter yields an empty change, in line with info, which does not flag it as
    // modulatable.
    if (!index || !is_continuous(params_.at(*index))) return {};
    return {ParamChange::Kind::Modulation, static_cast<std::uint32_t>(*index), narrow(event.amount)};
}

std::optional<TimedChange> ParamBridge::timed_change(const clap_event_header_t& event) const {
    // Type numbers have a meaning only within their own event space, so the space is checked
    // before the type.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID) return std::nullopt;
    TimedChange timed{event.time, {}};
    if (event.type == CLAP_EVENT_PARAM_VALUE) {
        // The size is checked before the cast, since the record may end before the value fields. A
        // short record or an unknown ID leaves the change empty, yet its time is still returned.
        if (event.size >= sizeof(clap_event_param_value_t))
            timed.change = value_change(reinterpret_cast<const clap_event_param_value_t&>(event));
    } else if (event.type == CLAP_EVENT_PARAM_MOD) {
        if (event.size >= sizeof(clap_event_param_mod_t))
            timed.change = modulation_change(reinterpret_cast<const clap_event_param_mod_t&>(event));
    } else if (event.type != CLAP_EVENT_TRANSPORT) {
        return std::nullopt;
    }
    return timed;
}

}  // namespace orvella
