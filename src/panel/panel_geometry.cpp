/*
 * Maps the nine knob controls to their layout, their parameters and their positions in [0, 1].
 * Table lookups by index pass through checked, which aborts on a bad index. Controls with a
 * LogSpan convert plain frequencies logarithmically; the others use the parameter's own normalised
 * value.
 */
#include "panel/panel_geometry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "panel/number_format.h"

namespace orvella {

namespace {

std::size_t checked(ControlIndex index) {
    const auto i = static_cast<std::size_t>(index);
    if (i >= CONTROL_COUNT) {
        std::fprintf(stderr, "orvella: knob index %zu outside the layout table\n", i);
        std::abort();
    }
    return i;
}

constexpr LogSpan PIVOT_SPAN{200.0f, 4000.0f};
constexpr LogSpan LOW_CUT_SPAN{20.0f, 500.0f};
constexpr LogSpan HIGH_CUT_SPAN{1000.0f, 22000.0f};

}  // namespace

const ControlLayout& control_layout(ControlIndex index) {
    return CONTROL_LAYOUT[checked(index)];
}

// The parameter each control turns, in control order.
constexpr std::array<FloatParam EqParams::*, CONTROL_COUNT> CONTROL_PARAMS = {
    &EqParams::tilt,     &EqParams::pivot,  &EqParams::bass,       &EqParams::bass_q, &EqParams::low_cut,
    &EqParams::high_cut, &EqParams::volume, &EqParams::saturation, &EqParams::q,
};

// The index selects a pointer to member, so CONTROL_PARAMS must keep the order of ControlIndex.
FloatParam& control_param(EqParams& params, ControlIndex index) {
    return params.*CONTROL_PARAMS[checked(index)];
}

const FloatParam& control_param(const EqParams& params, ControlIndex index) {
    return params.*CONTROL_PARAMS[checked(index)];
}

const LogSpan* log_span(ControlIndex index) {
    switch (index) {
        case ControlIndex::pivot:
            return &PIVOT_SPAN;
        case ControlIndex::low_cut:
            return &LOW_CUT_SPAN;
        case ControlIndex::high_cut:
            return &HIGH_CUT_SPAN;
        default:
            // Without this check a bad index would look like a valid control without a span.
            checked(index);
            return nullptr;
    }
}

float log_position(const LogSpan& span, float hz) {
    const float v = limit(hz, span.lo, span.hi);
    // Equal frequency ratios cover equal travel: 100 Hz in 20 to 500 gives log(5) / log(25) = 0.5.
    // The outer limit catches rounding past the ends.
    return limit(std::log(v / span.lo) / std::log(span.hi / span.lo), 0.0f, 1.0f);
}

float log_frequency(const LogSpan& span, float pos) {
    const float p = limit(pos, 0.0f, 1.0f);
    // The ends return the stored bounds, since pow and the product could round away from them.
    if (p == 0.0f) return span.lo;
    if (p == 1.0f) return span.hi;
    return span.lo * std::pow(span.hi / span.lo, p);
}

float control_position(const EqParams& params, ControlIndex index) {
    const FloatParam& param = control_param(params, index);
    if (const LogSpan* span = log_span(index)) return log_position(*span, param.unmodulated_plain());
    return param.unmodulated_normalised();
}

// Follows the same law as control_position, so the two positions can be compared directly.
float default_position(const EqParams& params, ControlIndex index) {
    const FloatParam& param = control_param(params, index);
    if (const LogSpan* span = log_span(index)) return log_position(*span, param.default_plain());
    return param.default_normalised();
}

}  // namespace orvella
