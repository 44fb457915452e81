// Time-step control: the stable step of a cell against a hand computation, acceptance at and
// below the limit, a rejection that shortens the step and restores the saved arrays bit for bit,
// the negative-thickness path with its warnings, the floor at the minimum step, the fatal end at
// the minimum step and the limiting-cell counters.
#include "timeloop/timestep_control.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "output/run_end.hpp"
#include "support/scratch_dir.hpp"
#include "timeloop/state_check.hpp"
#include "timeloop/time_loop_lake.hpp"

namespace kx {
namespace {

using test::LakeShape;

// The lake of these tests: one window with a maximum of 1000 s and a fraction of 0.9, so that a
// cell limits the step when its stable step is below 1000 / 0.9 s.
LakeShape control_shape() {
    LakeShape s;
    s.max_dlt = 1000.0;
    return s;
}
std::unique_ptr<Model> still_lake(int branches = 1) {
    return test::still_lake(branches, control_shape());
}

class StepControl : public ::testing::Test {
  protected:
    explicit StepControl(int branches = 1) : p(still_lake(branches)), m(*p) {
        units.open(WARNING_FILE_UNIT, "kx.wrn", FileStatus::Unknown);
        units.open(ERROR_FILE_UNIT, "kx.err", FileStatus::Unknown);
    }
    std::string warnings() {
        units.flush(WARNING_FILE_UNIT);
        return dir.read("kx.wrn");
    }

    test::ScratchDir dir{test::ScratchDir::ChangeInto};
    UnitTable units;
    std::unique_ptr<Model> p;
    Model& m;
};

// A still lake has no flux through any cell: every stable step is 1e20 s, the step stands and
// nothing is touched.
TEST_F(StepControl, a_lake_at_rest_accepts_the_step) {
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Accepted);
    EXPECT_EQ(m.DLT, 1000.0);
    EXPECT_EQ(m.NV, 0);
    EXPECT_DOUBLE_EQ(m.STABLE_DLT_LIMIT, 1000.0 / 0.9);
    EXPECT_EQ(m.KLOC, 0) << "no cell limited the step";
    EXPECT_EQ(warnings(), "");
}

// One flow through the face between segments 3 and 4, in layer 3 (below the surface): the two
// cells beside the face each carry half of |U| x area per unit area. With the celerity, viscous
// and diffusion terms on, the stable step of cell (3,3) is
// 1 / ((F + C) / dx + D + V + 1e-20) with
//   F = 0.5 x |U| x INTERFACE_AREA / CELL_AREA = 0.5 x 0.8 = 0.4 m/s,
//   C = sqrt(|rho(KB) - rho(KT)| x g x depth(KB) x 0.0005) = sqrt(2 x 9.81 x 4 x 0.0005),
//   D = 2 x max(AX, DX) / dx^2 = 2 x 5 / 100^2, V = 2 x 1e-3 / 1^2.
TEST_F(StepControl, stable_step_of_a_cell_is_the_sum_of_its_inverse_time_scales) {
    m.HORIZONTAL_VELOCITY(3, 3) = -0.8;
    m.CELL_DENSITY(5, 3) = 1002.0;  // bottom layer of segment 3; KT keeps 1000
    m.VERTICAL_VISCOSITY(3, 3) = 1e-3;
    m.DLT_CELERITY_LIMIT(1) = 1;
    m.DLT_VISCOUS_LIMIT(1) = 1;
    m.HORIZ_EDDY_VISCOSITY(1) = 5.0;
    m.HORIZ_EDDY_DIFFUSIVITY(1) = 1.0;
    const double C = std::sqrt(2.0 * 9.81 * 4.0 * 0.0005);
    const double expected = 1.0 / ((0.4 + C) / 100.0 + 2.0 * 5.0 / 1.0e4 + 2.0e-3 + 1e-20);
    ASSERT_LT(expected, m.DLT);

    m.MINDLT = 1.0e9;
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Rejected);
    EXPECT_EQ(m.KLOC, 3);
    EXPECT_EQ(m.ILOC, 3);
    EXPECT_EQ(m.KMIN, 3);
    EXPECT_EQ(m.IMIN, 3);
    EXPECT_DOUBLE_EQ(m.DLT, expected * 0.9);
    EXPECT_EQ(m.NV, 1);

