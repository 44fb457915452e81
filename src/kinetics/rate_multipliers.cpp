/*
 * Evaluates the logistic temperature response of the decay processes and of the algal, epiphyton
 * and zooplankton groups for the active cells of a branch, and supplies the oxygen saturation and
 * air pressure formulas. A limb object takes its logarithm once, so each cell costs at most one
 * exponential per limb. Decay processes use a rising limb alone, while organisms multiply a rising
 * by a falling one. The nitrification and organic-matter planes must be filled before the groups
 * are handled, because a group with an equal rising limb copies its factors from them.
 */
#include "kinetics/rate_multipliers.hpp"

#include <cmath>

#include "kinetics/kinetic_planes.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// Rising limb between T1 (fraction K1) and T2 (fraction K2), with the logarithm of the odds
// ratio taken once per parameter set instead of once per cell.
struct RisingLimb {
    // Both fractions must lie strictly between 0 and 1 and the two temperatures must differ;
    // nothing checks this, and a K1 of 0 or a K2 of 1 divides by zero. With K1 = 0.1 and K2 = 0.99
    // the odds ratio is 0.891 / 0.001 = 891.
    double T1, span, K1, log_odds;
    RisingLimb(double T1_, double T2, double K1_, double K2)
        : T1(T1_), span(T2 - T1_), K1(K1_), log_odds(std::log(K2 * (1.0 - K1_) / (K1_ * (1.0 - K2)))) {}
    double unscaled(double T) const { return K1 * std::exp(log_odds * (T - T1) / span); }
    // Continuing with 0.1 and 0.99: at T1 the unscaled value is 0.1 and the factor 0.1 / 1 = 0.1;
    // at T2 it is 0.1 * 891 = 89.1 and the factor 89.1 / 90 = 0.99.
    double factor(double T) const { return limb_factor(unscaled(T), K1); }
    // Two limbs with the same parameters give the same factor, bit for bit, at every temperature.
    bool operator==(const RisingLimb&) const = default;
};

// Falling limb between T3 (fraction K3) and T4 (fraction K4).
struct FallingLimb {
    // Anchored at the upper end, so the exponent grows as the water cools below T4. With K3 = 0.9
    // and K4 = 0.1 the odds ratio is 81: at T3 the unscaled value is 8.1 and the factor 8.1 / 9 =
    // 0.9.
    double T4, span, K4, log_odds;
    FallingLimb(double T3, double T4_, double K3, double K4_)
        : T4(T4_), span(T4_ - T3), K4(K4_), log_odds(std::log(K3 * (1.0 - K4_) / (K4_ * (1.0 - K3)))) {}
    double unscaled(double T) const { return K4 * std::exp(log_odds * (T4 - T) / span); }
    double factor(double T) const { return limb_factor(unscaled(T), K4); }
    bool operator==(const FallingLimb&) const = default;
};

// Fresh-water oxygen solubility fit and the salinity correction of the solubility.
constexpr double O2_SAT_CONST = 7.7117;          // [-]
constexpr double O2_SAT_LOG_COEF = 1.31403;      // [-]
constexpr double O2_SAT_TEMP_OFFSET = 45.93;     // [deg C]
constexpr double KELVIN_OFFSET = 273.15;         // [K]
constexpr double SALINITY_COEF_0 = 0.017674;     // [psu-1]
constexpr double SALINITY_COEF_1 = 10.754;       // [K psu-1]
constexpr double SALINITY_COEF_2 = 2140.7;       // [K2 psu-1]

// The standard atmosphere's pressure with height.
constexpr double PRESSURE_LAPSE = 2.257336343115124e-05;  // 1 / 44300 [m-1]
constexpr double PRESSURE_EXPONENT = 5.25;                // [-]

}  // namespace

// Returns the value before scaling, which can be far above 1; it becomes a multiplier only through
// limb_factor with the same K1.
double rising_limb_factor(double T, double T1, double T2, double K1, double K2) {
    return RisingLimb(T1, T2, K1, K2).unscaled(T);
}

double falling_limb_factor(double T, double T3, double T4, double K3, double K4) {
    return FallingLimb(T3, T4, K3, K4).unscaled(T);
}

