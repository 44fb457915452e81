// Kinetic rates of the organic-matter pools, the algal groups, the zooplankton and the CBOD
// groups, with the organic-matter fluxes 47, 48, 52, 54, 55 and 56, for the cells of the current
// branch. Algal mortality splits between LPOM and LDOM by the group's POM fraction (excretion all
// to LDOM); the labile pools pass to the refractory ones at the transfer rates; all four decay.
#include "kinetics/organic_matter_kinetics.hpp"

#include "kinetics/kinetic_fluxes.hpp"
#include "kinetics/kinetic_planes.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// Net sinking gain [g m-3 s-1] with velocity w [m s-1], taken as sinking whatever its sign (unlike
// net_settling_or_rising): out of the surface cell through its width, and from the cell above
// into each deeper cell; what leaves the bottom layer leaves the water column.
double net_sinking(const Model& m, const View<double, 2>& c, double w, int K, int I, int KT, int KTI, int JW) {
    if (K == KT) return -w * c(KT, I) * m.CELL_WIDTH(KTI, I) / m.SURFACE_CELL_AREA_OLD(I);
    return w * (c(K - 1, I) - c(K, I)) / m.LAYER_THICKNESS(K, JW);
}

}  // namespace

void WaterQualityKinetics::labile_dom_kinetics(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int L = m.LAYER_COUNT;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    double* const algal_mortality = plane(F(LDOM_ALGAL_MORTALITY), L);
    double* const epi_mortality = plane(F(LDOM_EPI_MORTALITY), L);
    const double* const decay = plane(F(LDOM_DECAY), L);
    const double* const to_rdom = plane(F(LDOM_TO_RDOM), L);
    double* const rate = plane(m.LDOM_KIN_RATE, L);
    const auto algae = group_planes(m.ALGAE_CONC, L);
    const auto mortality_term = group_planes(m.ALGAL_MORTALITY_TERM, L);
    const auto excretion_term = group_planes(m.ALGAL_EXCRETION_TERM, L);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        // The summed terms hold 0 outside the active layers.
        clear_inactive({algal_mortality, epi_mortality}, c, KT, KB, L, CLEARED_TOP(CLEARS_LABILE_DOM, I),
                       CLEARED_BOTTOM(CLEARS_LABILE_DOM, I));
        for (int K = KT; K <= KB; ++K) {
            const std::ptrdiff_t n = c + K;
            double algal = 0.0;
            for (int JA = 1; JA <= NA; ++JA) {
                algal += ((1.0 - m.ALGAL_POM_FRACTION(JA)) * mortality_term.at(JA)[n] + excretion_term.at(JA)[n]) *
                         algae.at(JA)[n];
            }
            double epi = 0.0;
            for (int JE = 1; JE <= NE; ++JE) {
                epi += ((1.0 - m.EPI_POM_FRACTION(JE)) * m.EPI_MORTALITY_TERM(K, I, JE) + m.EPI_EXCRETION_TERM(K, I, JE)) *
                       m.EPI_CONCENTRATION(K, I, JE);
            }
            algal_mortality[n] = algal;
            epi_mortality[n] = epi;
            rate[n] = algal + epi - decay[n] - to_rdom[n];
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::refractory_dom_kinetics(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        for (int K = KT; K <= KB; ++K) m.RDOM_KIN_RATE(K, I) = F(LDOM_TO_RDOM)(K, I) - F(RDOM_DECAY)(K, I);
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::labile_pom_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int NA = m.ALGAL_GROUP_COUNT;
    const double w = m.POM_SETTLING(JW);  // [m s-1]
    const double efficiency = m.ZOO_ASSIM_EFFICIENCY;
    const double pom_preference = m.ZOO_POM_PREFERENCE;
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    clear_fluxes(m, LPOM_ALGAL_PRODUCTION);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        for (int K = KT; K <= KB; ++K) {
            for (int JA = 1; JA <= NA; ++JA) {
                F(LPOM_ALGAL_PRODUCTION)(K, I) +=
                    m.ALGAL_MORTALITY_TERM(K, I, JA) * m.ALGAE_CONC(K, I, JA) * m.ALGAL_POM_FRACTION(JA);
            }
            // Share of the grazed food that the zooplankton neither assimilate nor took from LPOM:
            // it returns to LPOM with the dead zooplankton.
            const double food = ZOO_FOOD(K, I);  // [g m-3]
            const double unassimilated =
                food > 0.0 ? 1.0 - (efficiency + pom_preference * m.LPOM_CONC(K, I) / food) : 1.0 - efficiency;
            F(LPOM_ZOO_GRAZING_MORTALITY)(K, I) =
                m.ZOOPLANKTON_CONC(K, I) * (m.ZOO_MORTALITY_TERM(K, I) + m.ZOO_GRAZING_TERM(K, I) * unassimilated);
            F(LPOM_NET_SETTLING)(K, I) = net_sinking(m, m.LPOM_CONC, w, K, I, KT, KTI, JW);
            m.LPOM_KIN_RATE(K, I) = F(LPOM_NET_SETTLING)(K, I) + F(LPOM_ALGAL_PRODUCTION)(K, I) - F(LPOM_DECAY)(K, I) -
                                    F(LPOM_TO_RPOM)(K, I) + F(LPOM_ZOO_GRAZING_MORTALITY)(K, I);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::refractory_pom_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const double w = m.POM_SETTLING(JW);  // [m s-1]
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        for (int K = KT; K <= KB; ++K) {
            F(RPOM_NET_SETTLING)(K, I) = net_sinking(m, m.RPOM_CONC, w, K, I, KT, KTI, JW);
            m.RPOM_KIN_RATE(K, I) = F(RPOM_NET_SETTLING)(K, I) + F(LPOM_TO_RPOM)(K, I) - F(RPOM_DECAY)(K, I);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::zooplankton_kinetics(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const double efficiency = m.ZOO_ASSIM_EFFICIENCY;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        for (int K = KT; K <= KB; ++K) {
            m.ZOOPLANKTON_KIN_RATE(K, I) =
                (efficiency * m.ZOO_GRAZING_TERM(K, I) - m.ZOO_RESP_TERM(K, I) - m.ZOO_MORTALITY_TERM(K, I)) *
                    m.ZOOPLANKTON_CONC(K, I) +
                m.ZOO_SETTLING_TERM(K, I);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::algae_kinetics(Model& m, int group) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int L = m.LAYER_COUNT;
    const int JA = group;
    // The fifth and sixth algal process terms hold the group's net settling and its loss to
    // zooplankton grazing, both in g m-3 s-1.
    const double* const growth = plane(m.ALGAL_GROWTH_TERM, JA, L);
    const double* const excretion = plane(m.ALGAL_EXCRETION_TERM, JA, L);
    const double* const mortality = plane(m.ALGAL_MORTALITY_TERM, JA, L);
    const double* const respiration = plane(m.ALGAL_RESP_TERM, JA, L);
    const double* const net_settling_rate = plane(m.ALGAL_SETTLING_IN, JA, L);
    const double* const grazing_loss = plane(m.ALGAL_SETTLING_OUT, JA, L);
    const double* const algae = plane(m.ALGAE_CONC, JA, L);
    double* const rate = plane(m.ALGAE_KIN_RATE, JA, L);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        for (int K = KT; K <= KB; ++K) {
            const std::ptrdiff_t n = c + K;
            rate[n] = (growth[n] - excretion[n] - mortality[n] - respiration[n]) * algae[n] + net_settling_rate[n] -
                      grazing_loss[n];
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::cbod_kinetics(Model& m, int group) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int JB = group;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        for (int K = KT; K <= KB; ++K) m.BOD_KIN_RATE(K, I, JB) = -m.CBOD_DECAY_TERM(K, I, JB) * m.BOD_CONC(K, I, JB);
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

}  // namespace kx
