#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "state/constants.hpp"
#include "structures/pipe_flow_test_model.hpp"
#include "structures/pipe_routines.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::PipeCase;
using test::ScratchDir;

TEST(PipeFlows, PipesThatCannotFlowCarryNothingAndRestartTheirProfile) {
    ScratchDir dir(ScratchDir::ChangeInto);
    struct Case {
        const char* what;
        double D, E1, E2, HU, HD;
    };
    const Case cases[] = {
        {"closed pipe", 0.0, 0.0, 0.0, 2.0, 1.0},
        {"both levels within 1 mm of the higher invert", 1.0, 0.5, 0.2, 0.501, 0.4},
        {"less than 2 cm over the invert at the higher end", 1.0, 0.0, -1.0, 0.019, -0.5},
        {"reverse: less than 2 cm over the downstream invert", 1.0, -1.0, 0.0, -0.5, 0.019},
    };
    for (const Case& k : cases) {
        PipeCase c;
        c.set_pipe(1, k.E1, k.E2, k.D, 30.0, 0.013, 1.5);
        c.set_level(3, k.HU);
        c.set_level(6, k.HD);
        c.m.PIPE_FLOW(1) = 5.0;
        c.m.PIPE_LAST_FLOW(1) = 5.0;
        c.pipes.PIPE_RESTART_PROFILE(1) = 0;
        c.pipes.pipe_flows(c.m, c.culvert, c.units, 7, 100.0);
        EXPECT_EQ(c.m.PIPE_FLOW(1), 0.0) << k.what;
        EXPECT_EQ(c.m.PIPE_LAST_FLOW(1), 0.0) << k.what;
        EXPECT_EQ(c.pipes.PIPE_RESTART_PROFILE(1), 1) << k.what;
        EXPECT_EQ(c.pipes.PIPE_FIRST_SOLUTION(1), 1) << k.what;  // the solver was not called
    }
}

TEST(PipeFlows, PipeBetweenTwoReservoirsReachesTheSteadyEnergyBalance) {
    ScratchDir dir(ScratchDir::ChangeInto);
    // Horizontal pipe, D 1 m, L 30 m, n 0.013, K 1.5; both ends above the crown.
    const double D = 1.0, L = 30.0, n = 0.013, K = 1.5, dh = 0.5;
    // Steady energy balance of the pipe as the solver sees it: the end levels act at the ghost
    // nodes L/6 beyond each end, so friction and the minor losses spread over the length act
    // over 4L/3, and the inlet accelerates the water from rest to V with the upwind advection,
    // which costs V^2 / g:
    //   dh = V^2 [ 4/3 (n^2 L / R^(4/3) + K / 2g) + 1/g ],  R = D/4.
    const double R = D / 4.0;
    const double loss =
        4.0 / 3.0 * (n * n * L / std::pow(R, 4.0 / 3.0) + K / (2.0 * GRAVITY)) + 1.0 / GRAVITY;
    const double Q_energy = pipe_flow_area(D, D) * std::sqrt(dh / loss);

    PipeCase c;
    c.set_level(3, 3.0);
    c.set_level(6, 3.0 - dh);
    int NIT = 0;
    c.run_steps(100, NIT);
    const double Q = c.m.PIPE_FLOW(1);
    EXPECT_NEAR(Q, Q_energy, 0.01 * Q_energy);
    EXPECT_EQ(c.m.PIPE_LAST_FLOW(1), Q);
    c.run_steps(10, NIT);  // steady: the flow no longer changes
    EXPECT_NEAR(c.m.PIPE_FLOW(1), Q, 1e-6 * Q);

    // The levels reverse: the flow reverses and settles at the mirrored value.
    c.set_level(3, 3.0 - dh);
    c.set_level(6, 3.0);
    c.run_steps(100, NIT);
    EXPECT_NEAR(c.m.PIPE_FLOW(1), -Q, 1e-6 * Q);
}

TEST(PipeFlows, SubStepsFollowTheCourantLimitAndHalveTheLastRemainder) {
    ScratchDir dir(ScratchDir::ChangeInto);
    // Pipe 1 between levels that differ; pipe 2 level and horizontal, so its velocities stay 0.
    PipeCase c;
    c.set_level(3, 3.0);
    c.set_level(6, 2.5);
    c.set_pipe(2, 2.5, 2.5, 1.0, 30.0, 0.013, 1.5);  // inverts at 2.5: 0.5 m over both
    c.m.PIPE_DOWNSTREAM_SEGMENT(2) = 3;
    c.m.PIPE_DOWN_BRANCH(2) = 1;
    // First step of a new run: ten sub-steps of 0.1 DLT for every pipe.
    c.pipes.pipe_flows(c.m, c.culvert, c.units, 0, 100.0);
    EXPECT_EQ(c.m.PIPE_SOLVER_SAVE(1), 1.0);
    EXPECT_EQ(c.m.PIPE_SOLVER_SAVE(2), 1.0);
    EXPECT_NEAR(c.m.PIPE_FLOW(2), 0.0, 1e-12);

    // Later steps: 0.8 dx / V with dx = 10 m. A velocity of 0 takes the whole step at once.
    c.pipes.PIPE_MAX_VELOCITY(2) = 0.0;
    c.pipes.pipe_flows(c.m, c.culvert, c.units, 1, 100.0);
    EXPECT_EQ(c.m.PIPE_SOLVER_SAVE(2), 10.0);
    // A Courant sub-step of 6 s leaves a remainder of 4 s, shorter than a sub-step: the step
    // is split into two halves of 5 s instead (the second half follows from velocity 0).
    c.pipes.PIPE_MAX_VELOCITY(2) = 0.8 * 10.0 / 6.0;
    c.pipes.pipe_flows(c.m, c.culvert, c.units, 2, 100.0);
    EXPECT_EQ(c.m.PIPE_SOLVER_SAVE(2), 5.0);
}

