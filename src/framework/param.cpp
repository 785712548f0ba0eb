/*
 * Converts parameter values between plain units, the 0 to 1 normalised scale and text, and stores
 * the current value in atomic cells. The value setters refuse non-finite input, bring the rest
 * into range with the concrete kind's to_plain or snap_plain, and pass it to publish, which keeps
 * the unmodulated base apart from the modulated value. Typed text takes the route text_to_plain,
 * then exact_normalised, so that it lands on the same value a host setting would. Each concrete
 * constructor ends with init_value, because the mappings are virtual and belong to the derived
 * class.
 */
#include "framework/param.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/number_text.h"

namespace orvella {

namespace {

// A not-a-number passes through std::clamp unchanged, so callers must refuse it earlier or handle
// it afterwards.
float clamp_unit(float n) {
    return std::clamp(n, 0.0f, 1.0f);
}

// Removes the unit from the end of `text` as often as it is there, matched exactly with its
// leading blank, so "3 dB dB" reads as 3 but "3dB" keeps its letters and fails.
std::string_view strip_unit(std::string_view text, std::string_view unit) {
    // Every text ends with an empty suffix and removing it shortens nothing, so without this exit
    // the loop below would never finish.
    if (unit.empty()) return text;
    while (text.ends_with(unit)) text.remove_suffix(unit.size());
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // The four-iterator form also compares lengths, so "o" does not match "on". Only ASCII letters
    // are folded, independent of locale.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Param

Param::Param(std::string_view id, std::string_view name, std::string_view unit, ParamKind kind,
             float default_plain, bool is_bypass)
    : id_(id), name_(name), unit_(unit), kind_(kind), default_plain_(default_plain), is_bypass_(is_bypass) {}

// Stores the default as given, neither snapped nor counted as a write, so write_count starts at 0.
void Param::init_value() {
    publish(default_plain_);
}

void Param::publish(float base) {
    base_plain_.store(base, std::memory_order_relaxed);
    const float offset = modulation();
    // Without modulation the base is stored untouched, since a trip through the normalised scale
    // could change its last digits. With it, the sum is clamped: on a linear 0 to 10 range, base 5
    // and offset 0.25 give 0.75, hence 7.5, while offset 0.8 stops at 10.
    const float current = offset == 0.0f ? base : to_plain(clamp_unit(to_normalised(base) + offset));
    plain_.store(current, std::memory_order_relaxed);
}

void Param::count_write() {
    // One writer at a time (see the header), so a load and a store suffice.
    writes_.store(writes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

bool Param::set_normalised(float normalised) {
    // The clamp in the mappings would let a not-a-number through into the stored cells; finite
    // values outside 0 to 1 are accepted and end at the nearer limit.
    if (!std::isfinite(normalised)) return false;
    publish(to_plain(normalised));
    count_write();
    return true;
}

bool Param::set_plain(float plain) {
    if (!std::isfinite(plain)) return false;
    publish(snap_plain(plain));
    count_write();
    return true;
}

float Param::exact_normalised(float plain) const {
    // A few dozen floats either side cover every range here. The search is bounded and neither
    // allocates nor calls the system, so the audio side may run it too: a CLAP instance reports the
    // editor's values to its host in host units from process and flush.
    constexpr int SEARCH_ULPS = 64;
    const float start = to_normalised(plain);
    if (to_plain(start) == plain) return start;
    float below = start;
    float above = start;
    // Walks outwards one float at a time on both sides, so the nearest match is found first, the
    // lower one on a tie. nextafter stays put once it reaches 0 or 1, which keeps the candidates
    // in range.
    for (int i = 0; i < SEARCH_ULPS; ++i) {
        below = std::nextafter(below, 0.0f);
        above = std::nextafter(above, 1.0f);
        if (to_plain(below) == plain) return below;
        if (to_plain(above) == plain) return above;
    }
    return start;
}

bool Param::set_modulation(float offset) {
    if (!std::isfinite(offset)) return false;
    // The offset must be stored before publish, which reads it back. The base is only rewritten
    // with itself, so returning the offset to 0 restores it exactly.
    modulation_.store(offset, std::memory_order_relaxed);
    publish(unmodulated_plain());
    return true;
}

std::optional<float> Param::text_to_normalised(std::string_view text) const {
    const auto plain = text_to_plain(text);
    if (!plain) return std::nullopt;
    return exact_normalised(*plain);
}

// ---------------------------------------------------------------------------------------------
// FloatParam

FloatParam::FloatParam(std::string_view id, std::string_view name, float default_plain, FloatRange range,
                       std::string_view unit)
    : Param(id, name, unit, ParamKind::Float, default_plain), range_(range) {
    init_value();
}

float FloatParam::to_normalised(float plain) const {
    const float x = std::clamp(plain, range_.min, range_.max);
    // Needs max above min, or this divides by zero. A skew below 1 raises low proportions: a
    // quarter of the range with skew 0.5 normalises to 0.5, and to_plain squares that back to
    // 0.25.
    const float proportion = (x - range_.min) / (range_.max - range_.min);
    return range_.skew == 1.0f ? proportion : std::pow(proportion, range_.skew);
}

float FloatParam::to_plain(float normalised) const {
    const float n = clamp_unit(normalised);
    if (range_.skew == 1.0f) return range_.min + n * (range_.max - range_.min);
    return range_.min + (range_.max - range_.min) * std::pow(n, 1.0f / range_.skew);
}

std::optional<float> FloatParam::restored_plain(const ParamValue& value) const {
    const auto* plain = std::get_if<float>(&value);
    if (plain == nullptr || !std::isfinite(*plain)) return std::nullopt;
    return reachable_plain(*plain);
}

float FloatParam::snap_plain(float plain) const {
    return std::clamp(plain, range_.min, range_.max);
}

std::string FloatParam::normalised_to_text(float normalised, bool with_unit) const {
    std::string text = shortest_text(to_plain(normalised));
    if (with_unit) text += unit();
    return text;
}

std::optional<float> FloatParam::text_to_plain(std::string_view text) const {
    // Blanks go first, because a trailing one would hide the unit from the suffix match.
    const auto plain = parse_float(strip_unit(trim_blanks(text), unit()));
    if (!plain) return std::nullopt;
    // An infinity accepted by parse_float ends at the range limit here.
    return snap_plain(*plain);
}

// ---------------------------------------------------------------------------------------------
// IntParam

IntParam::IntParam(std::string_view id, std::string_view name, std::int32_t default_plain, std::int32_t min,
                   std::int32_t max, IntFormatter formatter)
    : Param(id, name, {}, ParamKind::Int, static_cast<float>(default_plain)),
      min_(min),
      max_(max),
      formatter_(formatter) {
    init_value();
}

float IntParam::to_normalised(float plain) const {
    // Needs max_ above min_, for the same reason as the float mapping.
    const float n = (plain - static_cast<float>(min_)) / static_cast<float>(max_ - min_);
    return clamp_unit(n);
}

float IntParam::to_plain(float normalised) const {
    // With limits 0 and 4, 0.6 gives 2.4 and so step 2, while 0.625 gives 2.5 and so step 3.
    const float steps = static_cast<float>(max_ - min_) * clamp_unit(normalised);
    // Halves go away from zero; the conversion saturates and a not-a-number gives 0.
    const float rounded = std::round(steps);
    std::int32_t offset = 0;
    if (std::isnan(rounded)) {
        // Casting a not-a-number or an out-of-range float to an integer is undefined, hence the
        // branches. The largest 32-bit integer has no exact float, so the upper test uses 2^31,
        // the first value that no longer fits; -2^31 itself fits, so the lower test is strict.
        offset = 0;
    } else if (rounded >= 2147483648.0f) {
        offset = std::numeric_limits<std::int32_t>::max();
    } else if (rounded < -2147483648.0f) {
        offset = std::numeric_limits<std::int32_t>::min();
    } else {
        offset = static_cast<std::int32_t>(rounded);
    }
    return static_cast<float>(min_ + offset);
}

std::optional<float> IntParam::restored_plain(const ParamValue& value) const {
    // Only an entry saved as an integer is taken; a float is refused even when it is whole.
    const auto* plain = std::get_if<std::int32_t>(&value);
    if (plain == nullptr) return std::nullopt;
    return static_cast<float>(std::clamp(*plain, min_, max_));
}

float IntParam::snap_plain(float plain) const {
    const float whole = std::round(plain);
    return std::clamp(whole, static_cast<float>(min_), static_cast<float>(max_));
}

std::string IntParam::normalised_to_text(float normalised, bool with_unit) const {
    const auto plain = static_cast<std::int32_t>(to_plain(normalised));
    std::string text = formatter_ != nullptr ? formatter_(plain) : std::to_string(plain);
    if (with_unit) text += unit();
    return text;
}

std::optional<float> IntParam::text_to_plain(std::string_view text) const {
    const std::string_view typed = trim_blanks(text);
    // A value's own label ("24 dB/oct"), as hosts hand back the texts they were shown.
    for (std::int32_t value = min_; value <= max_; ++value) {
        const float plain = static_cast<float>(value);
        // Labels are tried before plain digits, so a label that looks like a number still selects
        // its own value. If two values share a label, the lower one wins. Each pass builds a
        // string, so the cost grows with the range.
        if (typed == normalised_to_text(to_normalised(plain), true)) return plain;
    }
    const auto plain = parse_int(typed);
    if (!plain) return std::nullopt;
    return snap_plain(static_cast<float>(*plain));
}

// ---------------------------------------------------------------------------------------------
// BoolParam

BoolParam::BoolParam(std::string_view id, std::string_view name, bool default_plain, bool is_bypass)
    : Param(id, name, {}, ParamKind::Bool, default_plain ? 1.0f : 0.0f, is_bypass) {
    init_value();
}

std::optional<float> BoolParam::restored_plain(const ParamValue& value) const {
    const auto* plain = std::get_if<bool>(&value);
    if (plain == nullptr) return std::nullopt;
    return *plain ? 1.0f : 0.0f;
}

std::string BoolParam::normalised_to_text(float normalised, bool /*with_unit*/) const {
    // Exactly 0.5 reads as Off, matching the strict comparison in to_plain.
    return normalised > 0.5f ? "On" : "Off";
}

std::optional<float> BoolParam::text_to_plain(std::string_view text) const {
    // Typed entry never rejects a switch: anything but on/true means off.
    const auto word = trim_blanks(text);
    return (equals_ignoring_case(word, "on") || equals_ignoring_case(word, "true")) ? 1.0f : 0.0f;
}

}  // namespace orvella
