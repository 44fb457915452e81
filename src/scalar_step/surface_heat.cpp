// Surface heat exchange, short-wave penetration and sediment heat of the heat budget.
#include "scalar_step/surface_heat.hpp"

#include <cmath>

#include "forcing/shading.hpp"
#include "forcing/surface_heat_exchange.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// Long-wave radiation of the air: 5.1507e-13 (TAIR + 273.15)^6 (1 + 0.0017 CLOUD^2) [W m-2].
constexpr double LONGWAVE_COEF = 5.1507e-13;
constexpr double LONGWAVE_CLOUD_COEF = 0.0017;
constexpr double KELVIN_OFFSET = 273.15;

}  // namespace

void layer_depths(Model& m) {
    const int KMX = m.LAYER_COUNT;
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        const int KT = m.KT(JW);
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            const int IU = m.BRANCH_UP_SEGMENT(JB);
            const int ID = m.BRANCH_DOWN_SEGMENT(JB);
            const int IUT = m.BRANCH_UP_HEAD_BC(JB) ? IU - 1 : IU;
            for (int I = IUT; I <= ID; ++I) {
                const double h_surface = m.SURFACE_THICKNESS_NEW(I);
                m.DEPTH_TO_LAYER_BOTTOM(KT, I) = h_surface;
                m.DEPTH_TO_LAYER_MIDDLE(KT, I) = 0.5 * h_surface;
                double h_above = h_surface;  // thickness of layer K - 1 [m]
                for (int K = KT + 1; K <= KMX; ++K) {
                    const double H = m.LAYER_THICKNESS(K, JW);
                    m.DEPTH_TO_LAYER_BOTTOM(K, I) = m.DEPTH_TO_LAYER_BOTTOM(K - 1, I) + H;
                    m.DEPTH_TO_LAYER_MIDDLE(K, I) =
                        m.DEPTH_TO_LAYER_MIDDLE(K - 1, I) + 0.5 * (h_above + H);
                    h_above = H;
                }
            }
        }
    }
}

void water_body_radiation(Model& m, SurfaceHeatExchange& heat) {
    const int JW = m.CURRENT_WB;
    if (m.HEAT_EXCHANGE_OFF(JW)) return;
    if (!m.SOLAR_FROM_MET_FILE(JW)) heat.short_wave_radiation(m, m.JDAY);
    // The detailed ice balance reads the long-wave radiation of the air as well, also where the
    // open water exchanges heat through the equilibrium temperature.
    if (m.HEAT_TERM_BY_TERM(JW) || (m.ICE_CALC_ON(JW) && m.ICE_DETAIL_ON(JW))) {
        const double TK = m.TAIR(JW) + KELVIN_OFFSET;
        const double TK3 = TK * TK * TK;
        const double cloud = m.CLOUD(JW);
        m.ATMOS_LONGWAVE_RAD(JW) =
            LONGWAVE_COEF * (TK3 * TK3) * (1.0 + LONGWAVE_CLOUD_COEF * (cloud * cloud));
    }
}

double cell_extinction(const Model& m, int JW, int K, int I) {
    double gamma = m.WATER_EXTINCTION(JW);
    if (!m.CONSTITUENTS_ON) return gamma;
    gamma += m.ORGANIC_EXTINCTION(JW) *
             (m.LPOM_CONC(K, I) + m.RPOM_CONC(K, I) + m.ZOOPLANKTON_CONC(K, I));
    if (!m.EXTINCTION_FROM_FILE(JW)) {
        double algae = 0.0;  // [m-1]
        for (int j = 1; j <= m.ALGAL_GROUP_COUNT; ++j)
            algae += m.ALGAL_EXTINCTION(j) * m.ALGAE_CONC(K, I, j);
        double solids = 0.0;  // [g m-3]
        for (int j = 1; j <= m.SOLIDS_GROUP_COUNT; ++j) solids += m.SOLIDS_CONC(K, I, j);
        gamma += algae + m.INORGANIC_EXTINCTION(JW) * solids;
    }
    return gamma;
}

