// The two kinetic states that are not transported: the organic sediment of each cell and the
// epiphyton biomass growing on the wetted perimeter. Their entries (sediment_kinetics,
// epiphyton_kinetics) are members of WaterQualityKinetics and advance them by DLT every step;
// this header holds the small formulas they share with the tests.
#pragma once

#include <cmath>

namespace kx {

inline constexpr double LIGHT_INTEGRAL_FACTOR = 2.718282;  // e, of the depth-integrated light limit

// The non-negative part of x; NaN gives 0, so a state floored with it stays a number.
inline double floor_at_zero(double x) {
    return x > 0.0 ? x : 0.0;
}

// Saturating limitation c / (half_sat + c); a half-saturation of 0 switches the limit off (1).
inline double half_saturation_limit(double c, double half_sat) {
    return half_sat == 0.0 ? 1.0 : c / (half_sat + c);
}

// Light limitation averaged over a layer of thickness dz [m] with extinction k [m-1], from the
// scaled light at its top and bottom (light over saturating light) [-]. Clear water (k = 0)
// takes the limit of the formula as k goes to 0: the light is the same over the whole layer.
// This form takes exp(-top) and exp(-bottom) already computed (a column carries them down its cells).
inline double layer_light_limit(double top, double exp_top, double exp_bottom, double k, double dz) {
    if (k == 0.0) return LIGHT_INTEGRAL_FACTOR * top * exp_top;
    return LIGHT_INTEGRAL_FACTOR * (exp_bottom - exp_top) / (k * dz);
}

inline double layer_light_limit(double top, double bottom, double k, double dz) {
    return layer_light_limit(top, std::exp(-top), std::exp(-bottom), k, dz);
}

}  // namespace kx
