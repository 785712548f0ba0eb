#pragma once
// Soft clipper blended in by the Saturation amount: tanh(k x)/k with drive k = 1 + 5 x amount,
// anti-aliased with the first-order antiderivative (difference quotient of F between samples).

#include <array>

#include "filters/f64x2.h"

namespace orvella {

// prev is the channel's memory of its last input; it is updated on every call. [audio thread]
double saturate(double& prev, double x, double amount);

// F at the previous sample, kept while the drive stays the same so each sample evaluates F once.
// drive 0 means nothing is held.
struct SaturationCache {
    double drive = 0.0;
    double f_prev = 0.0;
};

// The driven path of the cached variant below (amount not 0).
double saturate_driven(double& prev, SaturationCache& cache, double x, double amount);

// The same result as saturate(prev, x, amount), bit for bit, with F(prev) reused from the cache.
// The pass-through at amount 0 stays inline: it is the common case and costs one comparison.
inline double saturate(double& prev, SaturationCache& cache, double x, double amount) {
    if (amount == 0.0) {
        prev = x;
        cache.drive = 0.0;
        return x;
    }
    return saturate_driven(prev, cache, x, amount);
}

// Both channels at once, lane 0 left: each lane bit for bit as saturate(prev[c], cache[c], x[c],
// amount). While both channels take the difference quotient with F of their previous sample cached
// (the usual case), their exp and log1p calls sit side by side and the arithmetic around them runs
// two lanes wide.
F64x2 saturate_driven(std::array<double, 2>& prev, std::array<SaturationCache, 2>& cache, F64x2 x,
                      double amount);

inline F64x2 saturate(std::array<double, 2>& prev, std::array<SaturationCache, 2>& cache, F64x2 x,
                      double amount) {
    if (amount == 0.0) {
        prev = {lane0(x), lane1(x)};
        cache[0].drive = 0.0;
        cache[1].drive = 0.0;
        return x;
    }
    return saturate_driven(prev, cache, x, amount);
}

}  // namespace orvella
