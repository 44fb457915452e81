// File-unit numbering: the three-per-water-body input units and "graph.npt" at allocation, then
// the output table, time-series and outflow-file units after the control file.
#include <gtest/gtest.h>

#include <memory>

#include "state/file_units.hpp"
#include "state/model.hpp"

namespace kx {
namespace {

std::unique_ptr<Model> model_with_water_bodies(int wb_count) {
    auto m = std::make_unique<Model>();
    m->WB_COUNT = wb_count;
    m->BRANCH_COUNT = wb_count;
    m->SEGMENT_COUNT = 6 * wb_count;
    m->LAYER_COUNT = 5;
    m->MAX_DATE_ENTRIES = 2;
    m->CONSTITUENT_COUNT = 15;
    m->EPIPHYTON_SLOT_COUNT = 1;
    m->allocate_state();
    return m;
}

TEST(FileUnits, one_water_body_two_points_one_outflow_segment) {
    auto m = model_with_water_bodies(1);
    number_first_units(*m);
    EXPECT_EQ(m->BATHYMETRY_UNIT(1), 40);
    EXPECT_EQ(m->VERT_PROFILE_UNIT(1), 41);
    EXPECT_EQ(m->LONG_PROFILE_UNIT(1), 42);
    EXPECT_EQ(m->GRAPH_FILE_UNIT, 43);
    EXPECT_EQ(m->NEXT_FILE_UNIT, 44);

    m->TIME_SERIES_POINT_COUNT = 2;
    m->OUTFLOW_FILE_SEG_COUNT = 1;
    number_output_units(*m);
    // snapshot 44, profile 45, velocity plot 46, contour plot 47, spreadsheet 48, fluxes 49, unused 50
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(m->OUTPUT_UNIT_TABLE(1, k), 43 + k) << "column " << k;
    ASSERT_EQ(m->TIME_SERIES_UNIT.extent(1), 2);
    EXPECT_EQ(m->TIME_SERIES_UNIT(1), 51);
    EXPECT_EQ(m->TIME_SERIES_UNIT(2), 52);
    ASSERT_EQ(m->OUTFLOW_FILE_UNIT.extent(1), 1);
    ASSERT_EQ(m->OUTFLOW_FILE_UNIT.extent(2), 4);
    for (int f = 1; f <= 4; ++f) EXPECT_EQ(m->OUTFLOW_FILE_UNIT(1, f), 52 + f);
    EXPECT_EQ(m->NEXT_FILE_UNIT, 57);  // the time-varying input files start here
}

TEST(FileUnits, two_water_bodies_number_the_output_table_column_by_column) {
    auto m = model_with_water_bodies(2);
    number_first_units(*m);
    EXPECT_EQ(m->BATHYMETRY_UNIT(1), 40);
    EXPECT_EQ(m->BATHYMETRY_UNIT(2), 43);
    EXPECT_EQ(m->VERT_PROFILE_UNIT(1), 41);
    EXPECT_EQ(m->VERT_PROFILE_UNIT(2), 44);
    EXPECT_EQ(m->LONG_PROFILE_UNIT(1), 42);
    EXPECT_EQ(m->LONG_PROFILE_UNIT(2), 45);
    EXPECT_EQ(m->GRAPH_FILE_UNIT, 46);

    m->TIME_SERIES_POINT_COUNT = 1;
    number_output_units(*m);
    EXPECT_EQ(m->OUTPUT_UNIT_TABLE(1, 1), 47);
    EXPECT_EQ(m->OUTPUT_UNIT_TABLE(2, 1), 48);
    EXPECT_EQ(m->OUTPUT_UNIT_TABLE(1, 2), 49);
    EXPECT_EQ(m->OUTPUT_UNIT_TABLE(2, 7), 60);
    EXPECT_EQ(m->TIME_SERIES_UNIT(1), 61);
    EXPECT_EQ(m->OUTFLOW_FILE_UNIT.size(), 0u);
    EXPECT_EQ(m->NEXT_FILE_UNIT, 62);
}

TEST(FileUnits, without_points_the_inputs_follow_the_output_table) {
    for (int w : {1, 2, 3}) {
        auto m = model_with_water_bodies(w);
        number_first_units(*m);
        number_output_units(*m);
        EXPECT_EQ(m->NEXT_FILE_UNIT, 41 + 10 * w) << w << " water bodies";
    }
}

TEST(FileUnits, the_counter_never_hands_out_the_culvert_warning_unit) {
    auto m = model_with_water_bodies(1);
    number_first_units(*m);
    m->OUTFLOW_FILE_SEG_COUNT = 90;  // 360 units: the counter runs past 391
    number_output_units(*m);
    for (int s = 1; s <= 90; ++s)
        for (int f = 1; f <= 4; ++f) EXPECT_NE(m->OUTFLOW_FILE_UNIT(s, f), CULVERT_WARNING_UNIT);
    EXPECT_EQ(m->OUTFLOW_FILE_UNIT(86, 1), 392);  // 51 + 4 x 85 = 391 is passed over
    EXPECT_EQ(m->OUTFLOW_FILE_UNIT(90, 4), 411);
    EXPECT_EQ(m->NEXT_FILE_UNIT, 412);
}

// The three input units per water body pass over it too: 40 + 3 x 117 = 391 is the bathymetry
// unit of water body 118, which takes 392 instead.
TEST(FileUnits, the_input_units_of_many_water_bodies_pass_over_the_culvert_warning_unit) {
    auto m = model_with_water_bodies(120);
    number_first_units(*m);
    EXPECT_EQ(m->LONG_PROFILE_UNIT(117), 390);
    EXPECT_EQ(m->BATHYMETRY_UNIT(118), 392);
    EXPECT_EQ(m->VERT_PROFILE_UNIT(118), 393);
    EXPECT_EQ(m->GRAPH_FILE_UNIT, 40 + 3 * 120 + 1);
    EXPECT_EQ(m->NEXT_FILE_UNIT, 40 + 3 * 120 + 2);
}

}  // namespace
}  // namespace kx
