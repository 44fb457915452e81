#include "structures/culvert_solver.hpp"

#include <cmath>

#include "common/record_writer.hpp"
#include "common/unit_table.hpp"
#include "state/constants.hpp"
#include "state/model.hpp"
#include "structures/pipe_flow.hpp"
#include "structures/pipe_routines.hpp"

namespace kx {

namespace {

// Time weights of the scheme: THETA for the new level, 1 - THETA for the old one, and their
// halves where a term is shared by two nodes.
constexpr double THETA = 0.55;
constexpr double THETA_OLD = 1.0 - THETA;  // 0.44999999999999996
constexpr double HALF_THETA = 0.5 * THETA;
constexpr double HALF_THETA_OLD = 0.5 * THETA_OLD;
constexpr double MANNING_EXPONENT = 4.0 / 3.0;  // on the hydraulic radius

constexpr const char* SMOOTHING_WARNING_LAYOUT =
    "('water levels for culvert ',I3,' on Julian Day ',F10.3,"
    "' are <= 0 - predictions have been smoothed')";

}  // namespace

void CulvertSolver::allocate(const Model& /*m*/) {
    const int n = CULVERT_NODE_CAPACITY;
    VELOCITY.allocate(n);
    VELOCITY_PREV.allocate(n);
    DEPTH.allocate(n);
    DEPTH_PREV.allocate(n);
    VELOCITY_EXTRAP.allocate(n);
    HYDRAULIC_RADIUS.allocate(n);
    FLOW_AREA.allocate(n);
    TOP_WIDTH.allocate(n);
    RHS.allocate(n);
    NODE_FLOW.allocate(n);
    LU_SCALE.allocate(n);
    PIVOT.allocate(n);
    MATRIX.allocate(n, n);
    CULVERT_WRN_TO_OPEN = 0;
}

void CulvertSolver::unsteady_culvert_flow(Model& m, PipeFlow& pipes, UnitTable& units, double zu,
                                          double zd, double& Q, int j, double dt, double day) {
    const double D = pipes.CURRENT_PIPE_DIAMETER;
    const double L = pipes.CURRENT_PIPE_LENGTH;
    const double n = pipes.CURRENT_PIPE_MANNING_N;
    const double K = pipes.CURRENT_PIPE_LOSS_COEF;
    const double E1 = pipes.CURRENT_PIPE_UP_INVERT;
    const double E2 = pipes.CURRENT_PIPE_DOWN_INVERT;
    const double g = GRAVITY;

    // 1. Geometry: bed slope and angle, node spacing h, spacing of nodes of one kind dx.
    const double S = (E1 - E2) / L;
    const double theta_b = std::asin(S);
    const double c = std::cos(theta_b);
    const double s = std::sin(theta_b);
    const double h = L / 6.0;
    const double dx = L / ((CULVERT_NODE_COUNT - 1) * 0.5);

    // 2. Boundary depths at the ghost nodes, on the extended bed line.
    double yu = c * (zu - (E1 + S * h));
    if (yu <= 0.0) yu = zu - E1;
    double yd = c * (zd - (E2 - S * h));
    if (yd <= 0.0) yd = zd - E2;

    // 3. Straight profile between the ghost depths (4L/3 apart) at nodes 2, 4, 6.
    double straight[CULVERT_NODE_COUNT + 2] = {};
    for (int k = 1; k <= 3; ++k) straight[2 * k] = yu - (k * dx) * c * (yu - yd) / (dx + L);

    // 4. State of pipe j.
    VELOCITY.fill(0.0);
    VELOCITY_PREV.fill(0.0);
    DEPTH.fill(0.0);
    DEPTH_PREV.fill(0.0);
    VELOCITY_EXTRAP.fill(0.0);
    HYDRAULIC_RADIUS.fill(0.0);
    FLOW_AREA.fill(0.0);
    TOP_WIDTH.fill(0.0);
    RHS.fill(0.0);
    NODE_FLOW.fill(0.0);
    LU_SCALE.fill(0.0);
    PIVOT.fill(0);
    MATRIX.fill(0.0);

    if (pipes.PIPE_FIRST_SOLUTION(j)) {
        // From rest on the straight profile.
        pipes.PIPE_FIRST_SOLUTION(j) = 0;
        for (int i = 2; i <= 6; i += 2) {
            DEPTH(i) = straight[i];
            DEPTH_PREV(i) = straight[i];
        }
        m.PIPE_SOLVER_SAVE(j) = dt;
        CULVERT_WRN_TO_OPEN = 1;
    } else if (pipes.PIPE_RESTART_PROFILE(j)) {
        // After a dry spell: the straight profile with the velocities the pipe had.
        for (int i = 2; i <= 6; i += 2) {
            DEPTH(i) = straight[i];
            DEPTH_PREV(i) = straight[i];
        }
        for (int i = 1; i <= 7; i += 2) {
            VELOCITY(i) = m.PIPE_NODE_TABLE_3(i, j);
            VELOCITY_PREV(i) = m.PIPE_NODE_TABLE_1(i, j);
        }
        m.PIPE_SOLVER_SAVE(j) = dt;
    } else {
        for (int i = 2; i <= 6; i += 2) {
            DEPTH(i) = m.PIPE_NODE_TABLE_4(i, j);
            DEPTH_PREV(i) = m.PIPE_NODE_TABLE_2(i, j);
        }
        for (int i = 1; i <= 7; i += 2) {
            VELOCITY(i) = m.PIPE_NODE_TABLE_3(i, j);
            VELOCITY_PREV(i) = m.PIPE_NODE_TABLE_1(i, j);
        }
    }

    // Current depth at node i, with the ghost depths at nodes 0 and 8.
    auto y = [&](int i) { return i == 0 ? yu : (i == 8 ? yd : DEPTH(i)); };

    // 5. Node properties from the current depths.
    for (int i = 1; i <= 7; i += 2) {
        const double ya = y(i - 1);
        const double yb = y(i + 1);
        HYDRAULIC_RADIUS(i) = 0.5 * (pipe_flow_area(ya, D) / pipe_wetted_perimeter(ya, D) +
                                     pipe_flow_area(yb, D) / pipe_wetted_perimeter(yb, D));
    }
    for (int i = 2; i <= 6; i += 2) {
        FLOW_AREA(i) = pipe_flow_area(DEPTH(i), D);
        TOP_WIDTH(i) = pipe_top_width(DEPTH(i), D);
    }

    // 6. Velocities extrapolated to the new level from the last two levels.
    const double dt_last = m.PIPE_SOLVER_SAVE(j);
    for (int i = 1; i <= 7; i += 2)
        VELOCITY_EXTRAP(i) = VELOCITY(i) + dt * (VELOCITY(i) - VELOCITY_PREV(i)) / dt_last;

    // 7. Direction of the flow, for the upwind advection.
    const double sigma = VELOCITY(1) + VELOCITY(3) + VELOCITY(5) + VELOCITY(7);
    const bool forward = sigma > 0.0 || (sigma == 0.0 && zu > zd);

    // 8. Coefficients.
    const double r = dt / dx;
    const double G = g * dt / dx;
    const double Kl = K * dt / L;

    // 9. Assembly of M u = b, u = (V1, y2, V3, y4, V5, y6, V7).
    Array<double, 2>& M = MATRIX;
    Array<double, 1>& b = RHS;
    for (int i = 2; i <= 6; i += 2) {  // continuity at the depth nodes
        const double W = r * FLOW_AREA(i) / TOP_WIDTH(i);
        const double vbar_x = 0.5 * (VELOCITY_EXTRAP(i - 1) + VELOCITY_EXTRAP(i + 1));
        const double vbar = 0.5 * (VELOCITY(i - 1) + VELOCITY(i + 1));
        M(i, i - 1) = -THETA * W;
        M(i, i) = 1.0;
        M(i, i + 1) = THETA * W;
        if (i != 2) M(i, i - 2) = -HALF_THETA * r * vbar_x;
        if (i != 6) M(i, i + 2) = HALF_THETA * r * vbar_x;
        b(i) = DEPTH(i) - THETA_OLD * W * (VELOCITY(i + 1) - VELOCITY(i - 1)) -
               HALF_THETA_OLD * r * vbar * (y(i + 2) - y(i - 2));
        if (i == 2) b(i) += HALF_THETA * r * vbar_x * yu;
        if (i == 6) b(i) -= HALF_THETA * r * vbar_x * yd;
    }
    for (int i = 1; i <= 7; i += 2) {  // momentum at the velocity nodes
        const double Vi = VELOCITY(i);
        const double Vx = VELOCITY_EXTRAP(i);
        const double F = n * n * g * dt / std::pow(HYDRAULIC_RADIUS(i), MANNING_EXPONENT);
        double diag = 1.0 + THETA * F * std::abs(Vx) + HALF_THETA * Kl * std::abs(Vx);
        if (i != 1) M(i, i - 1) = -THETA * c * G;
        if (i != 7) M(i, i + 1) = THETA * c * G;
        double advection;  // explicit part [m s-1]
        if (forward) {
            diag += THETA * r * Vx;
            if (i != 1) M(i, i - 2) = -THETA * r * Vx;
            const double upwind = i == 1 ? 0.0 : VELOCITY(i - 2);
            advection = r * Vi * (Vi - upwind);
        } else {
            diag -= THETA * r * Vx;
            if (i != 7) M(i, i + 2) = THETA * r * Vx;
            const double upwind = i == 7 ? 0.0 : VELOCITY(i + 2);
            advection = r * Vi * (upwind - Vi);
        }
        M(i, i) = diag;
        b(i) = Vi - THETA_OLD * (c * G * (y(i + 1) - y(i - 1)) + advection) -
               THETA_OLD * F * std::abs(Vi) * Vi + g * dt * s -
               HALF_THETA_OLD * Kl * Vi * std::abs(Vi);
        if (i == 1) b(i) += THETA * c * G * yu;
        if (i == 7) b(i) -= THETA * c * G * yd;
    }

    // 10. One LU solve of the 7 x 7 system in the 19 x 19 storage.
    double parity = 1.0;
    lu_decompose(M.data(), CULVERT_NODE_COUNT, CULVERT_MATRIX_SIZE, PIVOT.data(), parity,
                 LU_SCALE.data());
    lu_solve(M.data(), CULVERT_NODE_COUNT, CULVERT_MATRIX_SIZE, PIVOT.data(), b.data());

    // 11. New depths; a depth at or below zero puts the straight profile back and is reported.
    for (int row = 1; row <= PIPE_TABLE_SIZE; ++row) m.PIPE_NODE_TABLE_2(row, j) = DEPTH(row);
    bool smoothed = false;
    for (int i = 2; i <= 6; i += 2) {
        DEPTH(i) = b(i);
        if (DEPTH(i) <= 0.0) {
            if (CULVERT_WRN_TO_OPEN) {
                // Opened once and kept open: a later opening leaves it at its position.
                if (!units.is_open(CULVERT_WARNING_UNIT))
                    units.open(CULVERT_WARNING_UNIT, "culvert.wrn", FileStatus::Unknown);
                CULVERT_WRN_TO_OPEN = 0;
            }
            smoothed = true;
        }
    }
    if (smoothed) {
        for (int i = 2; i <= 6; i += 2) DEPTH(i) = straight[i];
        write(units, CULVERT_WARNING_UNIT, SMOOTHING_WARNING_LAYOUT, j, day);
    }

    // 12. New velocities and the flow at each velocity node (y(0) and y(8) are the ghosts).
    for (int row = 1; row <= PIPE_TABLE_SIZE; ++row) m.PIPE_NODE_TABLE_1(row, j) = VELOCITY(row);
    double max_velocity = 0.0;
    int node = 1;
    for (; node <= 7; node += 2) {
        VELOCITY(node) = b(node);
        NODE_FLOW(node) = VELOCITY(node) * 0.5 *
                          (pipe_flow_area(y(node + 1), D) + pipe_flow_area(y(node - 1), D));
        // A NaN velocity makes the maximum NaN, so that the driver sees a failed solution.
        const double speed = std::abs(VELOCITY(node));
        if (!(speed <= max_velocity)) max_velocity = speed;
    }
    m.CURRENT_SEGMENT = node;  // the node counter is left one past the last velocity node

    // 13. Store the new level of the pipe.
    for (int row = 1; row <= PIPE_TABLE_SIZE; ++row) {
        m.PIPE_NODE_TABLE_4(row, j) = DEPTH(row);
        m.PIPE_NODE_TABLE_3(row, j) = VELOCITY(row);
    }
    pipes.PIPE_MAX_VELOCITY(j) = max_velocity;
    m.PIPE_SOLVER_SAVE(j) = dt;
    Q = (NODE_FLOW(1) + NODE_FLOW(3) + NODE_FLOW(5) + NODE_FLOW(7)) / 4.0;
    m.PIPE_LAST_FLOW(j) = Q;
    pipes.PIPE_RESTART_PROFILE(j) = 0;
}

}  // namespace kx
