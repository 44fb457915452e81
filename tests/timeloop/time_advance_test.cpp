// Time advance: the new level becomes the old one (saved copies, surface arrays, head volumes,
// constituent levels), then the clock: step count, elapsed time, JDAY, the end-of-run flag, the
// next step with its three bounds, the time-step windows, the average and smallest steps, the
// whole-day counter with the calendar, the ice season and the kinetics-update switch.
#include "timeloop/time_advance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "timeloop/time_loop.hpp"
#include "timeloop/time_loop_lake.hpp"

namespace kx {
namespace {

using test::LakeShape;
using test::still_lake;

// One accepted step as the loop takes it: the cut to the next input record (far away here, so
// PREVIOUS_DLT takes the step), then the clock.
void accepted_step(Model& m) {
    limit_step_to_next_input(m);
    advance_clock(m);
}

TEST(TimeAdvanceClock, counts_the_step_and_derives_the_day_from_the_elapsed_seconds) {
    LakeShape s;
    s.start_day = 100.0;
    auto p = still_lake(1, s);
    Model& m = *p;
    m.NEXT_INPUT_UPDATE_DAY = 1000.0;
    m.END_DAY = (100.0 * SECONDS_PER_DAY + 120.0) / SECONDS_PER_DAY;  // two steps of 60 s

    accepted_step(m);
    EXPECT_EQ(m.NIT, 1);
    EXPECT_EQ(m.ELAPSED_SECONDS, 100.0 * SECONDS_PER_DAY + 60.0);
    EXPECT_EQ(m.JDAY, m.ELAPSED_SECONDS / SECONDS_PER_DAY);  // never accumulated in days
    EXPECT_EQ(m.ELTMJD, m.JDAY - 100.0);
    EXPECT_EQ(m.DLTAV, 60.0);
    EXPECT_EQ(m.FLUX_SUM_TIME(1), 60.0);
    EXPECT_FALSE(m.END_OF_RUN);

    accepted_step(m);
    EXPECT_EQ(m.NIT, 2);
    EXPECT_EQ(m.JDAY, m.END_DAY);
    EXPECT_TRUE(m.END_OF_RUN) << "a step that reaches END_DAY exactly ends the run";
    EXPECT_EQ(m.FLUX_SUM_TIME(1), 120.0);
}

// DLTAV counts from the start day, also when NIT includes the steps of an earlier run.
TEST(TimeAdvanceClock, average_step_counts_from_the_start_day) {
    auto p = still_lake();
    Model& m = *p;
    m.NIT = 9;  // nine steps of 60 s already taken
    m.ELAPSED_SECONDS = m.START_DAY * SECONDS_PER_DAY + 540.0;
    m.DLT = 30.0;
    advance_clock(m);
    EXPECT_EQ(m.NIT, 10);
    EXPECT_DOUBLE_EQ(m.DLTAV, 57.0);
}

// The next step is the stable limit times the fraction, at least MIN_DLT, at most 1.1 times the
// last unshortened step and at most the window's maximum.
TEST(TimeAdvanceClock, next_step_takes_the_tightest_of_its_bounds) {
    struct Case {
        const char* bound;
        double stable, previous, expected;
    };
    const std::vector<Case> cases = {
        {"stable limit x fraction", 50.0, 60.0, 45.0},
        {"minimum step", 0.5, 60.0, 1.0},
        {"growth over the last step", 1.0e9, 40.0, 44.0},
        {"window maximum", 1.0e9, 60.0, 60.0},
    };
    for (const Case& c : cases) {
        auto p = still_lake();  // fraction 0.9, minimum 1 s, window maximum 60 s
        Model& m = *p;
        m.STABLE_DLT_LIMIT = c.stable;
        m.PREVIOUS_DLT = c.previous;
        m.MINDLT = 1.0e9;
        advance_clock(m);
        EXPECT_DOUBLE_EQ(m.DLT, c.expected) << c.bound;
        EXPECT_DOUBLE_EQ(m.STABLE_DLT_LIMIT, 60.0 / 0.9)
            << "the next scan starts at max / fraction";
        // The smallest step of the run is the candidate before the window's maximum.
        EXPECT_DOUBLE_EQ(m.MINDLT, std::fmin(1.1 * c.previous, std::fmax(1.0, 0.9 * c.stable)))
            << c.bound;
        EXPECT_EQ(m.JDMIN, m.JDAY) << c.bound;
    }
}

// Steps of 60 s in a window of 60 s, then a window of 120 s with no cell limiting the step: the
// step right after the switch is still 60 s (bounded by the old window's limit), then the steps
// grow by 10 % each until they reach 120 s.
TEST(TimeAdvanceClock, a_larger_window_lets_the_step_grow_ten_percent_per_step) {
    auto p = still_lake();
    Model& m = *p;
    m.NEXT_INPUT_UPDATE_DAY = 1000.0;
    m.TIMESTEP_WINDOW_COUNT = 2;
    m.WINDOW_START_DAY(2) = (m.START_DAY * SECONDS_PER_DAY + 180.0) / SECONDS_PER_DAY;
    m.WINDOW_MAX_DLT(2) = 120.0;
    m.WINDOW_DLT_FRACTION(2) = 0.9;

    std::vector<double> steps;
    for (int n = 0; n < 12; ++n) {
        accepted_step(m);
        steps.push_back(m.DLT);
    }
    EXPECT_EQ(m.TIMESTEP_WINDOW_INDEX, 2);
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[0], 60.0);
    EXPECT_EQ(steps[1], 60.0);
    // The step after the switch is the old window's limit (60 / 0.9) x 0.9.
    EXPECT_DOUBLE_EQ(steps[2], 60.0);
    double expected = steps[2];
    for (std::size_t n = 3; n < steps.size(); ++n) {
        expected = std::fmin(1.1 * expected, 120.0);
        EXPECT_DOUBLE_EQ(steps[n], expected) << "step " << n;
    }
    EXPECT_DOUBLE_EQ(steps[3], 66.0);
    EXPECT_DOUBLE_EQ(steps[4], 72.6);
    EXPECT_DOUBLE_EQ(steps[5], 79.86);
    EXPECT_EQ(steps.back(), 120.0);
}

// Two windows that have both started move the index by one per step.
TEST(TimeAdvanceClock, window_index_moves_by_one_per_step) {
    auto p = still_lake();
    Model& m = *p;
    m.TIMESTEP_WINDOW_COUNT = 3;
    for (int w = 2; w <= 3; ++w) {
        m.WINDOW_START_DAY(w) = m.START_DAY;
        m.WINDOW_MAX_DLT(w) = 10.0 * w;
        m.WINDOW_DLT_FRACTION(w) = 0.5;
    }
    advance_clock(m);
    EXPECT_EQ(m.TIMESTEP_WINDOW_INDEX, 2);
    EXPECT_EQ(m.DLT, 20.0);
    EXPECT_EQ(m.STABLE_DLT_LIMIT, 40.0);
    advance_clock(m);
    EXPECT_EQ(m.TIMESTEP_WINDOW_INDEX, 3);
    advance_clock(m);
    EXPECT_EQ(m.TIMESTEP_WINDOW_INDEX, 3) << "the spare entries start after the run";
}

// The day of the year follows the whole days of JDAY, and the calendar rolls it into the next
// year; the day of the month is kept as a 3-character text.
TEST(TimeAdvanceCalendar, whole_days_raise_the_day_of_the_year_and_refresh_the_calendar) {
    LakeShape s;
    s.start_day = 365.5;  // 2001 is not a leap year
    s.max_dlt = 43200.0;  // half a day
    auto p = still_lake(1, s);
    Model& m = *p;
    ASSERT_EQ(m.WHOLE_DAY_COUNT, 366);
    m.DLT = 0.25 * SECONDS_PER_DAY;
    advance_clock(m);  // day 365.75
    EXPECT_EQ(m.DAY_OF_YEAR, 365);
    EXPECT_EQ(m.WHOLE_DAY_COUNT, 366);
    EXPECT_EQ(m.YEAR, 2001);
    EXPECT_EQ(m.MONTH_NAME, " December");
    EXPECT_EQ(m.DAY_OF_MONTH, 31);
    EXPECT_EQ(m.DAY_OF_MONTH_TEXT, " 31");

    m.DLT = 0.5 * SECONDS_PER_DAY;
    advance_clock(m);  // day 366.25: 1 January 2002
    EXPECT_EQ(m.WHOLE_DAY_COUNT, 367);
    EXPECT_EQ(m.DAY_OF_YEAR, 1);
    EXPECT_EQ(m.YEAR, 2002);
    EXPECT_EQ(m.MONTH_NAME, "  January");
    EXPECT_EQ(m.DAY_OF_MONTH_TEXT, "  1");
}

// A step that carries JDAY across two whole days raises the day twice, so the calendar keeps
// up with JDAY for the rest of the run.
TEST(TimeAdvanceCalendar, a_step_longer_than_a_day_keeps_the_day_of_the_year_in_step) {
    LakeShape s;
    s.start_day = 100.5;
    s.max_dlt = 3.0 * SECONDS_PER_DAY;
    auto p = still_lake(1, s);
    Model& m = *p;
    m.DLT = 2.0 * SECONDS_PER_DAY;
    advance_clock(m);  // day 102.5
    EXPECT_EQ(m.DAY_OF_YEAR, 102);
    EXPECT_EQ(m.WHOLE_DAY_COUNT, 103);
    m.DLT = 0.6 * SECONDS_PER_DAY;
    advance_clock(m);  // day 103.1
    EXPECT_EQ(m.DAY_OF_YEAR, 103);
}

// The ice season begins after day 300 and has ended before day 40; in between it keeps its value.
TEST(TimeAdvanceCalendar, ice_season_switches_on_after_day_300_and_off_before_day_40) {
    struct Case {
        double start_day;
        bool before, after;
    };
    const std::vector<Case> cases = {
        {301.2, false, true}, {39.2, true, false}, {200.2, true, true}, {200.2, false, false}};
    for (const Case& c : cases) {
        LakeShape s;
        s.start_day = c.start_day;
        auto p = still_lake(1, s);
        Model& m = *p;
        m.ICE_SEASON_SWITCH = c.before;
        advance_clock(m);
        EXPECT_EQ(m.ICE_SEASON_SWITCH, c.after) << "day " << c.start_day;
    }
}

TEST(TimeAdvanceClock, kinetics_update_steps_are_the_multiples_of_the_interval) {
    auto p = still_lake();
    Model& m = *p;
    m.CONSTITUENTS_ON = true;
    m.KINETICS_UPDATE_INTERVAL = 5;
    std::vector<int> update_steps;
    for (int n = 0; n < 12; ++n) {
        advance_clock(m);
        if (m.KINETICS_UPDATE_STEP) update_steps.push_back(m.NIT);
    }
    EXPECT_EQ(update_steps, (std::vector<int>{5, 10}));

    m.CONSTITUENTS_ON = false;  // without constituents the switch keeps its value
    m.KINETICS_UPDATE_STEP = true;
    advance_clock(m);
    EXPECT_TRUE(m.KINETICS_UPDATE_STEP);
}

// ---- The new level becomes the old one ----

class NewLevel : public ::testing::Test {
  protected:
    NewLevel() : p(still_lake(2)), m(*p) {
        const int L = m.LAYER_COUNT;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            m.Z(I) = 0.01 * I;
            m.SEGMENT_SURFACE_LAYER(I) = 2 + I % 2;
            m.SURFACE_CELL_AUX(I) = 9.0 + 0.1 * I;
            m.SURFACE_THICKNESS_NEW(I) = 1.0 - 0.02 * I;
            m.SURFACE_CELL_AREA_NEW(I) = 9.5 + 0.01 * I;
            m.SURFACE_FACE_AREA_NEW(I) = 9.25 + 0.01 * I;
            m.SURFACE_THICKNESS_OLD(I) = -7.0;  // replaced before the spacing is formed
            for (int K = 1; K <= L; ++K) {
                m.HORIZONTAL_VELOCITY(K, I) = 0.001 * K + 0.1 * I;
                m.VERTICAL_VELOCITY(K, I) = -1e-5 * K * I;
                m.VERTICAL_VISCOSITY(K, I) = 1e-4 * K + 1e-6 * I;
                m.T2(K, I) = 10.0 + 0.1 * K + 0.01 * I;
                m.CELL_VOLUME_SOURCE(K, I) = 0.5;
                m.HEAT_SOURCE(K, I) = 3.0;
            }
        }
        m.DLT = 20.0;
    }
    std::unique_ptr<Model> p;
    Model& m;
};

