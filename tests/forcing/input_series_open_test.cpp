// Opening the input series: which files a run opens and on which units, the record layouts of
// each kind (meteorology, selected constituents, head profiles, "AGE"), the two-record start,
// the shade file, gates, and the errors that stop the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "forcing/input_series_reader_support.hpp"

namespace kx {
namespace {

using test::InputSeriesTest;
using test::one_line;
using test::scalar_series;
using test::series_header;
using test::wrapped;

using OpeningUnits = InputSeriesTest;

// One water body, one branch with an inflow boundary upstream and one outlet downstream: six
// files on units u .. u + 5 in the order sheltering, shade, meteorology, inflow, inflow
// temperature, outflow.
TEST_F(OpeningUnits, a_simple_run_opens_six_files_in_order) {
    allocate();
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_DN_FLOW_BC(1) = 1;
    m.BRANCH_STRUCT_COUNT(1) = 1;
    dir.write("qin1.npt", scalar_series({{0, 5}, {10, 6}}));
    dir.write("tin1.npt", scalar_series({{0, 15}, {10, 16}}));
    dir.write("qot1.npt", scalar_series({{0, 7}, {10, 8}}));
    open();
    const int u = 50;
    EXPECT_EQ(units.file_name(u), "shelter.npt");
    EXPECT_EQ(units.file_name(u + 1), "shade.npt");
    EXPECT_EQ(units.file_name(u + 2), "met1.npt");
    EXPECT_EQ(units.file_name(u + 3), "qin1.npt");
    EXPECT_EQ(units.file_name(u + 4), "tin1.npt");
    EXPECT_EQ(units.file_name(u + 5), "qot1.npt");
    EXPECT_FALSE(units.is_open(u + 6));
    EXPECT_EQ(m.NEXT_FILE_UNIT, u);  // the counter is not moved
    EXPECT_EQ(reader.shelter_file.file().unit(), u);
    EXPECT_EQ(reader.met_files(1).file().unit(), u + 2);
    EXPECT_EQ(reader.inflow_files(1).file().unit(), u + 3);
    EXPECT_EQ(reader.outflow_files(1).file().unit(), u + 5);
    EXPECT_EQ(m.QIN(1), 5.0);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 5.0);
    EXPECT_EQ(m.TIN(1), 15.0);
    EXPECT_EQ(m.QSTR(1, 1), 7.0);
}

// The units pass over 391, the unit of "culvert.wrn": no pipe warning can reach an input file.
TEST_F(OpeningUnits, the_units_pass_over_the_unit_of_the_pipe_warnings) {
    allocate();
    m.BRANCH_UP_FLOW_BC(1) = 1;
    dir.write("qin1.npt", scalar_series({{0, 5}, {10, 6}}));
    dir.write("tin1.npt", scalar_series({{0, 15}, {10, 16}}));
    m.NEXT_FILE_UNIT = 390;
    open();
    EXPECT_EQ(units.file_name(390), "shelter.npt");
    EXPECT_FALSE(units.is_open(391));
    EXPECT_EQ(units.file_name(392), "shade.npt");
    EXPECT_EQ(units.file_name(393), "met1.npt");
    EXPECT_EQ(units.file_name(394), "qin1.npt");
    EXPECT_EQ(units.file_name(395), "tin1.npt");
}

// Every kind at once: the units follow the order sheltering, shade; per water body meteorology
// then extinction; withdrawals; per tributary flow, temperature, concentrations; per water body
// and branch inflow x3, outflow, precipitation x3, distributed tributary x3, upstream head x3,
// downstream head x3; gates.
TEST_F(OpeningUnits, every_kind_takes_its_unit_in_the_opening_order) {
    m.WB_COUNT = 2;
    m.BRANCH_COUNT = 2;
    m.SEGMENT_COUNT = 8;
    m.TRIB_COUNT = 1;
    m.WITHDRAWAL_COUNT = 1;
    m.GATE_COUNT = 1;
    allocate();
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 1;
    m.EXTINCTION_FROM_FILE(1) = 1;  // right after the first meteorology file
    m.INFLOW_ITEMS_PRESENT = true;
    m.GATES_PRESENT = true;
    m.TRIB_CONST_COUNT(1) = 1;
    m.TRIB_CONST_LIST(1, 1) = 1;
    // Branch 1 (water body 1): inflow with concentrations and an outlet.
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_IN_CONST_COUNT(1) = 1;
    m.BRANCH_IN_CONST_LIST(1, 1) = 1;
    m.BRANCH_DN_FLOW_BC(1) = 1;
    m.BRANCH_STRUCT_COUNT(1) = 1;
    // Branch 2 (water body 2): precipitation, distributed tributary and both heads.
    m.PRECIPITATION_ON(2) = 1;
    m.PRECIP_CONST_COUNT(2) = 1;
    m.PRECIP_CONST_LIST(1, 2) = 1;
    m.BRANCH_DIST_TRIB_ON(2) = 1;
    m.DIST_TRIB_CONST_COUNT(2) = 1;
    m.DIST_TRIB_CONST_LIST(1, 2) = 1;
    m.BRANCH_UP_EXTERNAL_HEAD(2) = 1;
    m.BRANCH_DN_EXTERNAL_HEAD(2) = 1;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.SEGMENT_BOTTOM_LAYER(i) = 2;

    const std::vector<std::string> expected = {
        "shelter.npt", "shade.npt", "met1.npt", "ext1.npt", "met2.npt", "qwd.npt",  "qtr1.npt",
        "ttr1.npt",    "ctr1.npt",  "qin1.npt", "tin1.npt", "cin1.npt", "qot1.npt", "pre2.npt",
        "tpr2.npt",    "cpr2.npt",  "qdt2.npt", "tdt2.npt", "cdt2.npt", "euh2.npt", "tuh2.npt",
        "cuh2.npt",    "edh2.npt",  "tdh2.npt", "cdh2.npt", "gates.npt"};
    for (std::size_t k = 3; k < expected.size(); ++k)
        if (expected[k] != "met2.npt") dir.write(expected[k], scalar_series({{0, 1}, {10, 2}}));
    write_met(2, {{0.0, {20, 10, 3, 1, 5}}, {10.0, {20, 10, 3, 1, 5}}});
    open();
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(units.file_name(50 + static_cast<int>(k)), expected[k]) << "unit " << 50 + k;
    EXPECT_FALSE(units.is_open(50 + static_cast<int>(expected.size())));
}

// A branch fed from another branch reads no inflow file and starts with zero inflow; a branch
// with a flow boundary but no outlet structure opens no outflow file; with constituents off no
// concentration file of any kind is opened.
TEST_F(OpeningUnits, conditions_that_open_no_file) {
    m.TRIB_COUNT = 1;
    allocate();
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_UP_FROM_BRANCH(1) = 1;
    m.BRANCH_DN_FLOW_BC(1) = 1;
    m.BRANCH_STRUCT_COUNT(1) = 0;
    m.BRANCH_UP_EXTERNAL_HEAD(1) = 1;
    m.INFLOW_ITEMS_PRESENT = true;
    m.TRIB_CONST_COUNT(1) = 2;  // selected, but constituents are off
    m.TRIB_CONST_LIST(1, 1) = 1;
    m.TRIB_CONST_LIST(2, 1) = 2;
    m.QIN(1) = 99.0;
    m.CIN(3, 1) = 99.0;
    m.CTR(2, 1) = 99.0;
    dir.write("qtr1.npt", scalar_series({{0, 1}, {10, 2}}));
    dir.write("ttr1.npt", scalar_series({{0, 1}, {10, 2}}));
    dir.write("euh1.npt", scalar_series({{0, 1}, {10, 2}}));
    dir.write("tuh1.npt", series_header() + wrapped(0, {1, 2, 3}) + wrapped(10, {1, 2, 3}));
    open();
    // shelter, shade, met, tributary flow and temperature, head elevation and temperature
    EXPECT_EQ(units.file_name(55), "euh1.npt");
    EXPECT_EQ(units.file_name(56), "tuh1.npt");
    EXPECT_FALSE(units.is_open(57));
    EXPECT_EQ(reader.inflow_files(1).file().unit(), 0);
    EXPECT_EQ(reader.outflow_files(1).file().unit(), 0);
    EXPECT_EQ(m.QIN(1), 0.0);
    EXPECT_EQ(m.CIN(3, 1), 0.0);
    EXPECT_EQ(m.CTR(2, 1), 0.0);  // every row of a tributary without a concentration file
    EXPECT_FALSE(reader.TRIB_CONC_ON(1));
}

// With constituents computed, an inflow that selects no constituent has no concentration file:
// none is looked for and none opened.
TEST_F(OpeningUnits, an_inflow_that_selects_no_constituent_opens_no_concentration_file) {
    m.TRIB_COUNT = 1;
    allocate();
    m.CONSTITUENTS_ON = true;
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.INFLOW_ITEMS_PRESENT = true;
    m.TRIB_CONST_COUNT(1) = 0;
    m.BRANCH_IN_CONST_COUNT(1) = 0;
    dir.write("qin1.npt", scalar_series({{0, 5}, {10, 6}}));
    dir.write("tin1.npt", scalar_series({{0, 15}, {10, 16}}));
    dir.write("qtr1.npt", scalar_series({{0, 1}, {10, 2}}));
    dir.write("ttr1.npt", scalar_series({{0, 1}, {10, 2}}));
    ASSERT_NO_THROW(open());
    EXPECT_FALSE(reader.TRIB_CONC_ON(1));
    EXPECT_FALSE(reader.INFLOW_CONC_ON(1));
    EXPECT_EQ(units.file_name(53), "qtr1.npt");
    EXPECT_EQ(units.file_name(54), "ttr1.npt");
    EXPECT_EQ(units.file_name(55), "qin1.npt");
    EXPECT_EQ(units.file_name(56), "tin1.npt");
    EXPECT_FALSE(units.is_open(57));
}

using RecordLayouts = InputSeriesTest;

// A meteorology line of 120, 12, 8, 3, 1, 5, 100: with measured short-wave radiation the
// seventh value is kept at 0.94 of itself; without it the seventh value is ignored.
TEST_F(RecordLayouts, meteorology_line_with_and_without_measured_radiation) {
    m.WB_COUNT = 2;
    m.BRANCH_COUNT = 2;
    allocate();
    m.SOLAR_FROM_MET_FILE(1) = 1;
    for (int jw = 1; jw <= 2; ++jw)
        write_met(jw, {{120, {12, 8, 3, 1, 5, 100}}, {130, {13, 9, 4, 2, 6, 200}}});
    m.SRON(2) = -7.0;  // computed elsewhere; the reader leaves it alone
    open();
    EXPECT_EQ(reader.met_files(1).prev_day, 120.0);
    EXPECT_EQ(reader.met_files(1).next_day, 130.0);
    for (int jw = 1; jw <= 2; ++jw) {
        EXPECT_EQ(m.TAIR(jw), 12.0);
        EXPECT_EQ(m.TDEW(jw), 8.0);
        EXPECT_EQ(m.WIND_SPEED(jw), 3.0);
        EXPECT_EQ(m.PHI(jw), 1.0);
        EXPECT_EQ(m.CLOUD(jw), 5.0);
        EXPECT_EQ(reader.TAIR_NEXT(jw), 13.0);
    }
    EXPECT_DOUBLE_EQ(m.SRON(1), 94.0);
    EXPECT_DOUBLE_EQ(reader.SRON_PREV(1), 94.0);
    EXPECT_DOUBLE_EQ(reader.SRON_NEXT(1), 188.0);
    EXPECT_EQ(m.SRON(2), -7.0);
    EXPECT_EQ(reader.SRON_NEXT(2), 0.0);
}

// A tributary with constituents 3 and 7 selected reads day, c3, c7; a branch inflow with 4 and 7
// selected reads day, c4, c7 in the same run. Only the selected rows are filled.
TEST_F(RecordLayouts, concentration_columns_follow_each_items_own_selection) {
    m.TRIB_COUNT = 1;
    allocate();
    m.CONSTITUENTS_ON = true;
    m.INFLOW_ITEMS_PRESENT = true;
    m.TRIB_CONST_COUNT(1) = 2;
    m.TRIB_CONST_LIST(1, 1) = 3;
    m.TRIB_CONST_LIST(2, 1) = 7;
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_IN_CONST_COUNT(1) = 2;
    m.BRANCH_IN_CONST_LIST(1, 1) = 4;
    m.BRANCH_IN_CONST_LIST(2, 1) = 7;
    dir.write("qtr1.npt", scalar_series({{0, 1}, {10, 2}}));
    dir.write("ttr1.npt", scalar_series({{0, 1}, {10, 2}}));
    dir.write("ctr1.npt", series_header() + one_line(0, {33, 77, 999}) + one_line(10, {34, 78}));
    dir.write("qin1.npt", scalar_series({{0, 1}, {10, 2}}));
    dir.write("tin1.npt", scalar_series({{0, 1}, {10, 2}}));
    dir.write("cin1.npt", series_header() + one_line(0, {44, 71}) + one_line(10, {45, 72}));
    open();
    for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c) {
        SCOPED_TRACE("constituent " + std::to_string(c));
        EXPECT_EQ(m.CTR(c, 1), c == 3 ? 33.0 : c == 7 ? 77.0 : 0.0);
        EXPECT_EQ(m.CIN(c, 1), c == 4 ? 44.0 : c == 7 ? 71.0 : 0.0);
        EXPECT_EQ(m.BRANCH_IN_CONC_SERIES(c, 1), m.CIN(c, 1));
        EXPECT_EQ(reader.CTR_NEXT(c, 1), c == 3 ? 34.0 : c == 7 ? 78.0 : 0.0);
        EXPECT_EQ(reader.CIN_NEXT(c, 1), c == 4 ? 45.0 : c == 7 ? 72.0 : 0.0);
    }
    EXPECT_TRUE(reader.TRIB_CONC_ON(1));
    EXPECT_TRUE(reader.INFLOW_CONC_ON(1));
}

