#include "kinetics/kinetic_rates.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "common/loop_hints.hpp"
#include "kinetics/kinetic_fluxes.hpp"
#include "kinetics/sediment_epiphyton.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

constexpr double DO_PRESENT_LIMIT = 1.0e-10;    // oxygen below which no aerobic process runs [g m-3]
constexpr double ZOO_GRAZING_DO_LIMIT = 2.0;    // oxygen below which zooplankton stop grazing [g m-3]
constexpr double ZOO_MIN_MORTALITY_SHARE = 0.02;  // smallest share of the zooplankton mortality rate [-]
constexpr double CBOD_REFERENCE_TEMP = 20.0;    // temperature of the CBOD decay rate [deg C]
// Exponents below which exp is finite: a dark cell's light stays 0 under them [-]
constexpr double DARK_ATTENUATION_LIMIT = 709.0;

// Floors at the given bound; a NaN gives the bound.
inline double at_least(double x, double bound) { return x > bound ? x : bound; }

}  // namespace

double net_settling_or_rising(const Model& m, const View<double, 2>& c, double w, int K, int I, int KT, int KTI, int JW) {
    if (w >= 0.0) {
        if (K == KT) return -w * c(KT, I) * m.CELL_WIDTH(KTI, I) / m.SURFACE_CELL_AREA_OLD(I);
        return w * (c(K - 1, I) - c(K, I)) / m.LAYER_THICKNESS(K, JW);
    }
    if (K == KT) return -w * c(KT + 1, I) * m.CELL_WIDTH(KT + 1, I) * m.SEGMENT_LENGTH(I) / m.SURFACE_CELL_VOLUME(I);
    const double H = m.LAYER_THICKNESS(K, JW);  // [m]
    return -w * (c(K + 1, I) * m.CELL_WIDTH(K + 1, I) / (m.CELL_WIDTH(K, I) * H) - c(K, I) / H);
}

