// A small model with two pipes for the tests of the pipe driver and the culvert solver: one water
// body of two horizontal branches (segments 2..4 and 6..8, 100 m long), surface layer 2, every
// level set through the top of layer 2 with Z = 0. Both pipes run from segment 3 to segment 6;
// the components are allocated and the pipe state zeroed as the start-up phase leaves it.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"
#include "structures/culvert_solver.hpp"
#include "structures/pipe_flow.hpp"

namespace kx::test {

struct PipeCase {
    Model m;
    PipeFlow pipes;
    CulvertSolver culvert;
    UnitTable units;

    PipeCase() {
        m.WB_COUNT = 1;
        m.BRANCH_COUNT = 2;
        m.SEGMENT_COUNT = 9;
        m.LAYER_COUNT = 4;
        m.PIPE_COUNT = 2;
        m.MAX_DATE_ENTRIES = 1;
        m.allocate_state();
        culvert.allocate(m);
        pipes.allocate(m);
        m.PIPE_LAST_FLOW.fill(0.0);
        m.PIPE_SOLVER_SAVE.fill(0.0);

        m.KT(1) = 2;
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.SEGMENT_LENGTH(i) = 100.0;
        for (int jb = 1; jb <= 2; ++jb) {
            m.BRANCH_SLOPE_COSINE(jb) = 1.0;
            m.BRANCH_SLOPE_SINE(jb) = 0.0;
        }
        m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
        m.BRANCH_INPUT_UP_SEGMENT(2) = 6;
        for (int j = 1; j <= 2; ++j) {
            m.PIPE_UPSTREAM_SEGMENT(j) = 3;
            m.PIPE_DOWNSTREAM_SEGMENT(j) = 6;
            m.PIPE_UP_BRANCH(j) = 1;
            m.PIPE_UP_WB(j) = 1;
            m.PIPE_DOWN_BRANCH(j) = 2;
            m.PIPE_DOWN_WB(j) = 1;
            m.PIPE_IS_LATERAL(j) = 1;
            set_pipe(j, 0.0, 0.0, 1.0, 30.0, 0.013, 1.5);
        }
        m.DLT = 10.0;
    }

    void set_pipe(int j, double E1, double E2, double D, double L, double n, double K) {
        m.PIPE_UP_INVERT_ELEV(j) = E1;
        m.PIPE_DOWN_INVERT_ELEV(j) = E2;
        m.PIPE_DIAMETER(j) = D;
        m.PIPE_LENGTH(j) = L;
        m.PIPE_CARD_REAL5(j) = n;
        m.PIPE_CARD_REAL6(j) = K;
    }
    // The culvert solver's current-pipe values for pipe j, as the driver sets them.
    void select_pipe(int j) {
        pipes.CURRENT_PIPE_UP_INVERT = m.PIPE_UP_INVERT_ELEV(j);
        pipes.CURRENT_PIPE_DOWN_INVERT = m.PIPE_DOWN_INVERT_ELEV(j);
        pipes.CURRENT_PIPE_DIAMETER = m.PIPE_DIAMETER(j);
        pipes.CURRENT_PIPE_LENGTH = m.PIPE_LENGTH(j);
        pipes.CURRENT_PIPE_MANNING_N = m.PIPE_CARD_REAL5(j);
        pipes.CURRENT_PIPE_LOSS_COEF = m.PIPE_CARD_REAL6(j);
    }
    void set_level(int segment, double level) { m.LAYER_TOP_ELEVATION(2, segment) = level; }

    // One culvert sub-step of pipe j; returns the flow.
    double solve(int j, double zu, double zd, double dt, double day = 1.0) {
        select_pipe(j);
        culvert.unsteady_culvert_flow(m, pipes, units, zu, zd, m.PIPE_FLOW(j), j, dt, day);
        return m.PIPE_FLOW(j);
    }
    // n accepted steps of the driver, counting from NIT.
    void run_steps(int n, int& NIT) {
        for (int k = 0; k < n; ++k, ++NIT) pipes.pipe_flows(m, culvert, units, NIT, 100.0);
    }
};

}  // namespace kx::test
