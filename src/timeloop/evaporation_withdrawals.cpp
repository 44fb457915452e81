// Evaporation, precipitation, distributed tributaries, lateral withdrawals and internal-head
// transfers.
#include "timeloop/evaporation_withdrawals.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "app/components.hpp"
#include "state/model.hpp"
#include "timeloop/inflow_placement.hpp"

namespace kx {

namespace {

// Wind at 2 m from the wind at height z: ln(2 / 0.003) / ln(z / 0.003).
constexpr double LOG_TWO_METRE_ROUGHNESS = 6.502290170873972;  // ln(2 / 0.003) [-]
constexpr double INVERSE_ROUGHNESS = 333.3333333333333;        // 1 / 0.003 [m-1]
constexpr double VAPOUR_FACTOR = 0.0004973684210526315;        // 0.378 / 760 [mmHg-1]
constexpr double EVAPORATION_SCALE = 4.0816326530612246e-10;   // 1 / 2.45e9 [m3 W-1 ...]

// Saturation vapour pressure at T [mmHg]; over ice below 0 deg C.
double saturation_pressure(double T) {
    if (T < 0.0) return std::exp(2.3026 * 9.5 * T / (T + 265.5) + 1.52178834);
    return std::exp(2.3026 * 7.5 * T / (T + 237.3) + 1.52178834);
}

}  // namespace

namespace {

// The terms of the evaporation that are the same for every segment of a water body.
struct EvaporationAir {
    double log_height;  // ln(WIND_HEIGHT / 0.003) [-]
    double EA;          // saturation vapour pressure at the dew point, default wind function only [mmHg]

    // pow(DTV, 0.3333333), taken again only when DTV's bits differ from the last one's: where
    // the virtual-temperature difference is held at its forced-convection floor, the segments
    // of a branch with the same wind share it.
    double cube_root(double DTV) const {
        const auto bits = std::bit_cast<std::uint64_t>(DTV);
        if (!has_root || bits != root_of) {
            root = std::pow(DTV, 0.3333333);
            root_of = bits;
            has_root = true;
        }
        return root;
    }
    mutable bool has_root = false;
    mutable std::uint64_t root_of = 0;
    mutable double root = 0.0;
};

EvaporationAir evaporation_air(const Model& m, int jw) {
    EvaporationAir air{std::log(m.WIND_HEIGHT(jw) * INVERSE_ROUGHNESS), 0.0};
    if (m.EVAP_DEFAULT_WIND_FUNC(jw)) air.EA = saturation_pressure(m.TDEW(jw));
    return air;
}

double segment_evaporation(const Model& m, int jw, int I, const EvaporationAir& air) {
    const double Ts = m.TEMPERATURE(m.KT(jw), I);
    const double Td = m.TDEW(jw);
    const double Ta = m.TAIR(jw);
    const double U2 = m.WIND_SPEED(jw) * m.WIND_SHELTERING(I) * LOG_TWO_METRE_ROUGHNESS /
                      air.log_height;  // wind at 2 m [m s-1]
    double FW;                         // wind function
    if (m.EVAP_DEFAULT_WIND_FUNC(jw)) {
        const double EA = air.EA;
        const double ES = saturation_pressure(Ts);
        // Virtual-temperature difference between the surface and the air, at least the forced
        // convection term.
        double DTV =
            (Ts + 273.0) / (1.0 - VAPOUR_FACTOR * ES) - (Ta + 273.0) / (1.0 - VAPOUR_FACTOR * EA);
        const double DTV_MIN = 0.0084 * U2 * U2 * U2;
        if (DTV < DTV_MIN) DTV = DTV_MIN;
        FW = 3.59 * air.cube_root(DTV) + 4.26 * U2;
    } else {
        FW = m.EVAP_WIND_CONST(jw) + m.EVAP_WIND_COEF(jw) * std::pow(U2, m.EVAP_WIND_EXP(jw));
    }
    const double TM = (Td + Ts) / 2.0;
    const int KS = m.SEGMENT_SURFACE_LAYER(I);
    return FW * (0.0012 * TM * TM + 0.015 * TM + 0.35) * (Ts - Td) * m.CELL_WIDTH(KS, I) *
           m.SEGMENT_LENGTH(I) * EVAPORATION_SCALE;
}

}  // namespace

double raw_evaporation(const Model& m, int jw, int I) {
    return segment_evaporation(m, jw, I, evaporation_air(m, jw));
}

void surface_and_lateral_sources(Model& m, Components& c) {
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        const int KT = m.KT(jw);
        m.CURRENT_SURFACE_LAYER = KT;
        EvaporationAir air{};  // the same for every branch of the water body
        bool has_air = false;
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            m.CURRENT_BRANCH = jb;
            const int US = m.BRANCH_UP_SEGMENT(jb);
            const int DS = m.BRANCH_DOWN_SEGMENT(jb);
            m.CURRENT_FIRST_SEGMENT = US;
            m.CURRENT_LAST_SEGMENT = DS;

            if (m.EVAPORATION_ON(jw)) {
                double sum = 0.0;
                if (!has_air) {
                    air = evaporation_air(m, jw);
                    has_air = true;
                }
                for (int I = US; I <= DS; ++I) {
                    const double E = segment_evaporation(m, jw, I, air);
                    // Never negative (a surface colder than the dew point), none under ice.
                    const double evaporation = m.SEGMENT_ICE_COVERED(I) || !(E > 0.0) ? 0.0 : E;
                    m.SEGMENT_EVAPORATION(I) = evaporation;
                    m.CELL_VOLUME_SOURCE(KT, I) -= evaporation;
                    sum += evaporation;
                }
                m.BRANCH_EVAPORATION(jb) = sum;
            }

            if (m.PRECIPITATION_ON(jw)) {
                double sum = 0.0;
                for (int I = US; I <= DS; ++I) {
                    const int KS = m.SEGMENT_SURFACE_LAYER(I);
                    m.PR(I) = m.PRECIP_RATE(jb) * m.CELL_WIDTH(KS, I) * m.SEGMENT_LENGTH(I);
                    m.CELL_VOLUME_SOURCE(KT, I) += m.PR(I);
                    sum += m.PR(I);
                }
                m.BRANCH_PRECIPITATION(jb) = sum;
            }

            if (m.INFLOW_ITEMS_PRESENT) place_branch_inflow_items(m);

            if (m.BRANCH_DIST_TRIB_ON(jb)) {
                // Shared in proportion to the surface area of each segment.
                double A = 0.0;
                for (int I = US; I <= DS; ++I)
                    A += m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I) * m.SEGMENT_LENGTH(I);
                for (int I = US; I <= DS; ++I) {
                    const int KS = m.SEGMENT_SURFACE_LAYER(I);
                    m.DIST_TRIB_INFLOW(I) =
                        m.QDTR(jb) * m.CELL_WIDTH(KS, I) * m.SEGMENT_LENGTH(I) / A;
                    m.CELL_VOLUME_SOURCE(KT, I) += m.DIST_TRIB_INFLOW(I);
                }
            }

