// The time loop on a tiny still lake with the phases that exist: it ends at the first step that
// reaches END_DAY, cuts a step to end one second past an input record and grows back at once,
// and computes a rejected step again from the retry point; the per-step resets and the step
// limit by the next input record alone.
#include "timeloop/time_loop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/components.hpp"
#include "forcing/input_series_reader_support.hpp"
#include "timeloop/time_loop_lake.hpp"

namespace kx {
namespace {

// A still lake of one branch (segments 2..4 of 5, five layers) with the files every run opens:
// meteorology records at days 0 and 1000 unless a test writes its own.
class TimeLoop : public test::InputSeriesTest {
  protected:
    void start(double end_day, double max_dlt) {
        allocate();
        m.BRANCH_UP_SEGMENT(1) = 2;
        test::LakeShape s;
        s.start_day = 0.0;
        s.end_day = end_day;
        s.max_dlt = max_dlt;
        test::make_still_lake(m, s);
        units.open(WARNING_FILE_UNIT, "kx.wrn", FileStatus::Unknown);
    }
    void run() {
        c->inputs.open_input_series(m, units);
        time_loop(m, *c, units);
    }
    std::unique_ptr<Components> c = std::make_unique<Components>();
};

// Eight steps of 108 s reach 864 s = day 0.01 exactly: the loop ends after the eighth step.
TEST_F(TimeLoop, ends_at_the_first_step_that_reaches_the_end_day) {
    start(0.01, 108.0);
    run();
    EXPECT_TRUE(m.END_OF_RUN);
    EXPECT_EQ(m.NIT, 8);
    EXPECT_EQ(m.NV, 0);
    EXPECT_EQ(m.ELAPSED_SECONDS, 864.0);
    EXPECT_EQ(m.JDAY, m.END_DAY);
    EXPECT_EQ(m.DLTAV, 108.0);
    EXPECT_EQ(m.NEXT_INPUT_UPDATE_DAY, 1000.0) << "the first pass advanced the inputs";
}

// A meteorology record at 432 s: the fifth step (from 400 s) is cut to 33 s so that it ends one
// second past the record; PREVIOUS_DLT keeps 100 s, so the next step is 100 s again.
TEST_F(TimeLoop, a_step_is_cut_to_end_just_past_an_input_record) {
    start(0.01, 100.0);
    write_met(1, {{0.0, {20, 10, 3, 1, 5}},
                  {432.0 / 86400.0, {21, 10, 3, 1, 5}},
                  {1000.0, {22, 10, 3, 1, 5}}});
    run();
    // 4 x 100 s, 33 s, 5 x 100 s: 933 s, the first step past 864 s.
    EXPECT_EQ(m.NIT, 10);
    EXPECT_NEAR(m.ELAPSED_SECONDS, 933.0, 1e-9);
    EXPECT_EQ(m.DLT_STEP_START, 100.0);
    EXPECT_EQ(m.NEXT_INPUT_UPDATE_DAY, 1000.0);
    EXPECT_EQ(m.TAIR(1), 21.0) << "the record of day 0.005 is in effect";
}

// A volume source present before the first pass makes the first attempt unstable; the
// rejection clears it, and the step computed again from the retry point stands.
TEST_F(TimeLoop, a_rejected_step_is_computed_again_and_counted_once) {
    start(0.01, 108.0);
    m.CELL_VOLUME_SOURCE(3, 3) = 40.0;  // F = 2 m/s: S = 50 s
    run();
    EXPECT_EQ(m.NV, 1);
    EXPECT_TRUE(m.END_OF_RUN);
    EXPECT_EQ(m.CELL_VOLUME_SOURCE(3, 3), 0.0);
    // The first accepted step is 0.9 x 50 s; the steps then grow by 10 % up to 108 s.
    double elapsed = 0.0, dlt = 0.9 / (2.0 / 100.0 + 1e-20);
    int steps = 0;
    while (elapsed / 86400.0 < 0.01) {
        elapsed += dlt;
        ++steps;
        dlt = std::fmin(1.1 * dlt, 108.0);
    }
    EXPECT_EQ(m.NIT, steps);
    EXPECT_DOUBLE_EQ(m.ELAPSED_SECONDS, elapsed);
}

TEST(TimeLoopSteps, step_limit_by_the_next_input_record) {
    struct Case {
        double seconds_to_record, dlt, previous;  // before
        double expected_dlt, expected_previous;
    };
    const Case cases[] = {
        {500.0, 60.0, 40.0, 60.0, 60.0},   // the record is far: PREVIOUS_DLT takes the step
        {20.0, 60.0, 40.0, 21.0, 40.0},    // cut to one second past the record: kept
        {59.0, 60.0, 40.0, 60.0, 40.0},    // the step already ends one second past the record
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

// The retry point clears the received inflows and the junction terms in full, and leaves the
// volume sources of the step alone.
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
    for (const auto* a : {&m.RECEIVED_INFLOW_CONC, &m.JUNCTION_X_MOMENTUM, &m.JUNCTION_LATERAL_FLOW})
        for (double v : *a) EXPECT_EQ(v, 0.0);
    for (double v : m.CELL_VOLUME_SOURCE) EXPECT_EQ(v, 6.0);
}

}  // namespace
}  // namespace kx