    // The implicit viscosity keeps the viscous term out.
    auto q = still_lake();
    Model& n = *q;
    n.HORIZONTAL_VELOCITY(3, 3) = -0.8;
    n.DLT_VISCOUS_LIMIT(1) = 1;
    n.IMPLICIT_VERT_VISCOSITY(1) = 1;
    n.VERTICAL_VISCOSITY(3, 3) = 1e-3;
    time_step_control(n, units);
    EXPECT_DOUBLE_EQ(n.DLT, 0.9 / (0.4 / 100.0 + 1e-20));  // 225 s, not 0.9 / 0.006
}

// A vertical flow counts in the two cells beside its face (the surface cell's bottom face
// included) and in no other: with a horizontal flow of 4 m/s per cell in one layer and a vertical
// one of 2 m/s per cell through one bottom face of the same column, the limiting cell is the one
// of the horizontal flow, its step 1 / (6 / dx) where the face is one of its own, 1 / (4 / dx)
// where it is not.
TEST_F(StepControl, a_vertical_flow_counts_in_the_cells_above_and_below_its_face_only) {
    struct Case {
        int face_layer;  // the bottom face of this layer carries W
        int flow_layer;  // this layer carries U
    } cases[] = {{2, 3}, {3, 3}, {3, 4}, {4, 5}, {4, 3}, {2, 4}};
    for (const Case& c : cases) {
        auto q = still_lake();
        Model& n = *q;
        n.HORIZONTAL_VELOCITY(c.flow_layer, 3) = -8.0;  // 0.5 x 8 x 10 / 10 = 4 m/s in (K, 3) and (K, 4)
        n.VERTICAL_VELOCITY(c.face_layer, 3) = 0.04;   // 0.5 x 100 x 0.04 x 10 / 10 = 2 m/s per cell
        const bool own_face = c.face_layer == c.flow_layer || c.face_layer == c.flow_layer - 1;
        const double expected = 1.0 / ((own_face ? 6.0 : 4.0) / 100.0 + 1e-20);
        EXPECT_EQ(time_step_control(n, units), StepVerdict::Rejected);
        EXPECT_EQ(n.KLOC, c.flow_layer) << c.face_layer << ", " << c.flow_layer;
        EXPECT_EQ(n.ILOC, 3) << c.face_layer << ", " << c.flow_layer;
        EXPECT_DOUBLE_EQ(n.DLT, 0.9 * expected) << c.face_layer << ", " << c.flow_layer;
    }
}

// The explicit viscous term of the surface cell takes the cell's own thickness: 2 x 0.01 / 0.5^2,
// a step of 12.5 s (1 m, the layer's thickness, would give 50 s).
TEST_F(StepControl, the_viscous_term_of_the_surface_cell_takes_its_own_thickness) {
    m.DLT_VISCOUS_LIMIT(1) = 1;
    m.VERTICAL_VISCOSITY(2, 3) = 0.01;
    m.SURFACE_THICKNESS_NEW(3) = 0.5;
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Rejected);
    EXPECT_EQ(m.KLOC, 2);
    EXPECT_EQ(m.ILOC, 3);
    EXPECT_DOUBLE_EQ(m.DLT, 0.9 / (2.0 * 0.01 / 0.25 + 1e-20));
}