// A head temperature record covers layers 2..KB of the boundary segment: one value on one line
// for KB = 2, ten values on two lines for KB = 11. Layers 1 and below KB stay 0.
class HeadProfiles : public InputSeriesTest, public ::testing::WithParamInterface<int> {};

TEST_P(HeadProfiles, temperature_record_covers_layers_two_to_the_bottom_layer) {
    const int kb = GetParam();
    m.LAYER_COUNT = 13;
    allocate();
    m.BRANCH_UP_EXTERNAL_HEAD(1) = 1;
    m.SEGMENT_BOTTOM_LAYER(2) = kb;  // the branch's upstream segment
    std::vector<double> first, second;
    for (int k = 2; k <= kb; ++k) {
        first.push_back(k);
        second.push_back(100 + k);
    }
    dir.write("euh1.npt", scalar_series({{0, 50}, {10, 51}}));
    dir.write("tuh1.npt", series_header() + wrapped(0, first) + wrapped(10, second));
    open();
    const int lines = kb == 2 ? 1 : 2;
    EXPECT_EQ(units.record_number(reader.up_head_temp_files(1).file().unit()), 3 + 2 * lines);
    for (int k = 1; k <= m.LAYER_COUNT; ++k) {
        const bool filled = k >= 2 && k <= kb;
        EXPECT_EQ(m.UP_HEAD_TEMP_PROFILE(k, 1), filled ? k : 0.0) << "layer " << k;
        EXPECT_EQ(reader.UP_TEMP_PROFILE_NEXT(k, 1), filled ? 100 + k : 0.0) << "layer " << k;
    }
    EXPECT_EQ(m.ELUH(1), 50.0);
}