TEST_F(NewLevel, saved_copies_and_old_surface_arrays_take_the_new_level) {
    new_level_becomes_old(m);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        EXPECT_EQ(m.SEGMENT_RESTART_REAL(I), m.Z(I));
        EXPECT_EQ(m.SEGMENT_RESTART_INT(I), m.SEGMENT_SURFACE_LAYER(I));
        EXPECT_EQ(m.SAVED_SURFACE_CELL_AUX(I), m.SURFACE_CELL_AUX(I));
        EXPECT_EQ(m.SAVED_SURF_LOWER_SPACING(I), m.SURFACE_LOWER_SPACING(I));
        EXPECT_EQ(m.SAVED_SURF_FACE_THICK(I), m.SURFACE_FACE_THICKNESS(I));
        EXPECT_EQ(m.SURFACE_THICKNESS_OLD(I), m.SURFACE_THICKNESS_NEW(I));
        EXPECT_EQ(m.SURFACE_CELL_AREA_OLD(I), m.SURFACE_CELL_AREA_NEW(I));
        EXPECT_EQ(m.SURFACE_FACE_AREA_OLD(I), m.SURFACE_FACE_AREA_NEW(I));
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            EXPECT_EQ(m.SAVED_HORIZ_VELOCITY(K, I), m.HORIZONTAL_VELOCITY(K, I));
            EXPECT_EQ(m.SAVED_VERT_VELOCITY(K, I), m.VERTICAL_VELOCITY(K, I));
            EXPECT_EQ(m.SAVED_HYDRO_FIELD_6(K, I), m.VERTICAL_VISCOSITY(K, I));
            EXPECT_EQ(m.TEMPERATURE(K, I), m.T2(K, I));
            if (K <= m.SEGMENT_BOTTOM_LAYER(I)) {
                EXPECT_EQ(m.CELL_VOLUME_SOURCE(K, I), 0.0);
            }
        }
    }
    // The heat sources start again from zero in every cell that the temperature transport reads.
    const int KT = m.KT(1);
    for (int jb = 1; jb <= 2; ++jb)
        for (int I = m.BRANCH_UP_SEGMENT(jb); I <= m.BRANCH_DOWN_SEGMENT(jb); ++I)
            for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(I); ++K)
                EXPECT_EQ(m.HEAT_SOURCE(K, I), 0.0) << K << ", " << I;
}