// The cell of the smallest step of the run moves only when this pass's candidate step
// (stable step x fraction) is below the smallest so far; the limiting cell of the pass moves anyway.
TEST_F(StepControl, the_cell_of_the_run_minimum_moves_only_below_the_minimum_so_far) {
    struct Case {
        double minimum_so_far;
        int kmin;
    } cases[] = {{1.0e9, 3}, {225.5, 3}, {224.5, 0}, {100.0, 0}};
    for (const Case& c : cases) {
        auto q = still_lake();
        Model& n = *q;
        n.HORIZONTAL_VELOCITY(3, 3) = -0.8;  // stable step 250 s at (3,3), candidate 225 s
        n.MINDLT = c.minimum_so_far;
        EXPECT_EQ(time_step_control(n, units), StepVerdict::Rejected);
        EXPECT_DOUBLE_EQ(n.DLT, 225.0);
        EXPECT_EQ(n.KLOC, 3) << c.minimum_so_far;
        EXPECT_EQ(n.ILOC, 3) << c.minimum_so_far;
        EXPECT_EQ(n.KMIN, c.kmin) << c.minimum_so_far;
        EXPECT_EQ(n.IMIN, c.kmin) << c.minimum_so_far;
    }
}

// The surface cell counts the change of its own area over the step and its volume source.
TEST_F(StepControl, surface_cell_counts_its_area_change_and_source) {
    m.SURFACE_CELL_AREA_NEW(4) = 12.0;  // the old area is 10 m2
    m.CELL_VOLUME_SOURCE(2, 4) = 6.0;
    // F = 0.5 x (|10 - 12| x 100 / 1000 + 6) / 12, S = 387 s
    const double S = 1.0 / ((0.5 * (2.0 * 100.0 / 1000.0 + 6.0) / 12.0) / 100.0 + 1e-20);
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Rejected);
    EXPECT_EQ(m.KLOC, 2);
    EXPECT_EQ(m.ILOC, 4);
    EXPECT_DOUBLE_EQ(m.DLT, 0.9 * S);
}

// The step exactly at the stable limit is accepted; just above it is rejected.
TEST_F(StepControl, a_step_equal_to_the_stable_limit_stands) {
    m.HORIZONTAL_VELOCITY(3, 3) = 2.0;  // F = 1 m/s in both neighbours: S = 100 s
    const double S = 1.0 / (1.0 / 100.0 + 1e-20);
    m.DLT = S;
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Accepted);
    EXPECT_EQ(m.STABLE_DLT_LIMIT, S);

    m.STABLE_DLT_LIMIT = 1000.0 / 0.9;
    m.DLT = std::nextafter(S, 1e9);
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Rejected);
}

