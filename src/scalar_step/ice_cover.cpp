// Ice cover of a branch: formation, growth and melt by the detailed heat balance or by the
// simple growth formula.
#include "scalar_step/ice_cover.hpp"

#include <cmath>

#include "forcing/surface_heat_exchange.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

constexpr double ICE_PER_HEAT = 3.273403726963929e-09;  // m of ice per J m-2 of heat
constexpr double ICE_PER_SUPERCOOLING =
    1.3702468001071006e-05;                     // 4186 x ICE_PER_HEAT [m per degC kg m-3 m]
constexpr double WATER_SPECIFIC_HEAT = 4186.0;  // [J kg-1 degC-1]
constexpr double MIN_ICE_THICKNESS = 0.005;     // thinnest ice kept or formed [m]
constexpr double ICE_CONDUCTIVITY = 2.12;       // heat conduction through ice [W m-1 degC-1]
constexpr double ICE_RESISTIVITY = 0.4716981132075471;  // 1 / ICE_CONDUCTIVITY [m degC W-1]
constexpr double ICE_HEAT_CAPACITY = 958594.0;  // heat stored per degree in ice [J m-3 degC-1]
constexpr double SRON_DIVISOR = 0.94;           // divides SRON in the ice terms
constexpr double ICE_WATER_SOURCE =
    2.392e-07;                           // water-to-ice flux to temperature source [m3 degC J-1]
constexpr double START_IMBALANCE = 2.0;  // first surface imbalance [W m-2]
constexpr double IMBALANCE_TOLERANCE = 1.0;       // settled imbalance [W m-2]
constexpr double SURFACE_RELAXATION = 0.002;      // surface temperature per imbalance [degC m2 W-1]
constexpr int ITERATION_LIMIT = 500;              // the iteration counter stays below it
constexpr double AIR_RESISTANCE_COEF = 5.65e-08;  // simple method: air-side resistance numerator
constexpr double AIR_RESISTANCE_FACTOR = 0.2367;  // simple method: multiplies CSHE

// Detailed heat balance of the ice of segment I.
void detailed_ice(Model& m, SurfaceHeatExchange& heat, int JW, int JB, int KT, int I) {
    const double DLT = m.DLT;
    const double DLX = m.SEGMENT_LENGTH(I);
    const double B_surface = m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I);
    const double T_surface = m.TEMPERATURE(KT, I);
    const double h0 = m.ICETH(I);  // thickness at entry [m]
    auto& HS = m.HEAT_SOURCE;
    double& ice_sum = m.ICE_HEAT_SUM(JB);

    double dF = 0.0;  // formation or melt from below [m]
    double dS = 0.0;  // melt at the surface [m]
    double dG = 0.0;  // growth [m]

    if (!m.SEGMENT_ICE_COVERED(I)) {
        // Formation from supercooled surface water, which the latent heat warms back.
        if (T_surface < 0.0) {
            const double rho = m.CELL_DENSITY(KT, I);
            const double h_old = m.SURFACE_THICKNESS_OLD(I);
            dF = -(T_surface * rho * h_old * ICE_PER_SUPERCOOLING);
            if (dF < MIN_ICE_THICKNESS) {
                dF = 0.0;
            } else {
                const double q = T_surface * rho * h_old * B_surface * WATER_SPECIFIC_HEAT /
                                 (WATER_VOL_HEAT_CAPACITY * DLT) * DLX;
                HS(KT, I) -= q;
                ice_sum -= q * DLT;
            }
        }
    } else {
        const double albedo = m.ICE_ALBEDO(JW);
        const double surface_frac = m.ICE_SURFACE_SOLAR_FRAC(JW);
        const double sron = m.SRON(JW);
        const double shade = m.SHADE(I);

        // Ice-surface temperature that balances the conduction through the ice against the
        // net flux at its surface.
        double Ts = m.TAIR(JW);  // [degC]
        double G = START_IMBALANCE;
        int n = 1;
        while (G > IMBALANCE_TOLERANCE && n < ITERATION_LIMIT) {
            heat.surface_heat_fluxes(m, Ts);
            m.NET_SURFACE_HEAT_FLUX(I) =
                (1.0 - albedo) * shade * sron / SRON_DIVISOR * surface_frac +
                m.ATMOS_LONGWAVE_RAD(JW) - m.BACK_RADIATION_FLUX(I) - m.EVAP_HEAT_FLUX(I) -
                m.CONDUCTION_HEAT_FLUX(I);
            G = (0.0 - Ts * ICE_CONDUCTIVITY) / h0 + m.NET_SURFACE_HEAT_FLUX(I);
            if (std::fabs(G) > IMBALANCE_TOLERANCE) Ts = Ts + SURFACE_RELAXATION * G;
            ++n;
        }

        // Short-wave radiation through the ice, all into the surface cell.
        const double q_sw = (1.0 - surface_frac) * DLX * sron /
                            (WATER_VOL_HEAT_CAPACITY * SRON_DIVISOR) * shade * (1.0 - albedo) *
                            std::exp(-m.ICE_EXTINCTION(JW) * h0) * B_surface;
        HS(KT, I) += q_sw;
        ice_sum += q_sw * DLT;

        if (Ts > 0.0) {
            dS = -(Ts * h0 * ICE_HEAT_CAPACITY * ICE_PER_HEAT);
            Ts = 0.0;
        }
        if (Ts < 0.0) dG = (0.0 - Ts * ICE_CONDUCTIVITY) / h0 * DLT * ICE_PER_HEAT;

        // Warm water melts the ice from below.
        if (T_surface > 0.0) {
            const double coef = m.ICE_WATER_HEAT_COEF(JW);
            dF = -(DLT * coef * T_surface * ICE_PER_HEAT);
            const double q = (0.0 - T_surface) * coef * B_surface * DLX * ICE_WATER_SOURCE;
            HS(KT, I) += q;
            ice_sum += q * DLT;
        }
    }

    const double h = dS + m.ICETH(I) + dG + dF;
    m.ICETH(I) = h >= MIN_ICE_THICKNESS ? h : 0.0;

    // In the ice season, ice over a warm column of a branch not yet fully covered goes.
    if (m.ICE_SEASON_SWITCH && !m.BRANCH_ICE_COVERED(JB) && !m.SEGMENT_COLD_COLUMN(I))
        m.ICETH(I) = 0.0;

    const bool covered = m.ICETH(I) > 0.0;
    m.SEGMENT_ICE_COVERED(I) = covered;
    m.WIND_ICE_FACTOR(I) = covered ? 0.0 : 1.0;
}

