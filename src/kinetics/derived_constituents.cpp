#include "kinetics/derived_constituents.hpp"

#include <cmath>

#include "kinetics/kinetic_planes.hpp"
#include "kinetics/rate_multipliers.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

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
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NB = m.BOD_GROUP_COUNT;
    const int L = m.LAYER_COUNT;

    // The accumulated planes hold 0 in every cell outside the active layers of the branches:
    // every cell of the plane is cleared when it is first filled, the inactive cells of a column
    // again whenever its layers move.
    const int accumulated[] = {DERIVED_ALGAL_PRODUCTION, DERIVED_CHLOROPHYLL, DERIVED_TOTAL_ALGAE, DERIVED_TSS};
    for (std::size_t n = 0; n < DERIVED_PLANE_CLEARED.size(); ++n) {
        if (!want(accumulated[n]) || DERIVED_PLANE_CLEARED[n]) continue;
        double* d = plane(m.DERIVED_VALUES, accumulated[n], L);
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            const std::ptrdiff_t c = column_offset(I, L);
            for (int K = 1; K <= L; ++K) d[c + K] = 0.0;
        }
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            CLEARED_TOP(CLEARS_DERIVED_PRODUCTION + static_cast<int>(n), I) = 0;
            CLEARED_BOTTOM(CLEARS_DERIVED_PRODUCTION + static_cast<int>(n), I) = 0;
        }
        DERIVED_PLANE_CLEARED[n] = true;
    }
    const bool w_doc = want(DERIVED_DOC), w_poc = want(DERIVED_POC), w_toc = want(DERIVED_TOC);
    const bool w_don = want(DERIVED_DON), w_pon = want(DERIVED_PON), w_ton = want(DERIVED_TON);
    const bool w_tkn = want(DERIVED_TKN), w_tn = want(DERIVED_TN);
    const bool w_dop = want(DERIVED_DOP), w_pop = want(DERIVED_POP), w_top = want(DERIVED_TOP);
    const bool w_tp = want(DERIVED_TP);
    const bool carbon = w_doc || w_poc || w_toc;
    const bool nitrogen = w_don || w_pon || w_ton || w_tkn || w_tn;
    const bool phosphorus = w_dop || w_pop || w_top || w_tp;
    const bool cbod_total = want(DERIVED_TOTAL_CBOD);
    const bool chla = want(DERIVED_CHLOROPHYLL), tss = want(DERIVED_TSS), atot = want(DERIVED_TOTAL_ALGAE);
    const bool apr = want(DERIVED_ALGAL_PRODUCTION), dosat = want(DERIVED_DO_SATURATION);

    auto& D = m.DERIVED_VALUES;
    double* const p_doc = plane(D, DERIVED_DOC, L);
    double* const p_poc = plane(D, DERIVED_POC, L);
    double* const p_toc = plane(D, DERIVED_TOC, L);
    double* const p_don = plane(D, DERIVED_DON, L);
    double* const p_pon = plane(D, DERIVED_PON, L);
    double* const p_ton = plane(D, DERIVED_TON, L);
    double* const p_tkn = plane(D, DERIVED_TKN, L);
    double* const p_tn = plane(D, DERIVED_TN, L);
    double* const p_dop = plane(D, DERIVED_DOP, L);
    double* const p_pop = plane(D, DERIVED_POP, L);
    double* const p_top = plane(D, DERIVED_TOP, L);
    double* const p_tp = plane(D, DERIVED_TP, L);
    double* const p_apr = plane(D, DERIVED_ALGAL_PRODUCTION, L);
    double* const p_chla = plane(D, DERIVED_CHLOROPHYLL, L);
    double* const p_atot = plane(D, DERIVED_TOTAL_ALGAE, L);
    double* const p_dosat = plane(D, DERIVED_DO_SATURATION, L);
    double* const p_tss = plane(D, DERIVED_TSS, L);
    double* const p_cbod = plane(D, DERIVED_TOTAL_CBOD, L);
    const double* const ldom = plane(m.LDOM_CONC, L);
    const double* const rdom = plane(m.RDOM_CONC, L);
    const double* const lpom = plane(m.LPOM_CONC, L);
    const double* const rpom = plane(m.RPOM_CONC, L);
    const double* const zc = plane(m.ZOOPLANKTON_CONC, L);
    const double* const nh4 = plane(m.NH4_CONC, L);
    const double* const no3 = plane(m.NO3_CONC, L);
    const double* const po4 = plane(m.PO4_CONC, L);
    const double* const solids = plane(m.TOTAL_SUSPENDED_SOLIDS, L);
    const double* const T2 = plane(m.T2, L);
    const double* const salinity = plane(m.DISSOLVED_SOLIDS_CONC, L);
    const double* const DOc = plane(m.DO_CONC, L);
    double* const dom_sum = plane(DOM_SUM, L);
    double* const pom_sum = plane(POM_SUM, L);
    const auto algae = group_planes(m.ALGAE_CONC, L);
    const auto growth_term = group_planes(m.ALGAL_GROWTH_TERM, L);
    const auto resp_term = group_planes(m.ALGAL_RESP_TERM, L);
    const auto bod = group_planes(m.BOD_CONC, L);
    const double zoo_c = m.ZOO_C_FRACTION, zoo_n = m.ZOO_N_FRACTION, zoo_p = m.ZOO_P_FRACTION;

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
                const std::ptrdiff_t c = column_offset(I, L);
                const bool accumulated_on[] = {apr, chla, atot, tss};
                double* const accumulated_plane[] = {p_apr, p_chla, p_atot, p_tss};
                for (int n = 0; n < 4; ++n) {
                    if (!accumulated_on[n]) continue;
                    clear_inactive({accumulated_plane[n]}, c, KT, KB, L, CLEARED_TOP(CLEARS_DERIVED_PRODUCTION + n, I),
                                   CLEARED_BOTTOM(CLEARS_DERIVED_PRODUCTION + n, I));
                }

                // Net algal production over the depth of each cell: the surface cell with its
                // actual thickness, the cells below with their nominal thickness.
                if (apr) {
                    const double H_surface = m.SURFACE_THICKNESS_OLD(I);
                    for (int K = KT; K <= KB; ++K) {
                        const std::ptrdiff_t n = c + K;
                        const double thickness = K == KT ? H_surface : H[K];
                        double d = 0.0;
                        for (int j = 1; j <= NA; ++j)
                            d += (growth_term.at(j)[n] - resp_term.at(j)[n]) * algae.at(j)[n] * thickness *
                                 SECONDS_PER_DAY;
                        p_apr[n] = d;
                    }
                }

                for (int K = KT; K <= KB; ++K) {
                    const std::ptrdiff_t n = c + K;
                    double cbod_c = 0.0, cbod_n = 0.0, cbod_p = 0.0, cbod = 0.0;
                    for (int b = 1; b <= NB; ++b) {
                        const double v = bod.at(b)[n];
                        cbod_c += v * m.CBOD_C_RATIO(b);
                        cbod_n += v * m.CBOD_N_RATIO(b);
                        cbod_p += v * m.CBOD_P_RATIO(b);
                        cbod += v;
                    }
                    const double dom = ldom[n] + rdom[n];
                    const double pom = lpom[n] + rpom[n];
                    dom_sum[n] = dom;
                    pom_sum[n] = pom;
                    const double zoo = zc[n];

                    double poc = pom * OMC + zoo_c * zoo;
                    double total_algae = 0.0, algal_n = 0.0, algal_p = 0.0, chlorophyll = 0.0;
                    for (int j = 1; j <= NA; ++j) {
                        const double a = algae.at(j)[n];
                        poc += a * m.ALGAL_C_FRACTION(j);
                        total_algae += a;
                        algal_n += a * m.ALGAL_N_FRACTION(j);
                        algal_p += a * m.ALGAL_P_FRACTION(j);
                        if (chla) chlorophyll += a / m.ALGAL_CHLA_RATIO(j);
                    }
                    if (carbon) {
                        const double doc = dom * OMC + cbod_c;
                        if (w_doc) p_doc[n] = doc;
                        if (w_poc) p_poc[n] = poc;
                        if (w_toc) p_toc[n] = doc + poc;
                    }
                    if (atot) p_atot[n] = total_algae;
                    if (phosphorus) {
                        const double dop = dom * OMP + cbod_p;
                        const double pop = pom * OMP + algal_p + zoo_p * zoo;
                        const double top = dop + pop;
                        if (w_dop) p_dop[n] = dop;
                        if (w_pop) p_pop[n] = pop;
                        if (w_top) p_top[n] = top;
                        if (w_tp) p_tp[n] = top + po4[n];
                    }
                    if (nitrogen) {
                        const double don = dom * OMN + cbod_n;
                        const double pon = pom * OMN + algal_n + zoo_n * zoo;
                        const double ton = don + pon;
                        if (w_don) p_don[n] = don;
                        if (w_pon) p_pon[n] = pon;
                        if (w_ton) p_ton[n] = ton;
                        if (w_tkn) p_tkn[n] = don + pon + nh4[n];
                        if (w_tn) p_tn[n] = ton + nh4[n] + no3[n];
                    }
                    if (cbod_total) p_cbod[n] = (dom + pom + total_algae + zoo) * O2OM + cbod;

                    if (dosat) {
                        const double o2sat = oxygen_saturation(T2[n], salinity[n], P, salt);
                        p_dosat[n] = 100.0 * DOc[n] / o2sat;
                    }

                    if (chla) p_chla[n] = chlorophyll;
                    if (tss) p_tss[n] = total_algae + (solids[n] + pom + zoo);
                }
            }
            m.CURRENT_SEGMENT = ID + 1;
        }
    }
}

}  // namespace kx