// A rejection puts back exactly what the hydrodynamics overwrote: every saved array over its
// whole extent, bit for bit; the volume sources and the viscous momentum term are cleared; the
// surface cell volume is rebuilt from the old area; the pipe tables come back from their copies.
TEST_F(StepControl, rejection_restores_the_saved_arrays_bit_for_bit) {
    // Distinct values everywhere, NaN and -0.0 among them, so that only a bitwise copy matches.
    double v = 0.1234567;
    auto next = [&v] { return v = std::fmod(v * 7.3 + 0.917, 13.0) - 6.5; };
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        m.Z(I) = next();
        m.SEGMENT_RESTART_REAL(I) = next();
        m.SEGMENT_SURFACE_LAYER(I) = 3;
        m.SEGMENT_RESTART_INT(I) = 2 + I % 3;
        m.SURFACE_CELL_AUX(I) = next();
        m.SAVED_SURFACE_CELL_AUX(I) = next();
        m.SURFACE_LOWER_SPACING(I) = next();
        m.SAVED_SURF_LOWER_SPACING(I) = next();
        m.SURFACE_FACE_THICKNESS(I) = next();
        m.SAVED_SURF_FACE_THICK(I) = next();
        m.SURFACE_CELL_AREA_OLD(I) = 10.0 + 0.5 * I;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            m.SAVED_HORIZ_VELOCITY(K, I) = next();
            m.SAVED_VERT_VELOCITY(K, I) = next();
            m.SAVED_HYDRO_FIELD_6(K, I) = next();
            m.VERTICAL_VELOCITY(K, I) = next();
            m.VERTICAL_VISCOSITY(K, I) = next();
            m.INTERNAL_SHEAR(K, I) = next();
            m.CELL_VOLUME_SOURCE(K, I) = 0.0;
        }
    }
    m.SEGMENT_RESTART_REAL(2) = std::nan("");
    m.SAVED_HORIZ_VELOCITY(3, 4) = -0.0;
    m.HORIZONTAL_VELOCITY(3, 3) = 50.0;  // the step is far above the limit
    const double max_over_f = 1000.0 / 0.9;

    // Snapshots of the saved arrays as bytes.
    auto bytes = [](const auto& a) {
        return std::string(reinterpret_cast<const char*>(a.data()), a.size() * sizeof(*a.data()));
    };
    const std::string z = bytes(m.SEGMENT_RESTART_REAL), u = bytes(m.SAVED_HORIZ_VELOCITY),
                      w = bytes(m.SAVED_VERT_VELOCITY), az = bytes(m.SAVED_HYDRO_FIELD_6),
                      kti = bytes(m.SEGMENT_RESTART_INT), aux = bytes(m.SAVED_SURFACE_CELL_AUX),
                      sls = bytes(m.SAVED_SURF_LOWER_SPACING), sft = bytes(m.SAVED_SURF_FACE_THICK);

    ASSERT_EQ(time_step_control(m, units), StepVerdict::Rejected);
    EXPECT_EQ(bytes(m.Z), z);
    EXPECT_EQ(bytes(m.HORIZONTAL_VELOCITY), u);
    EXPECT_EQ(bytes(m.VERTICAL_VELOCITY), w);
    EXPECT_EQ(bytes(m.VERTICAL_VISCOSITY), az);
    EXPECT_EQ(bytes(m.SEGMENT_SURFACE_LAYER), kti);
    EXPECT_EQ(bytes(m.SURFACE_CELL_AUX), aux);
    EXPECT_EQ(bytes(m.SURFACE_LOWER_SPACING), sls);
    EXPECT_EQ(bytes(m.SURFACE_FACE_THICKNESS), sft);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        EXPECT_EQ(m.SURFACE_CELL_VOLUME(I), m.SURFACE_CELL_AREA_OLD(I) * m.SEGMENT_LENGTH(I));
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            EXPECT_EQ(m.CELL_VOLUME_SOURCE(K, I), 0.0);
            EXPECT_EQ(m.INTERNAL_SHEAR(K, I), 0.0);
        }
    }
    EXPECT_EQ(m.PREVIOUS_DLT, m.DLT);
    EXPECT_EQ(m.STABLE_DLT_LIMIT, max_over_f) << "the next attempt's scan starts afresh";
    EXPECT_EQ(m.NV, 1);
}

TEST(StepControlPipes, rejection_restores_the_pipe_tables_saved_before_the_pipe_flows) {
    test::ScratchDir dir{test::ScratchDir::ChangeInto};
    UnitTable units;
    test::SmallCounts c;
    c.segments = 6;
    c.branches = 1;
    c.layers = 6;
    c.pipes = 2;
    auto p = test::small_model(c);
    Model& m = *p;
    test::make_still_lake(m, control_shape());
    m.PIPES_PRESENT = true;
    for (int j = 1; j <= 2; ++j) {
        m.PIPE_LAST_FLOW(j) = 5.0 + j;
        m.SAVED_PIPE_LAST_FLOW(j) = 1.0 + j;
        m.PIPE_SOLVER_SAVE(j) = 8.0;
        m.SAVED_PIPE_SOLVER_VALUE(j) = 2.0 * j;
        for (int r = 1; r <= PIPE_TABLE_SIZE; ++r) {
            m.PIPE_NODE_TABLE_1(r, j) = 9.0;
            m.PIPE_NODE_TABLE_2(r, j) = 9.0;
            m.PIPE_NODE_TABLE_3(r, j) = 9.0;
            m.PIPE_NODE_TABLE_4(r, j) = 9.0;
            m.SAVED_PIPE_NODE_TABLE_1(r, j) = 1.0 * r;
            m.SAVED_PIPE_NODE_TABLE_2(r, j) = 2.0 * r;
            m.SAVED_PIPE_NODE_TABLE_3(r, j) = 3.0 * r;
            m.SAVED_PIPE_NODE_TABLE_4(r, j) = 4.0 * r;
        }
    }
    restore_saved_step(m);
    for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(m.PIPE_LAST_FLOW(j), 1.0 + j);
        EXPECT_EQ(m.PIPE_SOLVER_SAVE(j), 2.0 * j);
        for (int r = 1; r <= PIPE_TABLE_SIZE; ++r) {
            EXPECT_EQ(m.PIPE_NODE_TABLE_1(r, j), 1.0 * r);
            EXPECT_EQ(m.PIPE_NODE_TABLE_2(r, j), 2.0 * r);
            EXPECT_EQ(m.PIPE_NODE_TABLE_3(r, j), 3.0 * r);
            EXPECT_EQ(m.PIPE_NODE_TABLE_4(r, j), 4.0 * r);
        }
    }
}