// Per branch over US-1..DS+1: the surface elevation, the spacing to the layer below from the
// (new) surface thickness, the face thickness as the mean of the two columns (the last column
// its own); ELKT at the downstream segment of the water body's first branch.
TEST_F(NewLevel, surface_elevation_spacing_and_face_thickness_of_every_column) {
    new_level_becomes_old(m);
    const int KT = m.KT(1);
    for (int jb = 1; jb <= 2; ++jb) {
        const int US = m.BRANCH_UP_SEGMENT(jb), DS = m.BRANCH_DOWN_SEGMENT(jb);
        for (int I = US - 1; I <= DS + 1; ++I) {
            EXPECT_DOUBLE_EQ(m.ELWS(I), m.LAYER_TOP_ELEVATION(KT, I) - m.Z(I)) << I;
            EXPECT_DOUBLE_EQ(m.SURFACE_LOWER_SPACING(I), 0.5 * (m.SURFACE_THICKNESS_NEW(I) + 1.0))
                << I;
        }
    }
    auto mean = [&](int I) {
        return 0.5 * (m.SURFACE_THICKNESS_NEW(I) + m.SURFACE_THICKNESS_NEW(I + 1));
    };
    EXPECT_DOUBLE_EQ(m.SURFACE_FACE_THICKNESS(1), mean(1)) << "upstream boundary of branch 1";
    EXPECT_DOUBLE_EQ(m.SURFACE_FACE_THICKNESS(5), mean(5)) << "last segment of branch 1";
    // Segment 6 closes branch 1 and opens branch 2: branch 2 comes later and writes the mean.
    EXPECT_DOUBLE_EQ(m.SURFACE_FACE_THICKNESS(6), mean(6));
    EXPECT_DOUBLE_EQ(m.SURFACE_FACE_THICKNESS(11), m.SURFACE_THICKNESS_NEW(11))
        << "the downstream boundary column has no face beyond it";
    EXPECT_DOUBLE_EQ(m.ELKT(1), m.LAYER_TOP_ELEVATION(KT, 5) - m.Z(5));
}

