/*
 * Picks the bottom layer of a branch's new boundary column and moves single cells out of or into
 * the branch's heat and mass integrals. Both transfers read T2 and CONSTITUENT_CONC_NEW, so a cell
 * must be taken out before those are cleared or overwritten.
 */
#include "grid/head_segments.hpp"

#include <algorithm>

namespace kx {

void set_upstream_boundary_bottom(Model& m, int JW, int JB, int C) {
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& EL = m.LAYER_TOP_ELEVATION;
    if (m.BRANCH_UP_EXTERNAL_HEAD(JB)) {
        KB(C - 1) = KB(C);
        return;
    }
    if (!m.BRANCH_UP_INTERNAL_HEAD(JB)) return;
    const int J = m.BRANCH_UP_HEAD_BRANCH(JB);
    const int S = m.BRANCH_UP_JOIN_SEGMENT(JB);
    const bool same_water_body = m.WB_FIRST_BRANCH(JW) <= J && J <= m.WB_LAST_BRANCH(JW);
    if (same_water_body || KB(S) < 1 || KB(C) < 1) {
        KB(C - 1) = std::min(KB(C), KB(S));
        return;
    }
    const double E = EL(KB(S), S);  // top of the joined segment's bottom layer [m]
    // With KT = 2, tops of 10, 8 and 6 m, E = 7 and KB(C) = 6, the scan stops at layer 4.
    for (int K = m.KT(JW); K < KB(C); ++K) {
        if (EL(K, C) <= E) {
            KB(C - 1) = K;
            return;
        }
    }
    KB(C - 1) = KB(C);
}

void take_cell_out_of_balances(Model& m, int JB, int K, int I, double V) {
    m.BRANCH_HEAT_CONTENT(JB) -= m.T2(K, I) * V;
    for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
        const int JC = m.ACTIVE_CONST_LIST(j);
        // The kinetic rate is per volume, the external source per cell: V = 10, DLT = 2, rate 0.1,
        // source 3 and concentration 5 add 8 - 50 = -42.
        m.CMBRT(JC, JB) += m.DLT * (V * m.CONSTITUENT_KIN_RATE(K, I, JC) +
                                    m.CONSTITUENT_EXT_SOURCE(K, I, JC)) -
                           V * m.CONSTITUENT_CONC_NEW(K, I, JC);
    }
}

void bring_cell_into_balances(Model& m, int JB, int K, int I, double V) {
    m.BRANCH_HEAT_CONTENT(JB) += m.T2(K, I) * V;
    for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
        const int JC = m.ACTIVE_CONST_LIST(j);
        m.CMBRT(JC, JB) += V * m.CONSTITUENT_CONC_NEW(K, I, JC);
    }
}

}  // namespace kx
