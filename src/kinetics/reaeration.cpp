/*
 * Maps each water body's reaeration type word and equation number to a formula and evaluates it as
 * an oxygen transfer velocity for one segment. River formulas yield a rate per day that is
 * multiplied by depth, lake formulas give a velocity straight from the wind, and the estuary
 * formula adds a current part to a wind part. set_reaeration_formulas must run before
 * reaeration_coefficient, which looks up the formula there, takes the segment from the model state
 * and stores its result for the oxygen and carbon surface exchange.
 */
#include "kinetics/reaeration.hpp"

#include <cmath>

#include "state/model.hpp"

namespace kx {

namespace {

using F = ReaerationFormula;

// River equation 0 picks its form from the depth and velocity of the flow.
F river_zero_form(double H, double U) {
    // H is in feet and U in feet per second, and the limits belong to the lower case. A depth of
    // 1.5 gives RIVER_4 at any velocity; a depth of 5 with a velocity of 2 gives RIVER_2.
    if (H <= 2.0) return F::RIVER_4;
    if (U <= 1.8) return F::RIVER_1;
    return F::RIVER_2;
}

// Rate of a river formula [day-1].
double river_rate(F f, const ReaerationInputs& in) {
    const double H = in.H;
    const double U = in.U;
    const double Hm = H * METRES_PER_FOOT;
    const double Um = U * METRES_PER_FOOT;
    const double S = in.S;
    // The flow can be negative, and a fractional power of a negative number is a NaN.
    const double Qa = std::fabs(in.Q);
    // Resolved before the switch, which has no case for RIVER_0 and would return 0 for it.
    if (f == F::RIVER_0) f = river_zero_form(H, U);
    switch (f) {
        case F::RIVER_1:
            return 12.96 * std::sqrt(U) / std::pow(H, 1.5);
        case F::RIVER_2:
            return 11.57 * std::pow(U, 0.969) / std::pow(H, 1.673);
        case F::RIVER_3:
            // A flow of 0.2 gives 7.1 and the coefficient 1.8; a flow of 0.3 gives 10.65 and 0.88.
            return (35.5 * Qa < 10.0 ? 1.8 : 0.88) * U * S * 5280.0;
        case F::RIVER_4:
            return 21.64 * std::pow(U, 0.67) / std::pow(H, 1.85);
        case F::RIVER_5: {
            const double Fr = 0.176 * U / std::sqrt(H);
            return 24.88 * (1.0 + std::sqrt(Fr)) * std::pow(32.2 * H * S, 0.25);
        }
        case F::RIVER_6:
            return 7.6 * U / std::pow(H, 1.33);
        case F::RIVER_7:
            // Still water needs its own exit: the negative power of a zero flow is infinite, and
            // multiplied by the zero power of the velocity it would give a NaN.
            if (in.Q == 0.0) return 0.0;
            if (Qa < 0.556) return 517.0 * std::pow(Um * S, 0.524) * std::pow(Qa, -0.242);
            return 596.0 * std::pow(Um * S, 0.528) * std::pow(Qa, -0.136);
        case F::RIVER_8:
            if (Qa < 0.556) return 88.0 * std::pow(Um * S, 0.313) * std::pow(Hm, -0.353);
            return 142.0 * std::pow(Um * S, 0.333) * std::pow(Hm, -0.66) * std::pow(in.B, -0.243);
        case F::RIVER_9:
            return in.c1 * std::pow(Um, in.c2) * std::pow(Hm, in.c3) * std::pow(S, in.c4);
        case F::RIVER_10: {
            const double Fr = 0.176 * U / std::sqrt(H);
            return (44.91 * std::pow(Fr, 0.25) + 4.99) * std::pow(32.2 * H * S, 0.25);
        }
        default:
            return 0.0;
    }
}

// The wind term shared by lake equation 3 and estuary equation 1 [m day-1].
double wind_term(double W) {
    // At W = 4 this is 1.456 - 1.268 + 0.5952, about 0.78.
    return 0.728 * std::sqrt(W) - 0.317 * W + 0.0372 * W * W;
}

}  // namespace

ReaerationFormula reaeration_formula_of(std::string_view type_word, int equation) {
    if (type_word == WORD_RIVER && equation >= 0 && equation <= 10) {
        // The cast relies on the river enumerators being consecutive and in order; the lake ones
        // need the same, but count from 1, hence the -1 there.
        return static_cast<F>(static_cast<int>(F::RIVER_0) + equation);
    }
    if (type_word == WORD_LAKE && equation >= 1 && equation <= 14) {
        return static_cast<F>(static_cast<int>(F::LAKE_1) + equation - 1);
    }
    if (type_word == WORD_ESTUARY) {
        if (equation == 0) return F::RIVER_0;
        if (equation == 1) return F::ESTUARY_1;
    }
    return F::FLOOR_ONLY;
}

double reaeration_formula_velocity(ReaerationFormula f, const ReaerationInputs& in) {
    const double W = in.W;
    // Rate per day times depth in feet, converted to metres, is a velocity in m/day: a rate of 2
    // at 10 feet gives about 6.1.
    if (f >= F::RIVER_0 && f <= F::RIVER_10) return river_rate(f, in) * in.H * METRES_PER_FOOT;
    switch (f) {
        case F::LAKE_1:
            return 0.864 * W;
        case F::LAKE_2:
            return W <= 3.5 ? 0.2 * W : 0.057 * W * W;
        case F::LAKE_3:
            return wind_term(W);
        case F::LAKE_4:
            return 0.0986 * std::pow(W, 1.64);
        case F::LAKE_5:
            // The cap at 11 keeps the denominator positive; it would reach zero near W = 11.1 and
            // turn negative beyond.
            return 0.000176256 / (0.0002 - 0.00006 * std::sqrt(W < 11.0 ? W : 11.0));
        case F::LAKE_6:
            return 0.05 * W * W + 0.5;
        case F::LAKE_7:
            return W <= 5.5 ? 0.362 * std::sqrt(W) : 0.0277 * W * W;
        case F::LAKE_8:
            return 0.128 * W * W + 0.64;
        case F::LAKE_9:
            return W <= 4.1 ? 0.156 * std::pow(W, 0.63) : 0.0269 * std::pow(W, 1.9);
        case F::LAKE_10:
            return 0.0276 * W * W;
        case F::LAKE_11:
            return 0.0432 * W * W;
        case F::LAKE_12:
            return 0.319 * W;
        case F::LAKE_13:
            // The constant nearly meets the curve, which gives about 0.397 at 1.6.
            return W <= 1.6 ? 0.398 : 0.155 * W * W;
        case F::LAKE_14:
            return in.c1 + in.c2 * std::pow(W, in.c3);
        case F::ESTUARY_1: {
            const double Hm = in.H * METRES_PER_FOOT;
            const double Um = in.U * METRES_PER_FOOT;
            return 3.93 * std::sqrt(Um) / std::sqrt(Hm) + wind_term(W);
        }
        default:
            return 0.0;  // no formula: the floor applies
    }
}

void WaterQualityKinetics::set_reaeration_formulas(const Model& m) {
    REAERATION_FORMULA.allocate(m.WB_COUNT);
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        REAERATION_FORMULA(jw) =
            reaeration_formula_of(m.REAERATION_TYPE_WORD(jw).view(), m.REAERATION_EQUATION(jw));
    }
}

