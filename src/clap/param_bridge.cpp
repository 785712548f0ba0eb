#include "clap/param_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "clap/clap_abi_additions.h"
#include "clap/param_ids.h"
#include "framework/number_text.h"

namespace orvella {

namespace {

// Narrows a host double without the undefined conversion of values beyond the float range;
// infinities and not-a-number become a not-a-number, which the parameter refuses.
float narrow(double value) {
    if (!std::isfinite(value)) return std::numeric_limits<float>::quiet_NaN();
    constexpr double LIMIT = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -LIMIT, LIMIT));
}

bool is_continuous(const Param& param) {
    return param.kind() == ParamKind::Float;
}

// The normalised value hosts see for a plain value: the one that reads back as exactly this plain
// value where there is one, so that a host's value, its text and the saved state all name the same
// setting (900 Hz, not "900.00006 Hz").
float normalised_for_plain(const Param& param, float plain) {
    return param.exact_normalised(plain);
}

// The plain value a typed text names, read by the same rule the parameter applies (trim, strip the
// unit as often as it ends the text, read a decimal). The parameter's own rule decides acceptance.
std::optional<float> typed_plain(const Param& param, std::string_view text) {
    std::string_view rest = trim_blanks(text);
    const std::string_view unit = param.unit();
    if (!unit.empty())
        while (rest.ends_with(unit)) rest.remove_suffix(unit.size());
    const auto plain = parse_float(rest);
    if (!plain) return std::nullopt;
    return param.snap_plain(*plain);
}

bool copy_text(std::string_view text, char* out, std::uint32_t capacity) {
    if (out == nullptr || capacity == 0) return false;
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return true;
}

}  // namespace

ParamBridge::ParamBridge(EqParams& params) : params_(params) {
    for (std::size_t i = 0; i < EqParams::COUNT; ++i) ids_[i] = fnv1a_32(params_.at(i).id());
}

std::optional<std::size_t> ParamBridge::index_of(clap_id id) const {
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it == ids_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - ids_.begin());
}

bool ParamBridge::info(std::uint32_t index, clap_param_info_t* info) const {
    if (info == nullptr || index >= count()) return false;
    const Param& p = params_.at(index);
    *info = clap_param_info_t{};
    info->id = ids_[index];
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (is_continuous(p)) {
        info->flags |= CLAP_PARAM_IS_MODULATABLE;
        info->min_value = 0.0;
        info->max_value = 1.0;
        info->default_value = normalised_for_plain(p, p.default_plain());
    } else {
        info->flags |= CLAP_PARAM_IS_STEPPED;
        // The slopes are named choices ("24 dB/oct"), so hosts may offer them as a list.
        if (p.kind() == ParamKind::Int) info->flags |= CLAP_PARAM_IS_ENUM;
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
    return is_continuous(param) ? normalised_for_plain(param, plain) : plain;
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
    const float normalised = is_continuous(p) ? narrow(value) : p.to_normalised(narrow(value));
    return copy_text(p.normalised_to_text(normalised, true), out, capacity);
}

std::optional<double> ParamBridge::text_to_value(clap_id id, std::string_view text) const {
    const auto index = index_of(id);
    if (!index) return std::nullopt;
    const Param& p = params_.at(*index);
    // The texts we show are accepted back, so a host's value -> text -> value round trip holds.
    // (A slope's label is no typed number, so the parameter's own rule would refuse it.)
    if (!is_continuous(p)) {
        for (std::int32_t step = 0; step <= p.step_count(); ++step) {
            const float plain = p.to_plain(static_cast<float>(step) / static_cast<float>(p.step_count()));
            if (trim_blanks(text) == p.normalised_to_text(p.to_normalised(plain), true)) return plain;
        }
    }
    const auto normalised = p.text_to_normalised(text);
    if (!normalised) return std::nullopt;
    if (!is_continuous(p)) return p.to_plain(*normalised);
    const auto plain = typed_plain(p, text);
    return plain ? normalised_for_plain(p, *plain) : *normalised;
}

bool ParamBridge::set_host_value(Param& param, double value) {
    return is_continuous(param) ? param.set_normalised(narrow(value)) : param.set_plain(narrow(value));
}

void ParamBridge::apply_event(const clap_event_header_t& event) {
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID) return;
    if (event.type == CLAP_EVENT_PARAM_VALUE && event.size >= sizeof(clap_event_param_value_t)) {
        const auto& e = reinterpret_cast<const clap_event_param_value_t&>(event);
        if (const auto index = index_of(e.param_id)) set_host_value(params_.at(*index), e.value);
    } else if (event.type == CLAP_EVENT_PARAM_MOD && event.size >= sizeof(clap_event_param_mod_t)) {
        const auto& e = reinterpret_cast<const clap_event_param_mod_t&>(event);
        const auto index = index_of(e.param_id);
        // Only the continuous parameters are declared modulatable.
        if (index && is_continuous(params_.at(*index))) params_.at(*index).set_modulation(narrow(e.amount));
    }
}

bool splits_block(const clap_event_header_t& event) {
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID) return false;
    return event.type == CLAP_EVENT_PARAM_VALUE || event.type == CLAP_EVENT_PARAM_MOD ||
           event.type == CLAP_EVENT_TRANSPORT;
}

}  // namespace orvella
