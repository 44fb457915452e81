/*
 * Fills the planes of DERIVED_VALUES by summing the transported constituents of each active cell,
 * weighted by stoichiometric fractions. A DerivedSelection says which planes are wanted, and the
 * main pass walks water bodies, branches and segments, working on one layer column at a time. In
 * each column the dissolved and particulate organic matter sums come first, because the carbon,
 * phosphorus, nitrogen, CBOD and solids blocks all build on them. Group sums go through shared
 * scratch columns, so calls must not overlap in time. Four planes also carry clearing records that
 * persist between calls and keep their inactive cells at 0.
 */
#include "kinetics/derived_constituents.hpp"

#include <cmath>
#include <type_traits>

#include "common/loop_hints.hpp"
#include "kinetics/kinetic_planes.hpp"
#include "kinetics/rate_multipliers.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

// Sets every entry and then takes entry 0 back out, since plane numbers start at 1.
DerivedSelection DerivedSelection::all() {
    DerivedSelection s;
    s.plane.fill(true);
    s.plane[0] = false;
    return s;
}

// Forms the union over the water bodies: a plane switched on in just one of them is selected for
// the whole grid, because the selection has no water body index.
DerivedSelection DerivedSelection::printed(const Model& m) {
    DerivedSelection s;
    for (int w = 1; w <= m.WB_COUNT; ++w)
        for (int d = 1; d <= DERIVED_TOTAL_CBOD; ++d)
            if (m.DERIVED_PRINT_ON(d, w)) s.plane[static_cast<std::size_t>(d)] = true;
    return s;
}

void WaterQualityKinetics::derived_constituents(Model& m) { derived_constituents(m, DerivedSelection::all()); }