// A negative surface thickness rejects the step before any stable step is computed: the
// warnings, the kept warning file, the counter of the surface cell, and a retried step of
// 0.5 x DLT x fraction.
TEST_F(StepControl, negative_surface_thickness_halves_the_step_with_its_warnings) {
    m.HORIZONTAL_VELOCITY(3, 3) = 50.0;  // would limit the step, but the scan stops first
    m.SURFACE_THICKNESS_NEW(4) = -0.0126;
    m.Z(4) = 1.0126;
    m.JDAY = 100.5;
    m.NIT = 17;
    m.DLT = 40.0;
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Rejected);
    EXPECT_DOUBLE_EQ(m.DLT, 0.5 * 40.0 * 0.9);
    EXPECT_EQ(m.KLOC, 0) << "no stable step was computed";
    EXPECT_EQ(m.STEP_LIMIT_COUNT(2, 4), 1.0);
    EXPECT_EQ(m.CURRENT_SEGMENT, 4);
    EXPECT_TRUE(m.KEEP_WARNINGS);
    EXPECT_EQ(m.NV, 1);
    EXPECT_EQ(
        warnings(),
        "Computational warning at Julian day = 100.500 at segment 4\n"
        "timestep = 40.000 water surface deviation [Z] = 1.013 m  layer thickness = -0.013 m\n"
        "Negative surface layer thickness in segment 4\n"
        "  time step reduced 90% to 4.000 s on day 100.500 at iteration 17\n");
}

// A reduced step below the minimum is floored at it with a warning that shows the step before
// the floor.
TEST_F(StepControl, a_reduced_step_below_the_minimum_is_floored_with_a_warning) {
    m.HORIZONTAL_VELOCITY(3, 3) = 200.0;  // S = 1 / (100 / 100) = 1 s
    m.MIN_DLT = 2.0;
    m.JDAY = 100.25;
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Rejected);
    EXPECT_EQ(m.DLT, 2.0);
    EXPECT_TRUE(m.KEEP_WARNINGS);
    EXPECT_EQ(warnings(), "Computational warning at Julian day = 100.250\n timestep = 0.900 sec\n");

    // At the minimum step the same flow is accepted.
    m.HORIZONTAL_VELOCITY(3, 3) = 200.0;
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Accepted);
}