INSTANTIATE_TEST_SUITE_P(BottomLayers, HeadProfiles, ::testing::Values(2, 11));

// With three active constituents of which the second is named "AGE", a head concentration file
// holds two records per date (first and third); the day of the last record of a group counts,
// and the rows of "AGE" stay 0.
TEST_F(RecordLayouts, head_concentration_group_skips_the_age_constituent) {
    allocate();
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 3;
    m.ACTIVE_CONST_LIST(1) = 1;
    m.ACTIVE_CONST_LIST(2) = 2;
    m.ACTIVE_CONST_LIST(3) = 5;
    m.CONSTITUENT_TYPED_NAME(2) = "AGE     ";  // as typed on the constituent card
    m.CONSTITUENT_SHORT_NAME(2) = "     AGE";  // as set-up leaves it
    m.CONSTITUENT_TYPED_NAME(5) = "     AGE";  // typed right-justified: not the skipped name
    m.BRANCH_DN_EXTERNAL_HEAD(1) = 1;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.SEGMENT_BOTTOM_LAYER(i) = 3;  // layers 2, 3
    dir.write("edh1.npt", scalar_series({{0, 50}, {10, 51}}));
    dir.write("tdh1.npt", series_header() + wrapped(0, {4, 5}) + wrapped(10, {6, 7}));
    dir.write("cdh1.npt", series_header() + wrapped(0, {11, 12}) + wrapped(0, {51, 52}) +
                              wrapped(9, {13, 14}) + wrapped(10, {53, 54}));
    open();
    EXPECT_EQ(units.record_number(reader.dn_head_conc_files(1).file().unit()), 3 + 4);
    EXPECT_EQ(m.DN_HEAD_CONC_PROFILE(2, 1, 1), 11.0);
    EXPECT_EQ(m.DN_HEAD_CONC_PROFILE(3, 1, 1), 12.0);
    EXPECT_EQ(m.DN_HEAD_CONC_PROFILE(2, 5, 1), 51.0);
    EXPECT_EQ(m.DN_HEAD_CONC_PROFILE(3, 5, 1), 52.0);
    EXPECT_EQ(m.DN_HEAD_CONC_PROFILE(2, 2, 1), 0.0);
    EXPECT_EQ(reader.DN_CONC_PROFILE_NEXT(2, 5, 1), 53.0);
    EXPECT_EQ(reader.dn_head_conc_files(1).next_day, 10.0);  // the last record of the group
}