void surface_heat_exchange(Model& m, SurfaceHeatExchange& heat) {
    const int JW = m.CURRENT_WB;
    const int JB = m.CURRENT_BRANCH;
    if (m.HEAT_EXCHANGE_OFF(JW)) return;

    const int KT = m.CURRENT_SURFACE_LAYER;
    const int IU = m.BRANCH_UP_SEGMENT(JB);
    const int ID = m.BRANCH_DOWN_SEGMENT(JB);
    const double DLT = m.DLT;
    const double rho_c = WATER_VOL_HEAT_CAPACITY;  // [J m-3 degC-1]
    const bool term_by_term = m.HEAT_TERM_BY_TERM(JW) != 0;
    const double sron = m.SRON(JW);
    const double surface_transmission = 1.0 - m.SURFACE_ABSORPTION(JW);
    const double sed_solar = m.SED_SOLAR_FRAC(JW);
    const double c_sed = m.SED_HEAT_EXCH_COEF(JW) / rho_c;  // [m s-1]
    const double T_sed = m.SED_TEMP(JW);

    const auto& B = m.CELL_WIDTH;
    const auto& T = m.TEMPERATURE;
    const auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const auto& KTI = m.SEGMENT_SURFACE_LAYER;
    auto& HS = m.HEAT_SOURCE;

    double& surface_sum = m.SURFACE_HEAT_SUM(JB);  // surface and short-wave heat [m3 degC]
    double& sediment_sum = m.SOLAR_HEAT_SUM(JB);   // sediment heat [m3 degC]

    for (int I = IU; I <= ID; ++I) {
        m.CURRENT_SEGMENT = I;
        if (m.SEGMENT_DYNAMIC_SHADE(I)) segment_shading(m);

        const double DLX = m.SEGMENT_LENGTH(I);
        const double B_surface = B(KTI(I), I);  // width of the segment's own surface layer [m]
        const bool one_layer = m.SEGMENT_ONE_LAYER(I) != 0;

        if (!m.SEGMENT_ICE_COVERED(I)) {
            // Exchange through the water surface.
            const double A = B_surface * DLX;  // plan area of the surface [m2]
            double q;                          // [m3 degC s-1]
            if (term_by_term) {
                heat.surface_heat_fluxes(m, T(KT, I));
                m.SEGMENT_SHORTWAVE(I) = sron * m.SHADE(I);
                m.NET_SURFACE_HEAT_FLUX(I) = m.SEGMENT_SHORTWAVE(I) + m.ATMOS_LONGWAVE_RAD(JW) -
                                             m.BACK_RADIATION_FLUX(I) - m.EVAP_HEAT_FLUX(I) -
                                             m.CONDUCTION_HEAT_FLUX(I);
                q = m.NET_SURFACE_HEAT_FLUX(I) / rho_c * A;
            } else {
                heat.equilibrium_temperature(m);
                q = (m.ET(I) - T(KT, I)) * m.CSHE(I) * A;
            }
            HS(KT, I) += q;
            surface_sum += q * DLT;

            // Short-wave radiation that leaves the surface cell through its bottom.
            const double S =
                std::exp(-cell_extinction(m, JW, KT, I) * m.DEPTH_TO_LAYER_BOTTOM(KT, I)) * sron *
                m.SHADE(I) / rho_c * surface_transmission * A;
            HS(KT, I) -= S;
            surface_sum -= S * DLT;

            // The share that falls on the sediment under the surface cell returns as heat.
            const double r_surface = 1.0 / B_surface;
            const double s_top =
                one_layer ? S * sed_solar : (1.0 - B(KT + 1, I) * r_surface) * S * sed_solar;
            HS(KT, I) += s_top;
            surface_sum += s_top * DLT;

            // Down the column: each layer absorbs what its extinction takes, and the sediment
            // under the part of its bottom not covered by the layer below returns its share.
            double R = S * B(KT + 1, I) * r_surface;  // radiation entering layer K [m3 degC s-1]
            for (int K = KT + 1; K <= KB(I); ++K) {
                const double O =
                    R * std::exp(-cell_extinction(m, JW, K, I) * m.LAYER_THICKNESS(K, JW));
                const double a = R - O;
                const double r_width = 1.0 / B(K, I);
                const double s = (1.0 - B(K + 1, I) * r_width) * O * sed_solar;
                HS(K, I) += a + s;
                surface_sum += (a + s) * DLT;
                R = O * B(K + 1, I) * r_width;
            }
        }

        // Conduction from the sediment through the uncovered part of every cell's bottom.
        if (one_layer) {
            const double h = c_sed * (T_sed - T(KT, I)) * B_surface * DLX;
            HS(KT, I) += h;
            sediment_sum += h * DLT;
        } else {
            const double h_top = (B_surface - B(KT + 1, I)) * (T_sed - T(KT, I)) * c_sed * DLX;
            HS(KT, I) += h_top;
            sediment_sum += h_top * DLT;
            const int kb = KB(I);
            for (int K = KT + 1; K <= kb - 1; ++K) {
                const double h = (T_sed - T(K, I)) * c_sed * (B(K, I) - B(K + 1, I)) * DLX;
                HS(K, I) += h;
                sediment_sum += h * DLT;
            }
            const double h_bottom = (T_sed - T(kb, I)) * c_sed * B(kb, I) * DLX;
            HS(kb, I) += h_bottom;
            sediment_sum += h_bottom * DLT;
        }
    }
    m.CURRENT_SEGMENT = ID + 1;
}

}  // namespace kx
