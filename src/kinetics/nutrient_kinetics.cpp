// Kinetic rates of the generic constituents, the suspended-solids groups and the inorganic
// nutrients. Each entry combines the process rates stored by kinetic_rates and
// epiphyton_kinetics with the stoichiometric fractions into the rate of its constituent and the
// kinetic fluxes that make it up, for the cells of the current branch.
#include "kinetics/nutrient_kinetics.hpp"

#include <cmath>

#include "kinetics/kinetic_fluxes.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

constexpr double REFERENCE_TEMPERATURE = 20.0;  // temperature of the tabled decay rates [deg C]
constexpr double TINY_NITROGEN = 1e-20;          // keeps the preference finite without nitrogen [g m-3]

void clear_cells(Model& m, Array<double, 2>& a) {
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I)
        for (int K = 1; K <= m.LAYER_COUNT; ++K) a(K, I) = 0.0;
}

// Settling of a particulate fraction that leaves only oxic cells, with velocity w [m s-1]:
// out of the surface cell through its width, and from the cell above into each deeper cell.
double oxic_settling(const Model& m, const View<double, 2>& c, double w, int K, int I, int KT, int KTI,
                     int JW) {
    if (K == KT) return -w * c(KT, I) * m.OXIC_SWITCH(KT, I) * m.CELL_WIDTH(KTI, I) / m.SURFACE_CELL_AREA_OLD(I);
    return w * (c(K - 1, I) * m.OXIC_SWITCH(K - 1, I) - c(K, I) * m.OXIC_SWITCH(K, I)) /
           m.LAYER_THICKNESS(K, JW);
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
    const double theta = m.GENERIC_TEMP_COEFF(generic);
    const double k0 = m.GENERIC_ZERO_ORDER_RATE(generic);   // [g m-3 s-1]
    const double k1 = m.GENERIC_FIRST_ORDER_RATE(generic);  // [s-1]
    const double w = m.GENERIC_SETTLING(generic);           // [m s-1]
    const View<double, 3>& C = m.GENERIC_CONC;
    const View<double, 3>& R = m.GENERIC_KIN_RATE;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        for (int K = KT; K <= KB; ++K) {
            const double phi = theta != 0.0 ? std::pow(theta, m.T2(K, I) - REFERENCE_TEMPERATURE) : 1.0;
            const double decay = k0 + k1 * phi * C(K, I, generic);
            if (K == KT) {
                R(K, I, generic) = -(decay + w * C(K, I, generic) * m.CELL_WIDTH(KTI, I) / m.SURFACE_CELL_AREA_OLD(I));
            } else {
                R(K, I, generic) = w * (C(K - 1, I, generic) - C(K, I, generic)) / m.LAYER_THICKNESS(K, JW) - decay;
            }
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::suspended_solids_kinetics(Model& m, int group) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const double w = m.SOLIDS_SETTLING(group);  // [m s-1]
    const View<double, 3>& C = m.SOLIDS_CONC;
    const View<double, 3>& R = m.SOLIDS_KIN_RATE;
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        R(KT, I, group) = -w * C(KT, I, group) * m.CELL_WIDTH(KTI, I) / m.SURFACE_CELL_AREA_OLD(I);
        for (int K = KT + 1; K <= KB; ++K) {
            R(K, I, group) = w * (C(K - 1, I, group) - C(K, I, group)) / m.LAYER_THICKNESS(K, JW);
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::phosphate_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;
    const int NB = m.BOD_GROUP_COUNT;
    const double om_p = m.OM_P_FRACTION(JW);
    const double Kd = m.PO4_PARTITION_COEFF(JW);  // [m3 g-1]
    const double sod_release = m.PO4_SOD_RELEASE(JW);
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    clear_fluxes(m, PO4_ALGAL_RESPIRATION, PO4_ALGAL_GROWTH, PO4_EPI_RESPIRATION, PO4_EPI_GROWTH);
    clear_cells(m, CBOD_P_RELEASE);
    // Dissolved share of the phosphate: the rest is sorbed onto iron (in oxic water) and solids.
    const auto dissolved = [&](int K, int I) {
        const double sorbing = m.FE_CONC(K, I) * m.OXIC_SWITCH(K, I) + m.TOTAL_SUSPENDED_SOLIDS(K, I);
        return m.PO4_CONC(K, I) / (Kd * sorbing + 1.0);
    };
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        auto* const f_po4_algal_growth = column_ptr(F(PO4_ALGAL_GROWTH), I);
        auto* const f_po4_algal_respiration = column_ptr(F(PO4_ALGAL_RESPIRATION), I);
        auto* const f_po4_epi_growth = column_ptr(F(PO4_EPI_GROWTH), I);
        auto* const f_po4_epi_respiration = column_ptr(F(PO4_EPI_RESPIRATION), I);
        auto* const f_po4_epi_net = column_ptr(F(PO4_EPI_NET), I);
        auto* const f_po4_algal_net = column_ptr(F(PO4_ALGAL_NET), I);
        auto* const f_po4_zoo_respiration = column_ptr(F(PO4_ZOO_RESPIRATION), I);
        auto* const f_po4_pom_decay = column_ptr(F(PO4_POM_DECAY), I);
        auto* const f_lpom_decay = column_ptr(F(LPOM_DECAY), I);
        auto* const f_rpom_decay = column_ptr(F(RPOM_DECAY), I);
        auto* const f_po4_dom_decay = column_ptr(F(PO4_DOM_DECAY), I);
        auto* const f_ldom_decay = column_ptr(F(LDOM_DECAY), I);
        auto* const f_rdom_decay = column_ptr(F(RDOM_DECAY), I);
        auto* const f_po4_om_decay = column_ptr(F(PO4_OM_DECAY), I);
        auto* const f_po4_sediment_decay = column_ptr(F(PO4_SEDIMENT_DECAY), I);
        auto* const f_sediment_decay = column_ptr(F(SEDIMENT_DECAY), I);
        auto* const f_po4_sod_release_flux = column_ptr(F(PO4_SOD_RELEASE_FLUX), I);
        auto* const f_sod_decay = column_ptr(F(SOD_DECAY), I);
        auto* const f_po4_net_settling = column_ptr(F(PO4_NET_SETTLING), I);
        auto* const cbod_p_release = column_ptr(CBOD_P_RELEASE, I);
        auto* const zoo_resp_term = column_ptr(m.ZOO_RESP_TERM, I);
        auto* const zooplankton_conc = column_ptr(m.ZOOPLANKTON_CONC, I);
        auto* const anoxic_switch = column_ptr(m.ANOXIC_SWITCH, I);
        auto* const particle_settling_out = column_ptr(m.PARTICLE_SETTLING_OUT, I);
        auto* const particle_settling_in = column_ptr(m.PARTICLE_SETTLING_IN, I);
        auto* const po4_kin_rate = column_ptr(m.PO4_KIN_RATE, I);
        for (int K = KT; K <= KB; ++K) {
            for (int JB = 1; JB <= NB; ++JB)
                cbod_p_release[K] += m.CBOD_DECAY_TERM(K, I, JB) * m.BOD_CONC(K, I, JB) * m.CBOD_P_RATIO(JB);
            for (int JA = 1; JA <= NA; ++JA) {
                const double a = m.ALGAE_CONC(K, I, JA) * m.ALGAL_P_FRACTION(JA);
                f_po4_algal_growth[K] += m.ALGAL_GROWTH_TERM(K, I, JA) * a;
                f_po4_algal_respiration[K] += m.ALGAL_RESP_TERM(K, I, JA) * a;
            }
            for (int JE = 1; JE <= NE; ++JE) {
                const double e = m.EPI_CONCENTRATION(K, I, JE) * m.EPI_P_FRACTION(JE);
                f_po4_epi_growth[K] += m.EPI_GROWTH_TERM(K, I, JE) * e;
                f_po4_epi_respiration[K] += m.EPI_RESP_TERM(K, I, JE) * e;
            }
            f_po4_epi_net[K] = f_po4_epi_respiration[K] - f_po4_epi_growth[K];
            f_po4_algal_net[K] = f_po4_algal_respiration[K] - f_po4_algal_growth[K];
            f_po4_zoo_respiration[K] = m.ZOO_P_FRACTION * zoo_resp_term[K] * zooplankton_conc[K];
            f_po4_pom_decay[K] = (f_lpom_decay[K] + f_rpom_decay[K]) * om_p;
            f_po4_dom_decay[K] = (f_ldom_decay[K] + f_rdom_decay[K]) * om_p;
            f_po4_om_decay[K] = f_po4_pom_decay[K] + f_po4_dom_decay[K];
            f_po4_sediment_decay[K] = f_sediment_decay[K] * om_p;
            f_po4_sod_release_flux[K] = anoxic_switch[K] * sod_release * f_sod_decay[K];
            // Sorbed phosphate settles with the particles; nothing settles into the surface cell.
            double settling = -particle_settling_out[K] * dissolved(K, I);
            if (K > KT) settling += particle_settling_in[K] * dissolved(K - 1, I);
            f_po4_net_settling[K] = Kd * settling;
            po4_kin_rate[K] = cbod_p_release[K] + f_po4_algal_net[K] + f_po4_epi_net[K] +
                              f_po4_zoo_respiration[K] + f_po4_om_decay[K] + f_po4_sediment_decay[K] +
                              f_po4_sod_release_flux[K] + f_po4_net_settling[K];
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::ammonium_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;
    const int NB = m.BOD_GROUP_COUNT;
    const double om_n = m.OM_N_FRACTION(JW);
    const double sod_release = m.NH4_SOD_RELEASE(JW);
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    clear_fluxes(m, NH4_ALGAL_RESPIRATION, NH4_ALGAL_GROWTH, NH4_EPI_RESPIRATION, NH4_EPI_GROWTH);
    clear_cells(m, CBOD_N_RELEASE);
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        auto* const f_nh4_algal_growth = column_ptr(F(NH4_ALGAL_GROWTH), I);
        auto* const f_nh4_algal_respiration = column_ptr(F(NH4_ALGAL_RESPIRATION), I);
        auto* const f_nh4_epi_growth = column_ptr(F(NH4_EPI_GROWTH), I);
        auto* const f_nh4_epi_respiration = column_ptr(F(NH4_EPI_RESPIRATION), I);
        auto* const f_nh4_epi_net = column_ptr(F(NH4_EPI_NET), I);
        auto* const f_nh4_algal_net = column_ptr(F(NH4_ALGAL_NET), I);
        auto* const f_nh4_zoo_respiration = column_ptr(F(NH4_ZOO_RESPIRATION), I);
        auto* const f_nh4_dom_decay = column_ptr(F(NH4_DOM_DECAY), I);
        auto* const f_ldom_decay = column_ptr(F(LDOM_DECAY), I);
        auto* const f_rdom_decay = column_ptr(F(RDOM_DECAY), I);
        auto* const f_nh4_pom_decay = column_ptr(F(NH4_POM_DECAY), I);
        auto* const f_lpom_decay = column_ptr(F(LPOM_DECAY), I);
        auto* const f_rpom_decay = column_ptr(F(RPOM_DECAY), I);
        auto* const f_nh4_om_decay = column_ptr(F(NH4_OM_DECAY), I);
        auto* const f_nh4_sediment_decay = column_ptr(F(NH4_SEDIMENT_DECAY), I);
        auto* const f_sediment_decay = column_ptr(F(SEDIMENT_DECAY), I);
        auto* const f_nh4_sod_release_flux = column_ptr(F(NH4_SOD_RELEASE_FLUX), I);
        auto* const f_sod_decay = column_ptr(F(SOD_DECAY), I);
        auto* const f_nh4_nitrification = column_ptr(F(NH4_NITRIFICATION), I);
        auto* const nh4_conc = column_ptr(m.NH4_CONC, I);
        auto* const no3_conc = column_ptr(m.NO3_CONC, I);
        auto* const cbod_n_release = column_ptr(CBOD_N_RELEASE, I);
        auto* const zoo_resp_term = column_ptr(m.ZOO_RESP_TERM, I);
        auto* const zooplankton_conc = column_ptr(m.ZOOPLANKTON_CONC, I);
        auto* const anoxic_switch = column_ptr(m.ANOXIC_SWITCH, I);
        auto* const nh4_kin_rate = column_ptr(m.NH4_KIN_RATE, I);
        for (int K = KT; K <= KB; ++K) {
            const double nh4 = nh4_conc[K];
            const double no3 = no3_conc[K];
            for (int JB = 1; JB <= NB; ++JB)
                cbod_n_release[K] += m.CBOD_DECAY_TERM(K, I, JB) * m.BOD_CONC(K, I, JB) * m.CBOD_N_RATIO(JB);
            for (int JA = 1; JA <= NA; ++JA) {
                const double a = m.ALGAE_CONC(K, I, JA) * m.ALGAL_N_FRACTION(JA);
                // Groups without a nitrogen limitation take up no nitrogen.
                if (m.ALGAL_N_HALF_SAT(JA) > 0.0) {
                    NH4_PREFERENCE = ammonium_preference(m.ALGAL_NH4_PREF_FORMULA(JA), nh4, no3,
                                                         m.ALGAL_NH4_PREF_HALF_SAT(JA), NH4_PREFERENCE);
                    f_nh4_algal_growth[K] += m.ALGAL_GROWTH_TERM(K, I, JA) * a * NH4_PREFERENCE;
                }
                f_nh4_algal_respiration[K] += m.ALGAL_RESP_TERM(K, I, JA) * a;
            }
            for (int JE = 1; JE <= NE; ++JE) {
                const double e = m.EPI_CONCENTRATION(K, I, JE) * m.EPI_N_FRACTION(JE);
                NH4_PREFERENCE = ammonium_preference(m.EPI_NH4_PREF_FORMULA(JE), nh4, no3,
                                                     m.EPI_NH4_PREF_HALF_SAT(JE), NH4_PREFERENCE);
                f_nh4_epi_growth[K] += m.EPI_GROWTH_TERM(K, I, JE) * e * NH4_PREFERENCE;
                f_nh4_epi_respiration[K] += m.EPI_RESP_TERM(K, I, JE) * e;
            }
            f_nh4_epi_net[K] = f_nh4_epi_respiration[K] - f_nh4_epi_growth[K];
            f_nh4_algal_net[K] = f_nh4_algal_respiration[K] - f_nh4_algal_growth[K];
            f_nh4_zoo_respiration[K] = m.ZOO_N_FRACTION * zoo_resp_term[K] * zooplankton_conc[K];
            f_nh4_dom_decay[K] = (f_ldom_decay[K] + f_rdom_decay[K]) * om_n;
            f_nh4_pom_decay[K] = (f_lpom_decay[K] + f_rpom_decay[K]) * om_n;
            f_nh4_om_decay[K] = f_nh4_dom_decay[K] + f_nh4_pom_decay[K];
            f_nh4_sediment_decay[K] = f_sediment_decay[K] * om_n;
            f_nh4_sod_release_flux[K] = anoxic_switch[K] * sod_release * f_sod_decay[K];
            nh4_kin_rate[K] = cbod_n_release[K] + f_nh4_algal_net[K] + f_nh4_epi_net[K] +
                              f_nh4_zoo_respiration[K] + f_nh4_om_decay[K] + f_nh4_sediment_decay[K] +
                              f_nh4_sod_release_flux[K] - f_nh4_nitrification[K];
        }
    }
    m.CURRENT_SEGMENT = m.CURRENT_LAST_SEGMENT + 1;
}

void WaterQualityKinetics::nitrate_kinetics(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NE = m.EPIPHYTON_GROUP_COUNT;
    const double v = m.NO3_SEDIMENT_UPTAKE(JW);  // [m s-1]
    const Array<View<double, 2>, 1>& F = m.KINETIC_FLUX_VIEW;
    const View<double, 2>& uptake = F(NO3_SEDIMENT_UPTAKE_FLUX);
    clear_fluxes(m, NO3_ALGAL_GROWTH, NO3_EPI_GROWTH);
    // The share of the nitrate preference to use with each group: 1 - the ammonium preference,
    // or the value last computed for a group without a preference formula.
    const auto nitrate_preference = [&](int formula, double nh4, double no3, double half_sat) {
        if (formula == 1 || formula == 2) NO3_PREFERENCE = 1.0 - ammonium_preference(formula, nh4, no3, half_sat, 0.0);
        return NO3_PREFERENCE;
    };
    for (int I = m.CURRENT_FIRST_SEGMENT; I <= m.CURRENT_LAST_SEGMENT; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        // Uptake by the sediment of the bottom strip that each cell's width exceeds the next.
        const auto& W = m.CELL_WIDTH;
        const auto M = [&](int K) { return NO3_DECAY_TEMP_MULT(K, I); };
        if (m.SEGMENT_ONE_LAYER(I)) {
            uptake(KT, I) = W(KTI, I) * v * m.NO3_CONC(KT, I) * M(KT) / m.SURFACE_CELL_AREA_OLD(I);
        } else {
            uptake(KT, I) = (W(KTI, I) - W(KT + 1, I)) * v * m.NO3_CONC(KT, I) * M(KT) / m.SURFACE_CELL_AREA_OLD(I);
            for (int K = KT + 1; K < KB; ++K)
                uptake(K, I) = (W(K, I) - W(K + 1, I)) * v * m.NO3_CONC(K, I) * M(K) / m.CELL_AREA(K, I);
            uptake(KB, I) = v * m.NO3_CONC(KB, I) * M(KB) / m.LAYER_THICKNESS(KB, JW);
        }
        for (int K = KT; K <= KB; ++K) {
            const double nh4 = m.NH4_CONC(K, I);
            const double no3 = m.NO3_CONC(K, I);
            for (int JA = 1; JA <= NA; ++JA) {
                if (!(m.ALGAL_N_HALF_SAT(JA) > 0.0)) continue;
                const double p = nitrate_preference(m.ALGAL_NH4_PREF_FORMULA(JA), nh4, no3, m.ALGAL_NH4_PREF_HALF_SAT(JA));
                F(NO3_ALGAL_GROWTH)(K, I) += m.ALGAL_GROWTH_TERM(K, I, JA) * m.ALGAE_CONC(K, I, JA) * p * m.ALGAL_N_FRACTION(JA);
            }
            for (int JE = 1; JE <= NE; ++JE) {
                const double p = nitrate_preference(m.EPI_NH4_PREF_FORMULA(JE), nh4, no3, m.EPI_NH4_PREF_HALF_SAT(JE));
                F(NO3_EPI_GROWTH)(K, I) += m.EPI_GROWTH_TERM(K, I, JE) * m.EPI_CONCENTRATION(K, I, JE) * p * m.EPI_N_FRACTION(JE);
            }
            m.NO3_KIN_RATE(K, I) = F(NH4_NITRIFICATION)(K, I) - F(NO3_DENITRIFICATION)(K, I) -
                                   F(NO3_ALGAL_GROWTH)(K, I) - F(NO3_EPI_GROWTH)(K, I) - uptake(K, I);
        }
    }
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
