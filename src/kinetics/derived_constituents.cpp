#include "kinetics/derived_constituents.hpp"

#include <cmath>

#include "kinetics/rate_multipliers.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

namespace {


}  // namespace

DerivedSelection DerivedSelection::all() {
    DerivedSelection s;
    s.plane.fill(true);
    s.plane[0] = false;
    return s;
}

DerivedSelection DerivedSelection::printed(const Model& m) {
    DerivedSelection s;
    for (int w = 1; w <= m.WB_COUNT; ++w)
        for (int d = 1; d <= DERIVED_TOTAL_CBOD; ++d)
            if (m.DERIVED_PRINT_ON(d, w)) s.plane[static_cast<std::size_t>(d)] = true;
    return s;
}

void WaterQualityKinetics::derived_constituents(Model& m) { derived_constituents(m, DerivedSelection::all()); }

void WaterQualityKinetics::derived_constituents(Model& m, const DerivedSelection& want) {
    auto& D = m.DERIVED_VALUES;
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NB = m.BOD_GROUP_COUNT;
    const int L = m.LAYER_COUNT;

    // The accumulated planes start from zero in every cell of the grid.
    for (const int p : {DERIVED_ALGAL_PRODUCTION, DERIVED_CHLOROPHYLL, DERIVED_TOTAL_ALGAE, DERIVED_TSS}) {
        if (!want(p)) continue;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            double* d = column_ptr(D, I, p);
            for (int K = 1; K <= L; ++K) d[K] = 0.0;
        }
    }
    const bool carbon = want(DERIVED_DOC) || want(DERIVED_POC) || want(DERIVED_TOC);
    const bool nitrogen = want(DERIVED_DON) || want(DERIVED_PON) || want(DERIVED_TON) ||
                          want(DERIVED_TKN) || want(DERIVED_TN);
    const bool phosphorus = want(DERIVED_DOP) || want(DERIVED_POP) || want(DERIVED_TOP) || want(DERIVED_TP);
    const bool cbod_total = want(DERIVED_TOTAL_CBOD);
    const bool chla = want(DERIVED_CHLOROPHYLL), tss = want(DERIVED_TSS), atot = want(DERIVED_TOTAL_ALGAE);
    const bool apr = want(DERIVED_ALGAL_PRODUCTION), dosat = want(DERIVED_DO_SATURATION);

    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        const int KT = m.KT(JW);
        m.CURRENT_SURFACE_LAYER = KT;
        const double OMC = m.OM_C_FRACTION(JW);
        const double OMN = m.OM_N_FRACTION(JW);
        const double OMP = m.OM_P_FRACTION(JW);
        const double O2OM = m.OM_DECAY_O2_RATIO(JW);
        const bool salt = m.SALT_WATER(JW) != 0;
        const double* H = column_ptr(m.LAYER_THICKNESS, JW);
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
                double* col[DERIVED_TOTAL_CBOD + 1];
                for (int p = 1; p <= DERIVED_TOTAL_CBOD; ++p) col[p] = column_ptr(D, I, p);
                auto plane = [&col](int p) { return col[p]; };
                auto put = [&col, &want](int p, int K, double v) {
                    if (want(p)) col[p][K] = v;
                };
                const double* ldom = column_ptr(m.LDOM_CONC, I);
                const double* rdom = column_ptr(m.RDOM_CONC, I);
                const double* lpom = column_ptr(m.LPOM_CONC, I);
                const double* rpom = column_ptr(m.RPOM_CONC, I);
                const double* zc = column_ptr(m.ZOOPLANKTON_CONC, I);
                const double* nh4 = column_ptr(m.NH4_CONC, I);
                const double* no3 = column_ptr(m.NO3_CONC, I);
                const double* po4 = column_ptr(m.PO4_CONC, I);
                double* dom_sum = column_ptr(DOM_SUM, I);
                double* pom_sum = column_ptr(POM_SUM, I);

                // Net algal production over the depth of each cell: the surface cell with its
                // actual thickness, the cells below with their nominal thickness.
                if (apr) {
                    double* d = plane(DERIVED_ALGAL_PRODUCTION);
                    for (int j = 1; j <= NA; ++j) {
                        const double* g = column_ptr(m.ALGAL_GROWTH_TERM, I, j);
                        const double* r = column_ptr(m.ALGAL_RESP_TERM, I, j);
                        const double* a = column_ptr(m.ALGAE_CONC, I, j);
                        d[KT] += (g[KT] - r[KT]) * a[KT] * m.SURFACE_THICKNESS_OLD(I) * SECONDS_PER_DAY;
                        for (int K = KT + 1; K <= KB; ++K)
                            d[K] += (g[K] - r[K]) * a[K] * H[K] * SECONDS_PER_DAY;
                    }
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
                    const double dom = ldom[K] + rdom[K];
                    const double pom = lpom[K] + rpom[K];
                    dom_sum[K] = dom;
                    pom_sum[K] = pom;
                    const double zoo = zc[K];

                    double doc = dom * OMC + cbod_c;
                    double poc = pom * OMC + m.ZOO_C_FRACTION * zoo;
                    double total_algae = 0.0, algal_n = 0.0, algal_p = 0.0;
                    for (int j = 1; j <= NA; ++j) {
                        const double a = column_ptr(m.ALGAE_CONC, I, j)[K];
                        poc += a * m.ALGAL_C_FRACTION(j);
                        total_algae += a;
                        algal_n += a * m.ALGAL_N_FRACTION(j);
                        algal_p += a * m.ALGAL_P_FRACTION(j);
                    }
                    if (carbon) {
                        put(DERIVED_DOC, K, doc);
                        put(DERIVED_POC, K, poc);
                        put(DERIVED_TOC, K, doc + poc);
                    }
                    if (atot) plane(DERIVED_TOTAL_ALGAE)[K] = total_algae;
                    if (phosphorus) {
                        const double dop = dom * OMP + cbod_p;
                        const double pop = pom * OMP + algal_p + m.ZOO_P_FRACTION * zoo;
                        const double top = dop + pop;
                        put(DERIVED_DOP, K, dop);
                        put(DERIVED_POP, K, pop);
                        put(DERIVED_TOP, K, top);
                        put(DERIVED_TP, K, top + po4[K]);
                    }
                    if (nitrogen) {
                        const double don = dom * OMN + cbod_n;
                        const double pon = pom * OMN + algal_n + m.ZOO_N_FRACTION * zoo;
                        const double ton = don + pon;
                        put(DERIVED_DON, K, don);
                        put(DERIVED_PON, K, pon);
                        put(DERIVED_TON, K, ton);
                        put(DERIVED_TKN, K, don + pon + nh4[K]);
                        put(DERIVED_TN, K, ton + nh4[K] + no3[K]);
                    }
                    if (cbod_total) plane(DERIVED_TOTAL_CBOD)[K] = (dom + pom + total_algae + zoo) * O2OM + cbod;

                    if (dosat) {
                        const double o2sat =
                            oxygen_saturation(m.T2(K, I), m.DISSOLVED_SOLIDS_CONC(K, I), P, salt);
                        plane(DERIVED_DO_SATURATION)[K] = 100.0 * m.DO_CONC(K, I) / o2sat;
                    }

                    if (chla || tss) {
                        double* dc = plane(DERIVED_CHLOROPHYLL);
                        double* dt = plane(DERIVED_TSS);
                        for (int j = 1; j <= NA; ++j) {
                            const double a = m.ALGAE_CONC(K, I, j);
                            if (chla) dc[K] += a / m.ALGAL_CHLA_RATIO(j);
                            if (tss) dt[K] += a;
                        }
                        if (tss) dt[K] += m.TOTAL_SUSPENDED_SOLIDS(K, I) + pom + zoo;
                    }
                }
            }
            m.CURRENT_SEGMENT = ID + 1;
        }
    }
}

}  // namespace kx
