// Outlet withdrawal flows of every branch.
#include "timeloop/outlet_flows.hpp"

#include <algorithm>

#include "app/components.hpp"
#include "state/model.hpp"

namespace kx {

// Needed before each new group of add_layer_sums calls, because that function only adds to the
// sums. Entries of constituents that are not active keep their old values.
void clear_outflow_sums(Model& m, double& temperature_sum) {
    temperature_sum = 0.0;
    for (int n = 1; n <= m.ACTIVE_CONSTITUENT_COUNT; ++n)
        m.OUTFLOW_MASS_SUM(m.ACTIVE_CONST_LIST(n)) = 0.0;
}

// The two sums must belong to flow_sum alone and are passed undivided, as flow times value. With 3
// m3/s at 10 degrees already received, a flow of 1 with a temperature sum of 20 gives (30 + 20) /
// 4 = 12.5. The combined flow g must not be zero; the callers skip a zero flow_sum.
void merge_received_inflow(Model& m, int R, double flow_sum, double temperature_sum) {
    const double h = m.RECEIVED_INFLOW(R);
    const double g = h + flow_sum;
    m.RECEIVED_INFLOW_TEMP(R) = (h * m.RECEIVED_INFLOW_TEMP(R) + temperature_sum) / g;
    for (int n = 1; n <= m.ACTIVE_CONSTITUENT_COUNT; ++n) {
        const int JC = m.ACTIVE_CONST_LIST(n);
        m.RECEIVED_INFLOW_CONC(JC, R) =
            (h * m.RECEIVED_INFLOW_CONC(JC, R) + m.OUTFLOW_MASS_SUM(JC)) / g;
    }
    m.RECEIVED_INFLOW(R) = g;
}

namespace {

// A negative outlet flow: water runs back into the branch through the configured link. It is
// spread evenly over the link's source layers and takes the temperature and concentrations of
// the link target's upstream segment.
void backward_outlet_flow(Model& m, int jb, double Q, int KT, double& temperature_sum) {
    const int T = m.LINK_TARGET_BRANCH;
    // These three flags are the reverse of what outlet_withdrawal_flows sets for a forward link
    // flow, so a change of direction between passes overwrites all of them.
    m.BRANCH_UP_LINK_OUTFLOW(T) = 1;
    m.BRANCH_STRUCT_INFLOW(jb) = 1;
    m.BRANCH_UP_LINK_INFLOW(T) = 0;

    // Layers above the surface layer hold no water, so the range is cut at KT: source layers 2 to
    // 9 with KT = 5 leave five layers, each taking Q / 5.
    const int source_top = std::max(m.LINK_SOURCE_TOP_LAYER, KT);
    const int n = m.LINK_SOURCE_BOT_LAYER - source_top + 1;
    if (n > 0) {
        for (int K = source_top; K <= m.LINK_SOURCE_BOT_LAYER; ++K) m.QOUT(K, jb) += Q / n;
    }

    m.BRANCH_UP_LINK_BOT_LAYER(T) = m.LINK_TARGET_BOT_LAYER;
    // The cut here uses the surface layer of the target's water body, which may differ from the KT
    // passed in for the source branch.
    m.BRANCH_UP_LINK_TOP_LAYER(T) = std::max(m.LINK_TARGET_TOP_LAYER, m.KT(m.LINK_TARGET_WB));
    const int top = m.BRANCH_UP_LINK_TOP_LAYER(T);
    const int bottom = m.BRANCH_UP_LINK_BOT_LAYER(T);
    const int count = bottom - top + 1;
    if (count <= 0) return;  // an empty link range carries nothing to mix

    const int IU = m.BRANCH_INPUT_UP_SEGMENT(T);
    // Q is negative, and so are the shares and sums; dividing by Q restores the sign. From cleared
    // sums, Q = -6 over layers at 10, 11 and 12 degrees gives -66 / -6 = 11.
    const double share = Q / count;
    add_layer_sums(
        m, IU, top, bottom, [share](int) { return share; }, temperature_sum);

    const double T_in = temperature_sum / Q;
    m.STRUCT_INFLOW_TEMP(jb) = T_in;
    m.BRANCH_OUTFLOW_TEMP(jb) = T_in;
    m.TIN(T) = T_in;
    for (int i = 1; i <= m.ACTIVE_CONSTITUENT_COUNT; ++i) {
        const int JC = m.ACTIVE_CONST_LIST(i);
        const double C = m.OUTFLOW_MASS_SUM(JC) / Q;
        m.STRUCT_INFLOW_CONC(JC, jb) = C;
        m.BRANCH_OUTFLOW_CONC(JC, jb) = C;
    }
}

}  // namespace

void outlet_withdrawal_flows(Model& m, Components& c) {
    // The range test also guards the indexing: LINK_TARGET_BRANCH is used as a branch number only
    // where this is true.
    const bool link = m.LINK_TARGET_BRANCH >= 1 && m.LINK_TARGET_BRANCH <= m.BRANCH_COUNT;
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        const int KT = m.KT(jw);
        m.CURRENT_SURFACE_LAYER = KT;
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            // The withdrawal profile is given only the structure number, so the branch, segments
            // and surface layer must be set in the model before it is called.
            m.CURRENT_BRANCH = jb;
            const int DS = m.BRANCH_DOWN_SEGMENT(jb);
            m.CURRENT_FIRST_SEGMENT = m.BRANCH_UP_SEGMENT(jb);
            m.CURRENT_LAST_SEGMENT = DS;

            double temperature_sum;
            clear_outflow_sums(m, temperature_sum);
            m.BRANCH_TOTAL_OUTFLOW(jb) = 0.0;
            // Backward flows add to QOUT, so the whole column has to start from zero in each pass.
            for (int K = 1; K <= m.LAYER_COUNT; ++K) m.QOUT(K, jb) = 0.0;

            // Covers the branch's own structures only; two_ended_structure_flows later appends
            // others beyond this count and forms the branch totals again from QOUT.
            for (int JS = 1; JS <= m.BRANCH_STRUCT_COUNT(jb); ++JS) {
                const double Q = m.QSTR(JS, jb);
                if (Q > 0.0) {
                    c.withdrawal.outlet_withdrawal_profile(m, JS);
                    if (jb == m.LINK_SOURCE_BRANCH && link) {
                        const int T = m.LINK_TARGET_BRANCH;
                        m.BRANCH_UP_LINK_OUTFLOW(T) = 0;
                        m.BRANCH_STRUCT_INFLOW(jb) = 0;
                        m.BRANCH_UP_LINK_INFLOW(T) = 1;
                        m.TIN(T) = m.BRANCH_OUTFLOW_TEMP(jb);
                        for (int n = 1; n <= m.ACTIVE_CONSTITUENT_COUNT; ++n) {
                            const int JC = m.ACTIVE_CONST_LIST(n);
                            m.CIN(JC, T) = m.BRANCH_OUTFLOW_CONC(JC, jb);
                        }
                    }
                } else if (Q < 0.0 && link) {
                    backward_outlet_flow(m, jb, Q, KT, temperature_sum);
                }
            }

            // The outflow of the branch is mixed from the QOUT of every layer alone; the sums of a
            // backward flow above have already given the branch its inflow values.
            clear_outflow_sums(m, temperature_sum);
            const double total = add_layer_sums(
                m, DS, KT, m.SEGMENT_BOTTOM_LAYER(DS), [&m, jb](int K) { return m.QOUT(K, jb); },
                temperature_sum);
            m.BRANCH_TOTAL_OUTFLOW(jb) = total;
            // At zero total the division is skipped and the branch keeps its earlier outflow
            // temperature and concentrations.
            if (total != 0.0) {
                m.BRANCH_OUTFLOW_TEMP(jb) = temperature_sum / total;
                for (int n = 1; n <= m.ACTIVE_CONSTITUENT_COUNT; ++n) {
                    const int JC = m.ACTIVE_CONST_LIST(n);
                    m.BRANCH_OUTFLOW_CONC(JC, jb) = m.OUTFLOW_MASS_SUM(JC) / total;
                }
                const int R = m.OUTFLOW_RECEIVING_BRANCH(jb);
                // Must run before the next branch clears the sums, which still hold this branch's
                // undivided totals.
                if (R != 0) merge_received_inflow(m, R, total, temperature_sum);
            }
        }
    }
}

}  // namespace kx
