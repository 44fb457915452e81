// Time-series records: the water body and layer of a point, the columns of the record and the
// texts of constituents, derived constituents and epiphyton.
#include "output/time_series_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::file_lines;
using test::output_model;
using test::ScratchDir;

// Layer bottoms 1.5 m apart below the surface (layer 2 ends 1.5 m down, layer 7 9 m down).
void layer_depths(Model& m) {
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i)
        for (int k = 2; k <= m.LAYER_COUNT; ++k) m.DEPTH_TO_LAYER_BOTTOM(k, i) = 1.5 * (k - 1);
}

TEST(TimeSeriesOutput, the_layer_of_a_point_follows_its_depth) {
    auto mp = output_model();
    Model& m = *mp;
    layer_depths(m);
    struct Case {
        double depth;
        int layer;
    };
    for (const Case& c : {Case{0.0, 2}, Case{1.49, 2}, Case{1.5, 3}, Case{4.0, 4}, Case{8.99, 7},
                          Case{50.0, 7},  // deeper than the water: the bottom layer
                          Case{-5.0, 5}, Case{-5.9, 5}, Case{-0.5, 1}, Case{-99.0, 8}})
        EXPECT_EQ(time_series_layer(m, 1, 3, c.depth), c.layer) << c.depth;
    m.DEPTH_TO_LAYER_BOTTOM(2, 3) = 0.0;  // the surface layer's bottom at the surface
    EXPECT_EQ(time_series_layer(m, 1, 3, 0.0), 3);
}

TEST(TimeSeriesOutput, the_water_body_of_a_point_includes_its_boundary_segments) {
    auto mp = output_model({}, {.water_bodies = 2, .branches = 2});
    Model& m = *mp;
    m.WB_FIRST_BRANCH(1) = 1;
    m.WB_LAST_BRANCH(1) = 1;  // segments 2..5
    m.WB_FIRST_BRANCH(2) = 2;
    m.WB_LAST_BRANCH(2) = 2;  // segments 7..10
    for (const auto& [s, w] : std::vector<std::pair<int, int>>{
             {1, 1}, {2, 1}, {5, 1}, {6, 1}, {7, 2}, {10, 2}, {11, 2}, {12, 0}})
        EXPECT_EQ(time_series_water_body(m, s), w) << s;
}

// Two points at segments 3 and 8; two constituents, one derived constituent, one epiphyton group.
std::unique_ptr<Model> series_model(bool ice) {
    auto mp = output_model({.time_series_points = 2});
    Model& m = *mp;
    layer_depths(m);
    m.TIME_SERIES_ON = true;
    m.ICE_CALC_ANY = ice;
    m.TIME_SERIES_SEGMENT(1) = 3;
    m.TIME_SERIES_DEPTH(1) = 2.0;  // layer 3
    m.TIME_SERIES_SEGMENT(2) = 8;
    m.TIME_SERIES_DEPTH(2) = -4.0;  // layer 4
    m.TIME_SERIES_DATE_INDEX = 1;
    m.NEXT_TIME_SERIES_DAY = 100.0;
    m.TIME_SERIES_FREQ(1) = 0.25;
    for (int i = 1; i <= m.TIME_SERIES_DATES.extent(1); ++i) m.TIME_SERIES_DATES(i) = 1000;
    m.JDAY = 100.5;
    m.DLT = 60.0;
    m.SRON(1) = 100.0;
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 4;
    m.ACTIVE_CONST_LIST(2) = 7;
    m.CONSTITUENT_OUTPUT_MULT(4) = 2.0;
    m.DERIVED_SELECTED_COUNT(1) = 1;
    m.DERIVED_SELECTED(1, 1) = 5;
    m.DERIVED_OUTPUT_MULT(5) = 0.5;
    for (int s : {3, 8}) {
        m.ELWS(s) = 10.25;
        m.Q(s) = 3.0 + s;
        m.ET(s) = 8.0;
        m.SHADE(s) = 0.9;
        m.ICETH(s) = 0.05;
        m.SEGMENT_SURFACE_LAYER(s) = 2;
        m.CELL_WIDTH(2, s) = 45.0;
        for (int k = 2; k <= 7; ++k) {
            m.T2(k, s) = 10.0 + k;
            m.CONSTITUENT_CONC(k, s, 4) = 0.1 * k;
            m.CONSTITUENT_CONC(k, s, 7) = 123.0;
            m.DERIVED_VALUES(k, s, 5) = 10.0 * k;
            m.EPI_BIOMASS(k, s, 1) = 1.0 + k;
        }
    }
    return mp;
}