// Besides the planes, this overwrites the CURRENT_* fields of the model, ALTITUDE_PRESSURE_RATIO
// and the active cells of DOM_SUM and POM_SUM, whatever is selected. Only layers KT to KB of a
// column are computed; a plane that is not wanted gets no new values.
void WaterQualityKinetics::derived_constituents(Model& m, const DerivedSelection& want) {
    const int NA = m.ALGAL_GROUP_COUNT;
    const int NB = m.BOD_GROUP_COUNT;
    const int L = m.LAYER_COUNT;

    // The accumulated planes hold 0 in every cell outside the active layers of the branches:
    // every cell of the plane is cleared when it is first filled, the inactive cells of a column
    // again whenever its layers move.
    const int accumulated[] = {DERIVED_ALGAL_PRODUCTION, DERIVED_CHLOROPHYLL, DERIVED_TOTAL_ALGAE, DERIVED_TSS};
    // Index n links accumulated[], DERIVED_PLANE_CLEARED and the records at
    // CLEARS_DERIVED_PRODUCTION + n, so all must keep the same order. The flag is per plane, so
    // one first wanted at a later step is cleared at that step.
    for (std::size_t n = 0; n < DERIVED_PLANE_CLEARED.size(); ++n) {
        if (!want(accumulated[n]) || DERIVED_PLANE_CLEARED[n]) continue;
        double* d = plane(m.DERIVED_VALUES, accumulated[n], L);
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            const std::ptrdiff_t c = column_offset(I, L);
            for (int K = 1; K <= L; ++K) d[c + K] = 0.0;
        }
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            // A top of 0 means that no filled layers are on record for this column; the head
            // segment loop below relies on it to skip the column.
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
    // One wanted member is enough to run the whole block of its element, as the members share
    // their partial sums; the w_ flags then decide which results are stored.
    const bool carbon = w_doc || w_poc || w_toc;
    const bool nitrogen = w_don || w_pon || w_ton || w_tkn || w_tn;
    const bool phosphorus = w_dop || w_pop || w_top || w_tp;
    const bool cbod_total = want(DERIVED_TOTAL_CBOD);
    const bool chla = want(DERIVED_CHLOROPHYLL), tss = want(DERIVED_TSS), atot = want(DERIVED_TOTAL_ALGAE);
    const bool apr = want(DERIVED_ALGAL_PRODUCTION), dosat = want(DERIVED_DO_SATURATION);

    auto& D = m.DERIVED_VALUES;
    // The pointers are formed for all planes, wanted or not; each is written only under its own
    // flag.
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
    // The column scratch (one layer column per sum) and the zero column, never written.
    double* scratch[DERIVED_SCRATCH_SUMS];
    // Columns are numbered from 1 and scratch[] from 0. Each sum has a fixed slot: 0 total algae,
    // 1 and 2 carbon, 3 and 4 phosphorus, 5 and 6 nitrogen, 7 CBOD. Slot 0 must survive until the
    // solids block at the end of the column, so no other block may reuse it.
    for (int j = 1; j <= DERIVED_SCRATCH_SUMS; ++j) scratch[j - 1] = column_ptr(DERIVED_COLUMN, j);
    const double* const zero = column_ptr(DERIVED_COLUMN, DERIVED_SCRATCH_SUMS + 1);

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

            // Computed once per branch and used for the oxygen saturation of all its cells; after
            // the call the model holds the value of the last branch.
            m.ALTITUDE_PRESSURE_RATIO = branch_altitude_pressure_ratio(m, JW, JB);
            const double P = m.ALTITUDE_PRESSURE_RATIO;

            // Head segments that a falling surface took out of the branch: the accumulated
            // planes of a column filled before it left are cleared once, over the layers it
            // held then (the cells outside them are 0 already); it is filled again from its
            // first step back in the branch.
            for (int I = m.BRANCH_INPUT_UP_SEGMENT(JB); I < IU; ++I) {
                const std::ptrdiff_t c = column_offset(I, L);
                // All four planes are treated whether or not they are wanted now, so values from
                // an earlier call with a wider selection do not linger in a column that has left
                // the branch.
                for (int n = 0; n < 4; ++n) {
                    // References into the records: setting them to 0 below is what makes the
                    // clearing happen once.
                    int& top = CLEARED_TOP(CLEARS_DERIVED_PRODUCTION + n, I);
                    int& bottom = CLEARED_BOTTOM(CLEARS_DERIVED_PRODUCTION + n, I);
                    if (top == 0) continue;
                    double* const p = plane(m.DERIVED_VALUES, accumulated[n], L);
                    for (int K = top; K <= bottom; ++K) p[c + K] = 0.0;
                    top = 0;
                    bottom = 0;
                }
            }

            for (int I = IU; I <= ID; ++I) {
                m.CURRENT_SEGMENT = I;
                const int KB = m.SEGMENT_BOTTOM_LAYER(I);
                const std::ptrdiff_t c = column_offset(I, L);
                // Same order as accumulated[], since n also picks the clearing record. The
                // clearing comes before the blocks below write the active layers.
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
                    // For example, growth 2.0e-5 and respiration 0.5e-5 per second, 2 g m-3 of
                    // algae and a cell 1.5 m thick give 1.5e-5 * 2 * 1.5 * 86400 = 3.888 g m-2
                    // day-1. The result is negative where respiration exceeds growth, and 0
                    // without algal groups.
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

                // The column's sums, element-wise over its active layers, each value with the
                // operations of a cell-by-cell pass in the same order; sums over the groups are
                // formed group by group, from 0, and read as the zero column without groups.
                const double* const ldom_c = ldom + c;
                const double* const rdom_c = rdom + c;
                const double* const lpom_c = lpom + c;
                const double* const rpom_c = rpom + c;
                double* const dom = dom_sum + c;
                double* const pom = pom_sum + c;
                // The hint asks the compiler to disregard assumed dependences between iterations,
                // so the columns written in such a loop must not overlap, at shifted layers, those
                // it reads.
                KX_IVDEP
                for (int K = KT; K <= KB; ++K) {
                    dom[K] = ldom_c[K] + rdom_c[K];
                    pom[K] = lpom_c[K] + rpom_c[K];
                }
                const double* const zoo = zc + c;
                // 0 + t(1, K) + t(2, K) + ... into s, or the zero column without groups; term_of(g)
                // gives the term of group g as a function of the layer.
                const auto sum_over = [&](int groups, double* s, auto term_of) -> const double* {
                    if (groups < 1) return zero;
                    const auto first = term_of(1);
                    KX_IVDEP
                    for (int K = KT; K <= KB; ++K) s[K] = 0.0 + first(K);
                    for (int g = 2; g <= groups; ++g) {
                        const auto term = term_of(g);
                        KX_IVDEP
                        for (int K = KT; K <= KB; ++K) s[K] += term(K);
                    }
                    return s;
                };
                // Returns a function of the group, which in turn returns a function of the layer.
                // The outer one refers to groups and factor, which must outlive it; the inner one
                // copies the column pointer and the factor, so the layer loop does no lookups.
                const auto weighted = [&](const GroupPlanes<double>& groups, const Array<double, 1>& factor) {
                    return [&, c](int g) {
                        const double* const a = groups.at(g) + c;
                        const double f = factor(g);
                        return [a, f](int K) { return a[K] * f; };
                    };
                };
                const auto algal_sum = [&](double* s, const Array<double, 1>& fraction) {
                    return sum_over(NA, s, weighted(algae, fraction));
                };
                const auto cbod_sum = [&](double* s, const Array<double, 1>& ratio) {
                    return sum_over(NB, s, weighted(bod, ratio));
                };
                const auto plain = [&](const GroupPlanes<double>& groups) {
                    return [&, c](int g) {
                        const double* const a = groups.at(g) + c;
                        return [a](int K) { return a[K]; };
                    };
                };
                // Stays on the zero column unless one of its three readers is wanted, so the
                // pointer is valid in every case.
                const double* total_algae = zero;
                if (atot || cbod_total || tss)
                    total_algae = sum_over(NA, scratch[0], plain(algae));
                if (carbon) {
                    const double* const cbod_c = cbod_sum(scratch[1], m.CBOD_C_RATIO);
                    double* const poc = scratch[2];
                    // Detritus and zooplankton go in first and the algal groups are added one by
                    // one, unlike phosphorus and nitrogen, where the algal sum is formed
                    // separately. Changing the order can change the last digits.
                    for (int K = KT; K <= KB; ++K) poc[K] = pom[K] * OMC + zoo_c * zoo[K];
                    for (int j = 1; j <= NA; ++j) {
                        const double* const a = algae.at(j) + c;
                        const double f = m.ALGAL_C_FRACTION(j);
                        KX_IVDEP
                        for (int K = KT; K <= KB; ++K) poc[K] += a[K] * f;
                    }
                    double* const doc_p = p_doc + c;
                    double* const poc_p = p_poc + c;
                    double* const toc_p = p_toc + c;
                    KX_IVDEP
                    for (int K = KT; K <= KB; ++K) {
                        // With OMC 0.5, dom 4 and a CBOD share of 0.3, doc is 2.3; if poc is 1.55,
                        // toc is 3.85.
                        const double doc = dom[K] * OMC + cbod_c[K];
                        if (w_doc) doc_p[K] = doc;
                        if (w_poc) poc_p[K] = poc[K];
                        if (w_toc) toc_p[K] = doc + poc[K];
                    }
                }
                if (atot) {
                    double* const atot_p = p_atot + c;
                    for (int K = KT; K <= KB; ++K) atot_p[K] = total_algae[K];
                }
                if (phosphorus) {
                    const double* const cbod_p = cbod_sum(scratch[3], m.CBOD_P_RATIO);
                    // With one algal group and total phosphorus alone, its share comes in the loop.
                    const bool tp_alone = w_tp && !w_dop && !w_pop && !w_top;
                    // The null pointer is allowed only because the branch for this same condition
                    // below does not read algal_p. The two conditions must change together.
                    const double* const algal_p =
                        tp_alone && NA == 1 ? nullptr : algal_sum(scratch[4], m.ALGAL_P_FRACTION);
                    const double* const po4_c = po4 + c;
                    double* const dop_p = p_dop + c;
                    double* const pop_p = p_pop + c;
                    double* const top_p = p_top + c;
                    double* const tp_p = p_tp + c;
                    // Passing std::true_type makes the four tests constant, leaving a loop without
                    // branches when everything is wanted; std::false_type tests the flags at run
                    // time.
                    const auto loop = [&](auto all_wanted) {
                        KX_IVDEP
                        for (int K = KT; K <= KB; ++K) {
                            const double dop = dom[K] * OMP + cbod_p[K];
                            const double pop = pom[K] * OMP + algal_p[K] + zoo_p * zoo[K];
                            const double top = dop + pop;
                            if (decltype(all_wanted)::value || w_dop) dop_p[K] = dop;
                            if (decltype(all_wanted)::value || w_pop) pop_p[K] = pop;
                            if (decltype(all_wanted)::value || w_top) top_p[K] = top;
                            if (decltype(all_wanted)::value || w_tp) tp_p[K] = top + po4_c[K];
                        }
                    };
                    if (tp_alone && NA == 1) {
                        const double* const a1 = algae.first + c;
                        const double f1 = m.ALGAL_P_FRACTION(1);
                        KX_IVDEP
                        for (int K = KT; K <= KB; ++K) {
                            const double dop = dom[K] * OMP + cbod_p[K];
                            // The bracketed term equals what algal_sum would give for one group,
                            // including the start from 0.0, so this shortcut yields the same value
                            // as the general path.
                            const double pop = pom[K] * OMP + (0.0 + a1[K] * f1) + zoo_p * zoo[K];
                            tp_p[K] = dop + pop + po4_c[K];
                        }
                    } else if (tp_alone) {
                        KX_IVDEP
                        for (int K = KT; K <= KB; ++K) {
                            const double dop = dom[K] * OMP + cbod_p[K];
                            const double pop = pom[K] * OMP + algal_p[K] + zoo_p * zoo[K];
                            // Evaluated from left to right, this is (dop + pop) + po4, the same
                            // order as top + po4 in the general loop, so the total does not depend
                            // on which other planes are wanted.
                            tp_p[K] = dop + pop + po4_c[K];
                        }
                    } else if (w_dop && w_pop && w_top && w_tp) {
                        loop(std::true_type{});
                    } else {
                        loop(std::false_type{});
                    }
                }
                if (nitrogen) {
                    const double* const cbod_n = cbod_sum(scratch[5], m.CBOD_N_RATIO);
                    // With one algal group and total nitrogen alone, its share comes in the loop.
                    const bool tn_alone = w_tn && !w_don && !w_pon && !w_ton && !w_tkn;
                    // Null under the same terms as algal_p: the single-group branch below must
                    // stay the only one taken in that case.
                    const double* const algal_n =
                        tn_alone && NA == 1 ? nullptr : algal_sum(scratch[6], m.ALGAL_N_FRACTION);
                    const double* const nh4_c = nh4 + c;
                    const double* const no3_c = no3 + c;
                    double* const don_p = p_don + c;
                    double* const pon_p = p_pon + c;
                    double* const ton_p = p_ton + c;
                    double* const tkn_p = p_tkn + c;
                    double* const tn_p = p_tn + c;
                    const auto loop = [&](auto all_wanted) {
                        KX_IVDEP
                        for (int K = KT; K <= KB; ++K) {
                            const double don = dom[K] * OMN + cbod_n[K];
                            const double pon = pom[K] * OMN + algal_n[K] + zoo_n * zoo[K];
                            const double ton = don + pon;
                            if (decltype(all_wanted)::value || w_don) don_p[K] = don;
                            if (decltype(all_wanted)::value || w_pon) pon_p[K] = pon;
                            if (decltype(all_wanted)::value || w_ton) ton_p[K] = ton;
                            // With don 0.3, pon 0.2, ammonium 0.1 and nitrate 0.4, ton is 0.5, tkn
                            // 0.6 and tn 1.0. Nitrate enters only the last.
                            if (decltype(all_wanted)::value || w_tkn) tkn_p[K] = don + pon + nh4_c[K];
                            if (decltype(all_wanted)::value || w_tn) tn_p[K] = ton + nh4_c[K] + no3_c[K];
                        }
                    };
                    if (tn_alone && NA == 1) {
                        const double* const a1 = algae.first + c;
                        const double f1 = m.ALGAL_N_FRACTION(1);
                        KX_IVDEP
                        for (int K = KT; K <= KB; ++K) {
                            const double don = dom[K] * OMN + cbod_n[K];
                            const double pon = pom[K] * OMN + (0.0 + a1[K] * f1) + zoo_n * zoo[K];
                            tn_p[K] = don + pon + nh4_c[K] + no3_c[K];
                        }
                    } else if (tn_alone) {
                        KX_IVDEP
                        for (int K = KT; K <= KB; ++K) {
                            const double don = dom[K] * OMN + cbod_n[K];
                            const double pon = pom[K] * OMN + algal_n[K] + zoo_n * zoo[K];
                            tn_p[K] = don + pon + nh4_c[K] + no3_c[K];
                        }
                    } else if (w_don && w_pon && w_ton && w_tkn && w_tn) {
                        loop(std::true_type{});
                    } else {
                        loop(std::false_type{});
                    }
                }
                if (cbod_total) {
                    // Organic matter is converted to oxygen demand by O2OM, while the BOD groups
                    // are added unconverted. For example, 4.5 g m-3 of organic matter at a ratio
                    // of 1.4 plus 1.2 of BOD gives 7.5.
                    const double* const cbod = sum_over(NB, scratch[7], plain(bod));
                    double* const cbod_t = p_cbod + c;
                    KX_IVDEP
                    for (int K = KT; K <= KB; ++K)
                        cbod_t[K] = (dom[K] + pom[K] + total_algae[K] + zoo[K]) * O2OM + cbod[K];
                }
                if (dosat) {
                    for (int K = KT; K <= KB; ++K) {
                        const std::ptrdiff_t n = c + K;
                        // Saturation depends on the cell's temperature and dissolved solids, the
                        // branch pressure ratio and the water body's salt water flag. Oxygen of
                        // 7.2 against a saturation of 9.0 gives 80; values above 100 are kept, not
                        // capped.
                        const double o2sat = oxygen_saturation(T2[n], salinity[n], P, salt);
                        p_dosat[n] = 100.0 * DOc[n] / o2sat;
                    }
                }
                if (chla) {
                    double* const chla_p = p_chla + c;
                    // The sum below goes straight into the plane and its returned pointer is
                    // dropped. Without groups sum_over would write nothing, so the zeros are
                    // stored here.
                    if (NA < 1) {
                        for (int K = KT; K <= KB; ++K) chla_p[K] = 0.0;
                    } else {
                        sum_over(NA, chla_p, [&](int j) {
                            const double* const a = algae.at(j) + c;
                            // The ratio divides, so a larger one means less chlorophyll: algae of
                            // 2 at a ratio of 0.1 give 20. It must be nonzero for every group.
                            const double r = m.ALGAL_CHLA_RATIO(j);
                            return [a, r](int K) { return a[K] / r; };
                        });
                    }
                }
                if (tss) {
                    const double* const solids_c = solids + c;
                    double* const tss_p = p_tss + c;
                    KX_IVDEP
                    for (int K = KT; K <= KB; ++K) tss_p[K] = total_algae[K] + (solids_c[K] + pom[K] + zoo[K]);
                }
            }
            // Leaves the segment one past the end of the branch, as a loop counter stands after
            // its last pass.
            m.CURRENT_SEGMENT = ID + 1;
        }
    }
}

}  // namespace kx
