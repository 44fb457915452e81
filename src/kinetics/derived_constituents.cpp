#include "kinetics/derived_constituents.hpp"

#include <cmath>

#include "kinetics/rate_multipliers.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

namespace {


}  // namespace

void WaterQualityKinetics::derived_constituents(Model& m) {
    auto& D = m.DERIVED_VALUES;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NB = m.BOD_GROUP_COUNT;

    // The accumulated planes start from zero in every cell of the grid.
    for (const int p : {DERIVED_ALGAL_PRODUCTION, DERIVED_CHLOROPHYLL, DERIVED_TOTAL_ALGAE, DERIVED_TSS})
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 1; K <= m.LAYER_COUNT; ++K) D(K, I, p) = 0.0;

    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        const int KT = m.KT(JW);
        m.CURRENT_SURFACE_LAYER = KT;
        const double OMC = m.OM_C_FRACTION(JW);
        const double OMN = m.OM_N_FRACTION(JW);
        const double OMP = m.OM_P_FRACTION(JW);
        const double O2OM = m.OM_DECAY_O2_RATIO(JW);
        const bool salt = m.SALT_WATER(JW) != 0;
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            m.CURRENT_BRANCH = JB;
            const int IU = m.BRANCH_UP_SEGMENT(JB);
            const int ID = m.BRANCH_DOWN_SEGMENT(JB);
            m.CURRENT_FIRST_SEGMENT = IU;
            m.CURRENT_LAST_SEGMENT = ID;

            m.ALTITUDE_PRESSURE_RATIO = branch_altitude_pressure_ratio(m, JW, JB);
            const double P = m.ALTITUDE_PRESSURE_RATIO;

            for (int I = IU; I <= ID; ++I) {
                m.CURRENT_SEGMENT = I;
                const int KB = m.SEGMENT_BOTTOM_LAYER(I);

                // Net algal production over the depth of each cell: the surface cell with its
                // actual thickness, the cells below with their nominal thickness.
                for (int j = 1; j <= NA; ++j) {
                    D(KT, I, DERIVED_ALGAL_PRODUCTION) +=
                        (m.ALGAL_GROWTH_TERM(KT, I, j) - m.ALGAL_RESP_TERM(KT, I, j)) *
                        m.ALGAE_CONC(KT, I, j) * m.SURFACE_THICKNESS_OLD(I) * SECONDS_PER_DAY;
                    for (int K = KT + 1; K <= KB; ++K)
                        D(K, I, DERIVED_ALGAL_PRODUCTION) +=
                            (m.ALGAL_GROWTH_TERM(K, I, j) - m.ALGAL_RESP_TERM(K, I, j)) *
                            m.ALGAE_CONC(K, I, j) * m.LAYER_THICKNESS(K, JW) * SECONDS_PER_DAY;
                }

                for (int K = KT; K <= KB; ++K) {
                    double cbod_c = 0.0, cbod_n = 0.0, cbod_p = 0.0, cbod = 0.0;
                    for (int b = 1; b <= NB; ++b) {
                        const double c = m.BOD_CONC(K, I, b);
                        cbod_c += c * m.CBOD_C_RATIO(b);
                        cbod_n += c * m.CBOD_N_RATIO(b);
                        cbod_p += c * m.CBOD_P_RATIO(b);
                        cbod += c;
                    }
                    const double dom = m.LDOM_CONC(K, I) + m.RDOM_CONC(K, I);
                    const double pom = m.LPOM_CONC(K, I) + m.RPOM_CONC(K, I);
                    DOM_SUM(K, I) = dom;
                    POM_SUM(K, I) = pom;
                    const double zoo = m.ZOOPLANKTON_CONC(K, I);

                    D(K, I, DERIVED_DOC) = dom * OMC + cbod_c;
                    D(K, I, DERIVED_POC) = pom * OMC + m.ZOO_C_FRACTION * zoo;
                    double algal_n = 0.0, algal_p = 0.0;
                    for (int j = 1; j <= NA; ++j) {
                        const double a = m.ALGAE_CONC(K, I, j);
                        D(K, I, DERIVED_POC) += a * m.ALGAL_C_FRACTION(j);
                        D(K, I, DERIVED_TOTAL_ALGAE) += a;
                        algal_n += a * m.ALGAL_N_FRACTION(j);
                        algal_p += a * m.ALGAL_P_FRACTION(j);
                    }
                    D(K, I, DERIVED_TOC) = D(K, I, DERIVED_DOC) + D(K, I, DERIVED_POC);
                    D(K, I, DERIVED_DOP) = dom * OMP + cbod_p;
                    D(K, I, DERIVED_DON) = dom * OMN + cbod_n;
                    D(K, I, DERIVED_POP) = pom * OMP + algal_p + m.ZOO_P_FRACTION * zoo;
                    D(K, I, DERIVED_PON) = pom * OMN + algal_n + m.ZOO_N_FRACTION * zoo;
                    D(K, I, DERIVED_TOP) = D(K, I, DERIVED_DOP) + D(K, I, DERIVED_POP);
                    D(K, I, DERIVED_TON) = D(K, I, DERIVED_DON) + D(K, I, DERIVED_PON);
                    D(K, I, DERIVED_TKN) = D(K, I, DERIVED_DON) + D(K, I, DERIVED_PON) + m.NH4_CONC(K, I);
                    D(K, I, DERIVED_TOTAL_CBOD) =
                        (dom + pom + D(K, I, DERIVED_TOTAL_ALGAE) + zoo) * O2OM + cbod;
                    D(K, I, DERIVED_TP) = D(K, I, DERIVED_TOP) + m.PO4_CONC(K, I);
                    D(K, I, DERIVED_TN) = D(K, I, DERIVED_TON) + m.NH4_CONC(K, I) + m.NO3_CONC(K, I);

                    const double o2sat =
                        oxygen_saturation(m.T2(K, I), m.DISSOLVED_SOLIDS_CONC(K, I), P, salt);
                    D(K, I, DERIVED_DO_SATURATION) = 100.0 * m.DO_CONC(K, I) / o2sat;

                    for (int j = 1; j <= NA; ++j) {
                        const double a = m.ALGAE_CONC(K, I, j);
                        D(K, I, DERIVED_CHLOROPHYLL) += a / m.ALGAL_CHLA_RATIO(j);
                        D(K, I, DERIVED_TSS) += a;
                    }
                    D(K, I, DERIVED_TSS) += m.TOTAL_SUSPENDED_SOLIDS(K, I) + pom + zoo;
                }
            }
            m.CURRENT_SEGMENT = ID + 1;
        }
    }
}

}  // namespace kx
