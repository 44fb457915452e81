#include "structures/pipe_flow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "state/model.hpp"
#include "structures/culvert_solver.hpp"
#include "structures/pipe_routines.hpp"

namespace kx {

namespace {

constexpr double COURANT = 0.8;               // velocity Courant number of a sub-step [-]
constexpr double END_TOLERANCE = 0.0001;      // the step is covered within this [s]
constexpr double FIRST_STEP_FRACTION = 0.1;   // sub-step of a new run's first step, of DLT [-]
constexpr double LEVEL_ABOVE_INVERT = 0.001;  // level needed above the higher invert [m]
constexpr double MIN_HEAD_DEPTH = 0.02;       // depth needed at the end with the higher level [m]
constexpr double MIN_CRITICAL_FLOW = 0.001;   // smallest flow for the critical depth [m3 s-1]

// Calls f(state, saved copy) for every array of the pipe solver's state.
template <typename F>
void for_each_pipe_state_copy(Model& m, F&& f) {
    f(m.PIPE_NODE_TABLE_4, m.SAVED_PIPE_NODE_TABLE_4);
    f(m.PIPE_NODE_TABLE_3, m.SAVED_PIPE_NODE_TABLE_3);
    f(m.PIPE_NODE_TABLE_1, m.SAVED_PIPE_NODE_TABLE_1);
    f(m.PIPE_NODE_TABLE_2, m.SAVED_PIPE_NODE_TABLE_2);
    f(m.PIPE_SOLVER_SAVE, m.SAVED_PIPE_SOLVER_VALUE);
    f(m.PIPE_LAST_FLOW, m.SAVED_PIPE_LAST_FLOW);
}

}  // namespace

void save_pipe_state(Model& m) {
    for_each_pipe_state_copy(m, [](const auto& state, auto& saved) { copy_whole(state, saved); });
}

void restore_pipe_state(Model& m) {
    for_each_pipe_state_copy(m, [](auto& state, const auto& saved) { copy_whole(saved, state); });
}

void PipeFlow::allocate(Model& m) {
    const int P = m.PIPE_COUNT;
    PIPE_FIRST_SOLUTION.allocate(P);
    PIPE_RESTART_PROFILE.allocate(P);
    PIPE_MAX_VELOCITY.allocate(P);
    PIPE_FIRST_SOLUTION.fill(1);
    PIPE_RESTART_PROFILE.fill(1);
    PIPE_MAX_VELOCITY.fill(STARTING_FLOW);
    m.PIPE_LAST_FLOW.fill(STARTING_FLOW);
}

void PipeFlow::pipe_flows(Model& m, CulvertSolver& culvert, UnitTable& units, int NIT,
                          double JDAY) {
    const double DLT = m.DLT;
    double dts =
        FIRST_STEP_FRACTION * DLT;  // sub-step [s]; kept throughout the first step of a run

    for (int j = 1; j <= m.PIPE_COUNT; ++j) {
        // 1. The pipe being solved.
        CURRENT_PIPE_DIAMETER = m.PIPE_DIAMETER(j);
        CURRENT_PIPE_LENGTH = m.PIPE_LENGTH(j);
        CURRENT_PIPE_MANNING_N = m.PIPE_CARD_REAL5(j);
        CURRENT_PIPE_LOSS_COEF = m.PIPE_CARD_REAL6(j);
        CURRENT_PIPE_UP_INVERT = m.PIPE_UP_INVERT_ELEV(j);
        CURRENT_PIPE_DOWN_INVERT = m.PIPE_DOWN_INVERT_ELEV(j);
        const double D = CURRENT_PIPE_DIAMETER;
        const double E1 = CURRENT_PIPE_UP_INVERT;
        const double E2 = CURRENT_PIPE_DOWN_INVERT;
        const double dx = CURRENT_PIPE_LENGTH / ((CULVERT_NODE_COUNT - 1) * 0.5);

        // 2. Upstream level, at the downstream face of a segment that ends its branch.
        const int iu = m.PIPE_UPSTREAM_SEGMENT(j);
        const int bu = m.PIPE_UP_BRANCH(j);
        double HU =
            m.LAYER_TOP_ELEVATION(m.KT(m.PIPE_UP_WB(j)), iu) - m.Z(iu) * m.BRANCH_SLOPE_COSINE(bu);
        if (!m.PIPE_IS_LATERAL(j)) HU -= 0.5 * m.BRANCH_SLOPE_SINE(bu) * m.SEGMENT_LENGTH(iu);

        // 3. Downstream level: -1.0 m when the pipe leaves the model; at the upstream face of the
        //    first segment of a branch.
        const int id = m.PIPE_DOWNSTREAM_SEGMENT(j);
        double HD = -1.0;
        if (id != 0) {
            const int bd = m.PIPE_DOWN_BRANCH(j);
            HD = m.LAYER_TOP_ELEVATION(m.KT(m.PIPE_DOWN_WB(j)), id) -
                 m.Z(id) * m.BRANCH_SLOPE_COSINE(bd);
            if (m.BRANCH_INPUT_UP_SEGMENT(bd) == id)
                HD += 0.5 * m.BRANCH_SLOPE_SINE(bd) * m.SEGMENT_LENGTH(id);
        }

        // 4.-5. No flow through a closed pipe, below the higher invert, or over too little water.
        const double Emax = E1 > E2 ? E1 : E2;
        const double dH = HU > HD ? HU - E1 : HD - E2;
        const bool dry = D == 0.0 ||
                         !(HU > Emax + LEVEL_ABOVE_INVERT || HD > Emax + LEVEL_ABOVE_INVERT) ||
                         dH < MIN_HEAD_DEPTH;
        if (dry) {
            m.PIPE_FLOW(j) = 0.0;
            PIPE_RESTART_PROFILE(j) = 1;
        } else {
            // 6. End levels for the solver.
            if (std::abs(m.PIPE_LAST_FLOW(j)) < MIN_CRITICAL_FLOW)
                m.PIPE_LAST_FLOW(j) = MIN_CRITICAL_FLOW;
            double zu = HU;
            double zd = HD;
            bool critical_control = false;
            if (!(HU >= E1 + D && HD >= E2 + D)) {
                const double yc = critical_depth(std::abs(m.PIPE_LAST_FLOW(j)), D);
                const double ylow = HU > HD ? HD - E2 : HU - E1;
                if (!(ylow > yc)) {
                    critical_control = true;
                    if (HU > HD)
                        zd = E2 + yc;
                    else
                        zu = E1 + yc;
                }
            }

            // 7. Sub-steps over the step; the last remainder shorter than two sub-steps is halved.
            double t = 0.0;
            double vol = 0.0;  // [m3]
            do {
                if (NIT != 0) {
                    dts = COURANT * dx / PIPE_MAX_VELOCITY(j);
                    const double rem = DLT - t;
                    if (dts > rem)
                        dts = rem;
                    else if (2.0 * dts > rem)
                        dts = 0.5 * rem;
                }
                if (!std::isfinite(dts)) {
                    char text[200];
                    std::snprintf(text, sizeof text,
                                  "pipe %d: the sub-step of the pipe flow is not finite (%g s, "
                                  "largest node velocity %g m/s) on day %.3f; the culvert solution "
                                  "has failed",
                                  j, dts, PIPE_MAX_VELOCITY(j), JDAY);
                    throw PipeFlowError(text);
                }
                culvert.unsteady_culvert_flow(m, *this, units, zu, zd, m.PIPE_FLOW(j), j, dts,
                                              JDAY);
                if (critical_control) {
                    const double yc = critical_depth(std::abs(m.PIPE_FLOW(j)), D);
                    if (HU > HD)
                        zd = E2 + yc;
                    else
                        zu = E1 + yc;
                }
                vol += dts * m.PIPE_FLOW(j);
                t += dts;
            } while (t < DLT - END_TOLERANCE);
            m.PIPE_FLOW(j) = vol / DLT;
        }

        // 8. The flow starts the next step's critical-depth estimate.
        m.PIPE_LAST_FLOW(j) = m.PIPE_FLOW(j);
        if (m.PIPE_FLOW(j) == 0.0) PIPE_RESTART_PROFILE(j) = 1;
    }
}

}  // namespace kx
