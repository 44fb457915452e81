// The due test shared by every output schedule: due on the next output day and on the next date
// of the list, the index moving on at a listed date, the next day growing by the interval of the
// current index, and the spare slot past MAX_DATE_ENTRIES never passed.
#include "output/output_schedule.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "init/init_model.hpp"

namespace kx {
namespace {

// A list of three dates and intervals with one spare slot (END_DAY + 1 = 201).
struct Schedule {
    std::vector<double> dates{100, 120, 150, 201};
    std::vector<double> freqs{5, 2, 10, 0};
    int index = 1;
    double next = 100;

    bool due(double JDAY) {
        return schedule_due(JDAY, dates.data(), freqs.data(), static_cast<int>(dates.size()), index,
                            next);
    }
};

TEST(OutputSchedule, due_on_the_next_output_day_and_on_the_next_listed_date) {
    struct Case {
        double jday;
        int index_before;
        double next_before;
        bool due;
        int index_after;
        double next_after;
    };
    const Case cases[] = {
        {99.9, 1, 100, false, 1, 100},   // before the first output day
        {100.0, 1, 100, true, 1, 105},   // on it: the next day grows by the first interval
        {107.3, 1, 105, true, 1, 110},   // past it: one step of the interval, not a catch-up
        {119.9, 1, 120, false, 1, 120},  // not yet at the second date
        {120.0, 1, 125, true, 2, 122},   // the second date comes before the next day
        {121.0, 2, 122, false, 2, 122},
        {150.5, 2, 124, true, 3, 160},   // both at once: the date wins, then its interval
    };
    for (const Case& c : cases) {
        Schedule s;
        s.index = c.index_before;
        s.next = c.next_before;
        EXPECT_EQ(s.due(c.jday), c.due) << c.jday;
        EXPECT_EQ(s.index, c.index_after) << c.jday;
        EXPECT_DOUBLE_EQ(s.next, c.next_after) << c.jday;
    }
}

TEST(OutputSchedule, a_run_through_the_list_writes_at_each_interval_of_its_date) {
    Schedule s;
    std::vector<double> written;
    for (double jday = 100; jday < 170; jday += 0.5)
        if (s.due(jday)) written.push_back(jday);
    const std::vector<double> expected{100, 105, 110, 115, 120, 122, 124, 126, 128, 130, 132,
                                       134, 136, 138, 140, 142, 144, 146, 148, 150, 160};
    EXPECT_EQ(written, expected);
}

TEST(OutputSchedule, a_full_list_never_reads_or_moves_past_its_spare_slot) {
    Schedule s;
    s.index = 3;  // the last given date: the next date looked at is the spare slot
    s.next = 1000;
    EXPECT_FALSE(s.due(200.5));
    EXPECT_EQ(s.index, 3);
    // Only a day past the end day reaches the spare slot; from there no further date exists.
    EXPECT_TRUE(s.due(201.0));
    EXPECT_EQ(s.index, 4);
    EXPECT_DOUBLE_EQ(s.next, 201.0);
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(s.due(202.0));  // an interval of 0 in the spare slot: due, and no hang
        EXPECT_EQ(s.index, 4);
    }
}

TEST(OutputSchedule, a_zero_interval_is_due_every_step_without_hanging) {
    Schedule s;
    s.freqs = {0, 0, 0, 0};
    EXPECT_TRUE(s.due(100.0));
    EXPECT_TRUE(s.due(100.01));
    EXPECT_DOUBLE_EQ(s.next, 100.0);
}

TEST(OutputSchedule, not_a_number_is_never_due) {
    Schedule s;
    s.next = std::numeric_limits<double>::quiet_NaN();
    s.dates[1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(s.due(130.0));
    EXPECT_EQ(s.index, 1);
}

// Every kind reaches its own lists: a due output moves its own index and next day only.
TEST(OutputSchedule, every_output_kind_uses_its_own_schedule) {
    auto mp = test::small_model({.water_bodies = 2, .branches = 2, .dates = 2});
    Model& m = *mp;
    struct WbKind {
        WaterBodyOutput kind;
        Array<double, 2>& dates;
        Array<double, 2>& freqs;
        Array<int, 1>& index;
        Array<double, 1>& next;
    };
    std::vector<WbKind> kinds = {
        {WaterBodyOutput::Snapshot, m.SNAPSHOT_DATES, m.SNAPSHOT_FREQ, m.SNAPSHOT_DATE_INDEX,
         m.NEXT_SNAPSHOT_DAY},
        {WaterBodyOutput::Profile, m.PROFILE_DATES, m.PROFILE_FREQ, m.PROFILE_DATE_INDEX,
         m.NEXT_PROFILE_DAY},
        {WaterBodyOutput::Spreadsheet, m.SPREADSHEET_DATES, m.SPREADSHEET_FREQ,
         m.SPREADSHEET_DATE_INDEX, m.NEXT_SPREADSHEET_DAY},
        {WaterBodyOutput::VectorPlot, m.VECTOR_PLOT_DATES, m.VECTOR_PLOT_FREQ,
         m.VECTOR_PLOT_DATE_INDEX, m.NEXT_VECTOR_PLOT_DAY},
        {WaterBodyOutput::ContourPlot, m.CONTOUR_PLOT_DATES, m.CONTOUR_PLOT_FREQ,
         m.CONTOUR_PLOT_DATE_INDEX, m.NEXT_CONTOUR_PLOT_DAY},
        {WaterBodyOutput::Screen, m.SCREEN_DATES, m.SCREEN_FREQ, m.SCREEN_DATE_INDEX,
         m.NEXT_SCREEN_DAY},
        {WaterBodyOutput::Flux, m.FLUX_OUTPUT_DATES, m.FLUX_OUTPUT_FREQ, m.FLUX_OUTPUT_DATE_INDEX,
         m.NEXT_FLUX_OUTPUT_DAY},
    };
    // Every list: dates 10 and 20, then the spare slot; water body 2 with its own intervals.
    for (auto& k : kinds) {
        for (int w = 1; w <= 2; ++w) {
            k.dates(1, w) = 10;
            k.dates(2, w) = 20;
            k.dates(3, w) = 31;
            k.freqs(1, w) = w;
            k.freqs(2, w) = 3 * w;
            k.index(w) = 1;
            k.next(w) = 12;
        }
    }
    m.JDAY = 20;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_TRUE(output_due(m, kinds[i].kind, 2)) << i;
        for (std::size_t o = 0; o < kinds.size(); ++o) {
            const bool moved = o <= i;
            EXPECT_EQ(kinds[o].index(2), moved ? 2 : 1) << i << " " << o;
            EXPECT_DOUBLE_EQ(kinds[o].next(2), moved ? 26.0 : 12.0) << i << " " << o;
            EXPECT_EQ(kinds[o].index(1), 1);  // the other water body's schedule stays
        }
    }

    struct RunKind {
        RunOutput kind;
        Array<double, 1>& dates;
        Array<double, 1>& freqs;
        int& index;
        double& next;
    };
    std::vector<RunKind> run_kinds = {
        {RunOutput::TimeSeries, m.TIME_SERIES_DATES, m.TIME_SERIES_FREQ, m.TIME_SERIES_DATE_INDEX,
         m.NEXT_TIME_SERIES_DAY},
        {RunOutput::OutflowFiles, m.OUTFLOW_FILE_DATES, m.OUTFLOW_FILE_FREQ,
         m.OUTFLOW_FILE_DATE_INDEX, m.NEXT_OUTFLOW_FILE_DAY},
        {RunOutput::Restart, m.RESTART_DATES, m.RESTART_FREQ, m.RESTART_DATE_INDEX,
         m.NEXT_RESTART_DAY},
    };
    for (auto& k : run_kinds) {
        k.dates(1) = 10;
        k.dates(2) = 20;
        k.dates(3) = 31;
        k.freqs(1) = 1;
        k.freqs(2) = 4;
        k.index = 1;
        k.next = 12;
    }
    for (std::size_t i = 0; i < run_kinds.size(); ++i) {
        EXPECT_TRUE(output_due(m, run_kinds[i].kind)) << i;
        for (std::size_t o = 0; o < run_kinds.size(); ++o) {
            EXPECT_EQ(run_kinds[o].index, o <= i ? 2 : 1) << i << " " << o;
            EXPECT_DOUBLE_EQ(run_kinds[o].next, o <= i ? 24.0 : 12.0) << i << " " << o;
        }
    }
}

}  // namespace
}  // namespace kx
