// Outlet withdrawal flows: early in every pass of the time loop, each outlet structure at a
// branch's downstream end draws its flow from a zone of layers of the branch's last segment. This
// phase spreads the flows over the layers (QOUT), forms the branch's total outflow and its
// flow-weighted temperature and concentrations, hands the water to the branch whose upstream end
// receives it, and handles the one configured link between two branches whose outlet flow may
// reverse.
#pragma once

namespace kx {

struct Model;
struct Components;

// The outlet flows of every branch, water body by water body, from the old time level.
void outlet_withdrawal_flows(Model& m, Components& c);

// Adds layers KT..KB(I) of segment I, weighted by the flows q(K), to the work sums: returns the
// flow sum, adds flow x temperature to `temperature_sum` and flow x concentration of every active
// constituent to OUTFLOW_MASS_SUM. The sums are not cleared here.
template <typename LayerFlow>
double add_layer_sums(Model& m, int I, int top, int bottom, LayerFlow q, double& temperature_sum);

// Clears the temperature sum and OUTFLOW_MASS_SUM of every active constituent.
void clear_outflow_sums(Model& m, double& temperature_sum);

// Mixes a flow with its temperature and mass sums into the received inflow of branch R, in flow
// proportion with what R has already received this pass.
void merge_received_inflow(Model& m, int R, double flow_sum, double temperature_sum);

}  // namespace kx

#include "state/model.hpp"

namespace kx {

template <typename LayerFlow>
double add_layer_sums(Model& m, int I, int top, int bottom, LayerFlow q, double& temperature_sum) {
    double flow_sum = 0.0;
    const double* T = column_ptr(m.TEMPERATURE, I);
    for (int K = top; K <= bottom; ++K) {
        const double qk = q(K);
        flow_sum += qk;
        temperature_sum += qk * T[K];
    }
    for (int n = 1; n <= m.ACTIVE_CONSTITUENT_COUNT; ++n) {
        const int JC = m.ACTIVE_CONST_LIST(n);
        const double* c = column_ptr(m.CONSTITUENT_CONC, I, JC);
        double s = m.OUTFLOW_MASS_SUM(JC);
        for (int K = top; K <= bottom; ++K) s += q(K) * c[K];
        m.OUTFLOW_MASS_SUM(JC) = s;
    }
    return flow_sum;
}

}  // namespace kx
