// Kinetic rates of the organic-matter pools, the algal groups, the zooplankton and the CBOD
// groups, with the organic-matter fluxes 47, 48, 52, 54, 55 and 56, for the cells of the current
// branch. Algal mortality splits between LPOM and LDOM by the group's POM fraction (excretion all
// to LDOM); the labile pools pass to the refractory ones at the transfer rates; all four decay.
#include "kinetics/organic_matter_kinetics.hpp"

#include "common/loop_hints.hpp"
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
    const auto epiphyton = group_planes(m.EPI_CONCENTRATION, L);
    const auto epi_mortality_term = group_planes(m.EPI_MORTALITY_TERM, L);
    const auto epi_excretion_term = group_planes(m.EPI_EXCRETION_TERM, L);
    const double dissolved_share1 = NA == 1 ? 1.0 - m.ALGAL_POM_FRACTION(1) : 0.0;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        // The summed terms hold 0 outside the active layers.
        const bool ran_before = clear_inactive({algal_mortality, epi_mortality}, c, KT, KB, L,
                                               CLEARED_TOP(CLEARS_LABILE_DOM, I), CLEARED_BOTTOM(CLEARS_LABILE_DOM, I));
        // The sums over the groups, group by group over the column.
        const std::ptrdiff_t top = c + KT, bottom = c + KB;
        // One algal group: its sum, 0 + its term, comes in the cell loop below.
        const bool one_algal_group = NA == 1;
        if (!one_algal_group) {
            group_sum(algal_mortality, top, bottom, NA, ran_before, [&](int g, std::ptrdiff_t n) {
                return ((1.0 - m.ALGAL_POM_FRACTION(g)) * mortality_term.at(g)[n] + excretion_term.at(g)[n]) *
                       algae.at(g)[n];
            });
        }
        group_sum(epi_mortality, top, bottom, NE, ran_before, [&](int g, std::ptrdiff_t n) {
            return ((1.0 - m.EPI_POM_FRACTION(g)) * epi_mortality_term.at(g)[n] + epi_excretion_term.at(g)[n]) *
                   epiphyton.at(g)[n];
        });
        if (one_algal_group) {
            KX_IVDEP
            for (std::ptrdiff_t n = top; n <= bottom; ++n) {
                const double algal =
                    0.0 + (dissolved_share1 * mortality_term.first[n] + excretion_term.first[n]) * algae.first[n];
                algal_mortality[n] = algal;
                rate[n] = algal + epi_mortality[n] - decay[n] - to_rdom[n];
            }
            continue;
        }
        for (std::ptrdiff_t n = top; n <= bottom; ++n) {
            const double algal = algal_mortality[n];
            const double epi = epi_mortality[n];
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
    const int L = m.LAYER_COUNT;
    const int NA = m.ALGAL_GROUP_COUNT;
    const double w = m.POM_SETTLING(JW);  // [m s-1]
    const double efficiency = m.ZOO_ASSIM_EFFICIENCY;
    const double pom_preference = m.ZOO_POM_PREFERENCE;
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    double* const algal_production = plane(F(LPOM_ALGAL_PRODUCTION), L);
    double* const zoo_mortality = plane(F(LPOM_ZOO_GRAZING_MORTALITY), L);
    double* const net_settling = plane(F(LPOM_NET_SETTLING), L);
    const double* const decay = plane(F(LPOM_DECAY), L);
    const double* const to_rpom = plane(F(LPOM_TO_RPOM), L);
    const double* const lpom = plane(m.LPOM_CONC, L);
    const double* const food_c = plane(ZOO_FOOD, L);
    const double* const zoo = plane(m.ZOOPLANKTON_CONC, L);
    const double* const zoo_mort_term = plane(m.ZOO_MORTALITY_TERM, L);
    const double* const zoo_grazing_term = plane(m.ZOO_GRAZING_TERM, L);
    const double* const W = plane(m.CELL_WIDTH, L);
    const double* const H = column_ptr(m.LAYER_THICKNESS, JW);
    double* const rate = plane(m.LPOM_KIN_RATE, L);
    const auto algae = group_planes(m.ALGAE_CONC, L);
    const auto mortality_term = group_planes(m.ALGAL_MORTALITY_TERM, L);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        // The summed term holds 0 outside the active layers.
        clear_inactive({algal_production}, c, KT, KB, L, CLEARED_TOP(CLEARS_LABILE_POM, I),
                       CLEARED_BOTTOM(CLEARS_LABILE_POM, I));
        for (int K = KT; K <= KB; ++K) {
            const std::ptrdiff_t n = c + K;
            double production = 0.0;
            for (int JA = 1; JA <= NA; ++JA)
                production += mortality_term.at(JA)[n] * algae.at(JA)[n] * m.ALGAL_POM_FRACTION(JA);
            algal_production[n] = production;
            // Share of the grazed food that the zooplankton neither assimilate nor took from LPOM:
            // it returns to LPOM with the dead zooplankton.
            const double food = food_c[n];  // [g m-3]
            const double unassimilated =
                food > 0.0 ? 1.0 - (efficiency + pom_preference * lpom[n] / food) : 1.0 - efficiency;
            const double mortality = zoo[n] * (zoo_mort_term[n] + zoo_grazing_term[n] * unassimilated);
            zoo_mortality[n] = mortality;
            // Net sinking, as net_sinking gives it.
            const double settling = K == KT ? -w * lpom[n] * W[c + KTI] / m.SURFACE_CELL_AREA_OLD(I)
                                            : w * (lpom[n - 1] - lpom[n]) / H[K];
            net_settling[n] = settling;
            rate[n] = settling + production - decay[n] - to_rpom[n] + mortality;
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
        KX_IVDEP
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