// Expects the current segment, surface layer and water body to be set, and the current branch for
// formulas that use the hydraulics.
void WaterQualityKinetics::reaeration_coefficient(Model& m) {
    const int I = m.CURRENT_SEGMENT;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int jw = m.CURRENT_WB;
    const ReaerationFormula f = REAERATION_FORMULA(jw);

    ReaerationInputs in;
    in.W = m.WIND_SPEED_10M(I);
    if (formula_uses_hydraulics(f)) {
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        double A = m.SURFACE_FACE_AREA_NEW(I);  // flow area [m2]
        // Sums the face areas below the surface layer; when the interface bottom is at KT, the
        // surface face alone is the flow area.
        for (int k = KT + 1; k <= m.INTERFACE_BOTTOM_LAYER(I); ++k) A += m.INTERFACE_AREA(k, I);
        // Mean depth is area over surface width: 200 m2 over 50 m is 4 m, about 13.1 feet.
        in.H = A / m.INTERFACE_WIDTH(KTI, I) * FEET_PER_METRE;
        in.U = std::fabs(m.Q(I)) / A * FEET_PER_METRE;
        in.Q = m.Q(I);
        in.S = m.BRANCH_SLOPE(m.CURRENT_BRANCH);
        in.B = m.CELL_WIDTH(KTI, I);
        in.c1 = m.REAERATION_COEF_1(jw);
        in.c2 = m.REAERATION_COEF_2(jw);
        in.c3 = m.REAERATION_COEF_3(jw);
        in.c4 = m.REAERATION_COEF_4(jw);
    } else if (f == ReaerationFormula::LAKE_14) {
        // This wind formula skips the hydraulics but still needs its three coefficients.
        in.c1 = m.REAERATION_COEF_1(jw);
        in.c2 = m.REAERATION_COEF_2(jw);
        in.c3 = m.REAERATION_COEF_3(jw);
    }
    const double V = reaeration_formula_velocity(f, in);
    m.SEGMENT_REAERATION_RATE(I) = reaeration_velocity_per_second(V, m.T2(KT, I));
}

}  // namespace kx