TEST(PipeFlows, PipeOutOfTheModelSeesADownstreamLevelOfMinusOne) {
    ScratchDir dir(ScratchDir::ChangeInto);
    PipeCase c;
    for (int j = 1; j <= 2; ++j) c.set_pipe(j, 0.0, -3.0, 1.0, 30.0, 0.013, 0.5);
    c.set_level(3, 1.5);
    c.m.PIPE_DOWNSTREAM_SEGMENT(1) = 0;  // pipe 1 leaves the model
    c.set_level(6, -1.0);                // pipe 2 ends in water at -1.0 m
    int NIT = 0;
    for (int k = 0; k < 20; ++k) {
        c.run_steps(1, NIT);
        EXPECT_GT(c.m.PIPE_FLOW(1), 0.0);
        EXPECT_EQ(c.m.PIPE_FLOW(1), c.m.PIPE_FLOW(2));
    }
}

TEST(PipeFlows, EndLevelsAreTakenAtTheFacesOfBranchEndSegments) {
    ScratchDir dir(ScratchDir::ChangeInto);
    // Sloped branches (sine 0.001, segments 100 m): half a segment shifts a level by 0.05 m.
    // Pipe 1 draws at the downstream face of segment 3 (not lateral: 0.05 m lower than the
    // centre) and delivers at the upstream face of segment 6, the first of branch 2 (0.05 m
    // higher). Pipe 2 is lateral and joins segments whose centre levels already carry the shifts.
    PipeCase c;
    const double sine = 0.001;
    const double shift = 0.5 * sine * 100.0;
    for (int jb = 1; jb <= 2; ++jb) {
        c.m.BRANCH_SLOPE_SINE(jb) = sine;
        c.m.BRANCH_SLOPE_COSINE(jb) = std::sqrt(1.0 - sine * sine);
    }
    c.m.PIPE_IS_LATERAL(1) = 0;
    c.m.PIPE_UPSTREAM_SEGMENT(2) = 2;
    c.m.PIPE_DOWNSTREAM_SEGMENT(2) = 7;
    c.set_level(3, 1.2);
    c.set_level(2, 1.2 - shift);
    c.set_level(6, 0.4);
    c.set_level(7, 0.4 + shift);
    int NIT = 0;
    for (int k = 0; k < 5; ++k) {
        c.run_steps(1, NIT);
        EXPECT_GT(c.m.PIPE_FLOW(1), 0.0);
        EXPECT_EQ(c.m.PIPE_FLOW(1), c.m.PIPE_FLOW(2));
    }
}

TEST(PipeFlows, FreeOutfallIsControlledByCriticalDepthAtEitherEnd) {
    ScratchDir dir(ScratchDir::ChangeInto);
    // Horizontal pipe from 0.8 m of water over the invert into a tailwater below the critical
    // depth: the lower end is held at critical depth, whatever the tailwater (pipe 1: 1 cm over
    // the invert; pipe 2: below the invert).
    PipeCase fwd;
    fwd.m.PIPE_DOWNSTREAM_SEGMENT(2) = 7;
    fwd.set_level(3, 0.8);
    fwd.set_level(6, 0.01);
    fwd.set_level(7, -0.3);
    // The same with the water on the downstream side: critical depth at the upstream end.
    PipeCase rev;
    rev.m.PIPE_UPSTREAM_SEGMENT(2) = 2;
    rev.set_level(3, 0.01);
    rev.set_level(2, -0.3);
    rev.set_level(6, 0.8);
    int nf = 0;
    int nr = 0;
    for (int k = 0; k < 100; ++k) {
        fwd.run_steps(1, nf);
        rev.run_steps(1, nr);
        EXPECT_GT(fwd.m.PIPE_FLOW(1), 0.0);
        EXPECT_EQ(fwd.m.PIPE_FLOW(2), fwd.m.PIPE_FLOW(1));
        EXPECT_EQ(rev.m.PIPE_FLOW(2), rev.m.PIPE_FLOW(1));
        EXPECT_NEAR(rev.m.PIPE_FLOW(1), -fwd.m.PIPE_FLOW(1), 1e-9 * fwd.m.PIPE_FLOW(1));
    }
    // The outfall flow is bounded by the critical flow of the upstream depth.
    const double y = 0.8;
    const double A = pipe_flow_area(y, 1.0);
    EXPECT_LT(fwd.m.PIPE_FLOW(1), std::sqrt(GRAVITY * A * A * A / pipe_top_width(y, 1.0)));
}

TEST(PipeFlows, SubStepThatIsNotFiniteStopsTheRun) {
    ScratchDir dir(ScratchDir::ChangeInto);
    PipeCase c;
    c.set_level(3, 3.0);
    c.set_level(6, 2.5);
    int NIT = 0;
    c.run_steps(2, NIT);
    c.pipes.PIPE_MAX_VELOCITY(2) = std::numeric_limits<double>::quiet_NaN();
    try {
        c.pipes.pipe_flows(c.m, c.culvert, c.units, NIT, 100.25);
        FAIL() << "a NaN velocity must stop the pipe flows";
    } catch (const PipeFlowError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("pipe 2"), std::string::npos) << what;
        EXPECT_NE(what.find("not finite"), std::string::npos) << what;
        EXPECT_NE(what.find("100.250"), std::string::npos) << what;
    }
    // A step that is not a number stops it as well, also on the first step of a run.
    PipeCase d;
    d.set_level(3, 3.0);
    d.set_level(6, 2.5);
    d.m.DLT = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(d.pipes.pipe_flows(d.m, d.culvert, d.units, 0, 1.0), PipeFlowError);
}

}  // namespace
}  // namespace kx
