#include "tone/saturation.h"

#include <cmath>

namespace orvella {

namespace {

constexpr double LN_2 = 0.6931471805599453;

// Antiderivative of tanh(k u)/k - u, with log cosh written so that it cannot overflow.
double antiderivative(double u, double k) {
    const double ku = std::fabs(k * u);
    return -(u * u) / 2.0 + (std::log1p(std::exp(-2.0 * ku)) + ku - LN_2) / (k * k);
}

// Samples closer than this (relative) are too close for the difference quotient.
bool quotient_is_safe(double x, double prev) {
    return std::fabs(x - prev) > (std::fabs(prev) + (std::fabs(x) + 1.0)) * 1e-5;
}

double midpoint_wet(double x, double prev, double k) {
    const double m = (x + prev) / 2.0;
    return std::tanh(k * m) / k - m;
}

}  // namespace

double saturate(double& prev, double x, double amount) {
    SaturationCache none;
    return saturate(prev, none, x, amount);
}

double saturate_driven(double& memory, SaturationCache& cache, double x, double amount) {
    const double prev = memory;
    memory = x;
    const double k = 1.0 + 5.0 * amount;
    double r;
    if (quotient_is_safe(x, prev)) {
        // cache.drive == k only while f_prev was taken at this very prev with this drive
        const double f_prev = cache.drive == k ? cache.f_prev : antiderivative(prev, k);
        const double f_x = antiderivative(x, k);
        cache = SaturationCache{k, f_x};
        r = (f_x - f_prev) / (x - prev);
    } else {
        cache.drive = 0.0;
        r = midpoint_wet(x, prev, k);
    }
    return x + amount * r;
}

F64x2 saturate_driven(std::array<double, 2>& memory, std::array<SaturationCache, 2>& cache, F64x2 x,
                      double amount) {
    const double x0 = lane0(x), x1 = lane1(x);
    const double k = 1.0 + 5.0 * amount;
    if (!(cache[0].drive == k && cache[1].drive == k && quotient_is_safe(x0, memory[0]) &&
          quotient_is_safe(x1, memory[1]))) {
        return f64x2(saturate_driven(memory[0], cache[0], x0, amount),
                     saturate_driven(memory[1], cache[1], x1, amount));
    }
    // antiderivative() and the quotient of saturate_driven, both lanes at once.
    const F64x2 ku = abs(splat(k) * x);
    const F64x2 e = splat(-2.0) * ku;
    const double e0 = std::exp(lane0(e)), e1 = std::exp(lane1(e));
    const double l0 = std::log1p(e0), l1 = std::log1p(e1);
    const F64x2 f = -(x * x) * splat(0.5) + (f64x2(l0, l1) + ku - splat(LN_2)) / splat(k * k);  // x 0.5 = / 2
    const F64x2 prev = f64x2(memory[0], memory[1]);
    const F64x2 r = (f - f64x2(cache[0].f_prev, cache[1].f_prev)) / (x - prev);
    memory = {x0, x1};
    cache[0] = SaturationCache{k, lane0(f)};
    cache[1] = SaturationCache{k, lane1(f)};
    return x + splat(amount) * r;
}

}  // namespace orvella
