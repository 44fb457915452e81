/*
 * Adds the selected kinetic fluxes to running sums over a water body, and solves each active
 * cell's pH from a charge balance. Each cell's solve runs from ionic strength through activity
 * coefficients and conditional constants to a search over log10 of the hydrogen-ion activity,
 * which then splits the inorganic carbon into its three forms. The stored pH is both the start of
 * a search and its result, so each solve depends on the one before it. The ionic strength is kept
 * in a member and can carry over between cells and calls.
 */
#include "kinetics/flux_sums_ph.hpp"

#include <cmath>

#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

constexpr double MOL_C_PER_G_M3 = 8.333333333333333e-05;  // g m-3 of carbon to mol l-1 (1 / 12000)
constexpr double EQ_PER_G_M3_CACO3 = 2e-05;               // g m-3 as CaCO3 to eq l-1 (1 / 50000)
constexpr double KELVIN = 273.15;                         // [K]
// Ten finer steps span one coarser step, so 12 covers the bracket left by the pass before with
// some margin.
constexpr int SEARCH_STEPS = 12;                          // trial points of one search pass

}  // namespace

CarbonateConstants carbonate_constants(double Ta) {
    const double lt = std::log10(Ta);
    const double Ta2 = Ta * Ta;
    CarbonateConstants k;
    k.Kw = std::pow(10.0, 102.24447 * lt - 0.05069842 * Ta + 13323.0 / Ta - 1119669.0 / Ta2 - 283.971);
    k.K1 = std::pow(10.0, 126.8339 * lt - 0.06091964 * Ta + 21834.37 / Ta - 1684915.0 / Ta2 - 356.3094);
    k.K2 = std::pow(10.0, 38.92561 * lt - 0.03252849 * Ta + 5151.79 / Ta - 563713.9 / Ta2 - 107.8871);
    return k;
}

ActivityCoefficients activity_coefficients(double I) {
    const double s = std::pow(I, 0.5);
    const double I2 = I * I;
    ActivityCoefficients g;
    g.g1 = std::pow(10.0, 0.004745694 + 0.04160762 * I - 0.009284843 * I2 - 0.5085 * s / (1.0 + 1.3124 * s));
    g.g2 = std::pow(10.0, 0.01205665 + 0.09715745 * I - 0.02067746 * I2 - 2.034 * s / (1.0 + 1.4765 * s));
    g.gC = std::pow(10.0, 0.0755 * I);
    return g;
}

// The hydrogen ion stays an activity while the other species become concentrations, which is why H
// needs no factor in the two dissociation constants.
CarbonateConstants conditional_constants(const CarbonateConstants& k, const ActivityCoefficients& g) {
    CarbonateConstants c;
    c.Kw = k.Kw / g.g1;
    c.K1 = k.K1 * g.gC / g.g1;
    c.K2 = k.K2 * g.g1 / g.g2;
    return c;
}

double charge_balance_residual(double H, double C, double A, const CarbonateConstants& kc, double g1) {
    // Bicarbonate plus twice carbonate, as equivalents, taken as shares of C.
    const double carbon = C * kc.K1 * (H + 2.0 * kc.K2) / (H * H + kc.K1 * H + kc.K1 * kc.K2);
    // H is an activity, so dividing by g1 gives the concentration that the balance needs.
    return carbon + kc.Kw / H - A - H / g1;
}

double ph_search_log_h(double previous_ph, double C, double A, const CarbonateConstants& kc, double g1) {
    // A previous pH of 0 or below means the cell has not been solved yet; NaN stays NaN.
    double N = previous_ph <= 0.0 ? -14.0 : -previous_ph - 2.1;
    double step = 10.0;
    // With a previous pH of 7 and equilibrium at 7.534, N starts at -9.1. The passes end at -8.1,
    // -7.6 and -7.54, giving pH 7.54.
    for (int pass = 1; pass <= 3; ++pass) {
        step *= 0.1;
        for (int n = 1; n <= SEARCH_STEPS; ++n) {
            N += step;
            const double F = charge_balance_residual(std::pow(10.0, N), C, A, kc, g1);
            // Written as a negated test so that a NaN residual also ends the pass.
            if (!(F > 0.0)) break;
        }
        // Returns to the last point with a positive residual, so the finer pass approaches from
        // the same side. If the first trial already fails, N is back at its start, so one call
        // raises the pH by at most 2.1.
        N -= step;
    }
    return N;
}

