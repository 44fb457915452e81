#include "scalar_step/temperature_step.hpp"

#include "state/model.hpp"
#include "structures/water_body_coupling.hpp"
#include "transport/transport_solver.hpp"

namespace kx {

void select_scalar_branch(Model& m, int JW, int JB) {
    m.CURRENT_WB = JW;
    m.CURRENT_SURFACE_LAYER = m.KT(JW);
    m.CURRENT_BRANCH = JB;
    m.CURRENT_FIRST_SEGMENT = m.BRANCH_UP_SEGMENT(JB);
    m.CURRENT_LAST_SEGMENT = m.BRANCH_DOWN_SEGMENT(JB);
}

void temperature_sources(Model& m, WaterBodyCoupling& coupling) {
    const int JW = m.CURRENT_WB;
    const int JB = m.CURRENT_BRANCH;
    const int KT = m.KT(JW);
    const int IU = m.BRANCH_UP_SEGMENT(JB);
    const int ID = m.BRANCH_DOWN_SEGMENT(JB);
    const double DLT = m.DLT;
    const auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const View<double, 2>& T = m.TEMPERATURE;
    auto& HS = m.HEAT_SOURCE;

    // Evaporation takes water at the surface cell's temperature.
    if (m.EVAPORATION_ON(JW)) {
        for (int I = IU; I <= ID; ++I) {
            const double h = -m.SEGMENT_EVAPORATION(I) * T(KT, I);
            HS(KT, I) += h;
            m.EVAP_HEAT_SUM(JB) += h * DLT;
            m.VOLEV(JB) -= DLT * m.SEGMENT_EVAPORATION(I);
        }
    }

    if (m.PRECIPITATION_ON(JW)) {
        for (int I = IU; I <= ID; ++I) {
            const double h = m.PRECIP_TEMP(JB) * m.PR(I);
            HS(KT, I) += h;
            m.PRECIP_HEAT_SUM(JB) += h * DLT;
            m.PRECIP_VOLUME_SUM(JB) += DLT * m.PR(I);
        }
    }

    // Tributaries and structure inflows; an item upstream of the branch's current first segment
    // enters that segment, and a negative item leaves at each cell's own temperature.
    if (m.INFLOW_ITEMS_PRESENT) {
        for (int j = 1; j <= m.INFLOW_ITEMS_IN_USE; ++j) {
            if (m.INFLOW_ITEM_BRANCH(j) != JB) continue;
            const int I = m.INFLOW_ITEM_SEGMENT(j) > IU ? m.INFLOW_ITEM_SEGMENT(j) : IU;
            const double q = m.QTR(j);
            for (int K = m.INFLOW_ITEM_TOP_LAYER(j); K <= m.INFLOW_ITEM_BOTTOM_LAYER(j); ++K) {
                const double v = q < 0.0 ? T(K, I) : m.TTR(j);
                const double h = v * q * m.INFLOW_LAYER_FRACTION(K, j);
                HS(K, I) += h;
                m.TRIB_HEAT_SUM(JB) += h * DLT;
            }
            m.TRIB_VOLUME_SUM(JB) += DLT * q;
        }
    }

    if (m.BRANCH_DIST_TRIB_ON(JB)) {
        for (int I = IU; I <= ID; ++I) {
            const double q = m.DIST_TRIB_INFLOW(I);
            const double v = q < 0.0 ? T(KT, I) : m.TDTR(JB);
            const double h = v * q;
            HS(KT, I) += h;
            m.DIST_TRIB_HEAT_SUM(JB) += h * DLT;
            m.DIST_TRIB_VOLUME_SUM(JB) += DLT * q;
        }
    }

    // Withdrawals and structure draw-offs leave at the temperature of the cells they draw from.
    if (m.OUTFLOW_ITEMS_PRESENT) {
        for (int j = 1; j <= m.OUTFLOW_ITEMS_IN_USE; ++j) {
            if (m.QWD(j) == 0.0 || m.OUTFLOW_ITEM_BRANCH(j) != JB) continue;
            const int I = m.OUTFLOW_ITEM_SEGMENT(j) > IU ? m.OUTFLOW_ITEM_SEGMENT(j) : IU;
            for (int K = m.OUTFLOW_ZONE_TOP(j); K <= m.OUTFLOW_ZONE_BOTTOM(j); ++K) {
                const double h = -T(K, I) * m.QSW(K, j);
                HS(K, I) += h;
                m.WITHDRAWAL_HEAT_SUM(JB) += h * DLT;
            }
            m.WITHDRAWAL_VOLUME_SUM(JB) -= DLT * m.QWD(j);
        }
    }

    // Upstream flow boundary: the linked outflow leaves at the first segment's temperature, an
    // external inflow enters at its own, and a branch joined end to end exchanges the upwind
    // temperature through its boundary face.
    if (m.BRANCH_UP_FLOW_BC(JB)) {
        const bool link_out = m.BRANCH_UP_LINK_OUTFLOW(JB);
        const bool mutual = m.BRANCH_UP_MUTUAL_JOIN(JB);
        const View<double, 2>& U = m.HORIZONTAL_VELOCITY;
        for (int K = KT; K <= KB(IU); ++K) {
            double h;
            if (link_out) {
                h = m.UP_INFLOW_FRACTION(K, JB) * m.QIN(JB) * T(K, IU);
            } else if (!mutual) {
                h = m.UP_INFLOW_FRACTION(K, JB) * m.QIN(JB) * m.TIN(JB);
            } else {
                const double u = U(K, IU - 1);
                const double A2 =
                    K == KT ? m.SURFACE_FACE_AREA_NEW(IU - 1) : m.INTERFACE_AREA(K, IU - 1);
                const int c = u >= 0.0 ? IU - 1 : IU;
                h = u * A2 * m.T2(K, c);
            }
            HS(K, IU) += h;
            m.INFLOW_HEAT_SUM(JB) += h * DLT;
        }
        m.INFLOW_VOLUME_SUM(JB) += DLT * m.QIN(JB);
    }

    // Downstream flow boundary: the outflow leaves at the temperature of the boundary column.
    if (m.BRANCH_DN_FLOW_BC(JB)) {
        for (int K = KT; K <= KB(ID); ++K) {
            const double h = -m.QOUT(K, JB) * T(K, ID + 1);
            HS(K, ID) += h;
            m.OUTFLOW_HEAT_SUM(JB) += h * DLT;
            m.OUTFLOW_VOLUME_SUM(JB) -= DLT * m.QOUT(K, JB);
        }
    }

    auto in_this_wb = [&m, JW](int B) {
        return B >= m.WB_FIRST_BRANCH(JW) && B <= m.WB_LAST_BRANCH(JW);
    };
    const double rdlt = 1.0 / DLT;

    // Upstream head: the upwind temperature times the flow through the head face.
    if (m.BRANCH_UP_HEAD_BC(JB)) {
        for (int K = KT; K <= KB(IU); ++K) {
            const double q = m.UP_HEAD_FLUX_WORK(K, JB);
            const int c = q >= 0.0 ? IU - 1 : IU;
            const double h = T(K, c) * q;
            m.UP_HEAD_HEAT_FLUX(K, JB) = h;
            HS(K, IU) += h;
            m.UP_HEAD_HEAT_SUM(JB) += h * DLT;
            m.UP_HEAD_VOLUME_SUM(JB) += DLT * q;
        }
    }

    // Upstream internal head: the joined segment gives up, spread over this step, the heat that
    // entered the branch through its head in the previous step. Branches joined end to end
    // exchange heat through the flow boundary instead.
    if (m.BRANCH_UP_INTERNAL_HEAD(JB)) {
        const int UHS = m.BRANCH_UP_JOIN_SEGMENT(JB);
        const int JBU = m.BRANCH_UP_HEAD_BRANCH(JB);
        const bool end_to_end = UHS == m.BRANCH_DOWN_SEGMENT(JBU) &&
                                m.BRANCH_DOWN_JOIN_SEGMENT(JBU) == m.BRANCH_INPUT_UP_SEGMENT(JB);
        if (!end_to_end) {
            if (in_this_wb(JBU)) {
                for (int K = KT; K <= KB(IU - 1); ++K)
                    HS(K, UHS) -= m.UP_HEAD_HEAT_STEP(K, JB) * rdlt;
            } else {
                coupling.coupled_upstream_head_transport(m, m.TEMPERATURE, m.HEAT_SOURCE.view());
            }
            for (int K = KT; K <= KB(IU - 1); ++K) {
                m.UP_HEAD_HEAT_SUM(JBU) -= m.UP_HEAD_HEAT_STEP(K, JB);
                m.UP_HEAD_VOLUME_SUM(JBU) -= m.UP_HEAD_FLOW(K, JB);
            }
        }
    }

    // Downstream head: the upwind temperature times the flow out through the head face.
    if (m.BRANCH_DN_HEAD_BC(JB)) {
        for (int K = KT; K <= KB(ID + 1); ++K) {
            const double q = m.DOWN_HEAD_FLUX_WORK(K, JB);
            const int c = q >= 0.0 ? ID : ID + 1;
            const double h = T(K, c) * q;
            m.DOWN_HEAD_HEAT_FLUX(K, JB) = h;
            HS(K, ID) -= h;
            m.DOWN_HEAD_HEAT_SUM(JB) -= DLT * h;
            m.DOWN_HEAD_VOLUME_SUM(JB) -= DLT * q;
        }
    }

    // Downstream internal head: the joined segment receives the heat that left through the head
    // in the previous step.
    if (m.BRANCH_DN_INTERNAL_HEAD(JB)) {
        const int JBD = m.BRANCH_DN_HEAD_BRANCH(JB);
        const bool end_to_end = m.BRANCH_DOWN_JOIN_SEGMENT(JB) == m.BRANCH_INPUT_UP_SEGMENT(JBD) &&
                                m.BRANCH_UP_JOIN_SEGMENT(JBD) == ID;
        if (!end_to_end) {
            if (in_this_wb(JBD)) {
                const int JD = m.BRANCH_DOWN_JOIN_WORK(JB);
                for (int K = KT; K <= KB(ID + 1); ++K)
                    HS(K, JD) += m.DOWN_HEAD_HEAT_STEP(K, JB) * rdlt;
            } else {
                coupling.coupled_downstream_head_transport(m, m.TEMPERATURE, m.HEAT_SOURCE.view());
            }
            for (int K = KT; K <= KB(ID + 1); ++K) {
                m.DOWN_HEAD_HEAT_SUM(JBD) += m.DOWN_HEAD_HEAT_STEP(K, JB);
                m.DOWN_HEAD_VOLUME_SUM(JBD) += m.DOWN_HEAD_FLOW(K, JB);
            }
        }
    }
}

void temperature_transport(Model& m, TransportSolver& transport) {
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
            select_scalar_branch(m, JW, JB);
            transport.bind_temperature_fields(m, transport.coefficients);
            transport.horizontal_advective_flux(m);
            transport.vertical_advective_flux(m);
            transport.vertical_implicit_coefficients(m);
            transport.explicit_update_and_solve(m);
        }
    }
}

}  // namespace kx