// Internal heads turn the flows, heat and mass fluxes through the head faces into the volumes,
// heat and mass of the step, from KT to the bottom of the boundary column.
TEST_F(NewLevel, internal_heads_keep_the_volumes_heat_and_mass_of_the_step) {
    m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    m.BRANCH_DN_INTERNAL_HEAD(1) = 1;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 2;
    for (int K = 1; K <= m.LAYER_COUNT; ++K) {
        m.UP_HEAD_FLUX_WORK(K, 2) = 1.0 * K;
        m.UP_HEAD_HEAT_FLUX(K, 2) = 10.0 * K;
        m.UP_HEAD_MASS_FLUX(K, 2, 2) = 100.0 * K;
        m.DOWN_HEAD_FLUX_WORK(K, 1) = -1.0 * K;
        m.DOWN_HEAD_HEAT_FLUX(K, 1) = -10.0 * K;
        m.DOWN_HEAD_MASS_FLUX(K, 2, 1) = -100.0 * K;
    }
    new_level_becomes_old(m);
    const int KB = m.LAYER_COUNT - 1;
    for (int K = 1; K <= m.LAYER_COUNT; ++K) {
        const bool in = K >= 2 && K <= KB;
        EXPECT_EQ(m.UP_HEAD_FLOW(K, 2), in ? 20.0 * K : 0.0) << K;
        EXPECT_EQ(m.UP_HEAD_HEAT_STEP(K, 2), in ? 200.0 * K : 0.0) << K;
        EXPECT_EQ(m.UP_HEAD_MASS_STEP(K, 2, 2), in ? 2000.0 * K : 0.0) << K;
        EXPECT_EQ(m.DOWN_HEAD_FLOW(K, 1), in ? -20.0 * K : 0.0) << K;
        EXPECT_EQ(m.DOWN_HEAD_HEAT_STEP(K, 1), in ? -200.0 * K : 0.0) << K;
        EXPECT_EQ(m.DOWN_HEAD_MASS_STEP(K, 2, 1), in ? -2000.0 * K : 0.0) << K;
        EXPECT_EQ(m.UP_HEAD_FLOW(K, 1), 0.0) << "branch 1 has no upstream head";
    }
}

