// Second time level and hand-off: every saved copy equals its source over the whole array,
// boundary segments included; the calendar date follows; the input files are opened last.
#include "init/second_time_level.hpp"

#include <gtest/gtest.h>

#include "init/grid_geometry.hpp"
#include "init/grid_geometry_fixture.hpp"

namespace kx {
namespace {

TEST(SecondTimeLevel, copies_equal_their_sources_then_calendar_then_inputs) {
    // The geometry is computed from the worked grid first, so the surface arrays compared below
    // hold derived values. The velocities and the viscosity are not part of it and are filled by
    // hand.
    auto p = test::make_worked_grid();
    Model& m = *p;
    compute_grid_geometry(m);
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) {
            // The value depends on both indices, so a copy from the wrong cell shows: layer 2 of
            // segment 3 holds 3.02, layer 3 of segment 2 holds 2.03.
            m.HORIZONTAL_VELOCITY(k, i) = 0.01 * k + i;
            m.VERTICAL_VELOCITY(k, i) = -0.001 * k * i;
            m.VERTICAL_VISCOSITY(k, i) = 1e-4 * k;
        }
    // 2000 has 366 days, so day 367 must become day 1 and the year must move to 2001.
    m.DAY_OF_YEAR = 367;  // one day into 2001
    m.YEAR = 2000;
    m.LEAP_YEAR = true;
    int opened = 0;
    // The expectation inside the callback runs at the moment of the call. It therefore checks the
    // order of the steps, which a look at the model afterwards could not, and the counter shows
    // that the callback ran exactly once.
    set_second_level_and_open_inputs(m, [&](Model& model) {
        ++opened;
        EXPECT_EQ(model.YEAR, 2001) << "the calendar date is set before the inputs open";
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m.DAY_OF_YEAR, 1);
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        EXPECT_DOUBLE_EQ(m.SEGMENT_RESTART_REAL(i), m.Z(i)) << i;
        EXPECT_EQ(m.SEGMENT_RESTART_INT(i), m.SEGMENT_SURFACE_LAYER(i)) << i;
        EXPECT_DOUBLE_EQ(m.SAVED_SURFACE_CELL_AUX(i), m.SURFACE_CELL_AUX(i)) << i;
        EXPECT_DOUBLE_EQ(m.SAVED_SURF_LOWER_SPACING(i), m.SURFACE_LOWER_SPACING(i)) << i;
        EXPECT_DOUBLE_EQ(m.SAVED_SURF_FACE_THICK(i), m.SURFACE_FACE_THICKNESS(i)) << i;
        for (int k = 1; k <= m.LAYER_COUNT; ++k) {
            EXPECT_DOUBLE_EQ(m.SAVED_HORIZ_VELOCITY(k, i), m.HORIZONTAL_VELOCITY(k, i));
            EXPECT_DOUBLE_EQ(m.SAVED_VERT_VELOCITY(k, i), m.VERTICAL_VELOCITY(k, i));
            EXPECT_DOUBLE_EQ(m.SAVED_HYDRO_FIELD_6(k, i), m.VERTICAL_VISCOSITY(k, i));
        }
    }
    // A fixed number besides the equalities: two arrays that were both left at zero would pass the
    // comparisons above, but not this one.
    EXPECT_NEAR(m.SAVED_SURF_FACE_THICK(5), 1.4, 1e-9) << "the last boundary face";
}

TEST(SecondTimeLevel, restart_copies_the_restored_values_not_the_saved_ones) {
    test::GridCounts c;
    c.segments = 1;
    c.layers = 3;
    auto p = test::make_grid_model(c);
    Model& m = *p;
    m.Z(1) = 0.25;
    // The old 9.0 differs from Z, so the result shows the direction of the copy: 0.25 goes from Z
    // into the saved array and the 9.0 is lost.
    m.SEGMENT_RESTART_REAL(1) = 9.0;  // as the restart file held it
    m.SEGMENT_SURFACE_LAYER(1) = 2;
    copy_second_time_level(m);
    EXPECT_DOUBLE_EQ(m.SEGMENT_RESTART_REAL(1), 0.25);
    EXPECT_EQ(m.SEGMENT_RESTART_INT(1), 2);
}

}  // namespace
}  // namespace kx