// The shade file: columns 1-8 are a label, 29 fields follow; a negative fixed value marks a
// segment whose shade is computed each step.
TEST_F(RecordLayouts, shade_lines_fill_the_shading_description) {
    allocate();
    std::string s = series_header();
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        s += "segment" + std::to_string(i);
        s += test::field(i == 3 ? -1.0 : 0.8);
        for (int k = 2; k <= 29; ++k) s += test::field(i * 100 + k);
        s += "\n";
    }
    dir.write("shade.npt", s);
    open();
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        EXPECT_EQ(m.SHADE(i), i == 3 ? -1.0 : 0.8);
        EXPECT_EQ(m.SEGMENT_DYNAMIC_SHADE(i), i == 3 ? 1 : 0);
        EXPECT_EQ(m.VEG_TOP_ELEV_LEFT(i), i * 100 + 2);
        EXPECT_EQ(m.VEG_DENSITY_RIGHT(i), i * 100 + 9);
        EXPECT_EQ(m.TOPO_SHADE_ANGLE(i, 1), i * 100 + 10);
        EXPECT_EQ(m.TOPO_SHADE_ANGLE(i, 18), i * 100 + 27);
        EXPECT_EQ(m.VEG_PERIOD_START_DAY(i), i * 100 + 28);
        EXPECT_EQ(m.VEG_PERIOD_END_DAY(i), i * 100 + 29);
    }
}