// The old level takes the new concentrations as transported (negative values included), the
// level the kinetics read holds them floored at 0, zooplankton at its minimum on every cell, and
// the external sources of the active constituents are cleared.
TEST_F(NewLevel, constituents_keep_negative_transport_values_only_in_the_old_level) {
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 2;
    m.ACTIVE_CONST_LIST(2) = 4;
    m.ZOO_MIN_CONC = 0.1;
    const int zoo = m.ZOOPLANKTON_INDEX;
    ASSERT_NE(zoo, 2);
    ASSERT_NE(zoo, 4);
    ASSERT_NE(zoo, 3);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            m.CONSTITUENT_CONC_NEW(K, I, 2) = -0.5;
            m.CONSTITUENT_CONC_NEW(K, I, 4) = 3.0;
            m.CONSTITUENT_CONC_NEW(K, I, 3) = 7.0;  // not active
            m.CONSTITUENT_CONC_NEW(K, I, zoo) = 0.01;
            m.CONSTITUENT_EXT_SOURCE(K, I, 2) = 1.0;
            m.CONSTITUENT_EXT_SOURCE(K, I, 3) = 1.0;
        }
    new_level_becomes_old(m);
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 2; K <= m.LAYER_COUNT - 1; ++K) {
            EXPECT_EQ(m.CONSTITUENT_CONC_OLD(K, I, 2), -0.5);
            EXPECT_EQ(m.CONSTITUENT_CONC(K, I, 2), 0.0);
            EXPECT_EQ(m.CONSTITUENT_CONC(K, I, 4), 3.0);
            EXPECT_EQ(m.CONSTITUENT_CONC(K, I, 3), 0.0) << "an inactive constituent is left alone";
            EXPECT_EQ(m.CONSTITUENT_CONC(K, I, zoo), 0.1);
            EXPECT_EQ(m.CONSTITUENT_EXT_SOURCE(K, I, 2), 0.0);
            EXPECT_EQ(m.CONSTITUENT_EXT_SOURCE(K, I, 3), 1.0);
        }
    EXPECT_EQ(m.CONSTITUENT_CONC_OLD(1, 3, 2), 0.0) << "layer 1 lies above the surface layer";
}