double oxygen_saturation(double T, double S, double P, bool salt_water) {
    // For fresh water at 20 deg C and P = 1 the exponent is 7.7117 - 1.31403 * ln(65.93), about
    // 2.208, which gives about 9.1 g m-3.
    double O = std::exp(O2_SAT_CONST - O2_SAT_LOG_COEF * std::log(T + O2_SAT_TEMP_OFFSET)) * P;
    if (salt_water) {
        const double Ta = T + KELVIN_OFFSET;  // [K]
        // Subtracting in the logarithm equals multiplying O by exp(-S * (...)), so the pressure
        // scaling is kept. At 20 deg C and S = 35 the bracket is about 0.0059, and 9.1 falls to
        // about 7.4.
        O = std::exp(std::log(O) - S * (SALINITY_COEF_0 - SALINITY_COEF_1 / Ta + SALINITY_COEF_2 / (Ta * Ta)));
    }
    return O;
}

double altitude_pressure_ratio(double E) {
    // At 1000 m this is 0.97743^5.25, about 0.887. Above 44300 m the base turns negative and the
    // fractional power gives a NaN.
    return std::pow(1.0 - PRESSURE_LAPSE * E, PRESSURE_EXPONENT);
}

double branch_altitude_pressure_ratio(const Model& m, int JW, int JB) {
    const int KT = m.KT(JW);
    const int Im = (m.BRANCH_UP_SEGMENT(JB) + m.BRANCH_DOWN_SEGMENT(JB)) / 2;
    // Z is subtracted: a larger Z means a surface further below the top of layer KT, measured
    // along the sloping grid and so scaled by the cosine.
    return altitude_pressure_ratio(m.LAYER_TOP_ELEVATION(KT, Im) -
                                   m.Z(Im) * m.BRANCH_SLOPE_COSINE(JB));
}

