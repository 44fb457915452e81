#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "structures/pipe_flow_test_model.hpp"
#include "structures/pipe_routines.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::PipeCase;
using test::ScratchDir;

TEST(CulvertSolver, FirstSolutionOfALevelHorizontalPipeStaysAtRest) {
    ScratchDir dir(ScratchDir::ChangeInto);
    PipeCase c;  // horizontal pipe, D 1 m, L 30 m
    const double Q = c.solve(1, 0.6, 0.6, 2.0);
    // Zero velocities and unchanged depths satisfy the system: only round-off remains.
    EXPECT_NEAR(Q, 0.0, 1e-14);
    for (int i = 1; i <= 7; i += 2) EXPECT_NEAR(c.m.PIPE_NODE_TABLE_3(i, 1), 0.0, 1e-14);
    for (int i = 2; i <= 6; i += 2) {
        EXPECT_EQ(c.m.PIPE_NODE_TABLE_2(i, 1), 0.6);  // the straight profile it started from
        EXPECT_NEAR(c.m.PIPE_NODE_TABLE_4(i, 1), 0.6, 1e-14);
    }
    EXPECT_EQ(c.pipes.PIPE_FIRST_SOLUTION(1), 0);
    EXPECT_EQ(c.pipes.PIPE_RESTART_PROFILE(1), 0);
    EXPECT_EQ(c.culvert.CULVERT_WRN_TO_OPEN, 1);
    EXPECT_EQ(c.m.PIPE_SOLVER_SAVE(1), 2.0);
    EXPECT_EQ(c.m.PIPE_LAST_FLOW(1), Q);
    EXPECT_EQ(c.m.CURRENT_SEGMENT, 9);
    EXPECT_FALSE(std::filesystem::exists("culvert.wrn"));  // opened only for a warning

    // No gravity source in a horizontal pipe: the water stays at rest, also at full depth.
    for (double level : {0.6, 1.4}) {
        PipeCase rest;
        for (int k = 0; k < 500; ++k) rest.solve(1, level, level, 2.0);
        EXPECT_NEAR(rest.m.PIPE_FLOW(1), 0.0, 1e-12) << "level " << level;
        EXPECT_NEAR(rest.pipes.PIPE_MAX_VELOCITY(1), 0.0, 1e-12);
    }
}

TEST(CulvertSolver, FirstSubStepFromRestUnderAHeadDifference) {
    ScratchDir dir(ScratchDir::ChangeInto);
    PipeCase c;  // D 1, L 30, n 0.013, K 1.5, horizontal; both ends above the crown
    const double Q = c.solve(1, 3.0, 2.5, 0.5);
    EXPECT_NEAR(Q, 0.048155, 1e-6);
    EXPECT_GT(c.pipes.PIPE_MAX_VELOCITY(1), 0.0);
    // Reversed levels give the reversed flow.
    PipeCase r;
    EXPECT_NEAR(r.solve(1, 2.5, 3.0, 0.5), -Q, 1e-12);
}

TEST(CulvertSolver, BoundaryDepthsFallBackToTheLevelOverTheInvert) {
    ScratchDir dir(ScratchDir::ChangeInto);
    PipeCase c;
    // Slope S = 1/6 over L = 6 m: h = 1 m, dx = 2 m. The upstream level 1.1 lies below the
    // extended bed line at the upstream ghost node (E1 + S h = 1.1667), so yu = zu - E1 = 0.1;
    // downstream yd = c (zd - (E2 - S h)) = c (0.5 + 1/6).
    c.set_pipe(1, 1.0, 0.0, 1.0, 6.0, 0.013, 0.0);
    c.solve(1, 1.1, 0.5, 0.1);
    const double cosb = std::cos(std::asin(1.0 / 6.0));
    const double yu = 0.1;
    const double yd = cosb * (0.5 + 1.0 / 6.0);
    // The first solution starts from the straight profile, kept as the previous depths.
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(c.m.PIPE_NODE_TABLE_2(2 * k, 1), yu - (k * 2.0) * cosb * (yu - yd) / 8.0,
                    1e-15);
}