// Zooplankton computed among other constituents, first, last or not at all, with the list in any
// order: the old level takes the new values as they are, the level the kinetics read holds
// zooplankton at its minimum (a NaN too) and the others at 0 only, and the external sources of
// the computed constituents are cleared.
TEST_F(NewLevel, zooplankton_is_held_at_its_minimum_and_the_others_at_zero_in_any_active_list) {
    const int zoo = m.ZOOPLANKTON_INDEX;
    ASSERT_NE(zoo, 2);
    ASSERT_NE(zoo, 4);
    m.ZOO_MIN_CONC = 0.1;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<int>> lists = {{2, zoo, 4}, {2, 4, zoo}, {zoo, 2}, {zoo}, {4, 2}};
    for (const std::vector<int>& list : lists) {
        m.ACTIVE_CONSTITUENT_COUNT = static_cast<int>(list.size());
        for (std::size_t j = 0; j < list.size(); ++j) m.ACTIVE_CONST_LIST(static_cast<int>(j) + 1) = list[j];
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                m.CONSTITUENT_CONC_NEW(K, I, 2) = K % 2 ? 0.05 : -0.5;
                m.CONSTITUENT_CONC_NEW(K, I, zoo) = K % 2 ? 0.5 : 0.01;
                m.CONSTITUENT_CONC_NEW(K, I, 4) = I % 2 ? 3.0 : -3.0;
                for (int JC : {2, 4, zoo}) {
                    m.CONSTITUENT_CONC(K, I, JC) = -1.0;
                    m.CONSTITUENT_EXT_SOURCE(K, I, JC) = 1.0;
                }
            }
        m.CONSTITUENT_CONC_NEW(3, 4, zoo) = nan;
        new_level_becomes_old(m);
        auto computed = [&](int JC) { return std::find(list.begin(), list.end(), JC) != list.end(); };
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 2; K <= m.LAYER_COUNT - 1; ++K) {
                const bool odd = K % 2;
                const std::string where = std::to_string(K) + ", " + std::to_string(I) + " of list " +
                                          std::to_string(list.size()) + " from " + std::to_string(list[0]);
                if (I == 4 && K == 3) {
                    EXPECT_EQ(m.CONSTITUENT_CONC(K, I, zoo), 0.1) << "a NaN is held at the minimum";
                } else {
                    EXPECT_EQ(m.CONSTITUENT_CONC(K, I, zoo), odd ? 0.5 : 0.1) << where;
                }
                if (computed(zoo)) {
                    if (I == 4 && K == 3)
                        EXPECT_TRUE(std::isnan(m.CONSTITUENT_CONC_OLD(K, I, zoo)));
                    else
                        EXPECT_EQ(m.CONSTITUENT_CONC_OLD(K, I, zoo), odd ? 0.5 : 0.01) << where;
                }
                EXPECT_EQ(m.CONSTITUENT_EXT_SOURCE(K, I, zoo), computed(zoo) ? 0.0 : 1.0) << where;
                if (computed(2)) {
                    EXPECT_EQ(m.CONSTITUENT_CONC(K, I, 2), odd ? 0.05 : 0.0) << where;
                    EXPECT_EQ(m.CONSTITUENT_CONC_OLD(K, I, 2), odd ? 0.05 : -0.5) << where;
                    EXPECT_EQ(m.CONSTITUENT_EXT_SOURCE(K, I, 2), 0.0) << where;
                }
                if (computed(4)) {
                    EXPECT_EQ(m.CONSTITUENT_CONC(K, I, 4), I % 2 ? 3.0 : 0.0) << where;
                    EXPECT_EQ(m.CONSTITUENT_CONC_OLD(K, I, 4), I % 2 ? 3.0 : -3.0) << where;
                    EXPECT_EQ(m.CONSTITUENT_EXT_SOURCE(K, I, 4), 0.0) << where;
                } else {
                    EXPECT_EQ(m.CONSTITUENT_CONC(K, I, 4), -1.0) << "left alone: " << where;
                }
            }
    }
}

