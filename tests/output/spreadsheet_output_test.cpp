// Spreadsheet lines: one per layer and quantity, the day in columns 39-48, the elevation and the
// value of every spreadsheet segment, the missing-value text below a segment's bottom.
#include "output/spreadsheet_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::file_lines;
using test::output_model;
using test::ScratchDir;

// Spreadsheet segments 3 (bottom layer 7) and 8 (bottom layer 4), surface layer 2, layer
// middles 0.75 m apart from 0.75 m below the surface.
void spreadsheet_state(Model& m) {
    m.JDAY = 45.25;
    m.SPREADSHEET_SEG_COUNT(1) = 2;
    m.SPREADSHEET_SEGMENTS(1, 1) = 3;
    m.SPREADSHEET_SEGMENTS(2, 1) = 8;
    m.SEGMENT_BOTTOM_LAYER(8) = 4;
    m.ELWS(3) = 100.0;
    m.ELWS(8) = 99.5;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i)
        for (int k = 2; k <= 7; ++k) {
            m.DEPTH_TO_LAYER_MIDDLE(k, i) = 0.75 + 1.5 * (k - 2);
            m.TEMPERATURE(k, i) = 10.0 + k + 0.01 * i;
            m.CONSTITUENT_CONC(k, i, 4) = 0.25 * k;
            m.DERIVED_VALUES(k, i, 5) = -3.0;
        }
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 4;
    m.ACTIVE_CONST_LIST(2) = 7;  // active, not printed
    m.CONSTITUENT_PRINT_ON(4, 1) = 1;
    m.CONSTITUENT_OUTPUT_MULT(4) = 4.0;
    m.CONSTITUENT_NAME(4) = "Phosphate as phosphorus, total dissolved, g/m^3";
    m.DERIVED_SELECTED_COUNT(1) = 2;
    m.DERIVED_SELECTED(1, 1) = 5;
    m.DERIVED_SELECTED(2, 1) = 6;  // selected, not printed
    m.DERIVED_PRINT_ON(5, 1) = 1;
}

std::vector<std::string> spreadsheet_lines(Model& m, ScratchDir& dir) {
    UnitTable units;
    units.open(m.SPREADSHEET_UNIT(1), "sheet.opt", FileStatus::Unknown);
    write_spreadsheet(m, units, 1);
    units.close_all();
    return file_lines(dir, "sheet.opt");
}

TEST(SpreadsheetOutput, one_line_per_layer_and_quantity_with_elevation_and_value_columns) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    spreadsheet_state(m);
    const auto lines = spreadsheet_lines(m, dir);
    ASSERT_EQ(lines.size(), 18u);  // layers 2..7 of temperature, constituent 4 and derived 5
    EXPECT_EQ(m.SPREADSHEET_MAX_LAYER(1), 7);

    const std::string temperature = std::string(20, ' ') + "Temperature       ";
    EXPECT_EQ(lines[0],
              temperature + "    45.250    -0.750    99.250     12.03    98.750     12.08");
    // Below the bottom of segment 8 its elevation is still written, its value is missing.
    EXPECT_EQ(lines[3],
              temperature + "    45.250    -5.250    94.750     15.03    94.250     m    ");
    EXPECT_EQ(lines[5],
              temperature + "    45.250    -8.250    91.750     17.03    91.250     m    ");
    // The name is cut to 38 characters; the values are written in exponent form.
    EXPECT_EQ(lines[6], "Phosphate as phosphorus, total dissolv    45.250    -0.750    99.250"
                        " 0.200E+01    98.750 0.200E+01");
    // A name of 43 characters: its first 38, blanks included.
    EXPECT_EQ(lines[12].substr(0, 38), "Derived number 5" + std::string(22, ' '));
    EXPECT_EQ(lines[12].substr(68, 10), "-0.300E+01");
    for (const std::string& line : lines) EXPECT_EQ(line.substr(38, 10), "    45.250");
}

TEST(SpreadsheetOutput, the_deepest_layer_is_kept_and_derived_lines_need_constituents) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    spreadsheet_state(m);
    m.CONSTITUENTS_ON = false;
    m.SPREADSHEET_MAX_LAYER(1) = 7;    // reached earlier
    m.SEGMENT_BOTTOM_LAYER(3) = 5;  // both segments now shallower: the lines still reach 7
    const auto lines = spreadsheet_lines(m, dir);
    ASSERT_EQ(lines.size(), 12u);  // temperature and the printed constituent, no derived lines
    EXPECT_EQ(m.SPREADSHEET_MAX_LAYER(1), 7);
    EXPECT_EQ(lines[5].substr(68), "     m        91.250     m    ");
}

}  // namespace
}  // namespace kx
