// Temperature dependence of the kinetic rates and the oxygen solubility of water. The rate of a
// temperature-dependent process follows a logistic rising limb between two temperatures and,
// for algae, epiphyton and zooplankton, a logistic falling limb above the optimum; the entry
// WaterQualityKinetics::temperature_rate_multipliers (defined with these functions) evaluates
// them for every cell of a branch on kinetics-update steps and after a surface-layer change.
#pragma once

namespace kx {

struct Model;

// Unscaled rising limb: K1 exp(ln(K2 (1 - K1) / (K1 (1 - K2))) (T - T1) / (T2 - T1)). The
// rising factor is r / (r - K1 + 1): K1 at T1, K2 at T2, towards 1 above and 0 below.
double rising_limb_factor(double T, double T1, double T2, double K1, double K2);

// Unscaled falling limb: K4 exp(ln(K3 (1 - K4) / (K4 (1 - K3))) (T4 - T) / (T4 - T3)). The
// falling factor is f / (f - K4 + 1): K3 at T3, K4 at T4, towards 1 below T3.
double falling_limb_factor(double T, double T3, double T4, double K3, double K4);

// Dissolved-oxygen saturation [g m-3] of water at temperature T [deg C], scaled by the air
// pressure ratio P; in a salt-water body (salt_water) corrected for the salinity S [psu].
// Nothing is checked: T + 45.93 <= 0 gives a NaN or an infinity.
double oxygen_saturation(double T, double S, double P, bool salt_water);

// Air pressure at the water-surface elevation E [m] over sea-level pressure [-]:
// (1 - E / 44300)^5.25 of the standard atmosphere; 1 at 0 m.
double altitude_pressure_ratio(double E);

// The air-pressure ratio of branch JB of water body JW: at the water surface of the branch's
// middle segment (IU + ID) / 2, integer division.
double branch_altitude_pressure_ratio(const Model& m, int JW, int JB);

// Scales an unscaled limb value v of lower-end fraction K into the factor v / (v - K + 1).
inline double limb_factor(double v, double K) { return v / (v - K + 1.0); }

}  // namespace kx