// The commit tells whether every new concentration it read is finite: a NaN or an infinity in a
// segment or a boundary column of either branch, in the surface or the bottom layer, of any
// computed constituent, makes it false; one above the surface layer, below a bottom or in a
// constituent not computed does not.
TEST_F(NewLevel, the_commit_reports_a_concentration_that_is_not_finite_where_it_reads_one) {
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 2;
    m.ACTIVE_CONST_LIST(2) = 4;
    const int KT = m.KT(1);
    const int KB = m.LAYER_COUNT - 1;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int K = 1; K <= m.LAYER_COUNT; ++K)
            for (int JC : {2, 3, 4}) m.CONSTITUENT_CONC_NEW(K, I, JC) = 1.0;
    EXPECT_TRUE(new_level_becomes_old(m));
    EXPECT_TRUE(time_advance(m));

    struct Case {
        int K, I, JC;
        bool read;
    };
    const Case cases[] = {
        {KT, 3, 2, true},                   // a segment of branch 1, surface layer
        {KB, 5, 4, true},                   // its last segment, bottom layer, second constituent
        {KT, 1, 4, true},                   // the boundary column upstream of branch 1
        {KB, 6, 2, true},                   // the column between the branches
        {KB, 10, 4, true},                  // the last segment of branch 2
        {KT, 11, 2, true},                  // the boundary column downstream of branch 2
        {KT - 1, 3, 2, false},              // above the surface layer
        {KB + 1, 10, 4, false},             // below the bottom
        {KT, 3, 3, false},                  // a constituent not computed
    };
    const double bad_values[] = {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};
    for (const Case& c : cases)
        for (const double bad : bad_values) {
            m.CONSTITUENT_CONC_NEW(c.K, c.I, c.JC) = bad;
            EXPECT_EQ(new_level_becomes_old(m), !c.read)
                << "layer " << c.K << ", column " << c.I << ", constituent " << c.JC << ", " << bad;
            m.CONSTITUENT_CONC_NEW(c.K, c.I, c.JC) = 1.0;
        }
    m.CONSTITUENT_CONC_NEW(KT, 3, 2) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(time_advance(m)) << "the whole commit passes the answer on";
}

}  // namespace
}  // namespace kx