void WaterQualityKinetics::kinetic_rates(Model& m) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int IU = m.CURRENT_FIRST_SEGMENT;
    const int ID = m.CURRENT_LAST_SEGMENT;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NB = m.BOD_GROUP_COUNT;
    const int NS = m.SOLIDS_GROUP_COUNT;

    const View<double, 2> tiss_in = m.KINETIC_FLUX_VIEW(TISS_SETTLING_IN);
    const View<double, 2> tiss_out = m.KINETIC_FLUX_VIEW(TISS_SETTLING_OUT);
    const View<double, 2> nitrification = m.KINETIC_FLUX_VIEW(NH4_NITRIFICATION);
    const View<double, 2> denitrification = m.KINETIC_FLUX_VIEW(NO3_DENITRIFICATION);
    const View<double, 2> ldom_decay = m.KINETIC_FLUX_VIEW(LDOM_DECAY);
    const View<double, 2> ldom_to_rdom = m.KINETIC_FLUX_VIEW(LDOM_TO_RDOM);
    const View<double, 2> rdom_decay = m.KINETIC_FLUX_VIEW(RDOM_DECAY);
    const View<double, 2> lpom_decay = m.KINETIC_FLUX_VIEW(LPOM_DECAY);
    const View<double, 2> lpom_to_rpom = m.KINETIC_FLUX_VIEW(LPOM_TO_RPOM);
    const View<double, 2> rpom_decay = m.KINETIC_FLUX_VIEW(RPOM_DECAY);
    const View<double, 2> cbod_decay = m.KINETIC_FLUX_VIEW(CBOD_DECAY);
    const View<double, 2> sediment_decay = m.KINETIC_FLUX_VIEW(SEDIMENT_DECAY);
    const View<double, 2> sod_decay = m.KINETIC_FLUX_VIEW(SOD_DECAY);

    // The fifth and sixth algal process terms hold the net settling and the grazing loss.
    const View<double, 3>& algal_net_settling = m.ALGAL_SETTLING_IN;
    const View<double, 3>& algal_grazing_loss = m.ALGAL_SETTLING_OUT;

    // Pass 1: oxygen switches and first-order decay.
    const double anoxic_limit = m.ANOXIC_DO_LIMIT;
    const double sediment_rate = m.SEDIMENT_DECAY_RATE(JW);
    const double nh4_rate = m.NH4_DECAY_RATE(JW);
    const double no3_rate = m.NO3_DECAY_RATE(JW);
    const double ldom_rate = m.LDOM_DECAY_RATE(JW);
    const double rdom_rate = m.RDOM_DECAY_RATE(JW);
    const double lpom_rate = m.LPOM_DECAY_RATE(JW);
    const double rpom_rate = m.RPOM_DECAY_RATE(JW);
    const double ldom_to_rdom_rate = m.LDOM_TO_RDOM_RATE(JW);
    const double lpom_to_rpom_rate = m.LPOM_TO_RPOM_RATE(JW);
    const int L = m.LAYER_COUNT;
    {
        const double* const DOc = plane(m.DO_CONC, L);
        double* const oxic = plane(m.OXIC_SWITCH, L);
        double* const anoxic = plane(m.ANOXIC_SWITCH, L);
        double* const present = plane(m.DO_PRESENT_SWITCH, L);
        double* const sed_decay = plane(sediment_decay, L);
        double* const nitr = plane(nitrification, L);
        double* const denitr = plane(denitrification, L);
        double* const ldom_d = plane(ldom_decay, L);
        double* const rdom_d = plane(rdom_decay, L);
        double* const lpom_d = plane(lpom_decay, L);
        double* const rpom_d = plane(rpom_decay, L);
        double* const ldom_r = plane(ldom_to_rdom, L);
        double* const lpom_r = plane(lpom_to_rpom, L);
        double* const cbod_d = plane(cbod_decay, L);
        const double* const sed_mult = plane(SEDIMENT_TEMP_MULT, L);
        const double* const nh4_mult = plane(NH4_DECAY_TEMP_MULT, L);
        const double* const no3_mult = plane(NO3_DECAY_TEMP_MULT, L);
        const double* const om_mult = plane(OM_DECAY_TEMP_MULT, L);
        const double* const sed = plane(m.SEDIMENT, L);
        const double* const nh4 = plane(m.NH4_CONC, L);
        const double* const no3 = plane(m.NO3_CONC, L);
        const double* const ldom = plane(m.LDOM_CONC, L);
        const double* const rdom = plane(m.RDOM_CONC, L);
        const double* const lpom = plane(m.LPOM_CONC, L);
        const double* const rpom = plane(m.RPOM_CONC, L);
        const double* const T2 = plane(m.T2, L);
        const auto cbod_term = group_planes(m.CBOD_DECAY_TERM, L);
        const auto bod = group_planes(m.BOD_CONC, L);
        for (int I = IU; I <= ID; ++I) {
            m.CURRENT_SEGMENT = I;
            const int KB = m.SEGMENT_BOTTOM_LAYER(I);
            const std::ptrdiff_t c = column_offset(I, L);
            // The switches first, then the decay fluxes from the stored switches: every plane is
            // a separate array, so no store of one cell feeds a load of another, and both loops
            // run element-wise.
            KX_IVDEP
            for (int K = KT; K <= KB; ++K) {
                const std::ptrdiff_t n = c + K;
                const double DO = DOc[n];
                oxic[n] = on_off_switch(DO - anoxic_limit);
                anoxic[n] = on_off_switch(anoxic_limit - DO);
                present[n] = on_off_switch(DO - DO_PRESENT_LIMIT);
            }
            KX_IVDEP
            for (int K = KT; K <= KB; ++K) {
                const std::ptrdiff_t n = c + K;
                const double ox = oxic[n];
                const double anox = anoxic[n];
                const double e = present[n];
                sed_decay[n] = sediment_rate * sed_mult[n] * sed[n] * e;
                nitr[n] = ox * nh4_rate * nh4_mult[n] * nh4[n];
                denitr[n] = anox * no3_rate * no3_mult[n] * no3[n];
            }
            KX_IVDEP
            for (int K = KT; K <= KB; ++K) {
                const std::ptrdiff_t n = c + K;
                const double e = present[n];
                const double om = om_mult[n];
                ldom_d[n] = e * ldom_rate * om * ldom[n];
                rdom_d[n] = e * rdom_rate * om * rdom[n];
                lpom_d[n] = e * lpom_rate * om * lpom[n];
                rpom_d[n] = e * rpom_rate * om * rpom[n];
                ldom_r[n] = e * ldom_to_rdom_rate * om * ldom[n];
                lpom_r[n] = e * lpom_to_rpom_rate * om * lpom[n];
                cbod_d[n] = 0.0;  // the CBOD groups add their decay below [g m-3 s-1]
            }
            // CBOD decay, group by group over the column.
            for (int JB = 1; JB <= NB; ++JB) {
                const double rate = m.CBOD_DECAY_RATE(JB);
                const double coeff = m.CBOD_TEMP_COEFF(JB);
                double* const term = cbod_term.at(JB);
                const double* const B = bod.at(JB);
                for (std::ptrdiff_t n = c + KT; n <= c + KB; ++n) {
                    const double decay = present[n] * rate * std::pow(coeff, T2[n] - CBOD_REFERENCE_TEMP);
                    term[n] = decay;
                    cbod_d[n] += decay * B[n];
                }
            }
        }
    }

    // Pass 2: the sediment oxygen demand of each bottom strip goes to the cell whose width
    // exceeds that of the layer below, per unit of the cell's volume.
    const double* const W = plane(m.CELL_WIDTH, L);
    const double* const H = column_ptr(m.LAYER_THICKNESS, JW);
    {
        const double* const A = plane(m.CELL_AREA, L);
        const double* const sed_mult = plane(SEDIMENT_TEMP_MULT, L);
        double* const sod = plane(sod_decay, L);
        for (int I = IU; I <= ID; ++I) {
            m.CURRENT_SEGMENT = I;
            const int KB = m.SEGMENT_BOTTOM_LAYER(I);
            const int KTI = m.SEGMENT_SURFACE_LAYER(I);
            const std::ptrdiff_t c = column_offset(I, L);
            const double D = m.SEDIMENT_OXYGEN_DEMAND(I);  // [g m-2 s-1]
            const double A_s = m.SURFACE_CELL_AREA_OLD(I);  // [m2]
            if (m.SEGMENT_ONE_LAYER(I)) {
                sod[c + KT] = W[c + KTI] * D / A_s * sed_mult[c + KT];
                continue;
            }
            sod[c + KT] = (W[c + KTI] - W[c + KT + 1]) * D / A_s * sed_mult[c + KT];
            KX_IVDEP
            for (int K = KT + 1; K <= KB - 1; ++K) {
                const std::ptrdiff_t n = c + K;
                sod[n] = (W[n] - W[n + 1]) * D / A[n] * sed_mult[n];
            }
            sod[c + KB] = W[c + KB] * D / A[c + KB] * sed_mult[c + KB];
        }
    }

    // Pass 3: settling of the suspended solids and of the sorbing particles (solids and, where
    // oxic, iron), as mass fluxes per unit area turned into rates per unit volume: out of the
    // surface cell through its width, and from the cell above into each deeper cell.
    const double fe_settling = m.FE_SETTLING(JW);
    {
        double* const t_in = plane(tiss_in, L);
        double* const t_out = plane(tiss_out, L);
        double* const tss = plane(m.TOTAL_SUSPENDED_SOLIDS, L);
        double* const p_in = plane(m.PARTICLE_SETTLING_IN, L);
        double* const p_out = plane(m.PARTICLE_SETTLING_OUT, L);
        const double* const fe = plane(m.FE_CONC, L);
        const double* const oxic = plane(m.OXIC_SWITCH, L);
        const auto solids_conc = group_planes(m.SOLIDS_CONC, L);
        double* const solids_out = column_ptr(COLUMN_SCRATCH, 2);
        double* const particles_out = column_ptr(COLUMN_SCRATCH, 3);
        for (int I = IU; I <= ID; ++I) {
            m.CURRENT_SEGMENT = I;
            const int KB = m.SEGMENT_BOTTOM_LAYER(I);
            const int KTI = m.SEGMENT_SURFACE_LAYER(I);
            const std::ptrdiff_t c = column_offset(I, L);
            clear_inactive({t_in, t_out, tss, p_in, p_out}, c, KT, KB, L, CLEARED_TOP(CLEARS_SETTLING, I),
                           CLEARED_BOTTOM(CLEARS_SETTLING, I));
            const double surface_factor = W[c + KTI] / m.SURFACE_CELL_AREA_OLD(I);  // [m-1]
            // The settling fluxes of each cell first [g m-2 s-1], element-wise into two columns;
            // then out of each cell and in from the cell above, element-wise from the columns.
            // The solids and their settling summed group by group, from 0 (without groups, in
            // the particles' loop).
            if (NS > 0) {
                for (int K = KT; K <= KB; ++K) {
                    tss[c + K] = 0.0;
                    solids_out[K] = 0.0;
                }
            }
            for (int G = 1; G <= NS; ++G) {
                const double* const s = solids_conc.at(G) + c;
                const double w = m.SOLIDS_SETTLING(G);  // [m s-1]
                KX_IVDEP
                for (int K = KT; K <= KB; ++K) {
                    tss[c + K] += s[K];
                    solids_out[K] += w * s[K];
                }
            }
            if (NS > 0) {
                KX_IVDEP
                for (int K = KT; K <= KB; ++K) {
                    const std::ptrdiff_t n = c + K;
                    particles_out[K] = fe_settling * fe[n] * oxic[n] + solids_out[K];
                }
            } else {
                KX_IVDEP
                for (int K = KT; K <= KB; ++K) {
                    const std::ptrdiff_t n = c + K;
                    tss[n] = 0.0;
                    solids_out[K] = 0.0;
                    particles_out[K] = fe_settling * fe[n] * oxic[n] + 0.0;
                }
            }
            if (KT <= KB) {
                const std::ptrdiff_t n = c + KT;
                t_in[n] = 0.0;
                p_in[n] = 0.0;
                t_out[n] = solids_out[KT] * surface_factor;
                p_out[n] = particles_out[KT] * surface_factor;
            }
            KX_IVDEP
            for (int K = KT + 1; K <= KB; ++K) {
                const std::ptrdiff_t n = c + K;
                t_in[n] = solids_out[K - 1] / H[K];
                t_out[n] = solids_out[K] / H[K];
                p_in[n] = particles_out[K - 1] / H[K];
                p_out[n] = particles_out[K] / H[K];
            }
        }
    }

    // Pass 4: zooplankton food, grazing, respiration, mortality and settling.
    if (m.ZOOPLANKTON_ON) {
        const View<double, 2>& Zc = m.ZOOPLANKTON_CONC;
        for (int I = IU; I <= ID; ++I) {
            m.CURRENT_SEGMENT = I;
            const int KB = m.SEGMENT_BOTTOM_LAYER(I);
            const int KTI = m.SEGMENT_SURFACE_LAYER(I);
            for (int K = KT; K <= KB; ++K) {
                const double Z = Zc(K, I);
                double F = m.ZOO_POM_PREFERENCE * m.LPOM_CONC(K, I);  // [g m-3]
                for (int J = 1; J <= NA; ++J) F += m.ZOO_ALGAL_PREFERENCE(J) * m.ALGAE_CONC(K, I, J);
                ZOO_FOOD(K, I) = F;
                double p = on_off_switch(Z - m.ZOO_MIN_CONC);
                m.ZOO_RESP_TERM(K, I) = p * m.ZOO_RESPIRATION_RATE * ZOO_RISE_FACTOR(K, I) * m.DO_PRESENT_SWITCH(K, I);
                const double DO = m.DO_CONC(K, I);
                if (F <= 0.0 || DO < ZOO_GRAZING_DO_LIMIT) {
                    m.ZOO_GRAZING_TERM(K, I) = 0.0;
                    for (int J = 1; J <= NA; ++J) algal_grazing_loss(K, I, J) = 0.0;
                    if (DO < ZOO_GRAZING_DO_LIMIT) p *= 2.0;
                } else {
                    const double G = at_least(
                        (F - m.ZOO_FOOD_THRESHOLD) * m.ZOO_MAX_GRAZING_RATE * ZOO_TEMP_MULT(K, I) / (F + m.ZOO_GRAZING_HALF_SAT),
                        0.0);
                    m.ZOO_GRAZING_TERM(K, I) = G;
                    for (int J = 1; J <= NA; ++J)
                        algal_grazing_loss(K, I, J) = G * Z * m.ZOO_ALGAL_PREFERENCE(J) * m.ALGAE_CONC(K, I, J) / F;
                }
                m.ZOO_MORTALITY_TERM(K, I) =
                    p * at_least(1.0 - ZOO_FALL_FACTOR(K, I), ZOO_MIN_MORTALITY_SHARE) * m.ZOO_MORTALITY_RATE;
                m.ZOO_SETTLING_TERM(K, I) = net_settling_or_rising(m, Zc, m.ZOO_SETTLING_VELOCITY, K, I, KT, KTI, JW);
            }
        }
    }

    // Pass 5: light and nutrient limitation and the process rates of every algal group.
    const bool extinction_from_file = m.EXTINCTION_FROM_FILE(JW);
    const double water_ext = m.WATER_EXTINCTION(JW);
    const double inorganic_ext = m.INORGANIC_EXTINCTION(JW);
    const double organic_ext = m.ORGANIC_EXTINCTION(JW);
    const double surface_light = (1.0 - m.SURFACE_ABSORPTION(JW)) * m.SRON(JW);  // [W m-2]
    const double partition = m.PO4_PARTITION_COEFF(JW);
    const double DLT = m.DLT;
    const double* const lpom = plane(m.LPOM_CONC, L);
    const double* const rpom = plane(m.RPOM_CONC, L);
    const double* const zoo = plane(m.ZOOPLANKTON_CONC, L);
    const double* const tss = plane(m.TOTAL_SUSPENDED_SOLIDS, L);
    const double* const po4 = plane(m.PO4_CONC, L);
    const double* const fe = plane(m.FE_CONC, L);
    const double* const oxic = plane(m.OXIC_SWITCH, L);
    const double* const nh4 = plane(m.NH4_CONC, L);
    const double* const no3 = plane(m.NO3_CONC, L);
    const double* const dsi = plane(m.DSI_CONC, L);
    const double* const present = plane(m.DO_PRESENT_SWITCH, L);
    const auto algae = group_planes(m.ALGAE_CONC, L);
    const auto temp_mult = group_planes(ALGAL_TEMP_MULT, L);
    const auto rise_factor = group_planes(ALGAL_RISE_FACTOR, L);
    const auto fall_factor = group_planes(ALGAL_FALL_FACTOR, L);
    const auto light_limit = group_planes(m.ALGAL_LIGHT_LIMIT, L);
    const auto p_limit = group_planes(m.ALGAL_PHOSPHORUS_LIMIT, L);
    const auto n_limit = group_planes(m.ALGAL_NITROGEN_LIMIT, L);
    const auto si_limit = group_planes(m.ALGAL_SILICA_LIMIT, L);
    const auto growth_term = group_planes(m.ALGAL_GROWTH_TERM, L);
    const auto resp_term = group_planes(m.ALGAL_RESP_TERM, L);
    const auto mort_term = group_planes(m.ALGAL_MORTALITY_TERM, L);
    const auto excr_term = group_planes(m.ALGAL_EXCRETION_TERM, L);
    const auto net_settling_term = group_planes(algal_net_settling, L);
    double* const lambda_c = column_ptr(COLUMN_SCRATCH, 4);       // [m-1]
    double* const attenuation_c = column_ptr(COLUMN_SCRATCH, 5);  // [-]
    double* const algal_ext = column_ptr(COLUMN_SCRATCH, 6);      // [m-1]
    int I = IU;
    for (; I <= ID; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        const std::ptrdiff_t c = column_offset(I, L);
        const double H_surface = m.SURFACE_THICKNESS_OLD(I);
        const double depth_surface = m.DEPTH_TO_LAYER_BOTTOM(KT, I);  // [m]
        const double area_surface = m.SURFACE_CELL_AREA_OLD(I);      // [m2]
        const double segment_length = m.SEGMENT_LENGTH(I);  // [m]
        const double volume_surface = m.SURFACE_CELL_VOLUME(I);      // [m3]
        if (NA < 1) continue;
        // The extinction of each cell, the same for every group [m-1], and the exponent of its
        // attenuation over the depth to the surface cell's bottom or the cell's thickness,
        // element-wise.
        // The depth of the attenuation: to the surface cell's bottom, then the cell's thickness.
        const auto attenuation_depth = [&](int K) { return K == KT ? depth_surface : H[K]; };
        if (extinction_from_file) {
            KX_IVDEP
            for (int K = KT; K <= KB; ++K) {
                const std::ptrdiff_t n = c + K;
                const double lambda = water_ext + organic_ext * (lpom[n] + rpom[n] + zoo[n]);
                lambda_c[K] = lambda;
                attenuation_c[K] = -lambda * attenuation_depth(K);
            }
        } else {
            // The algae's extinction summed group by group from 0 (the first group in the loop
            // below when it is the only one).
            const double e1 = m.ALGAL_EXTINCTION(1);
            const double* const a1 = algae.at(1) + c;
            if (NA > 1) {
                KX_IVDEP
                for (int K = KT; K <= KB; ++K) algal_ext[K] = 0.0 + e1 * a1[K];
                for (int G = 2; G <= NA; ++G) {
                    const double e = m.ALGAL_EXTINCTION(G);
                    const double* const a = algae.at(G) + c;
                    KX_IVDEP
                    for (int K = KT; K <= KB; ++K) algal_ext[K] += e * a[K];
                }
            }
            const bool one_group = NA == 1;
            KX_IVDEP
            for (int K = KT; K <= KB; ++K) {
                const std::ptrdiff_t n = c + K;
                const double organic = lpom[n] + rpom[n] + zoo[n];
                const double algal = one_group ? 0.0 + e1 * a1[K] : algal_ext[K];
                const double lambda = water_ext + inorganic_ext * tss[n] + organic_ext * organic + algal;
                lambda_c[K] = lambda;
                attenuation_c[K] = -lambda * attenuation_depth(K);
            }
        }
        // Whether every attenuation keeps its exponential finite (a NaN does not), once per column.
        int finite_state = -1;  // -1: not yet known
        const auto column_attenuation_finite = [&] {
            if (finite_state < 0) {
                finite_state = 1;
                for (int K = KT; K <= KB; ++K)
                    if (!(attenuation_c[K] < DARK_ATTENUATION_LIMIT)) finite_state = 0;
            }
            return finite_state == 1;
        };
        for (int J = 1; J <= NA; ++J) {
            const double L0 = surface_light * m.SHADE(I) / m.ALGAL_LIGHT_SAT(J);  // light over saturation at the surface [-]
            const double KP = m.ALGAL_P_HALF_SAT(J);
            const double KN = m.ALGAL_N_HALF_SAT(J);
            const double KSI = m.ALGAL_SI_HALF_SAT(J);
            const double* const Ac = algae.at(J) + c;
            const double* const TMc = temp_mult.at(J) + c;
            const double* const rise = rise_factor.at(J) + c;
            const double* const fall = fall_factor.at(J) + c;
            double* const light_lim = light_limit.at(J) + c;
            double* const p_lim = p_limit.at(J) + c;
            double* const n_lim = n_limit.at(J) + c;
            double* const si_lim = si_limit.at(J) + c;
            double* const growth_t = growth_term.at(J) + c;
            double* const resp_t = resp_term.at(J) + c;
            double* const mort_t = mort_term.at(J) + c;
            double* const excr_t = excr_term.at(J) + c;
            double* const settling_t = net_settling_term.at(J) + c;
            const double growth_rate = m.ALGAL_GROWTH_RATE(J);
            const double resp_rate = m.ALGAL_RESP_RATE(J);
            const double mort_rate = m.ALGAL_MORTALITY_RATE(J);
            const double excr_rate = m.ALGAL_EXCRETION_RATE(J);
            const double p_frac = m.ALGAL_P_FRACTION(J);
            const double n_frac = m.ALGAL_N_FRACTION(J);
            const double w = m.ALGAL_SETTLING(J);  // [m s-1], rising when negative
            // The light down the column, cell by cell (each cell starts from the light at the
            // bottom of the cell above). In the dark (no light at the surface, and no attenuation
            // that would overflow its exponential) the light stays 0 at every depth and its
            // exponential 1: the limits then come element-wise.
            if (L0 == 0.0 && column_attenuation_finite()) {
                light_lim[KT] = layer_light_limit(L0, 1.0, 1.0, lambda_c[KT], H_surface);
                KX_IVDEP
                for (int K = KT + 1; K <= KB; ++K) light_lim[K] = layer_light_limit(L0, 1.0, 1.0, lambda_c[K], H[K]);
            } else {
                double L_top = L0;  // light over saturation at the top of the cell [-]
                // exp(-L_top), carried down from the cell above; in the dark (L_top = 0) it is 1.
                double E_top = L_top == 0.0 ? 1.0 : std::exp(-L_top);
                for (int K = KT; K <= KB; ++K) {
                    const double thickness = K == KT ? H_surface : H[K];  // [m]
                    const double attenuation = attenuation_c[K];
                    double L_bottom, E_bottom;
                    if (L_top == 0.0 && attenuation < DARK_ATTENUATION_LIMIT) {
                        // 0 times a finite exponential is the same zero, and exp(-0) is 1.
                        L_bottom = L_top;
                        E_bottom = 1.0;
                    } else {
                        L_bottom = L_top * std::exp(attenuation);
                        E_bottom = std::exp(-L_bottom);
                    }
                    light_lim[K] = layer_light_limit(L_top, E_top, E_bottom, lambda_c[K], thickness);
                    L_top = L_bottom;
                    E_top = E_bottom;
                }
            }
            // Nutrient limits, then the process rates, cell by cell on its own; every plane is
            // a separate array, so no store of one cell feeds a load of another. A half-saturation
            // of zero means no limit. Where the phosphorus and nitrogen limits are both in force
            // the rates loop forms them itself; otherwise they are set first and read.
            // The rates loop forms the silica limit itself (1 without a half-saturation).
            const bool si_limited = KSI != 0.0;
            const bool pn_limited = KP != 0.0 && KN != 0.0;
            if (!pn_limited) {
                for (int K = KT; K <= KB; ++K) {
                    const std::ptrdiff_t n = c + K;
                    const double Pd = po4[n] / (partition * (fe[n] * oxic[n] + tss[n]) + 1.0);
                    const double N = nh4[n] + no3[n];
                    p_lim[K] = KP != 0.0 ? Pd / (KP + Pd) : 1.0;
                    n_lim[K] = KN != 0.0 ? N / (KN + N) : 1.0;
                }
            }
            const auto rates = [&](auto limits_here, auto si_limit_set) {
                KX_IVDEP
                for (int K = KT; K <= KB; ++K) {
                    const std::ptrdiff_t n = c + K;
                    const double fL = light_lim[K];
                    const double Pd = po4[n] / (partition * (fe[n] * oxic[n] + tss[n]) + 1.0);
                    const double N = nh4[n] + no3[n];
                    double fP, fN;
                    if constexpr (decltype(limits_here)::value) {
                        fP = Pd / (KP + Pd);
                        fN = N / (KN + N);
                        p_lim[K] = fP;
                        n_lim[K] = fN;
                    } else {
                        fP = p_lim[K];
                        fN = n_lim[K];
                    }
                    double fSi = 1.0;
                    if constexpr (decltype(si_limit_set)::value) fSi = dsi[n] / (KSI + dsi[n]);
                    si_lim[K] = fSi;
                    const double TM = TMc[K];
                    const double g = TM * growth_rate * std::min(std::min(std::min(fL, fSi), fN), fP);
                    const double Aj = Ac[K];
                    const double cap = std::min(Pd / (DLT * p_frac * Aj + DENOMINATOR_GUARD),
                                                N / (DLT * n_frac * Aj + DENOMINATOR_GUARD));
                    const double growth = std::min(g, cap);
                    growth_t[K] = growth;
                    resp_t[K] = TM * resp_rate * present[n];
                    mort_t[K] = (rise[K] - fall[K] + 1.0) * mort_rate;
                    excr_t[K] = std::min(growth, (1.0 - fL) * excr_rate * TM);
                }
            };
            if (pn_limited && si_limited) {
                rates(std::true_type{}, std::true_type{});
            } else if (pn_limited) {
                rates(std::true_type{}, std::false_type{});
            } else if (si_limited) {
                rates(std::false_type{}, std::true_type{});
            } else {
                rates(std::false_type{}, std::false_type{});
            }
            // Net settling or rising of the group, as net_settling_or_rising gives it.
            if (w >= 0.0) {
                settling_t[KT] = -w * Ac[KT] * W[c + KTI] / area_surface;
                KX_IVDEP
                for (int K = KT + 1; K <= KB; ++K) settling_t[K] = w * (Ac[K - 1] - Ac[K]) / H[K];
            } else {
                settling_t[KT] = -w * Ac[KT + 1] * W[c + KT + 1] * segment_length / volume_surface;
                KX_IVDEP
                for (int K = KT + 1; K <= KB; ++K) {
                    const std::ptrdiff_t n = c + K;
                    const double Hk = H[K];
                    settling_t[K] = -w * (Ac[K + 1] * W[n + 1] / (W[n] * Hk) - Ac[K] / Hk);
                }
            }
        }
    }
    m.CURRENT_SEGMENT = I;
}

}  // namespace kx