TEST(CulvertSolver, DepthsThatFallToZeroAreSmoothedWithOneWarningLine) {
    ScratchDir dir(ScratchDir::ChangeInto);
    PipeCase c;
    for (int j = 1; j <= 2; ++j) c.set_pipe(j, 0.0, 0.0, 1.0, 3.0, 0.0, 0.0);
    // A first solution marks the warning file to be opened.
    c.solve(1, 0.5, 0.5, 1.0);
    // Pipe 1 then carries water outwards at both ends (V = -1, -1, +1, +1 m/s) over depths of
    // 0.1 m while both ends have fallen to 0.01 m: the downstream depth would turn negative.
    auto drain = [&](int j) {
        c.pipes.PIPE_FIRST_SOLUTION(j) = 0;
        c.pipes.PIPE_RESTART_PROFILE(j) = 0;
        for (int i = 1; i <= 7; ++i) {
            const bool velocity_node = i % 2 == 1;
            const double v = i < 4 ? -1.0 : 1.0;
            c.m.PIPE_NODE_TABLE_1(i, j) = velocity_node ? v : 0.0;
            c.m.PIPE_NODE_TABLE_3(i, j) = velocity_node ? v : 0.0;
            c.m.PIPE_NODE_TABLE_2(i, j) = velocity_node ? 0.0 : 0.1;
            c.m.PIPE_NODE_TABLE_4(i, j) = velocity_node ? 0.0 : 0.1;
        }
        c.m.PIPE_SOLVER_SAVE(j) = 1.0;
        c.solve(j, 0.01, 0.01, 1.0, 123.4567);
    };
    drain(1);
    // All three depths are put back on the straight profile between the end depths.
    for (int i = 2; i <= 6; i += 2) EXPECT_DOUBLE_EQ(c.m.PIPE_NODE_TABLE_4(i, 1), 0.01);
    c.units.flush_all();
    EXPECT_EQ(dir.read("culvert.wrn"),
              "water levels for culvert   1 on Julian Day    123.457 are <= 0 - predictions have "
              "been smoothed\n");

    // A later first solution asks for the file again; it stays open and is not truncated.
    c.solve(2, 0.5, 0.5, 1.0);
    EXPECT_EQ(c.culvert.CULVERT_WRN_TO_OPEN, 1);
    drain(2);
    c.units.flush_all();
    const std::string text = dir.read("culvert.wrn");
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "water levels for culvert   2 on Julian Day    123.457 are <= 0 - predictions have "
              "been smoothed\n");
}

// After a dry spell a pipe starts again from the straight profile with the velocities it had,
// both levels of them: the same solution as a pipe continuing from that very state.
TEST(CulvertSolver, AfterADrySpellThePipeContinuesFromTheStraightProfileWithItsVelocities) {
    ScratchDir dir(ScratchDir::ChangeInto);
    const double zu = 1.3, zd = 1.1, dt = 0.5;
    PipeCase c;
    c.solve(1, zu, zd, dt);  // a first solution leaves the straight profile as its previous depths
    const double velocity[] = {0.0, 0.4, 0.0, 0.5, 0.0, 0.45, 0.0, 0.35};
    const double previous[] = {0.0, 0.3, 0.0, 0.42, 0.0, 0.4, 0.0, 0.33};
    // Pipe 1 after a dry spell; pipe 2 continuing from the straight profile and the same velocities.
    c.pipes.PIPE_RESTART_PROFILE(1) = 1;
    c.pipes.PIPE_FIRST_SOLUTION(2) = 0;
    c.pipes.PIPE_RESTART_PROFILE(2) = 0;
    for (int i = 1; i <= 7; ++i) {
        const bool v = i % 2 == 1;
        for (int j = 1; j <= 2; ++j) {
            c.m.PIPE_NODE_TABLE_3(i, j) = v ? velocity[i] : 0.0;
            c.m.PIPE_NODE_TABLE_1(i, j) = v ? previous[i] : 0.0;
        }
        const double straight = v ? 0.0 : c.m.PIPE_NODE_TABLE_2(i, 1);
        c.m.PIPE_NODE_TABLE_4(i, 2) = straight;
        c.m.PIPE_NODE_TABLE_2(i, 2) = straight;
        c.m.PIPE_NODE_TABLE_4(i, 1) = v ? 0.0 : 9.0;  // depths the dry spell left: not used
    }
    c.m.PIPE_SOLVER_SAVE(1) = 7.0;  // the step of the last solution before the dry spell
    c.m.PIPE_SOLVER_SAVE(2) = dt;
    const double restarted = c.solve(1, zu, zd, dt);
    const double continued = c.solve(2, zu, zd, dt);
    EXPECT_NE(restarted, 0.0);
    EXPECT_EQ(restarted, continued);
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(c.m.PIPE_NODE_TABLE_3(i, 1), c.m.PIPE_NODE_TABLE_3(i, 2)) << i;
        EXPECT_EQ(c.m.PIPE_NODE_TABLE_4(i, 1), c.m.PIPE_NODE_TABLE_4(i, 2)) << i;
    }
    EXPECT_EQ(c.pipes.PIPE_RESTART_PROFILE(1), 0);
}