// A gate line for two gates, the second "     ZGT": the first value is an opening, the second a
// crest elevation with opening and opening exponents 1.
TEST_F(RecordLayouts, gate_values_are_openings_or_crest_elevations) {
    m.GATE_COUNT = 2;
    allocate();
    m.GATES_PRESENT = true;
    m.GATE_CONTROL_WORD(1) = "     ONE";
    m.GATE_CONTROL_WORD(2) = "     ZGT";
    m.GATE_FREE_OPEN_EXP(2) = 0.5;
    m.GATE_SUBM_OPEN_EXP(2) = 0.5;
    dir.write("gates.npt", series_header() + one_line(0, {2.0, 12.5}) + one_line(5, {3.0, 13.5}));
    open();
    EXPECT_EQ(m.GATE_OPENING(1), 2.0);
    EXPECT_EQ(m.GATE_CREST_ELEV(2), 12.5);
    EXPECT_EQ(m.GATE_OPENING(2), 1.0);
    EXPECT_EQ(m.GATE_FREE_OPEN_EXP(2), 1.0);
    EXPECT_EQ(m.GATE_SUBM_OPEN_EXP(2), 1.0);
    EXPECT_EQ(reader.gate_file.next_day, 5.0);
}

// Blank value fields and fields past the end of a short line read 0.
TEST_F(RecordLayouts, blank_and_missing_fields_read_zero) {
    allocate();
    dir.write("met1.npt", series_header() + "     1.0    12.0        \n" + "     2.0\n");
    open();
    EXPECT_EQ(m.TAIR(1), 12.0);
    EXPECT_EQ(m.TDEW(1), 0.0);
    EXPECT_EQ(m.CLOUD(1), 0.0);
    EXPECT_EQ(reader.met_files(1).next_day, 2.0);
    EXPECT_EQ(reader.TAIR_NEXT(1), 0.0);
}