            if (m.OUTFLOW_ITEMS_PRESENT) {
                for (int j = 1; j <= m.WITHDRAWAL_COUNT; ++j) {
                    if (m.OUTFLOW_ITEM_BRANCH(j) != jb) continue;
                    const int I = std::max(US, m.OUTFLOW_ITEM_SEGMENT(j));
                    m.CURRENT_SEGMENT = I;
                    c.withdrawal.lateral_withdrawal_profile(m, j);
                    for (int K = m.OUTFLOW_ZONE_TOP(j); K <= m.OUTFLOW_ZONE_BOTTOM(j); ++K)
                        m.CELL_VOLUME_SOURCE(K, I) -= m.QSW(K, j);
                }
            }

            // Water that crossed an internal head in the previous step leaves or enters the joined
            // segment now. Branches joined end to end exchange it through their faces instead; a
            // joined segment in another water body gets it through the water-body coupling, which
            // maps it onto that water body's layers.
            m.CURRENT_WB = jw;
            m.CURRENT_SURFACE_LAYER = KT;
            m.CURRENT_BRANCH = jb;
            m.CURRENT_FIRST_SEGMENT = US;
            m.CURRENT_LAST_SEGMENT = DS;
            auto in_this_wb = [&m, jw](int H) {
                return H >= m.WB_FIRST_BRANCH(jw) && H <= m.WB_LAST_BRANCH(jw);
            };
            if (m.BRANCH_UP_INTERNAL_HEAD(jb)) {
                const int H = m.BRANCH_UP_HEAD_BRANCH(jb);
                const int J = m.BRANCH_UP_JOIN_SEGMENT(jb);
                const bool end_to_end =
                    J == m.BRANCH_DOWN_SEGMENT(H) &&
                    m.BRANCH_DOWN_JOIN_SEGMENT(H) == m.BRANCH_INPUT_UP_SEGMENT(jb);
                if (!end_to_end && in_this_wb(H)) {
                    for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(US - 1); ++K)
                        m.CELL_VOLUME_SOURCE(K, J) -= m.UP_HEAD_FLOW(K, jb) / m.DLT;
                } else if (!end_to_end) {
                    c.coupling.coupled_upstream_head_flows(m);
                }
            }
            if (m.BRANCH_DN_INTERNAL_HEAD(jb)) {
                const int H = m.BRANCH_DN_HEAD_BRANCH(jb);
                const bool end_to_end =
                    m.BRANCH_DOWN_JOIN_SEGMENT(jb) == m.BRANCH_INPUT_UP_SEGMENT(H) &&
                    m.BRANCH_UP_JOIN_SEGMENT(H) == DS;
                if (!end_to_end && in_this_wb(H)) {
                    const int JD = m.BRANCH_DOWN_JOIN_WORK(jb);
                    for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(DS + 1); ++K)
                        m.CELL_VOLUME_SOURCE(K, JD) += m.DOWN_HEAD_FLOW(K, jb) / m.DLT;
                } else if (!end_to_end) {
                    c.coupling.coupled_downstream_head_flows(m);
                }
            }
        }
    }
    if (m.INFLOW_ITEMS_PRESENT) inflow_junction_lateral_flow(m);
}

}  // namespace kx
