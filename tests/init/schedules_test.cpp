// Clock and output schedules: the start of the clock, the date lists raised to the start day and
// filled past their counts, and a restart that keeps what the restart file restored.
#include "init/schedules.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <random>
#include <vector>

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

// The profile times as the output schedule reaches them: one sum after the other.
long long stepped_profile_times(double start, double end, const std::vector<double>& dates,
                                const std::vector<double>& freqs) {
    long long n = 0;
    std::size_t i = 0;
    for (double X = start; X <= end;) {
        ++n;
        X += freqs[i];
        if (i + 1 < dates.size() && X >= dates[i + 1]) ++i;
    }
    return n;
}

// The computed count equals the count of the sums one by one, rounding included: intervals of
// whole and of binary-inexact days, windows that start on a profile time or between two, days
// below and above powers of two, intervals that a day's precision rounds, ties between two
// multiples of the spacing (an interval of 1.5 spacings of the day), and windows whose date is
// passed by more than one interval.
TEST(ProfileTimes, counted_exactly_as_the_sums_one_by_one) {
    const double tie = 1.5 * std::ldexp(1.0, -44);  // 1.5 spacings of the doubles in [256, 512)
    struct Case {
        double start, end;
        std::vector<double> dates, freqs;
    };
    std::vector<Case> cases = {
        {1, 366, {1}, {1}},
        {1, 366, {1}, {0.1}},
        {1, 366, {1}, {0.041667}},
        {1, 366, {1}, {1.0 / 24}},
        {1, 366, {1}, {0.3}},
        {0.5, 3, {0.5}, {0.001}},
        {100, 110, {100, 105}, {2, 1}},
        {100, 110, {100, 104}, {2, 1}},
        {1, 1000, {1, 2, 200, 201}, {0.7, 0.01, 3.3, 0.05}},
        {300, 300 + 1e6 * tie, {300}, {tie}},
        {256 - 5e5 * tie, 256 + 5e5 * tie, {256 - 5e5 * tie}, {tie}},
        {10, 10, {10}, {1}},
        {-2, 3, {-2}, {0.25}},
        {1, 2, {1, 1.5}, {1e-5, 3e-6}},
        {3, 2, {3}, {1}},
    };
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> day(0.5, 600.0), span(-3.0, 3.0), fraction(-5.5, 0.0);
    for (int k = 0; k < 200; ++k) {
        Case c;
        c.start = day(random);
        const double days = std::pow(10.0, span(random));
        c.end = c.start + days;
        c.dates = {c.start};
        c.freqs = {days * std::pow(10.0, fraction(random))};
        for (int w = 0; w < 2; ++w) {
            c.dates.push_back(c.start + days * (0.3 + 0.3 * w));
            c.freqs.push_back(days * std::pow(10.0, fraction(random)));
        }
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " end " << c.end << " interval " << c.freqs[0]);
        const ProfileTimeCount r = profile_time_count(c.start, c.end, c.dates, c.freqs, MAX_PROFILE_TIMES);
        EXPECT_FALSE(r.stalled);
        EXPECT_EQ(r.count, stepped_profile_times(c.start, c.end, c.dates, c.freqs));
    }
}

// An interval that gives more times than the header counts ends the count at once, in the
// window of that interval; an interval that no longer moves the day stalls it.
TEST(ProfileTimes, too_many_times_are_found_at_once_and_a_lost_interval_stalls) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<double> dates{1, 100};
    ProfileTimeCount r = profile_time_count(1, 366, dates, std::vector<double>{1, 1e-9}, MAX_PROFILE_TIMES);
    EXPECT_EQ(r.count, MAX_PROFILE_TIMES + 1);
    EXPECT_EQ(r.window, 2);
    // Two days of 1E-9 day: 2e9 times, within the 32-bit range but not within the header's count.
    r = profile_time_count(1, 3, std::vector<double>{1}, std::vector<double>{1e-9}, MAX_PROFILE_TIMES);
    EXPECT_EQ(r.count, MAX_PROFILE_TIMES + 1);
    EXPECT_EQ(r.window, 1);
    // The count of a window ends where the next window starts when its interval is not given.
    r = profile_time_count(1, 366, dates, std::vector<double>{1}, MAX_PROFILE_TIMES);
    EXPECT_EQ(r.count, 100);
    r = profile_time_count(1e300, std::numeric_limits<double>::max(), std::vector<double>{1e300},
                           std::vector<double>{1e290}, MAX_PROFILE_TIMES);
    EXPECT_EQ(r.count, MAX_PROFILE_TIMES + 1);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.5);

    // Steps of 2^-20 day are exact: from day 100, as many times as the header counts reach
    // 100 + 99999998 x 2^-20 exactly, and one step further is one time too many.
    const double step = std::ldexp(1.0, -20);
    const double last = 100 + (MAX_PROFILE_TIMES - 1) * step;
    r = profile_time_count(100, last, std::vector<double>{100}, std::vector<double>{step}, MAX_PROFILE_TIMES);
    EXPECT_EQ(r.count, MAX_PROFILE_TIMES);
    r = profile_time_count(100, last + step, std::vector<double>{100}, std::vector<double>{step},
                           MAX_PROFILE_TIMES);
    EXPECT_EQ(r.count, MAX_PROFILE_TIMES + 1);

    r = profile_time_count(1e6, 2e6, std::vector<double>{1e6}, std::vector<double>{1e-12}, MAX_PROFILE_TIMES);
    EXPECT_TRUE(r.stalled);
    r = profile_time_count(1, 2, std::vector<double>{1, 1.5}, std::vector<double>{0.1, 0}, MAX_PROFILE_TIMES);
    EXPECT_TRUE(r.stalled);
    EXPECT_EQ(r.window, 2);
}

}  // namespace
}  // namespace kx
