#include "kinetics/kinetic_rates.hpp"

#include <algorithm>
#include <cmath>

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
    for (int I = IU; I <= ID; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const double* DOc = column_ptr(m.DO_CONC, I);
        double* oxic = column_ptr(m.OXIC_SWITCH, I);
        double* anoxic = column_ptr(m.ANOXIC_SWITCH, I);
        double* present = column_ptr(m.DO_PRESENT_SWITCH, I);
        double* sed_decay = column_ptr(sediment_decay, I);
        double* nitr = column_ptr(nitrification, I);
        double* denitr = column_ptr(denitrification, I);
        double* ldom_d = column_ptr(ldom_decay, I);
        double* rdom_d = column_ptr(rdom_decay, I);
        double* lpom_d = column_ptr(lpom_decay, I);
        double* rpom_d = column_ptr(rpom_decay, I);
        double* ldom_r = column_ptr(ldom_to_rdom, I);
        double* lpom_r = column_ptr(lpom_to_rpom, I);
        double* cbod_d = column_ptr(cbod_decay, I);
        const double* sed_mult = column_ptr(SEDIMENT_TEMP_MULT, I);
        const double* nh4_mult = column_ptr(NH4_DECAY_TEMP_MULT, I);
        const double* no3_mult = column_ptr(NO3_DECAY_TEMP_MULT, I);
        const double* om_mult = column_ptr(OM_DECAY_TEMP_MULT, I);
        const double* sed = column_ptr(m.SEDIMENT, I);
        const double* nh4 = column_ptr(m.NH4_CONC, I);
        const double* no3 = column_ptr(m.NO3_CONC, I);
        const double* ldom = column_ptr(m.LDOM_CONC, I);
        const double* rdom = column_ptr(m.RDOM_CONC, I);
        const double* lpom = column_ptr(m.LPOM_CONC, I);
        const double* rpom = column_ptr(m.RPOM_CONC, I);
        const double* T2 = column_ptr(m.T2, I);
        for (int K = KT; K <= KB; ++K) {
            const double DO = DOc[K];
            const double ox = on_off_switch(DO - anoxic_limit);
            const double anox = on_off_switch(anoxic_limit - DO);
            oxic[K] = ox;
            anoxic[K] = anox;
            const double e = on_off_switch(DO - DO_PRESENT_LIMIT);
            present[K] = e;
            sed_decay[K] = sediment_rate * sed_mult[K] * sed[K] * e;
            nitr[K] = ox * nh4_rate * nh4_mult[K] * nh4[K];
            denitr[K] = anox * no3_rate * no3_mult[K] * no3[K];
            const double om = om_mult[K];
            ldom_d[K] = e * ldom_rate * om * ldom[K];
            rdom_d[K] = e * rdom_rate * om * rdom[K];
            lpom_d[K] = e * lpom_rate * om * lpom[K];
            rpom_d[K] = e * rpom_rate * om * rpom[K];
            ldom_r[K] = e * ldom_to_rdom_rate * om * ldom[K];
            lpom_r[K] = e * lpom_to_rpom_rate * om * lpom[K];
            const double T = T2[K];
            double cbod_sum = 0.0;  // [g m-3 s-1]
            for (int JB = 1; JB <= NB; ++JB) {
                const double decay =
                    e * m.CBOD_DECAY_RATE(JB) * std::pow(m.CBOD_TEMP_COEFF(JB), T - CBOD_REFERENCE_TEMP);
                m.CBOD_DECAY_TERM(K, I, JB) = decay;
                cbod_sum += decay * m.BOD_CONC(K, I, JB);
            }
            cbod_d[K] = cbod_sum;
        }
    }

    // Pass 2: the sediment oxygen demand of each bottom strip goes to the cell whose width
    // exceeds that of the layer below, per unit of the cell's volume.
    for (int I = IU; I <= ID; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        const double D = m.SEDIMENT_OXYGEN_DEMAND(I);  // [g m-2 s-1]
        const double A_s = m.SURFACE_CELL_AREA_OLD(I);  // [m2]
        if (m.SEGMENT_ONE_LAYER(I)) {
            sod_decay(KT, I) = m.CELL_WIDTH(KTI, I) * D / A_s * SEDIMENT_TEMP_MULT(KT, I);
            continue;
        }
        sod_decay(KT, I) = (m.CELL_WIDTH(KTI, I) - m.CELL_WIDTH(KT + 1, I)) * D / A_s * SEDIMENT_TEMP_MULT(KT, I);
        for (int K = KT + 1; K <= KB - 1; ++K)
            sod_decay(K, I) =
                (m.CELL_WIDTH(K, I) - m.CELL_WIDTH(K + 1, I)) * D / m.CELL_AREA(K, I) * SEDIMENT_TEMP_MULT(K, I);
        sod_decay(KB, I) = m.CELL_WIDTH(KB, I) * D / m.CELL_AREA(KB, I) * SEDIMENT_TEMP_MULT(KB, I);
    }

    // Pass 3: settling of the suspended solids and of the sorbing particles (solids and, where
    // oxic, iron), first as mass fluxes per unit area, then as rates per unit volume.
    const double fe_settling = m.FE_SETTLING(JW);
    for (int I = IU; I <= ID; ++I) {
        m.CURRENT_SEGMENT = I;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            tiss_in(K, I) = 0.0;
            tiss_out(K, I) = 0.0;
            m.TOTAL_SUSPENDED_SOLIDS(K, I) = 0.0;
            m.PARTICLE_SETTLING_IN(K, I) = 0.0;
            m.PARTICLE_SETTLING_OUT(K, I) = 0.0;
        }
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        for (int K = KT; K <= KB; ++K) {
            double solids = 0.0;  // [g m-3]
            double out = 0.0;     // [g m-2 s-1]
            for (int G = 1; G <= NS; ++G) {
                solids += m.SOLIDS_CONC(K, I, G);
                out += m.SOLIDS_SETTLING(G) * m.SOLIDS_CONC(K, I, G);
            }
            m.TOTAL_SUSPENDED_SOLIDS(K, I) = solids;
            tiss_out(K, I) = out;
            m.PARTICLE_SETTLING_OUT(K, I) = fe_settling * m.FE_CONC(K, I) * m.OXIC_SWITCH(K, I) + out;
            if (K > KT) {
                tiss_in(K, I) = tiss_out(K - 1, I);
                m.PARTICLE_SETTLING_IN(K, I) = m.PARTICLE_SETTLING_OUT(K - 1, I);
            }
        }
        const double surface_factor = m.CELL_WIDTH(KTI, I) / m.SURFACE_CELL_AREA_OLD(I);  // [m-1]
        tiss_out(KT, I) *= surface_factor;
        m.PARTICLE_SETTLING_OUT(KT, I) *= surface_factor;
        for (int K = KT + 1; K <= KB; ++K) {
            const double H = m.LAYER_THICKNESS(K, JW);
            tiss_in(K, I) /= H;
            tiss_out(K, I) /= H;
            m.PARTICLE_SETTLING_IN(K, I) /= H;
            m.PARTICLE_SETTLING_OUT(K, I) /= H;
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
    int I = IU;
    for (; I <= ID; ++I) {
        m.CURRENT_SEGMENT = I;
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        const int KTI = m.SEGMENT_SURFACE_LAYER(I);
        for (int J = 1; J <= NA; ++J) {
            const View<double, 2> A = m.ALGAE_CONC.slab(J);
            const double L0 = surface_light * m.SHADE(I) / m.ALGAL_LIGHT_SAT(J);  // light over saturation at the surface [-]
            const double KP = m.ALGAL_P_HALF_SAT(J);
            const double KN = m.ALGAL_N_HALF_SAT(J);
            const double KSI = m.ALGAL_SI_HALF_SAT(J);
            double L_top = L0;  // light over saturation at the top of the cell [-]
            double E_top = std::exp(-L_top);  // exp(-L_top), carried down from the cell above
            const double* lpom = column_ptr(m.LPOM_CONC, I);
            const double* rpom = column_ptr(m.RPOM_CONC, I);
            const double* zoo = column_ptr(m.ZOOPLANKTON_CONC, I);
            const double* tss = column_ptr(m.TOTAL_SUSPENDED_SOLIDS, I);
            const double* po4 = column_ptr(m.PO4_CONC, I);
            const double* fe = column_ptr(m.FE_CONC, I);
            const double* oxic = column_ptr(m.OXIC_SWITCH, I);
            const double* nh4 = column_ptr(m.NH4_CONC, I);
            const double* no3 = column_ptr(m.NO3_CONC, I);
            const double* dsi = column_ptr(m.DSI_CONC, I);
            const double* present = column_ptr(m.DO_PRESENT_SWITCH, I);
            const double* Aj_col = column_ptr(A, I);
            const double* TMc = column_ptr(ALGAL_TEMP_MULT, I, J);
            const double* rise = column_ptr(ALGAL_RISE_FACTOR, I, J);
            const double* fall = column_ptr(ALGAL_FALL_FACTOR, I, J);
            double* light_lim = column_ptr(m.ALGAL_LIGHT_LIMIT, I, J);
            double* p_lim = column_ptr(m.ALGAL_PHOSPHORUS_LIMIT, I, J);
            double* n_lim = column_ptr(m.ALGAL_NITROGEN_LIMIT, I, J);
            double* si_lim = column_ptr(m.ALGAL_SILICA_LIMIT, I, J);
            double* growth_t = column_ptr(m.ALGAL_GROWTH_TERM, I, J);
            double* resp_t = column_ptr(m.ALGAL_RESP_TERM, I, J);
            double* mort_t = column_ptr(m.ALGAL_MORTALITY_TERM, I, J);
            double* excr_t = column_ptr(m.ALGAL_EXCRETION_TERM, I, J);
            const double growth_rate = m.ALGAL_GROWTH_RATE(J);
            const double resp_rate = m.ALGAL_RESP_RATE(J);
            const double mort_rate = m.ALGAL_MORTALITY_RATE(J);
            const double excr_rate = m.ALGAL_EXCRETION_RATE(J);
            const double p_frac = m.ALGAL_P_FRACTION(J);
            const double n_frac = m.ALGAL_N_FRACTION(J);
            const double settling = m.ALGAL_SETTLING(J);
            const double H_surface = m.SURFACE_THICKNESS_OLD(I);
            const double* H = column_ptr(m.LAYER_THICKNESS, JW);
            for (int K = KT; K <= KB; ++K) {
                const double organic = lpom[K] + rpom[K] + zoo[K];
                double lambda;  // [m-1]
                if (extinction_from_file) {
                    lambda = water_ext + organic_ext * organic;
                } else {
                    double algal = 0.0;
                    for (int G = 1; G <= NA; ++G) algal += m.ALGAL_EXTINCTION(G) * column_ptr(m.ALGAE_CONC, I, G)[K];
                    lambda = water_ext + inorganic_ext * tss[K] + organic_ext * organic + algal;
                }
                const double thickness = K == KT ? H_surface : H[K];  // [m]
                const double L_bottom =
                    K == KT ? L0 * std::exp(-lambda * m.DEPTH_TO_LAYER_BOTTOM(KT, I)) : L_top * std::exp(-lambda * thickness);
                const double E_bottom = std::exp(-L_bottom);
                const double fL = layer_light_limit(L_top, E_top, E_bottom, lambda, thickness);
                L_top = L_bottom;
                E_top = E_bottom;

                const double Pd = po4[K] / (partition * (fe[K] * oxic[K] + tss[K]) + 1.0);
                const double N = nh4[K] + no3[K];
                const double fP = KP != 0.0 ? Pd / (KP + Pd) : 1.0;
                const double fN = KN != 0.0 ? N / (KN + N) : 1.0;
                const double fSi = KSI != 0.0 ? dsi[K] / (KSI + dsi[K]) : 1.0;
                light_lim[K] = fL;
                p_lim[K] = fP;
                n_lim[K] = fN;
                si_lim[K] = fSi;

                const double TM = TMc[K];
                const double g = TM * growth_rate * std::min(std::min(std::min(fL, fSi), fN), fP);
                const double Aj = Aj_col[K];
                const double cap = std::min(Pd / (DLT * p_frac * Aj + DENOMINATOR_GUARD),
                                            N / (DLT * n_frac * Aj + DENOMINATOR_GUARD));
                const double growth = std::min(g, cap);
                growth_t[K] = growth;
                resp_t[K] = TM * resp_rate * present[K];
                mort_t[K] = (rise[K] - fall[K] + 1.0) * mort_rate;
                excr_t[K] = std::min(growth, (1.0 - fL) * excr_rate * TM);
                algal_net_settling(K, I, J) = net_settling_or_rising(m, A, settling, K, I, KT, KTI, JW);
            }
        }
    }
    m.CURRENT_SEGMENT = I;
}

}  // namespace kx