// Water at rest over an uneven profile in a level pipe, partly full: with no velocity every
// friction, loss and advection term vanishes, and the new state satisfies the weighted scheme
// alone, 0.55 of each difference taken at the new level and 0.45 at the old one:
//   continuity at depth node i:  y_i + 0.55 W_i (V_i+1 - V_i-1) = y_i,old,  W_i = r A_i / T_i;
//   momentum at velocity node i: V_i + 0.55 G (y_i+1 - y_i-1) = -0.45 G (y_i+1 - y_i-1)_old,
// with r = dt / dx, G = g dt / dx, dx = L / 3, the ends held at the ghost depths yu and yd.
TEST(CulvertSolver, FromRestTheNewLevelCarriesFiftyFivePercentOfTheWeight) {
    ScratchDir dir(ScratchDir::ChangeInto);
    PipeCase c;  // level pipe, D 1 m, L 30 m
    const double dt = 0.5, yu = 0.6, yd = 0.4;
    const double old_depth[] = {yu, 0.0, 0.5, 0.0, 0.3, 0.0, 0.45, 0.0, yd};
    c.pipes.PIPE_FIRST_SOLUTION(1) = 0;
    c.pipes.PIPE_RESTART_PROFILE(1) = 0;
    for (int i = 1; i <= 7; ++i) {
        c.m.PIPE_NODE_TABLE_1(i, 1) = c.m.PIPE_NODE_TABLE_3(i, 1) = 0.0;
        c.m.PIPE_NODE_TABLE_2(i, 1) = c.m.PIPE_NODE_TABLE_4(i, 1) = i % 2 == 0 ? old_depth[i] : 0.0;
    }
    c.m.PIPE_SOLVER_SAVE(1) = dt;
    c.solve(1, yu, yd, dt);  // a level pipe with its inverts at 0: the ghost depths are the levels
    const double dx = 30.0 / 3.0, r = dt / dx, G = 9.81 * dt / dx;
    double y[9], V[9] = {};
    y[0] = yu;
    y[8] = yd;
    for (int i = 1; i <= 7; ++i) {
        if (i % 2 == 0) y[i] = c.m.PIPE_NODE_TABLE_4(i, 1);
        else V[i] = c.m.PIPE_NODE_TABLE_3(i, 1);
    }
    for (int i = 2; i <= 6; i += 2) {
        const double W = r * pipe_flow_area(old_depth[i], 1.0) / pipe_top_width(old_depth[i], 1.0);
        EXPECT_NEAR(y[i] + 0.55 * W * (V[i + 1] - V[i - 1]), old_depth[i], 1e-12) << i;
    }
    for (int i = 1; i <= 7; i += 2) {
        EXPECT_NEAR(V[i] + 0.55 * G * (y[i + 1] - y[i - 1]),
                    -0.45 * G * (old_depth[i + 1] - old_depth[i - 1]), 1e-12)
            << i;
    }
    // The water runs into the shallow middle from both sides.
    EXPECT_GT(V[3], 0.0);
    EXPECT_LT(V[5], 0.0);
}

}  // namespace
}  // namespace kx
