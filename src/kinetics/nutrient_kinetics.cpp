// Kinetic rates of the generic constituents, the suspended-solids groups and the inorganic
// nutrients. Each entry combines the process rates stored by kinetic_rates and
// epiphyton_kinetics with the stoichiometric fractions into the rate of its constituent and the
// kinetic fluxes that make it up, for the cells of the current branch.
#include "kinetics/nutrient_kinetics.hpp"

#include <cmath>
#include <type_traits>

#include "common/loop_hints.hpp"
#include "kinetics/kinetic_fluxes.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// True when every algal and epiphyton group takes its ammonium preference with formula 1 or 2:
// the preference of a cell and group then does not depend on the one before it.
bool preferences_independent_of_order(const Model& m, int NA, int NE) {
    for (int JA = 1; JA <= NA; ++JA) {
        const int formula = m.ALGAL_NH4_PREF_FORMULA(JA);
        if (m.ALGAL_N_HALF_SAT(JA) > 0.0 && formula != 1 && formula != 2) return false;
    }
    for (int JE = 1; JE <= NE; ++JE) {
        const int formula = m.EPI_NH4_PREF_FORMULA(JE);
        if (formula != 1 && formula != 2) return false;
    }
    return true;
}

// The term rate(n) x (concentration(n) x share) of one group, its share bound.
inline auto rate_times_share(const double* rate, const double* concentration, double share) {
    return [=](std::ptrdiff_t n) { return rate[n] * (concentration[n] * share); };
}

constexpr double REFERENCE_TEMPERATURE = 20.0;  // temperature of the tabled decay rates [deg C]
constexpr double TINY_NITROGEN = 1e-20;          // keeps the preference finite without nitrogen [g m-3]

// Settling of a particulate fraction that leaves only oxic cells, with velocity w [m s-1]:
// out of the surface cell through its width, and from the cell above into each deeper cell.
double oxic_settling(const Model& m, const View<double, 2>& c, double w, int K, int I, int KT, int KTI,
                     int JW) {
    if (K == KT) return -w * c(KT, I) * m.OXIC_SWITCH(KT, I) * m.CELL_WIDTH(KTI, I) / m.SURFACE_CELL_AREA_OLD(I);
    return w * (c(K - 1, I) * m.OXIC_SWITCH(K - 1, I) - c(K, I) * m.OXIC_SWITCH(K, I)) /
           m.LAYER_THICKNESS(K, JW);
}

// The terms of a phosphate or ammonium cell that follow from its sums over the groups: the net
// uptake by algae and epiphyton, zooplankton respiration, organic-matter and sediment decay and
// the release from the sediment, stored in the nutrient's flux planes. Returns their sum in this
// order, to which the caller adds its own last term.
struct NutrientCellTail {
    double fraction;      // the nutrient's fraction of organic matter
    double zoo_fraction;  // the nutrient's fraction of zooplankton
    double sod_release;   // the nutrient's release per sediment oxygen demand
    const double* lpom_decay;
    const double* rpom_decay;
    const double* ldom_decay;
    const double* rdom_decay;
    const double* sediment_decay;
    const double* sod_decay;
    const double* zoo_resp_term;
    const double* zoo_conc;
    const double* anoxic;
    double* f_epi_net;
    double* f_algal_net;
    double* f_zoo_resp;
    double* f_pom_decay;
    double* f_dom_decay;
    double* f_om_decay;
    double* f_sediment_decay;
    double* f_sod_release;

    double operator()(std::ptrdiff_t n, double cbod, double algal_net, double epi_net) const {
        const double zoo = zoo_fraction * zoo_resp_term[n] * zoo_conc[n];
        const double pom = (lpom_decay[n] + rpom_decay[n]) * fraction;
        const double dom = (ldom_decay[n] + rdom_decay[n]) * fraction;
        const double om = pom + dom;
        const double sediment = sediment_decay[n] * fraction;
        const double sod = anoxic[n] * sod_release * sod_decay[n];
        f_epi_net[n] = epi_net;
        f_algal_net[n] = algal_net;
        f_zoo_resp[n] = zoo;
        f_pom_decay[n] = pom;
        f_dom_decay[n] = dom;
        f_om_decay[n] = om;
        f_sediment_decay[n] = sediment;
        f_sod_release[n] = sod;
        return cbod + algal_net + epi_net + zoo + om + sediment + sod;
    }
};

