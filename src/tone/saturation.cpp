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

}  // namespace orvella
