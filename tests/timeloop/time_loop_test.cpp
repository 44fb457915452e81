// The time loop on a tiny still lake with the phases that exist: it ends at the first step that
// reaches END_DAY, cuts a step to end one second past an input record and grows back at once,
// and computes a rejected step again from the retry point; the per-step resets and the step
// limit by the next input record alone.
#include "timeloop/time_loop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/components.hpp"
#include "forcing/input_series_reader_support.hpp"
#include "hydro/hydro_passes_fixture.hpp"
#include "init/second_time_level.hpp"
#include "timeloop/time_loop_lake.hpp"

namespace kx {
namespace {

// A closed channel at rest (six segments, flow boundaries with no flow at both ends, built by
// the grid-geometry phase) with the input files such a run opens: wind sheltering, shade,
// meteorology and the upstream inflow with its temperature, records at days 0 and 1000 unless
// a test writes its own. The loop runs with every phase that exists.
class TimeLoop : public ::testing::Test {
  protected:
    void start(double end_day, double max_dlt) {
        p = test::make_channel({});
        Model& m = *p;
        test::LakeShape s;
        s.start_day = 0.0;
        s.end_day = end_day;
        s.max_dlt = max_dlt;
        test::set_clock(m, s);
        m.WIND_SHELTER_FILE = "shelter.npt";
        m.SHADE_FILE = "shade.npt";
        m.MET_FILE(1) = "met1.npt";
        m.BRANCH_INFLOW_FILE(1) = "qin1.npt";
        m.BRANCH_INFLOW_TEMP_FILE(1) = "tin1.npt";
        m.NEXT_FILE_UNIT = 50;
        std::string shelter = test::series_header();
        for (double day : {0.0, 1000.0})
            shelter += test::wrapped(
                day, std::vector<double>(static_cast<std::size_t>(m.SEGMENT_COUNT), 1.0));
        dir.write("shelter.npt", shelter);
        std::string shade = test::series_header();
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
            shade += "seg     " + test::field(1.0);
            for (int k = 2; k <= 29; ++k) shade += test::field(0.0);
            shade += "\n";
        }
        dir.write("shade.npt", shade);
        write_met({0.0, 1000.0});
        dir.write("qin1.npt", test::scalar_series({{0.0, 0.0}, {1000.0, 0.0}}));
        dir.write("tin1.npt", test::scalar_series({{0.0, 10.0}, {1000.0, 10.0}}));
        units.open(WARNING_FILE_UNIT, "kx.wrn", FileStatus::Unknown);
        units.open(ERROR_FILE_UNIT, "kx.err", FileStatus::Unknown);
        c->allocate(m);
        c->prepare(m);
    }
    void write_met(const std::vector<double>& days) {
        std::string met = test::series_header();
        double tair = 20.0;
        for (double day : days) met += test::one_line(day, {tair++, 10, 0, 0, 5});
        dir.write("met1.npt", met);
    }
    void run() {
        Model& m = *p;
        c->transport.transport_grid_weights(m);  // as the initial conditions do
        copy_second_time_level(m);
        volume0 = test::branch_volume(m);
        c->inputs.open_input_series(m, units);
        time_loop(m, *c, units);
    }
    // The lake is still at rest: no velocity, the surface where it was, the volume kept.
    void expect_at_rest() {
        Model& m = *p;
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
            EXPECT_NEAR(m.Z(i), m.SEGMENT_RESTART_REAL(i), 1e-12) << i;
            for (int k = 1; k <= m.LAYER_COUNT; ++k) {
                EXPECT_NEAR(m.HORIZONTAL_VELOCITY(k, i), 0.0, 1e-12) << k << "," << i;
                EXPECT_NEAR(m.VERTICAL_VELOCITY(k, i), 0.0, 1e-12) << k << "," << i;
            }
        }
        EXPECT_NEAR(test::branch_volume(m), volume0, 1e-9 * volume0);
    }

    test::ScratchDir dir{test::ScratchDir::ChangeInto};
    UnitTable units;
    std::unique_ptr<Model> p;
    std::unique_ptr<Components> c = std::make_unique<Components>();
    double volume0 = 0.0;
};

// Eight steps of 108 s reach 864 s = day 0.01 exactly: the loop ends after the eighth step.
TEST_F(TimeLoop, ends_at_the_first_step_that_reaches_the_end_day) {
    start(0.01, 108.0);
    run();
    const Model& m = *p;
    EXPECT_TRUE(m.END_OF_RUN);
    EXPECT_EQ(m.NIT, 8);
    EXPECT_EQ(m.NV, 0);
    EXPECT_EQ(m.ELAPSED_SECONDS, 864.0);
    EXPECT_EQ(m.JDAY, m.END_DAY);
    EXPECT_EQ(m.DLTAV, 108.0);
    EXPECT_EQ(m.NEXT_INPUT_UPDATE_DAY, 1000.0) << "the first pass advanced the inputs";
    expect_at_rest();
}

