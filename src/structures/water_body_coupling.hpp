// Water-body coupling: carries heads, velocities, momentum and transported quantities across
// links between branches of different water bodies, whose layers do not line up. Start-up calls
// the allocation entry once; the boundary-flow phase calls the head-flow entries, the
// hydrodynamic passes the head-profile, junction-momentum and boundary-velocity entries, and the
// scalar step the head-transport entries. Every entry remaps layers with one rule, the overlap
// walk below.
#pragma once

#include "common/array.hpp"

namespace kx {

struct Model;

// The overlap walk: pairs an outer column, whose layers Ko_top..Ko_bot it visits once each from
// the surface down, with an inner column, whose layers Kt_i..Kb_i it consumes. Eo and Ei hold the
// face elevations of the two columns (entry K is the top of layer K, entry bottom + 1 the bottom
// of the bottom layer); T is the running top, starting at the inner column's water surface; M is
// the last inner layer that a spanning scan may take whole.
//
// For each outer layer K with bottom B = Eo(K + 1) the walk calls on the rule:
//   inside(K, m, h)     outer layer K lies within inner layer m, overlap height h = T - B;
//   begin_span(K)       outer layer K reaches below inner layer m: a scan starts;
//   whole(K, m, h)      inner layer m is taken whole, overlap height h = T - Ei(m + 1);
//   stop(K, m, h)       inner layer m ends the scan with the partial height h = T - B;
//                       returns false to end the walk;
//   exhausted(K, m, h)  the scan passed M; m = M + 1 is the stopping layer, h = T - B; the walk
//                       ends after it.
// Comparisons are exact. A NaN elevation makes a layer a spanning case and ends a scan.
template <typename Rule>
inline void overlap_walk(const Array<double, 1>& Eo, int Ko_top, int Ko_bot,
                         const Array<double, 1>& Ei, int Kt_i, int Kb_i, int M, double T,
                         Rule& rule) {
    int m = Kt_i;
    for (int K = Ko_top; K <= Ko_bot; ++K) {
        const double B = Eo(K + 1);
        if (B >= Ei(m + 1)) {
            rule.inside(K, m, T - B);
            if (B == Ei(m + 1)) {
                ++m;
                if (m > Kb_i) return;
            }
        } else {
            rule.begin_span(K);
            while (m <= M && Ei(m + 1) >= B) {
                rule.whole(K, m, T - Ei(m + 1));
                T = Ei(m + 1);
                ++m;
            }
            if (m > M) {
                rule.exhausted(K, m, T - B);
                return;
            }
            if (!rule.stop(K, m, T - B)) return;
        }
        T = B;
    }
}

class WaterBodyCoupling {
  public:
    // Sizes the work arrays from the model's dimension counts and zeroes them.
    void allocate(const Model& m);

    // Velocities of the upstream boundary column CURRENT_FIRST_SEGMENT - 1 of CURRENT_BRANCH, from
    // the face flows of the connected segment BRANCH_UP_JOIN_SEGMENT in another water body,
    // spread over this branch's layers by overlap and divided by this branch's face areas. Leaves
    // OTHER_BRANCH at the branch holding the connected segment.
    void coupled_upstream_head_velocities(Model& m);

    // Temperature and concentrations of the upstream boundary column CURRENT_FIRST_SEGMENT - 1,
    // from the connected segment BRANCH_UP_JOIN_SEGMENT: a layer within one connected layer takes
    // its values, a layer spanning several their volume-weighted mean. Writes T2, TEMPERATURE and,
    // for every active constituent, CONSTITUENT_CONC_OLD with CONSTITUENT_CONC_NEW and
    // CONSTITUENT_CONC equal to it. Leaves OTHER_BRANCH at the connected segment's branch.
    void coupled_upstream_head_profiles(Model& m);
    // The same for the downstream boundary column CURRENT_LAST_SEGMENT + 1, from the segment
    // BRANCH_DOWN_JOIN_WORK.
    void coupled_downstream_head_profiles(Model& m);

    // Momentum and lateral flow brought into segment CURRENT_SEGMENT (of CURRENT_WB) by the
    // upstream end of branch OTHER_BRANCH of another water body, added to JUNCTION_X_MOMENTUM and
    // JUNCTION_LATERAL_FLOW over the layers of the segment; JUNCTION_ANGLE is set by the caller.
    void coupled_junction_momentum_upstream_end(Model& m);
    // The same for the downstream end of branch OTHER_BRANCH.
    void coupled_junction_momentum_downstream_end(Model& m);

    // The upstream head flows UP_HEAD_FLOW / DLT of CURRENT_BRANCH mapped onto the layers of the
    // connected segment S in another water body: stored in UP_HEAD_TRANSFER_FLOW(., S) and
    // taken out of CELL_VOLUME_SOURCE(., S). Leaves OTHER_BRANCH at the branch holding S.
    void coupled_upstream_head_flows(Model& m);
    // The downstream head flows DOWN_HEAD_FLOW / DLT mapped onto the segment
    // BRANCH_DOWN_JOIN_WORK: stored in DOWN_HEAD_TRANSFER_FLOW and added to CELL_VOLUME_SOURCE.
    void coupled_downstream_head_flows(Model& m);

    // The quantity carried by the upstream head's transfer flows of this step: at every layer of
    // the connected segment that the flow entry reached, the transfer flow times the upwind value
    // of `field` (the boundary column for a flow out of the connected segment, the first segment
    // otherwise) is taken out of `source` (HEAT_SOURCE with TEMPERATURE, or a constituent's plane
    // of CONSTITUENT_EXT_SOURCE with its plane of CONSTITUENT_CONC).
    void coupled_upstream_head_transport(Model& m, const View<double, 2>& field,
                                         const View<double, 2>& source);
    // The same across the downstream head, added to `source`.
    void coupled_downstream_head_transport(Model& m, const View<double, 2>& field,
                                           const View<double, 2>& source);

    Array<double, 1> COUPLING_ELEV_A;    // face elevations of one column of the overlap walk [m]
    Array<double, 1> COUPLING_ELEV_B;    // face elevations of the other column [m]
    Array<double, 1> COUPLING_CONC_SUM;  // weighted per-constituent sums of a profile entry
    Array<double, 2>
        UP_HEAD_TRANSFER_FLOW;  // upstream-head flow on the other side's layers [m3 s-1]
    Array<double, 2>
        DOWN_HEAD_TRANSFER_FLOW;  // downstream-head flow on the other side's layers [m3 s-1]

  private:
    void head_profiles(Model& m, bool upstream);
    void junction_momentum(Model& m, bool upstream_end);
    void head_flows(Model& m, bool upstream);
    void head_transport(Model& m, bool upstream, const View<double, 2>& field,
                        const View<double, 2>& source);
};

}  // namespace kx
