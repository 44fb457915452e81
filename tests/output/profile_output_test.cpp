// Profile records, the per-water-body pass of the machine-readable files, and the console line.
#include "output/profile_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/record_writer.hpp"
#include "output/output_files_fixture.hpp"
#include "report/progress_line.hpp"

namespace kx {
namespace {

using test::file_lines;
using test::output_model;
using test::ScratchDir;

// Day 45.25 of 2001 (February 14), surface layer 2, every segment down to layer 7; constituent 4
// printed with a multiplier of 2, constituent 7 active but not printed, derived 5 selected.
void profile_state(Model& m) {
    m.JDAY = 45.25;
    m.MONTH_NAME = " February";
    m.DAY_OF_MONTH = 14;
    m.YEAR = 2001;
    m.PROFILE_ON(1) = 1;
    m.PROFILE_SEGMENT_COUNT(1) = 2;
    m.PROFILE_SEGMENTS(1, 1) = 3;
    m.PROFILE_SEGMENTS(2, 1) = 8;
    m.SEGMENT_BOTTOM_LAYER(8) = 4;
    m.Z(5) = 0.1234;  // the downstream segment of the first branch
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 4;
    m.ACTIVE_CONST_LIST(2) = 7;
    m.CONSTITUENT_PRINT_ON(4, 1) = 1;
    m.CONSTITUENT_OUTPUT_MULT(4) = 2.0;
    m.DERIVED_SELECTED_COUNT(1) = 1;
    m.DERIVED_SELECTED(1, 1) = 5;
    for (int k = 2; k <= 7; ++k) {
        for (int i : {3, 8}) {
            m.TEMPERATURE(k, i) = 10.0 + k + 0.01 * i;
            m.CONSTITUENT_CONC(k, i, 4) = 0.5 * k;
            m.DERIVED_VALUES(k, i, 5) = 1000.0 * k;
        }
    }
}

std::vector<std::string> profile_lines(Model& m, ScratchDir& dir, int writes) {
    UnitTable units;
    units.open(m.PROFILE_UNIT(1), "prof.opt", FileStatus::Unknown);
    for (int n = 0; n < writes; ++n) write_profile(m, units, 1);
    units.close_all();
    return file_lines(dir, "prof.opt");
}

TEST(ProfileOutput, a_profile_is_a_date_record_and_blocks_per_quantity_and_segment) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    profile_state(m);
    const auto lines = profile_lines(m, dir, 1);
    const std::vector<std::string> expected = {
        "  45.250 Feb 14, 2001   2  0.1234   1",
        "TEMP       6",
        "     12.03     13.03     14.03     15.03     16.03     17.03",
        "TEMP       3",
        "     12.08     13.08     14.08",
        "C4         6",  // left-adjusted short name, then E10.3 values times the multiplier
        " 0.200E+01 0.300E+01 0.400E+01 0.500E+01 0.600E+01 0.700E+01",
        "C4         3",
        " 0.200E+01 0.300E+01 0.400E+01",
        "D5         6",
        " 0.200E+04 0.300E+04 0.400E+04 0.500E+04 0.600E+04 0.700E+04",
        "D5         3",
        " 0.200E+04 0.300E+04 0.400E+04",
    };
    EXPECT_EQ(lines, expected);
}

TEST(ProfileOutput, record_number_counts_per_water_body_and_long_columns_wrap_at_eight) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model({}, {.layers = 12});
    Model& m = *mp;
    profile_state(m);
    m.CONSTITUENTS_ON = false;  // no derived blocks; the printed constituent stays
    m.PROFILE_SEGMENT_COUNT(1) = 1;
    m.SEGMENT_BOTTOM_LAYER(3) = 10;  // nine values: 8 on the first record, 1 on the next
    m.PROFILES_WRITTEN(1) = 4;      // carried over a restart
    const auto lines = profile_lines(m, dir, 2);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0].substr(33), "   5");
    EXPECT_EQ(lines[1], "TEMP       9");
    EXPECT_EQ(lines[2].size(), 80u);
    EXPECT_EQ(lines[3], "      0.00");
    EXPECT_EQ(lines[4], "C4         9");
    EXPECT_EQ(lines[7].substr(33), "   6");
    EXPECT_EQ(m.PROFILES_WRITTEN(1), 6);
}

