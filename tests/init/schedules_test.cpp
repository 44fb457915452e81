// Clock and output schedules: the start of the clock, the date lists raised to the start day and
// filled past their counts, and a restart that keeps what the restart file restored.
#include "init/schedules.hpp"

#include <gtest/gtest.h>

#include "init_model.hpp"

namespace kx {
namespace {

using test::small_model;

std::unique_ptr<Model> scheduled_model(double start, double end) {
    auto m = small_model();  // MAX_DATE_ENTRIES = 4: every list has 5 slots
    m->START_DAY = start;
    m->END_DAY = end;
    m->TIMESTEP_WINDOW_COUNT = 1;
    m->WINDOW_START_DAY(1) = start;
    m->WINDOW_MAX_DLT(1) = 600.0;
    m->WINDOW_DLT_FRACTION(1) = 0.8;
    return m;
}

TEST(Clock, NewRunStartsAtTheStartDay) {
    auto m = scheduled_model(120.75, 200.0);
    set_clock_and_schedules(*m);
    EXPECT_EQ(m->JDAY, 120.75);
    EXPECT_EQ(m->DAY_OF_YEAR, 120);
    EXPECT_EQ(m->WHOLE_DAY_COUNT, 121);
    EXPECT_EQ(m->ELAPSED_SECONDS, 120.75 * 86400.0);
    EXPECT_EQ(m->NIT, 0);
    EXPECT_EQ(m->NV, 0);
    EXPECT_EQ(m->DLT, 600.0);
    EXPECT_EQ(m->PREVIOUS_DLT, 600.0);
    EXPECT_EQ(m->MINDLT, 600.0);
    EXPECT_EQ(m->STABLE_DLT_LIMIT, 600.0 / 0.8);
    EXPECT_EQ(m->NEXT_INPUT_UPDATE_DAY, 120.75);
    EXPECT_EQ(m->TIMESTEP_WINDOW_INDEX, 1);
    // The time-step windows behind the one given never start before the run ends.
    for (int j = 2; j <= 5; ++j) EXPECT_EQ(m->WINDOW_START_DAY(j), 201.0) << j;
}

// Snapshot dates 100, 150, 200 with a start at 120 become 120, 150, 200 and END_DAY + 1 behind
// them; a list of no dates is raised to the start day, so its output is due at once, and then
// holds END_DAY + 1 throughout. The outflow-file dates are not raised.
TEST(Schedules, DatesRaisedToTheStartDayAndFilledPastTheirCounts) {
    auto m = scheduled_model(120.0, 300.0);
    Model& s = *m;
    s.SNAPSHOT_DATE_COUNT(1) = 3;
    s.SNAPSHOT_DATES(1, 1) = 100.0;
    s.SNAPSHOT_DATES(2, 1) = 150.0;
    s.SNAPSHOT_DATES(3, 1) = 200.0;
    s.FLUX_OUTPUT_DATE_COUNT(1) = 4;  // the list at its capacity: only the spare slot is filled
    for (int j = 1; j <= 4; ++j) s.FLUX_OUTPUT_DATES(j, 1) = 100.0 + 50.0 * j;
    s.RESTART_DATE_COUNT = 1;
    s.RESTART_DATES(1) = 130.0;
    s.OUTFLOW_FILE_DATE_COUNT = 1;
    s.OUTFLOW_FILE_DATES(1) = 50.0;
    set_clock_and_schedules(s);

    const double snapshot[] = {120.0, 150.0, 200.0, 301.0, 301.0};
    const double flux[] = {150.0, 200.0, 250.0, 300.0, 301.0};
    for (int j = 1; j <= 5; ++j) {
        EXPECT_EQ(s.SNAPSHOT_DATES(j, 1), snapshot[j - 1]) << j;
        EXPECT_EQ(s.FLUX_OUTPUT_DATES(j, 1), flux[j - 1]) << j;
        EXPECT_EQ(s.PROFILE_DATES(j, 1), 301.0) << j;
        EXPECT_EQ(s.TIME_SERIES_DATES(j), 301.0) << j;
        EXPECT_EQ(s.OUTFLOW_FILE_DATES(j), j == 1 ? 50.0 : 301.0) << j;
        EXPECT_EQ(s.RESTART_DATES(j), j == 1 ? 130.0 : 301.0) << j;
    }
    EXPECT_EQ(s.NEXT_SNAPSHOT_DAY(1), 120.0);
    EXPECT_EQ(s.NEXT_FLUX_OUTPUT_DAY(1), 150.0);
    EXPECT_EQ(s.NEXT_PROFILE_DAY(1), 120.0);
    EXPECT_EQ(s.NEXT_SPREADSHEET_DAY(1), 120.0);
    EXPECT_EQ(s.NEXT_VECTOR_PLOT_DAY(1), 120.0);
    EXPECT_EQ(s.NEXT_CONTOUR_PLOT_DAY(1), 120.0);
    EXPECT_EQ(s.NEXT_SCREEN_DAY(1), 120.0);
    EXPECT_EQ(s.NEXT_TIME_SERIES_DAY, 120.0);
    EXPECT_EQ(s.NEXT_RESTART_DAY, 130.0);
    EXPECT_EQ(s.NEXT_OUTFLOW_FILE_DAY, 50.0);
    EXPECT_EQ(s.SNAPSHOT_DATE_INDEX(1), 1);
    EXPECT_EQ(s.SCREEN_DATE_INDEX(1), 1);
    EXPECT_EQ(s.OUTFLOW_FILE_DATE_INDEX, 1);
    EXPECT_EQ(s.RESTART_DATE_INDEX, 1);
    EXPECT_EQ(s.TIME_SERIES_DATE_INDEX, 1);
}

// A restart keeps the clock, the indices and the next output days the restart file gave; the
// lists are filled again from the present counts, the day of the year is the whole part of the
// restored day and the outflow files start their schedule at the first entry.
TEST(Schedules, RestartKeepsRestoredIndicesAndNextDays) {
    auto m = scheduled_model(100.0, 300.0);
    Model& s = *m;
    s.RESTART_IN_ON = true;
    s.JDAY = 152.7;
    s.NIT = 5000;
    s.DLT = 45.0;
    s.TIMESTEP_WINDOW_INDEX = 1;
    s.SNAPSHOT_DATE_COUNT(1) = 2;
    s.SNAPSHOT_DATES(1, 1) = 110.0;  // before the restart day: not raised
    s.SNAPSHOT_DATES(2, 1) = 150.0;
    s.SNAPSHOT_DATE_INDEX(1) = 2;
    s.NEXT_SNAPSHOT_DAY(1) = 155.0;
    s.RESTART_DATE_INDEX = 3;
    s.NEXT_RESTART_DAY = 160.0;
    s.OUTFLOW_FILE_DATE_COUNT = 1;
    s.OUTFLOW_FILE_DATES(1) = 140.0;
    set_clock_and_schedules(s);

    EXPECT_EQ(s.JDAY, 152.7);
    EXPECT_EQ(s.NIT, 5000);
    EXPECT_EQ(s.DLT, 45.0);
    EXPECT_EQ(s.SNAPSHOT_DATE_INDEX(1), 2);
    EXPECT_EQ(s.NEXT_SNAPSHOT_DAY(1), 155.0);
    EXPECT_EQ(s.RESTART_DATE_INDEX, 3);
    EXPECT_EQ(s.NEXT_RESTART_DAY, 160.0);
    EXPECT_EQ(s.SNAPSHOT_DATES(1, 1), 110.0);
    EXPECT_EQ(s.SNAPSHOT_DATES(2, 1), 150.0);
    for (int j = 3; j <= 5; ++j) EXPECT_EQ(s.SNAPSHOT_DATES(j, 1), 301.0) << j;
    EXPECT_EQ(s.DAY_OF_YEAR, 152);
    EXPECT_EQ(s.WHOLE_DAY_COUNT, 153);
    EXPECT_EQ(s.NEXT_INPUT_UPDATE_DAY, 152.7);
    EXPECT_EQ(s.STABLE_DLT_LIMIT, 600.0 / 0.8);
    EXPECT_EQ(s.OUTFLOW_FILE_DATE_INDEX, 1);
    EXPECT_EQ(s.NEXT_OUTFLOW_FILE_DAY, 140.0);
}

TEST(Schedules, DateEqualToOrAfterTheStartDayStays) {
    auto m = scheduled_model(12.5, 40.0);
    m->SCREEN_DATE_COUNT(1) = 2;
    m->SCREEN_DATES(1, 1) = 10.0;
    m->SCREEN_DATES(2, 1) = 13.0;
    m->TIME_SERIES_DATE_COUNT = 1;
    m->TIME_SERIES_DATES(1) = 12.5;
    set_clock_and_schedules(*m);
    EXPECT_EQ(m->SCREEN_DATES(1, 1), 12.5);
    EXPECT_EQ(m->SCREEN_DATES(2, 1), 13.0);
    EXPECT_EQ(m->TIME_SERIES_DATES(1), 12.5);
    EXPECT_EQ(m->DAY_OF_YEAR, 12);
    EXPECT_EQ(m->WHOLE_DAY_COUNT, 13);
}

}  // namespace
}  // namespace kx