TEST(TimeSeriesOutput, a_record_carries_the_clock_the_segment_figures_and_the_texts) {
    ScratchDir dir(ScratchDir::ChangeInto);
    for (const bool ice : {false, true}) {
        auto mp = series_model(ice);
        Model& m = *mp;
        UnitTable units;
        units.open(m.TIME_SERIES_UNIT(1), "ts_1.opt", FileStatus::Unknown);
        units.open(m.TIME_SERIES_UNIT(2), "ts_2.opt", FileStatus::Unknown);
        write_time_series(m, units);  // due: day 100.5 >= 100
        write_time_series(m, units);  // next day 100.25: due again
        write_time_series(m, units);  // next day 100.5: due
        write_time_series(m, units);  // next day 100.75: not due
        units.close_all();

        const std::string ice_column = ice ? "      0.05" : "";
        const auto one = file_lines(dir, "ts_1.opt");
        ASSERT_EQ(one.size(), 3u);
        // JDAY, DLT, ELWS, T2 of layer 3, Q, SRON x 1.06, ET, depth to the bottom of layer 7,
        // surface width, shade, [ice], C4 x 2, C7, D5 x 0.5, EPI.
        EXPECT_EQ(one[0], "   100.500     60.00     10.25     13.00      6.00    106.00      8.00"
                          "      9.00     45.00      0.90" +
                              ice_column + " 0.600E+00 0.123E+03 0.150E+02 0.400E+01");
        const auto two = file_lines(dir, "ts_2.opt");
        ASSERT_EQ(two.size(), 3u);
        EXPECT_EQ(two[0].substr(30, 10), "     14.00");  // layer 4 named by the depth -4
        EXPECT_EQ(two[0].substr(40, 10), "     11.00");
        EXPECT_EQ(m.CURRENT_WB, 1);
        EXPECT_EQ(m.CURRENT_SEGMENT, 8);
    }
}

TEST(TimeSeriesOutput, nothing_is_written_when_off_or_not_due) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = series_model(false);
    Model& m = *mp;
    UnitTable units;
    units.open(m.TIME_SERIES_UNIT(1), "ts_1.opt", FileStatus::Unknown);
    units.open(m.TIME_SERIES_UNIT(2), "ts_2.opt", FileStatus::Unknown);
    m.TIME_SERIES_ON = false;
    write_time_series(m, units);
    EXPECT_DOUBLE_EQ(m.NEXT_TIME_SERIES_DAY, 100.0);  // the schedule waits while the output is off
    m.TIME_SERIES_ON = true;
    m.JDAY = 99.0;
    write_time_series(m, units);
    units.close_all();
    EXPECT_TRUE(file_lines(dir, "ts_1.opt").empty());
}

TEST(TimeSeriesOutput, a_point_in_no_water_body_gets_no_record) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = series_model(false);
    Model& m = *mp;
    m.TIME_SERIES_SEGMENT(1) = 12;  // past the boundary segment 11 of the only water body
    UnitTable units;
    units.open(m.TIME_SERIES_UNIT(1), "ts_1.opt", FileStatus::Unknown);
    units.open(m.TIME_SERIES_UNIT(2), "ts_2.opt", FileStatus::Unknown);
    write_time_series(m, units);
    units.close_all();
    EXPECT_TRUE(file_lines(dir, "ts_1.opt").empty());
    EXPECT_EQ(file_lines(dir, "ts_2.opt").size(), 1u);
}

}  // namespace
}  // namespace kx