// Fills the multiplier planes from the temperatures in T2, for layers KT to the bottom of each
// segment in the current range; cells outside it keep their values. The current water body,
// surface layer and segment range must be set first.
void WaterQualityKinetics::temperature_rate_multipliers(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;

    const RisingLimb nh4(m.NH4_DECAY_LOWER_TEMP(JW), m.NH4_DECAY_OPT_TEMP(JW), m.NH4_DECAY_LOWER_FRAC(JW),
                         m.NH4_DECAY_OPT_FRAC(JW));
    const RisingLimb no3(m.NO3_DECAY_LOWER_TEMP(JW), m.NO3_DECAY_OPT_TEMP(JW), m.NO3_DECAY_LOWER_FRAC(JW),
                         m.NO3_DECAY_OPT_FRAC(JW));
    const RisingLimb om(m.OM_DECAY_LOWER_TEMP(JW), m.OM_DECAY_OPT_TEMP(JW), m.OM_DECAY_LOWER_FRAC(JW),
                        m.OM_DECAY_OPT_FRAC(JW));
    const RisingLimb sed(m.SEDIMENT_LOWER_TEMP(JW), m.SEDIMENT_OPT_TEMP(JW), m.SEDIMENT_LOWER_FRAC(JW),
                         m.SEDIMENT_OPT_FRAC(JW));
    // Built whether or not zooplankton is simulated, but evaluated only in the block at the end.
    const RisingLimb zoo_rise(m.ZOO_RISE_TEMP_LOW, m.ZOO_RISE_TEMP_HIGH, m.ZOO_RISE_MULT_LOW, m.ZOO_RISE_MULT_HIGH);
    const FallingLimb zoo_fall(m.ZOO_FALL_TEMP_LOW, m.ZOO_FALL_TEMP_HIGH, m.ZOO_FALL_MULT_LOW, m.ZOO_FALL_MULT_HIGH);

    // Limbs with the parameters of an earlier one (the usual nitrification and denitrification
    // curves, organic matter and sediment) take its factors instead of a second exponential.
    const bool no3_as_nh4 = no3 == nh4;
    const bool sed_as_om = sed == om;

    const int L = m.LAYER_COUNT;
    const int IU = m.CURRENT_FIRST_SEGMENT;
    const int ID = m.CURRENT_LAST_SEGMENT;
    const double* const T2 = plane(m.T2, L);
    double* const nh4_mult = plane(NH4_DECAY_TEMP_MULT, L);
    double* const no3_mult = plane(NO3_DECAY_TEMP_MULT, L);
    double* const om_mult = plane(OM_DECAY_TEMP_MULT, L);
    double* const sed_mult = plane(SEDIMENT_TEMP_MULT, L);
    for (int I = IU; I <= ID; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        // One limb per loop: fewer values live across the exponential's call.
        for (int K = KT; K <= KB; ++K) {
            const std::ptrdiff_t n = c + K;
            const double fn = nh4.factor(T2[n]);
            nh4_mult[n] = fn;
            no3_mult[n] = no3_as_nh4 ? fn : no3.factor(T2[n]);
        }
        for (int K = KT; K <= KB; ++K) {
            const std::ptrdiff_t n = c + K;
            const double fo = om.factor(T2[n]);
            om_mult[n] = fo;
            sed_mult[n] = sed_as_om ? fo : sed.factor(T2[n]);
        }
    }
    // The groups' limbs, taken once for the branch; a rising limb equal to the nitrification or
    // organic-matter limb takes that limb's factors.
    const auto group_limbs = [&](const RisingLimb& rise, const FallingLimb& fall, double* rise_f, double* fall_f,
                                 double* mult) {
        // Null means that neither limb matches and the group computes its own. The copied plane
        // shares the index n of the group's planes and was completed by the loops above.
        const double* const same = rise == nh4 ? nh4_mult : rise == om ? om_mult : nullptr;
        for (int I = IU; I <= ID; ++I) {
            m.CURRENT_SEGMENT = I;
            const int KB = m.SEGMENT_BOTTOM_LAYER(I);
            const std::ptrdiff_t c = column_offset(I, L);
            for (int K = KT; K <= KB; ++K) {
                const std::ptrdiff_t n = c + K;
                const double T = T2[n];
                const double r = same ? same[n] : rise.factor(T);
                const double f = fall.factor(T);
                rise_f[n] = r;
                fall_f[n] = f;
                // Close to 1 only where both limbs are: 0.99 on the rising limb and 0.9 on the
                // falling one give 0.891. Both factors are also stored separately.
                mult[n] = r * f;
            }
        }
    };
    for (int J = 1; J <= NA; ++J) {
        const RisingLimb rise(m.ALGAL_LOWER_TEMP(J), m.ALGAL_LOW_OPT_TEMP(J), m.ALGAL_LOWER_TEMP_FRAC(J),
                              m.ALGAL_LOW_OPT_FRAC(J));
        const FallingLimb fall(m.ALGAL_HIGH_OPT_TEMP(J), m.ALGAL_UPPER_TEMP(J), m.ALGAL_HIGH_OPT_FRAC(J),
                               m.ALGAL_UPPER_TEMP_FRAC(J));
        group_limbs(rise, fall, plane(ALGAL_RISE_FACTOR, J, L), plane(ALGAL_FALL_FACTOR, J, L),
                    plane(ALGAL_TEMP_MULT, J, L));
    }
    for (int E = 1; E <= NE; ++E) {
        const RisingLimb rise(m.EPI_LOWER_TEMP(E), m.EPI_LOW_OPT_TEMP(E), m.EPI_LOWER_TEMP_FRAC(E),
                              m.EPI_LOW_OPT_FRAC(E));
        const FallingLimb fall(m.EPI_HIGH_OPT_TEMP(E), m.EPI_UPPER_TEMP(E), m.EPI_HIGH_OPT_FRAC(E),
                               m.EPI_UPPER_TEMP_FRAC(E));
        group_limbs(rise, fall, plane(EPI_RISE_FACTOR, E, L), plane(EPI_FALL_FACTOR, E, L),
                    plane(EPI_TEMP_MULT, E, L));
    }
    // With zooplankton off, its three planes are left untouched.
    if (m.ZOOPLANKTON_ON) {
        double* const rise_f = plane(ZOO_RISE_FACTOR, L);
        double* const fall_f = plane(ZOO_FALL_FACTOR, L);
        double* const mult = plane(ZOO_TEMP_MULT, L);
        for (int I = IU; I <= ID; ++I) {
            m.CURRENT_SEGMENT = I;
            const int KB = m.SEGMENT_BOTTOM_LAYER(I);
            const std::ptrdiff_t c = column_offset(I, L);
            for (int K = KT; K <= KB; ++K) {
                const std::ptrdiff_t n = c + K;
                const double T = T2[n];
                const double r = zoo_rise.factor(T);
                const double f = zoo_fall.factor(T);
                rise_f[n] = r;
                fall_f[n] = f;
                mult[n] = r * f;
            }
        }
    }
    // Ends as a loop over the model's own counter would: one past the last segment, or at the
    // first when the range is empty.
    m.CURRENT_SEGMENT = ID >= IU ? ID + 1 : IU;
}

}  // namespace kx
