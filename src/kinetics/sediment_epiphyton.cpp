/*
 * Advances two states that stay in their cells by one explicit step of DLT, over the active layers
 * of the current branch's segments: the organic sediment, and one epiphyton group per call. The
 * sediment gains settled and dead matter, moves down the bank and loses the decay already stored
 * in KINETIC_FLUX. The epiphyton column is walked from the surface down, carrying the light with
 * it. The two meet in EPI_MORTALITY_TERM and EPI_CONCENTRATION, which epiphyton_kinetics writes
 * and sediment_kinetics reads. The epiphyton temperature factors must be filled beforehand.
 */
#include "kinetics/sediment_epiphyton.hpp"

#include <algorithm>
#include <cmath>

#include "kinetics/water_quality_kinetics.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// Kinetic flux numbers written or read by the sediment compartment.
enum Flux : int {
    LPOM_EPI_PRODUCTION = 53,
    SEDIMENT_DECAY = 74,
    SEDIMENT_ALGAL_SETTLING = 75,
    SEDIMENT_LPOM_SETTLING = 76,
    SEDIMENT_NET_SETTLING = 77,
    SEDIMENT_ZOO_SETTLING = 79,
};

}  // namespace

void WaterQualityKinetics::sediment_kinetics(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int jw = m.CURRENT_WB;
    const double w_pom = m.POM_SETTLING(jw);
    // Weights settling POM by its decay rate over that of the sediment: with 0.08 for labile POM
    // and 0.1 for the sediment, 10 g m-3 counts as 8. The sediment decay rate must not be 0.
    const double pom_to_sediment = m.POM_SETTLING(jw) / m.SEDIMENT_DECAY_RATE(jw);
    const double k_lpom = m.LPOM_DECAY_RATE(jw);
    const double k_rpom = m.RPOM_DECAY_RATE(jw);
    const double w_zoo = m.ZOO_SETTLING_VELOCITY > 0.0 ? m.ZOO_SETTLING_VELOCITY : 0.0;
    auto& flux = m.KINETIC_FLUX;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        // Clears the whole column, so that layers outside KT..KB hold 0 in these two planes.
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            flux(K, I, SEDIMENT_ALGAL_SETTLING) = 0.0;
            flux(K, I, LPOM_EPI_PRODUCTION) = 0.0;
        }
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        const bool one_layer = m.SEGMENT_ONE_LAYER(I) != 0;
        // Sediment moving down the bank out of the cell above, per unit of segment length
        // [g m-1 s-1]: the cell below gains what the cell above loses.
        double moved_from_above = 0.0;
        for (int K = KT; K <= KB; ++K) {
            // Exposed bottom per unit cross-section area of the cell [m-1], and its area [m2]
            double G;
            const double area = K == KT ? m.SURFACE_CELL_AREA_OLD(I) : m.CELL_AREA(K, I);
            if (one_layer) {
                G = m.CELL_WIDTH(KTI, I) / area;
            } else if (K == KT) {
                // Only the ledge not covered by the narrower cell below collects: widths of 100
                // and 80 m over an area of 200 m2 give G = 0.1 m-1.
                G = (m.CELL_WIDTH(KTI, I) - m.CELL_WIDTH(KT + 1, I)) / area;
            } else if (K < KB) {
                G = (m.CELL_WIDTH(K, I) - m.CELL_WIDTH(K + 1, I)) / area;
            } else {
                G = 1.0 / m.LAYER_THICKNESS(KB, jw);
            }

            double algae = 0.0;
            for (int j = 1; j <= m.ALGAL_GROUP_COUNT; ++j) {
                const double w = m.ALGAL_SETTLING(j);
                algae += (w > 0.0 ? w : 0.0) * m.ALGAE_CONC(K, I, j);
            }
            double epi = 0.0;
            for (int e = 1; e <= m.EPIPHYTON_GROUP_COUNT; ++e) {
                epi += m.EPI_MORTALITY_TERM(K, I, e) * m.EPI_CONCENTRATION(K, I, e) *
                       m.EPI_POM_FRACTION(e);
            }
            const double algal_settling = G * algae;
            const double zoo_settling = G * w_zoo * m.ZOOPLANKTON_CONC(K, I);
            const double pom_settling =
                G * pom_to_sediment * (k_rpom * m.RPOM_CONC(K, I) + k_lpom * m.LPOM_CONC(K, I));

            // Movement down the bank: every cell but the bottom one loses D to the cell below,
            // from the sediment at the start of the step; the cell below gains it over its own
            // cross-section, so that no sediment is lost or made on the way.
            double net = 0.0;
            if (!one_layer) {
                const double D = K < KB ? w_pom * m.SEDIMENT(K, I) * m.CELL_WIDTH(K + 1, I) / area
                                        : 0.0;
                // With D = 0.002 over 200 m2, 0.4 g m-1 s-1 goes down, and a cell of 160 m2 below
                // gains 0.0025 g m-3 s-1. The gain must be read before moved_from_above is
                // overwritten for the next cell.
                net = moved_from_above / area - D;
                moved_from_above = D * area;
            }

            flux(K, I, SEDIMENT_ALGAL_SETTLING) = algal_settling;
            flux(K, I, SEDIMENT_ZOO_SETTLING) = zoo_settling;
            flux(K, I, LPOM_EPI_PRODUCTION) = epi;
            flux(K, I, SEDIMENT_LPOM_SETTLING) = pom_settling;
            flux(K, I, SEDIMENT_NET_SETTLING) = net;
            // The stored fluxes are not cut when the floor takes effect, so they can then add up
            // to a larger loss than the sediment had.
            m.SEDIMENT(K, I) = floor_at_zero(
                m.SEDIMENT(K, I) + m.DLT * (epi + algal_settling + zoo_settling + pom_settling +
                                            net - flux(K, I, SEDIMENT_DECAY)));
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

// Handles one group alone: crowding counts only its own biomass, and epiphyton adds nothing to the
// light extinction.
void WaterQualityKinetics::epiphyton_kinetics(Model& m, int group) {
    const int e = group;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int jw = m.CURRENT_WB;
    const double DLT = m.DLT;
    // Splits phosphate into sorbed and dissolved parts below: with 0.5 here, iron of 0.4, an oxic
    // switch of 1 and solids of 1.6, the divisor is 2 and half is dissolved.
    const double kd = m.PO4_PARTITION_COEFF(jw);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        const bool one_layer = m.SEGMENT_ONE_LAYER(I) != 0;
        // Light at the surface over the saturating light [-]
        const double I0 = (1.0 - m.SURFACE_ABSORPTION(jw)) * m.SRON(jw) * m.SHADE(I) /
                          m.EPI_LIGHT_SAT(e);
        double light_top = I0;
        for (int K = KT; K <= KB; ++K) {
            double k_ext = m.WATER_EXTINCTION(jw) +
                           m.ORGANIC_EXTINCTION(jw) *
                               (m.LPOM_CONC(K, I) + m.RPOM_CONC(K, I) + m.ZOOPLANKTON_CONC(K, I));
            for (int s = 1; s <= m.SOLIDS_GROUP_COUNT; ++s) {
                k_ext += m.INORGANIC_EXTINCTION(jw) * m.SOLIDS_CONC(K, I, s);
            }
            for (int j = 1; j <= m.ALGAL_GROUP_COUNT; ++j) {
                k_ext += m.ALGAL_EXTINCTION(j) * m.ALGAE_CONC(K, I, j);
            }

            const double h = m.LAYER_THICKNESS(K, jw);
            double light_bottom, L, area, perimeter, loss_per_rate;
            if (K == KT) {
                const double thick = m.SURFACE_THICKNESS_OLD(I);
                light_bottom = light_top * std::exp(-k_ext * m.DEPTH_TO_LAYER_BOTTOM(KT, I));
                L = layer_light_limit(light_top, light_bottom, k_ext, thick);
                area = m.SURFACE_CELL_AREA_OLD(I);
                // The colonised surface is both side walls plus the exposed ledge: widths of 100
                // and 80 m and a thickness of 2 m give 24 m. A single layer counts its whole width
                // as bed.
                perimeter = one_layer ? m.CELL_WIDTH(KTI, I) + 2.0 * thick
                                      : m.CELL_WIDTH(KTI, I) - m.CELL_WIDTH(KT + 1, I) + 2.0 * thick;
                loss_per_rate = m.CELL_WIDTH(KTI, I) / m.SURFACE_CELL_AREA_OLD(I);
            } else {
                light_bottom = light_top * std::exp(-k_ext * h);
                L = layer_light_limit(light_top, light_bottom, k_ext, h);
                area = m.CELL_AREA(K, I);
                perimeter = m.CELL_WIDTH(K, I) - m.CELL_WIDTH(K + 1, I) + 2.0 * h;
                loss_per_rate = 1.0 / h;
            }
            // Must follow the light limit, which still needs the light at this cell's top.
            light_top = light_bottom;

            // Nutrients: dissolved phosphate and available nitrogen [g m-3]
            const double Pd = m.PO4_CONC(K, I) /
                              (kd * (m.FE_CONC(K, I) * m.OXIC_SWITCH(K, I) +
                                     m.TOTAL_SUSPENDED_SOLIDS(K, I)) +
                               1.0);
            const double N = m.NH4_CONC(K, I) + m.NO3_CONC(K, I);
            const double P_limit = half_saturation_limit(Pd, m.EPI_P_HALF_SAT(e));
            const double N_limit = half_saturation_limit(N, m.EPI_N_HALF_SAT(e));
            const double Si_limit = half_saturation_limit(m.DSI_CONC(K, I), m.EPI_SI_HALF_SAT(e));
            m.EPIPHYTON_LIGHT_LIMIT(K, I, e) = L;
            m.EPIPHYTON_PHOSPHORUS_LIM(K, I, e) = P_limit;
            m.EPIPHYTON_NITROGEN_LIMIT(K, I, e) = N_limit;
            m.EPIPHYTON_SILICA_LIMIT(K, I, e) = Si_limit;
            // The scarcest resource alone sets growth: limits of 0.9, 0.5, 0.8 and 0.6 give 0.5,
            // not their product.
            const double f = std::min({L, Si_limit, N_limit, P_limit});

            // Crowding from the areal biomass on the colonised perimeter
            const double E = m.EPI_CONCENTRATION(K, I, e);
            // For example, 2.4 g m-3 in 200 m2 over 24 m is 20 g m-2, and with a half-saturation
            // of 80 the crowding factor is 1 - 20 / 100 = 0.8.
            const double B = E * area / perimeter;
            m.EPI_BIOMASS(K, I, e) = B;
            const double crowding = 1.0 - B / (B + m.EPI_BIOMASS_HALF_SAT(e));

            const double Tm = EPI_TEMP_MULT(K, I, e);
            // Growth takes no more nitrogen or phosphate in one step than the cell holds.
            const double growth =
                std::min({m.EPI_GROWTH_RATE(e) * Tm * f * crowding,
                          N / (DLT * m.EPI_N_FRACTION(e) * E + DENOMINATOR_GUARD),
                          Pd / (DLT * m.EPI_P_FRACTION(e) * E + DENOMINATOR_GUARD)});
            const double respiration = m.EPI_RESP_RATE(e) * Tm * m.DO_PRESENT_SWITCH(K, I);
            // A low rising factor reduces mortality and a low falling factor raises it: 0.1 - 1 +
            // 1 = 0.1 times the base rate, against 1 - 0.2 + 1 = 1.8 times.
            const double mortality =
                m.EPI_MORTALITY_RATE(e) * (EPI_RISE_FACTOR(K, I, e) - EPI_FALL_FACTOR(K, I, e) + 1.0);
            // Increases as the light limit drops, but is capped at growth, so that excretion alone
            // cannot turn net growth negative.
            const double excretion = std::min(m.EPI_EXCRETION_RATE(e) * (1.0 - L) * Tm, growth);
            const double loss = m.EPI_LOSS_RATE(e) * loss_per_rate;
            m.EPI_GROWTH_TERM(K, I, e) = growth;
            m.EPI_RESP_TERM(K, I, e) = respiration;
            m.EPI_MORTALITY_TERM(K, I, e) = mortality;
            m.EPI_EXCRETION_TERM(K, I, e) = excretion;
            m.EPI_LOSS_TERM(K, I, e) = m.EPI_LOSS_RATE(e);

            // Every term scales with E, so a cell that reaches 0 stays at 0 here.
            m.EPI_CONCENTRATION(K, I, e) = floor_at_zero(
                E + DLT * E * (growth - respiration - mortality - excretion - loss));
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

}  // namespace kx
