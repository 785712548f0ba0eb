/*
 * Turns parameter values into JSON text and back. Reading goes in stages: a size limit, a parse
 * into a map keyed by ID, migration, then a check by each parameter, which yields a RestoredValues
 * record. Parameters change when apply_restored is given that record, so a refused document leaves
 * them alone.
 */
#include "plugin/state_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace orvella {

namespace {

// Out-of-range values are clamped by the parameters; these only keep the conversion defined.
float narrow_float(double value) {
    // Casting a finite double beyond float's range is undefined, so 1e300 becomes about 3.4e38
    // first.
    constexpr double LIMIT = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -LIMIT, LIMIT));
}

std::int32_t narrow_int(const nlohmann::json& value) {
    constexpr auto MIN = std::numeric_limits<std::int32_t>::min();
    constexpr auto MAX = std::numeric_limits<std::int32_t>::max();
    // Unsigned numbers need their own path: 18446744073709551615 read as a signed 64-bit value
    // would come out as -1, while here it gives 2147483647.
    if (value.is_number_unsigned())
        return static_cast<std::int32_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), MAX));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value.get<std::int64_t>(), MIN, MAX));
}

}  // namespace

void RestoredValues::overlay(const RestoredValues& newer) {
    for (std::size_t i = 0; i < EqParams::COUNT; ++i)
        if (newer.names(i)) plain[i] = newer.plain[i];
    // With named 0b011 here and 0b110 in newer, the result is 0b111 and slot 1 holds newer's
    // value.
    named |= newer.named;
}

RestoredValues restored_values(const EqParams& params, StateMap state) {
    // Must run before the loop, which looks values up by the parameters' present IDs; the map is
    // this function's own copy.
    migrate_state(state);
    RestoredValues values;
    for (std::size_t i = 0; i < EqParams::COUNT; ++i) {
        const Param& param = params.at(i);
        const auto entry = state.find(param.id());
        if (entry == state.end()) continue;
        if (const std::optional<float> plain = param.restored_plain(entry->second)) {
            values.plain[i] = *plain;
            // The bit is set together with the slot, so a missing or refused value leaves it clear
            // and the parameter keeps its value.
            values.named |= 1u << i;
        }
    }
    return values;
}

void apply_restored(EqParams& params, const RestoredValues& values) {
    for (std::size_t i = 0; i < EqParams::COUNT; ++i)
        if (values.names(i)) params.at(i).set_plain(values.plain[i]);
}

std::string state_to_json(const EqParams& params, std::string_view version, const RestoredValues* pending) {
    // The ordered type keeps insertion order, so the saved parameters follow registration order.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < EqParams::COUNT; ++i) {
        const Param& p = params.at(i);
        const ParamValue value =
            pending != nullptr && pending->names(i) ? p.typed(pending->plain[i]) : p.value();
        // Visiting stores the variant's own type, so a boolean is written as true or false and not
        // as a number.
        std::visit([&](auto v) { values[std::string(p.id())] = v; }, value);
    }
    nlohmann::ordered_json state;
    state["version"] = version;
    state["params"] = std::move(values);
    return state.dump();
}

std::optional<StateMap> parse_state_json(std::string_view text) {
    const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return std::nullopt;  // also the parser's "discarded" mark for bad JSON
    const auto version = doc.find("version");
    // A missing version is accepted; one that is present must be a string.
    if (version != doc.end() && !version->is_string()) return std::nullopt;
    const auto values = doc.find("params");
    if (values == doc.end() || !values->is_object()) return std::nullopt;

    StateMap state;
    for (const auto& [id, value] : values->items()) {
        if (value.is_number_float()) {
            const double x = value.get<double>();
            // JSON has no infinities or NaN, but be sure nothing non-finite slips through.
            if (std::isfinite(x)) state.emplace(id, narrow_float(x));
        } else if (value.is_number_integer()) {
            state.emplace(id, narrow_int(value));
        } else if (value.is_boolean()) {
            state.emplace(id, value.get<bool>());
        }
    }
    return state;
}

std::optional<RestoredValues> read_state_document(const EqParams& params, std::string_view text) {
    if (text.size() > MAX_STATE_BYTES) return std::nullopt;
    auto state = parse_state_json(text);
    if (!state) return std::nullopt;
    return restored_values(params, std::move(*state));
}

}  // namespace orvella