// The cell tail of a nutrient with the given fractions, writing the flux planes flux (the net
// uptake by epiphyton and by algae, zooplankton respiration, particulate, dissolved and all
// organic-matter decay, sediment decay, sediment release, in this order).
[[gnu::always_inline]] inline NutrientCellTail nutrient_cell_tail(Model& m, double fraction, double zoo_fraction,
                                                                double sod_release, const int (&flux)[8]) {
    const int L = m.LAYER_COUNT;
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    return {fraction,
            zoo_fraction,
            sod_release,
            plane(F(LPOM_DECAY), L),
            plane(F(RPOM_DECAY), L),
            plane(F(LDOM_DECAY), L),
            plane(F(RDOM_DECAY), L),
            plane(F(SEDIMENT_DECAY), L),
            plane(F(SOD_DECAY), L),
            plane(m.ZOO_RESP_TERM, L),
            plane(m.ZOOPLANKTON_CONC, L),
            plane(m.ANOXIC_SWITCH, L),
            plane(F(flux[0]), L),
            plane(F(flux[1]), L),
            plane(F(flux[2]), L),
            plane(F(flux[3]), L),
            plane(F(flux[4]), L),
            plane(F(flux[5]), L),
            plane(F(flux[6]), L),
            plane(F(flux[7]), L)};
}

// The group planes whose sums over the groups a nutrient's uptake and release take.
struct NutrientGroupPlanes {
    GroupPlanes<double> algae, algal_growth_term, algal_resp_term, epiphyton, epi_growth_term, epi_resp_term,
        cbod_term, bod;
};
[[gnu::always_inline]] inline NutrientGroupPlanes nutrient_group_planes(Model& m) {
    const int L = m.LAYER_COUNT;
    return {group_planes(m.ALGAE_CONC, L),        group_planes(m.ALGAL_GROWTH_TERM, L),
            group_planes(m.ALGAL_RESP_TERM, L),   group_planes(m.EPI_CONCENTRATION, L),
            group_planes(m.EPI_GROWTH_TERM, L),   group_planes(m.EPI_RESP_TERM, L),
            group_planes(m.CBOD_DECAY_TERM, L),   group_planes(m.BOD_CONC, L)};
}


// The term of algal group g in a sum of nitrogen uptake, for group_sum_of: combine(G, A, f, p)
// of the group's growth term G and concentration A in a cell, its nitrogen fraction f and the
// cell's ammonium preference p, with the preference formula (1 or 2) fixed for the group's loop.
// A group without a nitrogen limitation takes up no nitrogen: it adds 0 to a sum that starts
// from +0, which leaves the sum's bits as they are.
template <typename Combine>
auto algal_nitrogen_uptake(const Model& m, const GroupPlanes<double>& algal_growth_term,
                           const GroupPlanes<double>& algae, const double* nh4_conc, const double* no3_conc,
                           Combine combine) {
    return [&m, &algal_growth_term, &algae, nh4_conc, no3_conc, combine](int g, auto add) {
        if (!(m.ALGAL_N_HALF_SAT(g) > 0.0)) return add([](std::ptrdiff_t) { return 0.0; });
        const double* const G = algal_growth_term.at(g);
        const double* const A = algae.at(g);
        const double f = m.ALGAL_N_FRACTION(g);
        const double h = m.ALGAL_NH4_PREF_HALF_SAT(g);
        const auto uptake = [&](auto formula) {
            add([=](std::ptrdiff_t n) {
                return combine(G[n], A[n], f, ammonium_preference(formula.value, nh4_conc[n], no3_conc[n], h, 0.0));
            });
        };
        if (m.ALGAL_NH4_PREF_FORMULA(g) == 1) return uptake(std::integral_constant<int, 1>{});
        uptake(std::integral_constant<int, 2>{});
    };
}

}  // namespace

double ammonium_preference(int formula, double nh4, double no3, double half_sat, double previous) {
    if (formula == 1) return nh4 / (nh4 + no3 + TINY_NITROGEN);
    if (formula == 2) {
        return nh4 * no3 / ((no3 + half_sat) * (nh4 + half_sat)) +
               nh4 * half_sat / ((no3 + half_sat) * (nh4 + no3 + TINY_NITROGEN));
    }
    return previous;
}