// A meteorology record at 432 s: the fifth step (from 400 s) is cut to 33 s so that it ends one
// second past the record; PREVIOUS_DLT keeps 100 s, so the next step is 100 s again.
TEST_F(TimeLoop, a_step_is_cut_to_end_just_past_an_input_record) {
    start(0.01, 100.0);
    write_met({0.0, 432.0 / 86400.0, 1000.0});
    run();
    const Model& m = *p;
    // 4 x 100 s, 33 s, 5 x 100 s: 933 s, the first step past 864 s.
    EXPECT_EQ(m.NIT, 10);
    EXPECT_NEAR(m.ELAPSED_SECONDS, 933.0, 1e-9);
    EXPECT_EQ(m.DLT_STEP_START, 100.0);
    EXPECT_EQ(m.NEXT_INPUT_UPDATE_DAY, 1000.0);
    EXPECT_EQ(m.TAIR(1), 21.0) << "the record of day 0.005 is in effect";
    expect_at_rest();
}

// A volume source left in the state before the first pass makes the first attempt unstable and
// moves the water; the rejection clears it and restores the old level, so the step computed again
// from the retry point, and every step after it, finds the lake at rest.
TEST_F(TimeLoop, a_rejected_step_is_computed_again_from_the_restored_state) {
    start(0.01, 108.0);
    p->CELL_VOLUME_SOURCE(p->KT(1) + 1, 4) = 400.0;
    run();
    const Model& m = *p;
    EXPECT_EQ(m.NV, 1);
    EXPECT_TRUE(m.END_OF_RUN);
    EXPECT_GT(m.NIT, 8) << "the first accepted step was shortened";
    EXPECT_GE(m.JDAY, m.END_DAY);
    EXPECT_LT(m.JDAY - m.DLT / 86400.0, m.END_DAY);
    expect_at_rest();
}

TEST(TimeLoopSteps, step_limit_by_the_next_input_record) {
    struct Case {
        double seconds_to_record, dlt, previous;  // before
        double expected_dlt, expected_previous;
    };
    const Case cases[] = {
        {500.0, 60.0, 40.0, 60.0, 60.0},  // the record is far: PREVIOUS_DLT takes the step
        {20.0, 60.0, 40.0, 21.0, 40.0},   // cut to one second past the record: kept
        {59.0, 60.0, 40.0, 60.0, 40.0},   // the step already ends one second past the record
    };
    for (const Case& c : cases) {
        auto p = test::still_lake();
        Model& m = *p;
        m.JDAY = 0.0;
        m.NEXT_INPUT_UPDATE_DAY = c.seconds_to_record / SECONDS_PER_DAY;
        m.DLT = c.dlt;
        m.PREVIOUS_DLT = c.previous;
        limit_step_to_next_input(m);
        EXPECT_DOUBLE_EQ(m.SECONDS_TO_INPUT_UPDATE, c.seconds_to_record);
        EXPECT_DOUBLE_EQ(m.DLT, c.expected_dlt) << c.seconds_to_record;
        EXPECT_EQ(m.DLT_STEP_START, m.DLT);
        EXPECT_DOUBLE_EQ(m.PREVIOUS_DLT, c.expected_previous) << c.seconds_to_record;
    }
}

// The retry point clears the received inflows in full and the junction terms down to the bottom
// layer of every column, and leaves the volume sources of the step alone.
TEST(TimeLoopSteps, per_step_resets_clear_received_inflows_and_junction_terms) {
    auto p = test::still_lake(2);
    Model& m = *p;
    m.RECEIVED_INFLOW.fill(1.0);
    m.RECEIVED_INFLOW_TEMP.fill(2.0);
    m.RECEIVED_INFLOW_CONC.fill(3.0);
    m.JUNCTION_X_MOMENTUM.fill(4.0);
    m.JUNCTION_LATERAL_FLOW.fill(5.0);
    m.CELL_VOLUME_SOURCE.fill(6.0);
    reset_step_sums(m);
    for (const auto* a : {&m.RECEIVED_INFLOW, &m.RECEIVED_INFLOW_TEMP})
        for (double v : *a) EXPECT_EQ(v, 0.0);
    for (double v : m.RECEIVED_INFLOW_CONC) EXPECT_EQ(v, 0.0);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 1; K <= m.SEGMENT_BOTTOM_LAYER(I); ++K) {
            EXPECT_EQ(m.JUNCTION_X_MOMENTUM(K, I), 0.0) << K << ", " << I;
            EXPECT_EQ(m.JUNCTION_LATERAL_FLOW(K, I), 0.0) << K << ", " << I;
        }
    for (double v : m.CELL_VOLUME_SOURCE) EXPECT_EQ(v, 6.0);
}

}  // namespace
}  // namespace kx
