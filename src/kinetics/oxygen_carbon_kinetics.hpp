// Dissolved oxygen and total inorganic carbon: the kinetic rate of each cell of a branch from
// production, respiration and the oxygen demand of decay, nitrification and the sediment, plus
// the exchange of oxygen and carbon dioxide with the air through the surface cell. The entries
// are members of WaterQualityKinetics (dissolved_oxygen_kinetics, inorganic_carbon_kinetics);
// this header holds the small formulas they share with the tests.
#pragma once

#include <cmath>

namespace kx {

inline constexpr double CO2_TRANSFER_FACTOR = 0.923;  // CO2 over O2 surface transfer velocity [-]

// Carbon-dioxide saturation of water in contact with the air [g m-3]: the altitude pressure
// ratio P multiplies the temperature T [deg C] inside the exponent.
inline double carbon_dioxide_saturation(double T, double P) {
    return 0.286 * std::exp(-0.0314 * P * T);
}

}  // namespace kx