// Simple growth formula for the ice of segment I, with the equilibrium temperature and the
// exchange coefficient of the segment's last open-water step and 1 W m-2 degC-1 toward the water.
void simple_ice(Model& m, int JB, int KT, int I) {
    const double DLT = m.DLT;
    const double T_surface = m.TEMPERATURE(KT, I);
    const double h0 = m.ICETH(I);
    const double resistance =
        AIR_RESISTANCE_COEF / (m.CSHE(I) * AIR_RESISTANCE_FACTOR) + h0 * ICE_RESISTIVITY;
    const double h = h0 + ((0.0 - m.ET(I)) / resistance - T_surface) * DLT * ICE_PER_HEAT;
    m.ICETH(I) = h > 0.0 ? h : 0.0;

    const bool covered = m.ICETH(I) > 0.0;
    m.SEGMENT_ICE_COVERED(I) = covered;
    m.WIND_ICE_FACTOR(I) = 1.0;
    if (covered) {
        const double B_surface = m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I);
        const double q = (0.0 - T_surface) * B_surface * m.SEGMENT_LENGTH(I) * ICE_WATER_SOURCE;
        m.HEAT_SOURCE(KT, I) += q;
        m.ICE_HEAT_SUM(JB) += q * DLT;
    }
}

}  // namespace

void ice_cover(Model& m, SurfaceHeatExchange& heat) {
    const int JW = m.CURRENT_WB;
    const int JB = m.CURRENT_BRANCH;
    if (!m.ICE_CALC_ON(JW) || m.HEAT_EXCHANGE_OFF(JW)) return;

    const int KT = m.CURRENT_SURFACE_LAYER;
    const int IU = m.BRANCH_UP_SEGMENT(JB);
    const int ID = m.BRANCH_DOWN_SEGMENT(JB);
    const double T_form = m.ICE_FORM_TEMP(JW);
    const double h_cover = m.ICE_COVER_MIN_THICK(JW);

    // Flags of the state before any thickness changes.
    bool branch_covered = true;
    for (int I = IU; I <= ID; ++I) {
        bool cold = true;
        const int kb = m.SEGMENT_BOTTOM_LAYER(I);
        for (int K = KT; K <= kb; ++K) {
            if (m.TEMPERATURE(K, I) > T_form) {
                cold = false;
                break;
            }
        }
        m.SEGMENT_COLD_COLUMN(I) = cold;
        if (m.ICETH(I) < h_cover) branch_covered = false;
    }
    m.BRANCH_ICE_COVERED(JB) = branch_covered;

    const bool detailed = m.ICE_DETAIL_ON(JW) != 0;
    for (int I = IU; I <= ID; ++I) {
        m.CURRENT_SEGMENT = I;
        if (detailed) {
            detailed_ice(m, heat, JW, JB, KT, I);
        } else {
            simple_ice(m, JB, KT, I);
        }
    }
    m.CURRENT_SEGMENT = ID + 1;
}

void freeze_under_ice(Model& m, int JW, int JB) {
    if (!m.ICE_CALC_ON(JW) || m.HEAT_EXCHANGE_OFF(JW)) return;

    const int KT = m.KT(JW);
    const int IU = m.BRANCH_UP_SEGMENT(JB);
    const int ID = m.BRANCH_DOWN_SEGMENT(JB);
    for (int I = IU; I <= ID; ++I) {
        const double T_surface = m.T2(KT, I);
        if (!m.SEGMENT_ICE_COVERED(I) || !(T_surface < 0.0)) continue;
        // The supercooling of the surface cell, turned into ice by the thickness per degree of
        // the formation from open water; the latent heat warms the cell to 0 deg C, the heat
        // content of the balances changing by exactly what the sum receives.
        m.ICETH(I) += -(T_surface * m.CELL_DENSITY(KT, I) * m.SURFACE_THICKNESS_NEW(I) * ICE_PER_SUPERCOOLING);
        m.ICE_HEAT_SUM(JB) += (0.0 - T_surface) * m.SURFACE_CELL_AREA_NEW(I) * m.SEGMENT_LENGTH(I);
        m.T2(KT, I) = 0.0;
    }
}

}  // namespace kx