// At the minimum step a negative thickness is the fatal end: the first warning is written, the
// report of the branch being tested goes to "kx.err", nothing is restored.
TEST_F(StepControl, negative_thickness_at_the_minimum_step_is_fatal) {
    auto q = still_lake(2);
    Model& n = *q;
    n.MIN_DLT = 5.0;
    n.DLT = 5.0;
    n.JDAY = 100.0;
    n.NIT = 3;
    n.SURFACE_THICKNESS_NEW(8) = -0.5;  // second branch: segments 7..10
    n.Z(8) = 1.5;
    n.HORIZONTAL_VELOCITY(3, 8) = 1.0;
    EXPECT_THROW(time_step_control(n, units), ModelFatalEnd);
    EXPECT_EQ(n.CURRENT_WB, 1);
    EXPECT_EQ(n.CURRENT_BRANCH, 2);
    EXPECT_EQ(n.HORIZONTAL_VELOCITY(3, 8), 1.0);
    EXPECT_EQ(n.NV, 0);
    EXPECT_EQ(
        warnings(),
        "Computational warning at Julian day = 100.000 at segment 8\n"
        "timestep = 5.000 water surface deviation [Z] = 1.500 m  layer thickness = -0.500 m\n");

    // Each row: the segment in columns 6-8, then the water surface (5 - 1.5 at segment 8), the
    // bottom (top of layer 5) and their difference in fields of 8 from columns 21, 47 and 69.
    auto row = [](int i, const char* e, const char* b, const char* d) {
        char seg[4];
        std::snprintf(seg, sizeof seg, "%3d", i);
        return std::string(5, ' ') + seg + std::string(12, ' ') + e + std::string(18, ' ') + b +
               std::string(14, ' ') + d + "\n";
    };
    units.flush(ERROR_FILE_UNIT);
    EXPECT_EQ(
        dir.read("kx.err"),
        "Unstable water surface elevation on day 100.000\n"
        ", negative surface layer thickness using minimum timestep at iteration 3\n"
        "Segment, Water surface elevation, m  Bottom elevation, m  Elevation difference, m\n" +
            row(7, "   5.000", "   2.000", "   3.000") +
            row(8, "   3.500", "   2.000", "   1.500") +
            row(9, "   5.000", "   2.000", "   3.000") +
            row(10, "   5.000", "   2.000", "   3.000"));
}

// A concentration that is not finite ends the run naming the constituent and its cell, like the
// other state values do.
TEST_F(StepControl, a_concentration_that_is_not_finite_ends_the_run_naming_its_cell) {
    const int DO = m.DO_INDEX;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = DO;
    check_state(m, units);  // a finite state passes
    m.CONSTITUENT_CONC_NEW(4, 3, DO) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(check_state(m, units), ModelFatalEnd);
    units.flush(ERROR_FILE_UNIT);
    const std::string err = dir.read("kx.err");
    EXPECT_NE(err.find("Fatal error - concentration of "), std::string::npos) << err;
    EXPECT_NE(err.find("Segment 3, layer 4"), std::string::npos) << err;
}

// With the limiting-cell output on, the limiting cell found so far is counted once per branch:
// three branches raise it three times in one pass, and the most frequent cell follows.
class StepControlThreeBranches : public StepControl {
  protected:
    StepControlThreeBranches() : StepControl(3) {}
};

// A value that is not finite ends the run wherever it lies among the checked cells (the first and
// the last segment of every branch, the surface and the bottom layer, each quantity, a
// constituent listed after another), naming its segment and layer; one outside them (below a
// column's bottom, in a constituent not computed) does not.
TEST_F(StepControlThreeBranches, a_value_not_finite_is_found_in_any_checked_cell_and_only_there) {
    const int DO = m.DO_INDEX, PO4 = m.PO4_INDEX, NH4 = m.NH4_INDEX;
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = DO;
    m.ACTIVE_CONST_LIST(2) = PO4;
    const int KT = m.KT(1);
    const double bad_values[] = {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};
    enum Quantity { Surface, U, W, T, SecondConstituent };
    for (const Quantity q : {Surface, U, W, T, SecondConstituent})
        for (int jb = 1; jb <= 3; ++jb)
            for (const bool last : {false, true}) {
                const int I = last ? m.BRANCH_DOWN_SEGMENT(jb) : m.BRANCH_UP_SEGMENT(jb);
                const int K = q == Surface ? KT : last ? m.SEGMENT_BOTTOM_LAYER(I) : KT;
                double* cell = q == Surface ? &m.ELWS(I)
                               : q == U     ? &m.HORIZONTAL_VELOCITY(K, I)
                               : q == W     ? &m.VERTICAL_VELOCITY(K, I)
                               : q == T     ? &m.TEMPERATURE(K, I)
                                            : &m.CONSTITUENT_CONC_NEW(K, I, PO4);
                for (const double bad : bad_values) {
                    const double kept = *cell;
                    *cell = bad;
                    EXPECT_THROW(check_state(m, units), ModelFatalEnd)
                        << "quantity " << q << ", segment " << I << ", layer " << K;
                    *cell = kept;
                    units.flush(ERROR_FILE_UNIT);
                    const std::string err = dir.read("kx.err");
                    const std::string where = "Segment " + std::to_string(I) + ", layer " + std::to_string(K);
                    EXPECT_NE(err.find(where), std::string::npos) << err;
                }
            }
    const int DS = m.BRANCH_DOWN_SEGMENT(3);
    m.TEMPERATURE(m.SEGMENT_BOTTOM_LAYER(DS) + 1, DS) = std::numeric_limits<double>::quiet_NaN();
    m.CONSTITUENT_CONC_NEW(KT, DS, NH4) = std::numeric_limits<double>::quiet_NaN();
    check_state(m, units);
}

