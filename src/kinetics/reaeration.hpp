// Reaeration: the gas-transfer velocity across the water surface of a segment, from the river,
// lake or estuary formula its water body chose on the control file. The oxygen and inorganic
// carbon terms use it for the exchange of oxygen and carbon dioxide with the air.
#pragma once

#include <cmath>
#include <string_view>

#include "kinetics/water_quality_kinetics.hpp"
#include "state/constants.hpp"

namespace kx {

inline constexpr std::string_view WORD_RIVER = "   RIVER";
inline constexpr std::string_view WORD_LAKE = "    LAKE";
inline constexpr std::string_view WORD_ESTUARY = " ESTUARY";

inline constexpr double FEET_PER_METRE = 3.2808;
inline constexpr double METRES_PER_FOOT = 0.30480370641307;  // 1 / 3.2808
inline constexpr double REAERATION_FLOOR = 0.6;              // lowest transfer velocity [m day-1]
inline constexpr double REAERATION_THETA = 1.024;            // temperature coefficient [-]

using ReaerationFormula = WaterQualityKinetics::ReaerationFormula;

// The formula selected by a type word and an equation number; FLOOR_ONLY for any other pair.
ReaerationFormula reaeration_formula_of(std::string_view type_word, int equation);

// True when the formula needs the flow area, depth and velocity of the segment.
inline bool formula_uses_hydraulics(ReaerationFormula f) {
    return f != ReaerationFormula::FLOOR_ONLY &&
           (f <= ReaerationFormula::RIVER_10 || f == ReaerationFormula::ESTUARY_1);
}

// What the formulas read of one segment.
struct ReaerationInputs {
    double H = 0;      // hydraulic depth [ft]
    double U = 0;      // mean velocity [ft s-1]
    double Q = 0;      // flow through the segment [m3 s-1]
    double S = 0;      // channel slope [-]
    double B = 0;      // surface cell width [m]
    double W = 0;      // wind speed at 10 m [m s-1]
    double c1 = 0, c2 = 0, c3 = 0, c4 = 0;  // user coefficients
};

// The formula's transfer velocity before the floor and the temperature correction [m day-1];
// river equations give a rate per day, turned into a velocity with the depth in metres.
double reaeration_formula_velocity(ReaerationFormula f, const ReaerationInputs& in);

// Floor, temperature correction and conversion to m/s of a formula velocity [m day-1] at the
// water temperature T [deg C]. A NaN velocity passes the floor unchanged.
inline double reaeration_velocity_per_second(double v_per_day, double T) {
    double V = v_per_day;
    if (V <= REAERATION_FLOOR) V = REAERATION_FLOOR;
    return std::pow(REAERATION_THETA, T - 20.0) * V * PER_DAY_TO_PER_SECOND;
}

}  // namespace kx
