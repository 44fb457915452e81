#include "scalar_step/constituent_step.hpp"

#include "scalar_step/temperature_step.hpp"
#include "state/model.hpp"
#include "structures/water_body_coupling.hpp"
#include "transport/transport_solver.hpp"

namespace kx {

void constituent_sources(Model& m, WaterBodyCoupling& coupling) {
    const int JW = m.CURRENT_WB;
    const int JB = m.CURRENT_BRANCH;
    const int KT = m.KT(JW);
    const int IU = m.BRANCH_UP_SEGMENT(JB);
    const int ID = m.BRANCH_DOWN_SEGMENT(JB);
    const double rdlt = 1.0 / m.DLT;
    const auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const View<double, 2>& U = m.HORIZONTAL_VELOCITY;

    auto in_this_wb = [&m, JW](int B) {
        return B >= m.WB_FIRST_BRANCH(JW) && B <= m.WB_LAST_BRANCH(JW);
    };
    // Which internal heads exchange mass with their joined segment here (branches joined end to
    // end exchange it through their faces instead).
    bool up_internal = false, dn_internal = false;
    int UHS = 0, JBU = 0, JBD = 0;
    if (m.BRANCH_UP_INTERNAL_HEAD(JB)) {
        UHS = m.BRANCH_UP_JOIN_SEGMENT(JB);
        JBU = m.BRANCH_UP_HEAD_BRANCH(JB);
        up_internal = !(UHS == m.BRANCH_DOWN_SEGMENT(JBU) &&
                        m.BRANCH_DOWN_JOIN_SEGMENT(JBU) == m.BRANCH_INPUT_UP_SEGMENT(JB));
    }
    if (m.BRANCH_DN_INTERNAL_HEAD(JB)) {
        JBD = m.BRANCH_DN_HEAD_BRANCH(JB);
        dn_internal = !(m.BRANCH_DOWN_JOIN_SEGMENT(JB) == m.BRANCH_INPUT_UP_SEGMENT(JBD) &&
                        m.BRANCH_UP_JOIN_SEGMENT(JBD) == ID);
    }

    for (int jc = 1; jc <= m.ACTIVE_CONSTITUENT_COUNT; ++jc) {
        const int JC = m.ACTIVE_CONST_LIST(jc);
        m.CURRENT_CONSTITUENT = JC;
        const View<double, 2> E = m.CONSTITUENT_EXT_SOURCE.slab(JC);
        const View<double, 2> C = m.CONSTITUENT_CONC_OLD.slab(JC);
        const View<double, 2> Cn = m.CONSTITUENT_CONC_NEW.slab(JC);

        // Tributaries and structure inflows; a negative item leaves at each cell's own
        // concentration.
        if (m.INFLOW_ITEMS_PRESENT) {
            for (int j = 1; j <= m.INFLOW_ITEMS_IN_USE; ++j) {
                if (m.INFLOW_ITEM_BRANCH(j) != JB) continue;
                const int I = m.INFLOW_ITEM_SEGMENT(j) > IU ? m.INFLOW_ITEM_SEGMENT(j) : IU;
                const double q = m.QTR(j);
                for (int K = m.INFLOW_ITEM_TOP_LAYER(j); K <= m.INFLOW_ITEM_BOTTOM_LAYER(j); ++K) {
                    const double v = q < 0.0 ? Cn(K, I) : m.CTR(JC, j);
                    E(K, I) += v * q * m.INFLOW_LAYER_FRACTION(K, j);
                }
            }
        }

        if (m.BRANCH_DIST_TRIB_ON(JB)) {
            for (int I = IU; I <= ID; ++I) {
                const double q = m.DIST_TRIB_INFLOW(I);
                const double v = q < 0.0 ? Cn(KT, I) : m.CDT(JC, JB);
                E(KT, I) += v * q;
            }
        }

        if (m.OUTFLOW_ITEMS_PRESENT) {
            for (int j = 1; j <= m.OUTFLOW_ITEMS_IN_USE; ++j) {
                if (m.QWD(j) == 0.0 || m.OUTFLOW_ITEM_BRANCH(j) != JB) continue;
                const int I = m.OUTFLOW_ITEM_SEGMENT(j) > IU ? m.OUTFLOW_ITEM_SEGMENT(j) : IU;
                for (int K = m.OUTFLOW_ZONE_TOP(j); K <= m.OUTFLOW_ZONE_BOTTOM(j); ++K)
                    E(K, I) -= C(K, I) * m.QSW(K, j);
            }
        }

        // Precipitation brings its own concentration; evaporation takes water but no mass.
        if (m.PRECIPITATION_ON(JW)) {
            for (int I = IU; I <= ID; ++I) E(KT, I) += m.PRECIP_CONC(JC, JB) * m.PR(I);
        }

        // Upstream flow boundary: the linked outflow leaves at the first segment's concentration,
        // an external inflow enters at its own, a branch joined end to end exchanges the upwind
        // concentration through its boundary face.
        if (m.BRANCH_UP_FLOW_BC(JB)) {
            const bool link_out = m.BRANCH_UP_LINK_OUTFLOW(JB);
            const bool mutual = m.BRANCH_UP_MUTUAL_JOIN(JB);
            for (int K = KT; K <= KB(IU); ++K) {
                double x;
                if (link_out) {
                    x = m.UP_INFLOW_FRACTION(K, JB) * m.QIN(JB) * C(K, IU);
                } else if (!mutual) {
                    x = m.UP_INFLOW_FRACTION(K, JB) * m.QIN(JB) * m.CIN(JC, JB);
                } else {
                    const double u = U(K, IU - 1);
                    const double A2 =
                        K == KT ? m.SURFACE_FACE_AREA_NEW(IU - 1) : m.INTERFACE_AREA(K, IU - 1);
                    const int c = u >= 0.0 ? IU - 1 : IU;
                    x = u * A2 * C(K, c);
                }
                E(K, IU) += x;
            }
        }

        // Downstream flow boundary: the outflow leaves at the last segment's own concentration.
        if (m.BRANCH_DN_FLOW_BC(JB)) {
            for (int K = KT; K <= KB(ID); ++K) E(K, ID) -= m.QOUT(K, JB) * C(K, ID);
        }

        if (m.BRANCH_UP_HEAD_BC(JB)) {
            for (int K = KT; K <= KB(IU); ++K) {
                const double q = m.UP_HEAD_FLUX_WORK(K, JB);
                const int c = q >= 0.0 ? IU - 1 : IU;
                const double x = C(K, c) * q;
                m.UP_HEAD_MASS_FLUX(K, JC, JB) = x;
                E(K, IU) += x;
            }
        }

        // The joined segment of an upstream internal head gives up the mass that entered the
        // branch through the head in the previous step.
        if (up_internal) {
            if (in_this_wb(JBU)) {
                for (int K = KT; K <= KB(IU); ++K)
                    E(K, UHS) -= m.UP_HEAD_MASS_STEP(K, JC, JB) * rdlt;
            } else {
                coupling.coupled_upstream_head_transport(m, m.CONSTITUENT_CONC.slab(JC), E);
            }
        }

        if (m.BRANCH_DN_HEAD_BC(JB)) {
            for (int K = KT; K <= KB(ID + 1); ++K) {
                const double q = m.DOWN_HEAD_FLUX_WORK(K, JB);
                const int c = q >= 0.0 ? ID : ID + 1;
                const double x = C(K, c) * q;
                m.DOWN_HEAD_MASS_FLUX(K, JC, JB) = x;
                E(K, ID) -= x;
            }
        }

        // The joined segment of a downstream internal head receives the mass that left through
        // the head in the previous step.
        if (dn_internal) {
            if (in_this_wb(JBD)) {
                const int JD = m.BRANCH_DOWN_JOIN_WORK(JB);
                for (int K = KT; K <= KB(ID + 1); ++K)
                    E(K, JD) += m.DOWN_HEAD_MASS_STEP(K, JC, JB) * rdlt;
            } else {
                coupling.coupled_downstream_head_transport(m, m.CONSTITUENT_CONC.slab(JC), E);
            }
        }
    }
}

void constituent_transport(Model& m, TransportSolver& transport) {
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            select_scalar_branch(m, JW, JB);
            transport.transport_constituents(m, transport.coefficients);
        }
    }
}

}  // namespace kx