TEST(ProfileOutput, the_pass_writes_only_switched_on_outputs_that_are_due) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    profile_state(m);
    m.CURRENT_WB = 1;
    m.NEXT_PROFILE_DAY(1) = 45.0;
    m.PROFILE_FREQ(1, 1) = 0.5;
    m.PROFILE_DATE_INDEX(1) = 1;
    for (int i = 1; i <= m.PROFILE_DATES.extent(1); ++i) m.PROFILE_DATES(i, 1) = 1000;
    m.SPREADSHEET_ON(1) = 0;
    m.NEXT_SPREADSHEET_DAY(1) = 0;  // due, but switched off: its schedule does not move
    UnitTable units;
    units.open(m.PROFILE_UNIT(1), "prof.opt", FileStatus::Unknown);
    write_profile_outputs(m, units);  // due: day 45.25 >= 45
    m.JDAY = 45.3;
    write_profile_outputs(m, units);  // next profile day 45.5: not due
    units.close_all();
    const auto lines = file_lines(dir, "prof.opt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(0, 8), "  45.250");
    EXPECT_EQ(m.PROFILES_WRITTEN(1), 1);
    EXPECT_DOUBLE_EQ(m.NEXT_PROFILE_DAY(1), 45.5);
    EXPECT_DOUBLE_EQ(m.NEXT_SPREADSHEET_DAY(1), 0.0);
}

// The velocity plot, when switched on and due, is written by the same pass and its schedule moves;
// nothing else is switched on.
TEST(ProfileOutput, the_pass_writes_a_due_velocity_plot) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    profile_state(m);
    m.CURRENT_WB = 1;
    m.PROFILE_ON(1) = 0;
    m.SPREADSHEET_ON(1) = 0;
    m.CONTOUR_PLOT_ON(1) = 0;
    m.VECTOR_PLOT_ON(1) = 1;
    m.NEXT_VECTOR_PLOT_DAY(1) = 45.0;
    m.VECTOR_PLOT_FREQ(1, 1) = 2.0;
    m.VECTOR_PLOT_DATE_INDEX(1) = 1;
    for (int i = 1; i <= m.VECTOR_PLOT_DATES.extent(1); ++i) m.VECTOR_PLOT_DATES(i, 1) = 1000;
    UnitTable units;
    units.open(m.VECTOR_PLOT_UNIT(1), "vpl.opt", FileStatus::Unknown);
    write_profile_outputs(m, units);
    units.close_all();
    EXPECT_FALSE(file_lines(dir, "vpl.opt").empty());
    EXPECT_DOUBLE_EQ(m.NEXT_VECTOR_PLOT_DAY(1), 47.0);
}

TEST(ConsoleLine, written_when_due_with_the_water_body_surface_layer_set) {
    auto mp = output_model();
    Model& m = *mp;
    m.CURRENT_WB = 1;
    m.KT(1) = 3;
    m.JDAY = 12.5;
    m.DLT = 60;
    m.DLTAV = 45.5;
    m.NIT = 100;
    m.NV = 2;
    m.SCREEN_ON(1) = 1;
    m.NEXT_SCREEN_DAY(1) = 12.0;
    m.SCREEN_FREQ(1, 1) = 1.0;
    m.SCREEN_DATE_INDEX(1) = 1;
    for (int i = 1; i <= m.SCREEN_DATES.extent(1); ++i) m.SCREEN_DATES(i, 1) = 1000;
    std::vector<std::string> console;
    VectorSink sink(console);
    write_console_line(m, sink);  // due
    write_console_line(m, sink);  // next line on day 13
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0], format_progress_line(12.5, 60, 45.5, 100, 2));
    EXPECT_EQ(m.CURRENT_SURFACE_LAYER, 3);
    m.SCREEN_ON(1) = 0;
    m.JDAY = 20;
    write_console_line(m, sink);
    EXPECT_EQ(console.size(), 1u);
}

}  // namespace
}  // namespace kx