void WaterQualityKinetics::accumulate_kinetic_fluxes(Model& m) {
    const int JW = m.CURRENT_WB;
    const int count = m.SELECTED_FLUX_COUNT(JW);
    if (count < 1) return;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int IU = m.BRANCH_UP_SEGMENT(m.WB_FIRST_BRANCH(JW));
    const int ID = m.BRANCH_DOWN_SEGMENT(m.WB_LAST_BRANCH(JW));
    const double DLT = m.DLT;
    for (int j = 1; j <= count; ++j) {
        // A flux number listed twice would be added twice.
        const int f = m.SELECTED_FLUX_LIST(j, JW);
        for (int I = IU; I <= ID; ++I) {
            m.CURRENT_SEGMENT = I;
            // The surface layer has its own volume array; the layers below use CELL_VOLUME.
            m.KINETIC_FLUX_SUMS(KT, I, f) += m.KINETIC_FLUX(KT, I, f) * m.SURFACE_CELL_VOLUME(I) * DLT;
            const int KB = m.SEGMENT_BOTTOM_LAYER(I);
            for (int K = KT + 1; K <= KB; ++K)
                m.KINETIC_FLUX_SUMS(K, I, f) += m.KINETIC_FLUX(K, I, f) * m.CELL_VOLUME(K, I) * DLT;
        }
    }
    m.CURRENT_SEGMENT = ID + 1;
}

void WaterQualityKinetics::ph_carbonate_equilibrium(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const bool fresh = m.FRESH_WATER(JW) != 0;
    const bool salt = m.SALT_WATER(JW) != 0;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        for (int K = KT; K <= KB; ++K) {
            const double tic = m.TIC_CONC(K, I);
            const double C = tic * MOL_C_PER_G_M3;
            const double A = m.ALKALINITY_CONC(K, I) * EQ_PER_G_M3_CACO3;
            const double Ta = m.T2(K, I) + KELVIN;
            // Without dissolved solids or salinity the ionic strength of the last cell computed
            // stands (zero before any).
            if (fresh) {
                // Fresh water takes precedence if both flags are set; 200 g m-3 gives 0.005.
                PH_IONIC_STRENGTH = 2.5e-05 * m.DISSOLVED_SOLIDS_CONC(K, I);
            } else if (salt) {
                const double S = m.DISSOLVED_SOLIDS_CONC(K, I);
                PH_IONIC_STRENGTH = 0.00147 + 0.019885 * S + 3.8e-05 * S * S;
            }
            const ActivityCoefficients g = activity_coefficients(PH_IONIC_STRENGTH);
            const CarbonateConstants kc = conditional_constants(carbonate_constants(Ta), g);
            // Reads the old pH, so it must come before the store below.
            const double N = ph_search_log_h(m.PH_VALUE(K, I), C, A, kc, g.g1);
            const double H = std::pow(10.0, N);
            m.PH_VALUE(K, I) = -N;
            // The three shares add up to tic, in the units of tic.
            m.CO2_CONC(K, I) = tic / (kc.K1 / H + kc.K1 * kc.K2 / (H * H) + 1.0);
            m.HCO3_CONC(K, I) = tic / (H / kc.K1 + kc.K2 / H + 1.0);
            m.CO3_CONC(K, I) = tic / (H * H / (kc.K1 * kc.K2) + H / kc.K2 + 1.0);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

}  // namespace kx