// Told that the concentrations are finite (the time advance has read them all), the check leaves
// them out, and still ends the run on any other value that is not finite, with the message a full
// check gives: the quantity that comes first in the column it lies in, and its cell.
TEST_F(StepControlThreeBranches, a_check_told_the_concentrations_are_finite_still_finds_the_rest) {
    const int PO4 = m.PO4_INDEX;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = PO4;
    const int KT = m.KT(1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int I = m.BRANCH_DOWN_SEGMENT(2);
    const int KB = m.SEGMENT_BOTTOM_LAYER(I);
    m.CONSTITUENT_CONC_NEW(KT, I, PO4) = nan;
    check_state(m, units, true);  // the concentrations are left out
    EXPECT_THROW(check_state(m, units), ModelFatalEnd) << "a full check reads them";

    m.TEMPERATURE(KB, I) = nan;
    std::string messages[2];
    for (const bool told : {false, true}) {
        EXPECT_THROW(check_state(m, units, told), ModelFatalEnd);
        units.flush(ERROR_FILE_UNIT);
        const std::string err = dir.read("kx.err");
        messages[told] = err.substr(err.rfind("Fatal error"));
    }
    EXPECT_EQ(messages[true], messages[false]);
    EXPECT_NE(messages[true].find("temperature"), std::string::npos) << messages[true];
    const std::string where = "Segment " + std::to_string(I) + ", layer " + std::to_string(KB);
    EXPECT_NE(messages[true].find(where), std::string::npos) << messages[true];
}

TEST_F(StepControlThreeBranches, limiting_cell_is_counted_once_per_branch) {
    m.LIMITING_DLT_OUTPUT(1) = 1;
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Accepted);
    EXPECT_EQ(m.MAX_LIMIT_COUNT, 0) << "before any cell limits a step there is nothing to count";

    m.HORIZONTAL_VELOCITY(4, 3) = 0.5;  // in branch 1
    m.DLT = 1.0;
    EXPECT_EQ(time_step_control(m, units), StepVerdict::Accepted);
    EXPECT_EQ(m.KLOC, 4);
    EXPECT_EQ(m.ILOC, 3);
    EXPECT_EQ(m.STEP_LIMIT_COUNT(4, 3), 3.0);
    EXPECT_EQ(m.MAX_LIMIT_COUNT, 3);
    EXPECT_EQ(m.KLIM, 4);
    EXPECT_EQ(m.ILIM, 3);

    // A later pass in which nothing limits the step keeps the earlier cell and counts it again.
    m.HORIZONTAL_VELOCITY(4, 3) = 0.0;
    m.STABLE_DLT_LIMIT = 1000.0 / 0.9;
    time_step_control(m, units);
    EXPECT_EQ(m.KLOC, 4);
    EXPECT_EQ(m.ILOC, 3);
    EXPECT_EQ(m.STEP_LIMIT_COUNT(4, 3), 6.0);
}

}  // namespace
}  // namespace kx