using OpeningErrors = InputSeriesTest;

// A missing file, a file with one data record, and a field that is not a number stop the run
// with the unit and the file named; a second opening is refused.
TEST_F(OpeningErrors, stop_the_run_naming_unit_and_file) {
    allocate();
    dir.write("met1.npt", series_header() + one_line(0, {1, 2, 3, 4, 5}));
    try {
        open();
        FAIL() << "a file with one data record must stop the run";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
        EXPECT_EQ(e.unit(), 52);
        EXPECT_EQ(e.file(), "met1.npt");
        EXPECT_EQ(e.record(), 5);
    }
}

TEST_F(OpeningErrors, a_missing_file_is_named) {
    allocate();
    m.EXTINCTION_FROM_FILE(1) = 1;
    try {
        open();
        FAIL() << "a missing file must stop the run";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::MissingFile);
        EXPECT_EQ(e.unit(), 53);
        EXPECT_EQ(e.file(), "ext1.npt");
    }
}

TEST_F(OpeningErrors, a_malformed_number_is_named_with_record_and_columns) {
    allocate();
    dir.write("met1.npt", series_header() + one_line(0, {1, 2, 3, 4, 5}) + "    10.0     1.x\n");
    try {
        open();
        FAIL() << "a malformed number must stop the run";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::Conversion);
        EXPECT_EQ(e.unit(), 52);
        EXPECT_EQ(e.file(), "met1.npt");
        EXPECT_EQ(e.record(), 5);
        EXPECT_EQ(e.first_column(), 9);
        EXPECT_EQ(e.last_column(), 16);
    }
}

TEST_F(OpeningErrors, a_second_opening_is_refused) {
    allocate();
    open();
    EXPECT_THROW(open(), std::logic_error);
}

// Precipitation concentrations of a branch are current from the first record on, the last
// constituent of the layout too.
TEST_F(OpeningUnits, precipitation_concentrations_of_every_listed_constituent_are_current_at_once) {
    allocate();
    m.CONSTITUENTS_ON = true;
    m.PRECIPITATION_ON(1) = 1;
    m.PRECIP_CONST_COUNT(1) = 2;
    m.PRECIP_CONST_LIST(1, 1) = 1;
    m.PRECIP_CONST_LIST(2, 1) = m.CONSTITUENT_COUNT;
    dir.write("pre1.npt", scalar_series({{0, 5}, {10, 6}}));
    dir.write("tpr1.npt", scalar_series({{0, 15}, {10, 16}}));
    dir.write("cpr1.npt", series_header() + one_line(0, {3, 4}) + one_line(10, {7, 8}));
    open();
    EXPECT_EQ(m.PRECIP_CONC(1, 1), 3.0);
    EXPECT_EQ(m.PRECIP_CONC(m.CONSTITUENT_COUNT, 1), 4.0);
}

}  // namespace
}  // namespace kx