void WaterQualityKinetics::generic_constituent_kinetics(Model& m, int generic) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int L = m.LAYER_COUNT;
    const double theta = m.GENERIC_TEMP_COEFF(generic);
    const double k0 = m.GENERIC_ZERO_ORDER_RATE(generic);   // [g m-3 s-1]
    const double k1 = m.GENERIC_FIRST_ORDER_RATE(generic);  // [s-1]
    const double w = m.GENERIC_SETTLING(generic);           // [m s-1]
    const double* const C = plane(m.GENERIC_CONC, generic, L);
    double* const R = plane(m.GENERIC_KIN_RATE, generic, L);
    const double* const T2 = plane(m.T2, L);
    const double* const W = plane(m.CELL_WIDTH, L);
    const double* const H = column_ptr(m.LAYER_THICKNESS, JW);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        for (int K = KT; K <= KB; ++K) {
            const std::ptrdiff_t n = c + K;
            const double phi = theta != 0.0 ? std::pow(theta, T2[n] - REFERENCE_TEMPERATURE) : 1.0;
            const double decay = k0 + k1 * phi * C[n];
            if (K == KT) {
                R[n] = -(decay + w * C[n] * W[c + KTI] / m.SURFACE_CELL_AREA_OLD(I));
            } else {
                R[n] = w * (C[n - 1] - C[n]) / H[K] - decay;
            }
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::suspended_solids_kinetics(Model& m, int group) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int L = m.LAYER_COUNT;
    const double w = m.SOLIDS_SETTLING(group);  // [m s-1]
    const double* const C = plane(m.SOLIDS_CONC, group, L);
    double* const R = plane(m.SOLIDS_KIN_RATE, group, L);
    const double* const W = plane(m.CELL_WIDTH, L);
    const double* const H = column_ptr(m.LAYER_THICKNESS, JW);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        R[c + KT] = -w * C[c + KT] * W[c + KTI] / m.SURFACE_CELL_AREA_OLD(I);
        for (int K = KT + 1; K <= KB; ++K) {
            const std::ptrdiff_t n = c + K;
            R[n] = w * (C[n - 1] - C[n]) / H[K];
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::phosphate_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int L = m.LAYER_COUNT;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;
    const int NB = m.BOD_GROUP_COUNT;
    const double om_p = m.OM_P_FRACTION(JW);
    const double Kd = m.PO4_PARTITION_COEFF(JW);  // [m3 g-1]
    const double sod_release = m.PO4_SOD_RELEASE(JW);
    const double zoo_p = m.ZOO_P_FRACTION;
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    double* const f_algal_growth = plane(F(PO4_ALGAL_GROWTH), L);
    double* const f_algal_resp = plane(F(PO4_ALGAL_RESPIRATION), L);
    double* const f_epi_growth = plane(F(PO4_EPI_GROWTH), L);
    double* const f_epi_resp = plane(F(PO4_EPI_RESPIRATION), L);
    double* const f_net_settling = plane(F(PO4_NET_SETTLING), L);
    double* const cbod_release = plane(CBOD_P_RELEASE, L);
    const double* const oxic = plane(m.OXIC_SWITCH, L);
    const double* const settling_out = plane(m.PARTICLE_SETTLING_OUT, L);
    const double* const settling_in = plane(m.PARTICLE_SETTLING_IN, L);
    const double* const po4 = plane(m.PO4_CONC, L);
    const double* const fe = plane(m.FE_CONC, L);
    const double* const tss = plane(m.TOTAL_SUSPENDED_SOLIDS, L);
    double* const rate = plane(m.PO4_KIN_RATE, L);
    const NutrientGroupPlanes groups = nutrient_group_planes(m);
    const GroupPlanes<double>& algae = groups.algae;
    const GroupPlanes<double>& algal_growth_term = groups.algal_growth_term;
    const GroupPlanes<double>& algal_resp_term = groups.algal_resp_term;
    const GroupPlanes<double>& epiphyton = groups.epiphyton;
    const GroupPlanes<double>& epi_growth_term = groups.epi_growth_term;
    const GroupPlanes<double>& epi_resp_term = groups.epi_resp_term;
    const GroupPlanes<double>& cbod_term = groups.cbod_term;
    const GroupPlanes<double>& bod = groups.bod;
    const NutrientCellTail phosphate_tail = nutrient_cell_tail(
        m, om_p, zoo_p, sod_release,
        {PO4_EPI_NET, PO4_ALGAL_NET, PO4_ZOO_RESPIRATION, PO4_POM_DECAY, PO4_DOM_DECAY, PO4_OM_DECAY, PO4_SEDIMENT_DECAY,
         PO4_SOD_RELEASE_FLUX});
    const double algal_p = NA == 1 ? m.ALGAL_P_FRACTION(1) : 0.0;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        // The summed terms hold 0 outside the active layers.
        const bool ran_before =
            clear_inactive({f_algal_growth, f_algal_resp, f_epi_growth, f_epi_resp, cbod_release}, c, KT, KB, L,
                           CLEARED_TOP(CLEARS_PHOSPHATE, I), CLEARED_BOTTOM(CLEARS_PHOSPHATE, I));
        // The sums over the groups, group by group over the column.
        const std::ptrdiff_t top = c + KT, bottom = c + KB;
        group_sum(cbod_release, top, bottom, NB, ran_before, [&](int g, std::ptrdiff_t n) {
            return cbod_term.at(g)[n] * bod.at(g)[n] * m.CBOD_P_RATIO(g);
        });
        // One algal group: its sums, 0 + its term, come in the cell loop below.
        const bool one_algal_group = NA == 1;
        if (!one_algal_group) {
            group_sum(f_algal_growth, top, bottom, NA, ran_before, [&](int g, std::ptrdiff_t n) {
                return algal_growth_term.at(g)[n] * (algae.at(g)[n] * m.ALGAL_P_FRACTION(g));
            });
            group_sum(f_algal_resp, top, bottom, NA, ran_before, [&](int g, std::ptrdiff_t n) {
                return algal_resp_term.at(g)[n] * (algae.at(g)[n] * m.ALGAL_P_FRACTION(g));
            });
        }
        group_sum(f_epi_growth, top, bottom, NE, ran_before, [&](int g, std::ptrdiff_t n) {
            return epi_growth_term.at(g)[n] * (epiphyton.at(g)[n] * m.EPI_P_FRACTION(g));
        });
        group_sum(f_epi_resp, top, bottom, NE, ran_before, [&](int g, std::ptrdiff_t n) {
            return epi_resp_term.at(g)[n] * (epiphyton.at(g)[n] * m.EPI_P_FRACTION(g));
        });
        // The terms of each cell but its settling, held in the rate, and the dissolved share of
        // the phosphate: the rest is sorbed onto iron (in oxic water) and solids, and settles
        // with the particles. Both loops run element-wise (the dissolved shares in a column of
        // their own), and the rate is the terms plus the net settling.
        double* const dissolved = column_ptr(COLUMN_SCRATCH, 1) - c;
        const auto cells = [&](auto one_group) {
            KX_IVDEP
            for (std::ptrdiff_t n = top; n <= bottom; ++n) {
                const double epi_net = f_epi_resp[n] - f_epi_growth[n];
                double algal_net;
                if constexpr (decltype(one_group)::value) {
                    const double growth = 0.0 + algal_growth_term.first[n] * (algae.first[n] * algal_p);
                    const double resp = 0.0 + algal_resp_term.first[n] * (algae.first[n] * algal_p);
                    f_algal_growth[n] = growth;
                    f_algal_resp[n] = resp;
                    algal_net = resp - growth;
                } else {
                    algal_net = f_algal_resp[n] - f_algal_growth[n];
                }
                rate[n] = phosphate_tail(n, cbod_release[n], algal_net, epi_net);
                dissolved[n] = po4[n] / (Kd * (fe[n] * oxic[n] + tss[n]) + 1.0);
            }
        };
        if (one_algal_group) {
            cells(std::true_type{});
        } else {
            cells(std::false_type{});
        }
        // Nothing settles into the surface cell.
        if (top <= bottom) {
            const double net_settling = Kd * (-settling_out[top] * dissolved[top]);
            f_net_settling[top] = net_settling;
            rate[top] = rate[top] + net_settling;
        }
        KX_IVDEP
        for (std::ptrdiff_t n = top + 1; n <= bottom; ++n) {
            const double net_settling = Kd * (-settling_out[n] * dissolved[n] + settling_in[n] * dissolved[n - 1]);
            f_net_settling[n] = net_settling;
            rate[n] = rate[n] + net_settling;
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::ammonium_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int L = m.LAYER_COUNT;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;
    const int NB = m.BOD_GROUP_COUNT;
    const double om_n = m.OM_N_FRACTION(JW);
    const double sod_release = m.NH4_SOD_RELEASE(JW);
    const double zoo_n = m.ZOO_N_FRACTION;
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    double* const f_algal_growth = plane(F(NH4_ALGAL_GROWTH), L);
    double* const f_algal_resp = plane(F(NH4_ALGAL_RESPIRATION), L);
    double* const f_epi_growth = plane(F(NH4_EPI_GROWTH), L);
    double* const f_epi_resp = plane(F(NH4_EPI_RESPIRATION), L);
    const double* const nitrification = plane(F(NH4_NITRIFICATION), L);
    const double* const nh4_conc = plane(m.NH4_CONC, L);
    const double* const no3_conc = plane(m.NO3_CONC, L);
    double* const cbod_release = plane(CBOD_N_RELEASE, L);
    double* const rate = plane(m.NH4_KIN_RATE, L);
    const NutrientGroupPlanes groups = nutrient_group_planes(m);
    const GroupPlanes<double>& algae = groups.algae;
    const GroupPlanes<double>& algal_growth_term = groups.algal_growth_term;
    const GroupPlanes<double>& algal_resp_term = groups.algal_resp_term;
    const GroupPlanes<double>& epiphyton = groups.epiphyton;
    const GroupPlanes<double>& epi_growth_term = groups.epi_growth_term;
    const GroupPlanes<double>& epi_resp_term = groups.epi_resp_term;
    const GroupPlanes<double>& cbod_term = groups.cbod_term;
    const GroupPlanes<double>& bod = groups.bod;
    // The terms of a cell that follow from the sums over the groups, and its rate.
    const NutrientCellTail tail = nutrient_cell_tail(
        m, om_n, zoo_n, sod_release,
        {NH4_EPI_NET, NH4_ALGAL_NET, NH4_ZOO_RESPIRATION, NH4_POM_DECAY, NH4_DOM_DECAY, NH4_OM_DECAY, NH4_SEDIMENT_DECAY,
         NH4_SOD_RELEASE_FLUX});
    const auto ammonium_tail = [&](std::ptrdiff_t n, double cbod, double algal_net, double epi_net) {
        rate[n] = tail(n, cbod, algal_net, epi_net) - nitrification[n];
    };
    double preference = NH4_PREFERENCE;  // carried from cell to cell, as the member keeps it
    // With preference formulas 1 and 2 only, the sums over the groups are taken group by group
    // over the column.
    const bool by_group = preferences_independent_of_order(m, NA, NE);
    // One algal group, on the group-by-group path: its sums, 0 + its term, come in the cell loop
    // (1, 2: with that preference formula; 3: without a nitrogen limitation; 0: otherwise).
    int one_group = 0;
    if (by_group && NA == 1) one_group = !(m.ALGAL_N_HALF_SAT(1) > 0.0) ? 3 : m.ALGAL_NH4_PREF_FORMULA(1);
    const double n_fraction1 = NA == 1 ? m.ALGAL_N_FRACTION(1) : 0.0;
    const double pref_half_sat1 = NA == 1 ? m.ALGAL_NH4_PREF_HALF_SAT(1) : 0.0;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        // The summed terms hold 0 outside the active layers.
        const bool ran_before =
            clear_inactive({f_algal_growth, f_algal_resp, f_epi_growth, f_epi_resp, cbod_release}, c, KT, KB, L,
                           CLEARED_TOP(CLEARS_AMMONIUM, I), CLEARED_BOTTOM(CLEARS_AMMONIUM, I));
        const std::ptrdiff_t top = c + KT, bottom = c + KB;
        if (by_group) {
            group_sum(cbod_release, top, bottom, NB, ran_before, [&](int g, std::ptrdiff_t n) {
                return cbod_term.at(g)[n] * bod.at(g)[n] * m.CBOD_N_RATIO(g);
            });
            if (one_group == 0)
                group_sum_of(f_algal_growth, top, bottom, NA, ran_before,
                             algal_nitrogen_uptake(m, algal_growth_term, algae, nh4_conc, no3_conc,
                                                   [](double G, double A, double f, double p) { return G * (A * f) * p; }));
            if (one_group == 0) group_sum_of(f_algal_resp, top, bottom, NA, ran_before, [&](int g, auto add) {
                add(rate_times_share(algal_resp_term.at(g), algae.at(g), m.ALGAL_N_FRACTION(g)));
            });
            group_sum(f_epi_growth, top, bottom, NE, ran_before, [&](int g, std::ptrdiff_t n) {
                const double p = ammonium_preference(m.EPI_NH4_PREF_FORMULA(g), nh4_conc[n], no3_conc[n],
                                                     m.EPI_NH4_PREF_HALF_SAT(g), 0.0);
                return epi_growth_term.at(g)[n] * (epiphyton.at(g)[n] * m.EPI_N_FRACTION(g)) * p;
            });
            group_sum(f_epi_resp, top, bottom, NE, ran_before, [&](int g, std::ptrdiff_t n) {
                return epi_resp_term.at(g)[n] * (epiphyton.at(g)[n] * m.EPI_N_FRACTION(g));
            });
            // The preference kept is that of the column's bottom cell and its last group.
            if (KB >= KT) {
                const double nh4 = nh4_conc[bottom], no3 = no3_conc[bottom];
                if (NE > 0) {
                    preference = ammonium_preference(m.EPI_NH4_PREF_FORMULA(NE), nh4, no3,
                                                     m.EPI_NH4_PREF_HALF_SAT(NE), preference);
                } else {
                    for (int JA = NA; JA >= 1; --JA) {
                        if (!(m.ALGAL_N_HALF_SAT(JA) > 0.0)) continue;
                        preference = ammonium_preference(m.ALGAL_NH4_PREF_FORMULA(JA), nh4, no3,
                                                         m.ALGAL_NH4_PREF_HALF_SAT(JA), preference);
                        break;
                    }
                }
            }
        }
        if (by_group) {
            const auto cells = [&](auto mode) {
                KX_IVDEP
                for (std::ptrdiff_t n = top; n <= bottom; ++n) {
                    const double epi_net = f_epi_resp[n] - f_epi_growth[n];
                    double algal_net;
                    if constexpr (decltype(mode)::value == 0) {
                        algal_net = f_algal_resp[n] - f_algal_growth[n];
                    } else {
                        double uptake = 0.0;
                        if constexpr (decltype(mode)::value != 3) {
                            uptake = algal_growth_term.first[n] * (algae.first[n] * n_fraction1) *
                                     ammonium_preference(decltype(mode)::value, nh4_conc[n], no3_conc[n],
                                                         pref_half_sat1, 0.0);
                        }
                        const double growth = 0.0 + uptake;
                        const double resp = 0.0 + algal_resp_term.first[n] * (algae.first[n] * n_fraction1);
                        f_algal_growth[n] = growth;
                        f_algal_resp[n] = resp;
                        algal_net = resp - growth;
                    }
                    ammonium_tail(n, cbod_release[n], algal_net, epi_net);
                }
            };
            switch (one_group) {
                case 1: cells(std::integral_constant<int, 1>{}); break;
                case 2: cells(std::integral_constant<int, 2>{}); break;
                case 3: cells(std::integral_constant<int, 3>{}); break;
                default: cells(std::integral_constant<int, 0>{}); break;
            }
            continue;
        }
        for (int K = KT; K <= KB; ++K) {
            const std::ptrdiff_t n = c + K;
            const double nh4 = nh4_conc[n];
            const double no3 = no3_conc[n];
            double cbod = 0.0;
            for (int JB = 1; JB <= NB; ++JB)
                cbod += m.CBOD_DECAY_TERM(K, I, JB) * m.BOD_CONC(K, I, JB) * m.CBOD_N_RATIO(JB);
            double algal_growth = 0.0, algal_resp = 0.0;
            for (int JA = 1; JA <= NA; ++JA) {
                const double a = algae.at(JA)[n] * m.ALGAL_N_FRACTION(JA);
                // Groups without a nitrogen limitation take up no nitrogen.
                if (m.ALGAL_N_HALF_SAT(JA) > 0.0) {
                    preference = ammonium_preference(m.ALGAL_NH4_PREF_FORMULA(JA), nh4, no3,
                                                     m.ALGAL_NH4_PREF_HALF_SAT(JA), preference);
                    algal_growth += algal_growth_term.at(JA)[n] * a * preference;
                }
                algal_resp += algal_resp_term.at(JA)[n] * a;
            }
            double epi_growth = 0.0, epi_resp = 0.0;
            for (int JE = 1; JE <= NE; ++JE) {
                const double e = m.EPI_CONCENTRATION(K, I, JE) * m.EPI_N_FRACTION(JE);
                preference = ammonium_preference(m.EPI_NH4_PREF_FORMULA(JE), nh4, no3,
                                                 m.EPI_NH4_PREF_HALF_SAT(JE), preference);
                epi_growth += m.EPI_GROWTH_TERM(K, I, JE) * e * preference;
                epi_resp += m.EPI_RESP_TERM(K, I, JE) * e;
            }
            cbod_release[n] = cbod;
            f_algal_growth[n] = algal_growth;
            f_algal_resp[n] = algal_resp;
            f_epi_growth[n] = epi_growth;
            f_epi_resp[n] = epi_resp;
            ammonium_tail(n, cbod, algal_resp - algal_growth, epi_resp - epi_growth);
        }
    }
    NH4_PREFERENCE = preference;
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::nitrate_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int L = m.LAYER_COUNT;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;
    const double v = m.NO3_SEDIMENT_UPTAKE(JW);  // [m s-1]
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    double* const uptake = plane(F(NO3_SEDIMENT_UPTAKE_FLUX), L);
    double* const algal_uptake = plane(F(NO3_ALGAL_GROWTH), L);
    double* const epi_uptake = plane(F(NO3_EPI_GROWTH), L);
    const double* const nitrification = plane(F(NH4_NITRIFICATION), L);
    const double* const denitrification = plane(F(NO3_DENITRIFICATION), L);
    const double* const nh4_conc = plane(m.NH4_CONC, L);
    const double* const no3_conc = plane(m.NO3_CONC, L);
    const double* const W = plane(m.CELL_WIDTH, L);
    const double* const A = plane(m.CELL_AREA, L);
    const double* const M = plane(NO3_DECAY_TEMP_MULT, L);
    double* const rate = plane(m.NO3_KIN_RATE, L);
    const double* const H = column_ptr(m.LAYER_THICKNESS, JW);
    const auto algae = group_planes(m.ALGAE_CONC, L);
    const auto algal_growth_term = group_planes(m.ALGAL_GROWTH_TERM, L);
    // The share of the nitrate preference to use with each group: 1 - the ammonium preference,
    // or the value last computed for a group without a preference formula.
    double preference = NO3_PREFERENCE;  // carried from cell to cell, as the member keeps it
    const auto nitrate_preference = [&preference](int formula, double nh4, double no3, double half_sat) {
        if (formula == 1 || formula == 2) preference = 1.0 - ammonium_preference(formula, nh4, no3, half_sat, 0.0);
        return preference;
    };
    const auto epiphyton = group_planes(m.EPI_CONCENTRATION, L);
    const auto epi_growth_term = group_planes(m.EPI_GROWTH_TERM, L);
    // With preference formulas 1 and 2 only, the sums over the groups are taken group by group
    // over the column.
    const bool by_group = preferences_independent_of_order(m, NA, NE);
    // One algal group, on the group-by-group path: its sum, 0 + its term, comes in the cell loop
    // (1, 2: with that preference formula; 3: without a nitrogen limitation; 0: otherwise).
    int one_group = 0;
    if (by_group && NA == 1) one_group = !(m.ALGAL_N_HALF_SAT(1) > 0.0) ? 3 : m.ALGAL_NH4_PREF_FORMULA(1);
    const double n_fraction1 = NA == 1 ? m.ALGAL_N_FRACTION(1) : 0.0;
    const double pref_half_sat1 = NA == 1 ? m.ALGAL_NH4_PREF_HALF_SAT(1) : 0.0;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        // The summed terms hold 0 outside the active layers.
        const bool ran_before = clear_inactive({algal_uptake, epi_uptake}, c, KT, KB, L,
                                               CLEARED_TOP(CLEARS_NITRATE, I), CLEARED_BOTTOM(CLEARS_NITRATE, I));
        // Uptake by the sediment of the bottom strip that each cell's width exceeds the next.
        if (m.SEGMENT_ONE_LAYER(I)) {
            uptake[c + KT] = W[c + KTI] * v * no3_conc[c + KT] * M[c + KT] / m.SURFACE_CELL_AREA_OLD(I);
        } else {
            uptake[c + KT] =
                (W[c + KTI] - W[c + KT + 1]) * v * no3_conc[c + KT] * M[c + KT] / m.SURFACE_CELL_AREA_OLD(I);
            KX_IVDEP
            for (int K = KT + 1; K < KB; ++K) {
                const std::ptrdiff_t n = c + K;
                uptake[n] = (W[n] - W[n + 1]) * v * no3_conc[n] * M[n] / A[n];
            }
            uptake[c + KB] = v * no3_conc[c + KB] * M[c + KB] / H[KB];
        }
        if (by_group) {
            const std::ptrdiff_t top = c + KT, bottom = c + KB;
            if (one_group == 0)
                group_sum_of(algal_uptake, top, bottom, NA, ran_before,
                             algal_nitrogen_uptake(m, algal_growth_term, algae, nh4_conc, no3_conc,
                                                   [](double G, double A, double f, double p) {
                                                       return G * A * (1.0 - p) * f;
                                                   }));
            group_sum(epi_uptake, top, bottom, NE, ran_before, [&](int g, std::ptrdiff_t n) {
                const double p = 1.0 - ammonium_preference(m.EPI_NH4_PREF_FORMULA(g), nh4_conc[n], no3_conc[n],
                                                           m.EPI_NH4_PREF_HALF_SAT(g), 0.0);
                return epi_growth_term.at(g)[n] * epiphyton.at(g)[n] * p * m.EPI_N_FRACTION(g);
            });
            const auto cells = [&](auto mode) {
                KX_IVDEP
                for (std::ptrdiff_t n = top; n <= bottom; ++n) {
                    double algal;
                    if constexpr (decltype(mode)::value == 0) {
                        algal = algal_uptake[n];
                    } else {
                        double term = 0.0;
                        if constexpr (decltype(mode)::value != 3) {
                            const double p = 1.0 - ammonium_preference(decltype(mode)::value, nh4_conc[n],
                                                                       no3_conc[n], pref_half_sat1, 0.0);
                            term = algal_growth_term.first[n] * algae.first[n] * p * n_fraction1;
                        }
                        algal = 0.0 + term;
                        algal_uptake[n] = algal;
                    }
                    rate[n] = nitrification[n] - denitrification[n] - algal - epi_uptake[n] - uptake[n];
                }
            };
            switch (one_group) {
                case 1: cells(std::integral_constant<int, 1>{}); break;
                case 2: cells(std::integral_constant<int, 2>{}); break;
                case 3: cells(std::integral_constant<int, 3>{}); break;
                default: cells(std::integral_constant<int, 0>{}); break;
            }
            // The preference kept is that of the column's bottom cell and its last group.
            if (KB >= KT) {
                const double nh4 = nh4_conc[bottom], no3 = no3_conc[bottom];
                if (NE > 0) {
                    nitrate_preference(m.EPI_NH4_PREF_FORMULA(NE), nh4, no3, m.EPI_NH4_PREF_HALF_SAT(NE));
                } else {
                    for (int JA = NA; JA >= 1; --JA) {
                        if (!(m.ALGAL_N_HALF_SAT(JA) > 0.0)) continue;
                        nitrate_preference(m.ALGAL_NH4_PREF_FORMULA(JA), nh4, no3, m.ALGAL_NH4_PREF_HALF_SAT(JA));
                        break;
                    }
                }
            }
            continue;
        }
        for (int K = KT; K <= KB; ++K) {
            const std::ptrdiff_t n = c + K;
            const double nh4 = nh4_conc[n];
            const double no3 = no3_conc[n];
            double algal = 0.0;
            for (int JA = 1; JA <= NA; ++JA) {
                if (!(m.ALGAL_N_HALF_SAT(JA) > 0.0)) continue;
                const double p = nitrate_preference(m.ALGAL_NH4_PREF_FORMULA(JA), nh4, no3, m.ALGAL_NH4_PREF_HALF_SAT(JA));
                algal += algal_growth_term.at(JA)[n] * algae.at(JA)[n] * p * m.ALGAL_N_FRACTION(JA);
            }
            double epi = 0.0;
            for (int JE = 1; JE <= NE; ++JE) {
                const double p = nitrate_preference(m.EPI_NH4_PREF_FORMULA(JE), nh4, no3, m.EPI_NH4_PREF_HALF_SAT(JE));
                epi += m.EPI_GROWTH_TERM(K, I, JE) * m.EPI_CONCENTRATION(K, I, JE) * p * m.EPI_N_FRACTION(JE);
            }
            algal_uptake[n] = algal;
            epi_uptake[n] = epi;
            rate[n] = nitrification[n] - denitrification[n] - algal - epi - uptake[n];
        }
    }
    NO3_PREFERENCE = preference;
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::dissolved_silica_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;
    const double om_si = m.OM_SI_FRACTION(JW);
    const double Kd = m.DSI_PARTITION_COEFF(JW);  // [m3 g-1]
    const double sod_release = m.DSI_SOD_RELEASE(JW);
    const double dissolution = m.PBSI_DECAY_RATE(JW);  // [s-1]
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    clear_fluxes(m, DSI_ALGAL_GROWTH, DSI_EPI_GROWTH);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        for (int K = KT; K <= KB; ++K) {
            for (int JA = 1; JA <= NA; ++JA)
                F(DSI_ALGAL_GROWTH)(K, I) += m.ALGAL_GROWTH_TERM(K, I, JA) * m.ALGAE_CONC(K, I, JA) * m.ALGAL_SI_FRACTION(JA);
            for (int JE = 1; JE <= NE; ++JE)
                F(DSI_EPI_GROWTH)(K, I) += m.EPI_GROWTH_TERM(K, I, JE) * m.EPI_CONCENTRATION(K, I, JE) * m.EPI_SI_FRACTION(JE);
            F(DSI_PBSI_DECAY)(K, I) = dissolution * m.PBSI_CONC(K, I);
            F(DSI_SEDIMENT_DECAY)(K, I) = F(SEDIMENT_DECAY)(K, I) * om_si;
            F(DSI_SOD_RELEASE_FLUX)(K, I) = m.ANOXIC_SWITCH(K, I) * sod_release * F(SOD_DECAY)(K, I);
            // Sorbed silica settles with the solids; nothing settles into the surface cell.
            double settling = -F(TISS_SETTLING_OUT)(K, I) * m.DSI_CONC(K, I);
            if (K > KT) settling += F(TISS_SETTLING_IN)(K, I) * m.DSI_CONC(K - 1, I);
            F(DSI_NET_SETTLING)(K, I) = Kd * settling;
            m.DSI_KIN_RATE(K, I) = F(DSI_PBSI_DECAY)(K, I) + F(DSI_SEDIMENT_DECAY)(K, I) +
                                   F(DSI_SOD_RELEASE_FLUX)(K, I) + F(DSI_NET_SETTLING)(K, I) -
                                   F(DSI_ALGAL_GROWTH)(K, I) - F(DSI_EPI_GROWTH)(K, I);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::particulate_silica_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int NA = m.ALGAL_GROUP_COUNT;
    const double dissolution = m.PBSI_DECAY_RATE(JW);  // [s-1]
    const double w = m.PBSI_SETTLING(JW);              // [m s-1]
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    clear_fluxes(m, PBSI_ALGAL_MORTALITY);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        for (int K = KT; K <= KB; ++K) {
            for (int JA = 1; JA <= NA; ++JA) {
                F(PBSI_ALGAL_MORTALITY)(K, I) +=
                    m.ALGAL_MORTALITY_TERM(K, I, JA) * m.ALGAE_CONC(K, I, JA) * m.ALGAL_SI_FRACTION(JA);
            }
            F(PBSI_DECAY)(K, I) = dissolution * m.PBSI_CONC(K, I);
            F(PBSI_NET_SETTLING)(K, I) = oxic_settling(m, m.PBSI_CONC, w, K, I, KT, KTI, JW);
            m.PBSI_KIN_RATE(K, I) = F(PBSI_NET_SETTLING)(K, I) + F(PBSI_ALGAL_MORTALITY)(K, I) - F(PBSI_DECAY)(K, I);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::iron_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const double w = m.FE_SETTLING(JW);  // [m s-1]
    const double sod_release = m.FE_SOD_RELEASE(JW);
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        for (int K = KT; K <= KB; ++K) {
            F(FE_NET_SETTLING)(K, I) = oxic_settling(m, m.FE_CONC, w, K, I, KT, KTI, JW);
            F(FE_SEDIMENT_RELEASE)(K, I) = sod_release * F(SOD_DECAY)(K, I) * m.ANOXIC_SWITCH(K, I);
            m.FE_KIN_RATE(K, I) = F(FE_SEDIMENT_RELEASE)(K, I) + F(FE_NET_SETTLING)(K, I);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

}  // namespace kx
