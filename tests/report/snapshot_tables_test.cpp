// The layer tables of the snapshot: break scan, per-segment rows, layer tables with their date
// lines, column headers and cells, page control, limiting factors and the field edits of
// "graph.npt".
#include "report/snapshot_tables.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::ScratchDir;
using Lines = std::vector<std::string>;

// A text padded with blanks to n characters.
std::string pad(std::string s, std::size_t n) {
    // The larger of the two lengths is taken because resize alone would cut a text that is already
    // longer than n.
    s.resize(std::max(n, s.size()), ' ');
    return s;
}

// Index of the first line equal to `text` at or after `from`; lines.size() when none.
std::size_t find_line(const Lines& lines, const std::string& text, std::size_t from = 0) {
    // The result for a missing line is one past the last index, so callers must compare it with
    // lines.size() before they index with it or with an offset from it.
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] == text) return i;
    return lines.size();
}

std::size_t count_lines(const Lines& lines, const std::string& text) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

// One water body of two branches (segments 2..5 and 7..10), surface layer 2, bottom layer 7, the
// snapshot list 2 3 4 5 7 8 9 10, on the 10th of April 2024 at day 100.75.
struct SnapshotTablesTest : ::testing::Test {
    // Members are destroyed in reverse order, so the unit table goes before the scratch directory
    // in which its file was opened. Keep dir ahead of units.
    ScratchDir dir{ScratchDir::ChangeInto};
    std::unique_ptr<Model> mp;
    UnitTable units;
    SnapshotTables tables;
    // Both are results of the call in run(): the position in the snapshot list at which the
    // printed columns begin, and the number of break positions found. They are members so that a
    // test can preset them and read them afterwards.
    int first = 0, breaks = 0;

    void SetUp() override { build({}); }

    // Sets up a complete state for the given counts. A test that needs other dimensions calls it
    // again, which replaces the model, so references to the earlier *mp are dead after that.
    void build(const test::SmallCounts& counts) {
        mp = test::output_model({}, counts);
        Model& m = *mp;
        m.CURRENT_WB = 1;
        m.MONTH_NAME = "    April";
        m.DAY_OF_MONTH = 10;
        m.YEAR = 2024;
        m.JDAY = 100.75;
        m.DLT = 10.0;
        const int list[] = {2, 3, 4, 5, 7, 8, 9, 10};
        m.SNAPSHOT_SEG_COUNT(1) = 8;
        // The list leaves out segments 1, 6, 11 and 12, so a list position and a segment number
        // differ after the gap: position 5 is segment 7. Cell texts and break positions go by list
        // position.
        for (int p = 1; p <= 8; ++p) m.SNAPSHOT_SEGMENTS(p, 1) = list[p - 1];
        m.SNAPSHOT_MAX_LAYER(1) = 7;
        for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) m.BRANCH_SLOPE_COSINE(jb) = 1.0;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            m.LAYER_TOP_ELEVATION(m.KT(1), I) = 100.0;
            // The water surface is the layer top less this deviation times the slope cosine. With
            // a cosine of 1, segment 2 stands at 100 - 0.2 = 99.800.
            m.Z(I) = 0.1 * I;
            for (int k = 1; k <= m.LAYER_COUNT; ++k) {
                m.DEPTH_TO_LAYER_MIDDLE(k, I) = 0.75 + 1.5 * (k - 2);
                // Every cell value names its own layer and segment, for example 10 + 2 + 0.03 =
                // 12.03 for layer 2 of segment 3, so a row or column taken from the wrong place
                // shows up in the text.
                m.TEMPERATURE(k, I) = 10.0 + k + 0.01 * I;
            }
        }
        for (int f = 1; f <= HYDRO_FIELD_COUNT; ++f) {
            m.HYDRO_FIELD_NAME(f) = "Field " + std::to_string(f);
            // An edit of width 10 fills a cell exactly, so the tests that use this default see no
            // padding.
            m.HYDRO_FIELD_FORMAT(f) = "(F10.2)";
        }
        units.open(m.SNAPSHOT_UNIT(1), "snap.opt", FileStatus::Unknown);
        // A new object drops the line count and the prepared field edits of an earlier build, both
        // of which would otherwise carry over into the next case.
        tables = SnapshotTables();
    }

    Lines run() {
        Model& m = *mp;
        // The span views SEGMENT_COUNT consecutive entries from element (1, 1), which is the list
        // of water body 1 only while the first index is the contiguous one. The break positions
        // land in the model itself, where the tests read them back.
        tables.snapshot_layer_tables(
            m, units, m.JDAY, first, m.SNAPSHOT_SEG_COUNT(1), m.SNAPSHOT_MAX_LAYER(1),
            m.SNAPSHOT_SEGMENTS, std::span<int>(&m.SNAPSHOT_SKIP_LIST(1, 1), m.SEGMENT_COUNT),
            breaks);
        // The unit is closed so that the file is complete before it is read. A second run() on the
        // same model therefore has to open the unit again first.
        units.close(m.SNAPSHOT_UNIT(1));
        return test::file_lines(dir, "snap.opt");
    }
};

// Ten columns for each listed segment, the width of a cell, so that dropping the first ten
// characters drops the first segment.
const std::string kNumbers =
    "         2         3         4         5         7         8         9        10";

TEST_F(SnapshotTablesTest, no_switch_on_gives_the_two_surface_rows_only) {
    const Lines lines = run();
    // These ten lines come before the layer tables in the other tests too, and their positions 3,
    // 4 and 9 are what those tests index. Both value rows start with two blanks and then use ten
    // columns per segment.
    const Lines expected = {
        "",
        "          Water Surface, m",
        "",
        "  " + kNumbers,
        "      99.800    99.700    99.600    99.500    99.300    99.200    99.100    99.000",
        "",
        "          Water Surface Deviation (positive downwards), m",
        "",
        "  " + kNumbers,
        "      0.2000    0.3000    0.4000    0.5000    0.7000    0.8000    0.9000    1.0000",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(breaks, 0);
}

TEST_F(SnapshotTablesTest, sloped_branch_lowers_the_water_surface_by_the_slope_cosine) {
    mp->BRANCH_SLOPE_COSINE(2) = 0.5;
    const Lines lines = run();
    // Only segments 7 to 10 move: segment 7 goes from 100 - 0.7 = 99.300 to 100 - 0.7 x 0.5 =
    // 99.650, while branch 1 keeps its cosine of 1.
    EXPECT_EQ(lines[4],
              "      99.800    99.700    99.600    99.500    99.650    99.600    99.550    99.500");
}

TEST_F(SnapshotTablesTest, ice_and_sediment_oxygen_demand_rows_stand_one_column_right) {
    Model& m = *mp;
    m.ICE_CALC_ON(1) = 1;
    m.CONSTITUENTS_ON = true;
    m.DISSOLVED_OXYGEN_ON = true;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
        m.ICETH(I) = 0.25;
        m.SEDIMENT_OXYGEN_DEMAND(I) = 1.0 / 86400.0;  // 1 g/m^2/day
    }
    const Lines lines = run();
    // Each of the two rows adds four lines to the ten of the surface rows, the title second and
    // the cells fourth, which gives 10 + 4 + 4 = 18. Neither repeats the segment numbers.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[11], "          Ice Thickness, m");
    std::string cells = "   ";
    for (int p = 1; p <= 8; ++p) cells += "     0.250";
    EXPECT_EQ(lines[13], cells);
    EXPECT_EQ(lines[15], "          Sediment Oxygen Demand, g/m^2/day");
    // The demand is stored per second and printed per day, so 1/86400 comes out as 1.000. Three
    // leading blanks and two cells of ten make up the 23 characters compared.
    EXPECT_EQ(lines[17].substr(0, 23), "        1.000     1.000");
}

TEST_F(SnapshotTablesTest, field_table_has_its_date_line_column_header_and_layer_rows) {
    Model& m = *mp;
    m.HYDRO_PRINT_ON(4, 1) = 1;  // temperature
    const Lines lines = run();
    const std::size_t t = find_line(lines, pad("1Title line 1", 73));
    ASSERT_LT(t, lines.size());
    for (int i = 2; i <= 11; ++i)
        EXPECT_EQ(lines[t + i - 1], pad(" Title line " + std::to_string(i), 73));
    EXPECT_EQ(lines[t + 11], "");
    EXPECT_EQ(lines[t + 12], "");
    // The fraction of the day becomes hours: day 100.75 is 100 days and 0.75 x 24 = 18.00 hours.
    // The date line stands 13 lines below the first title line, an offset on which the page test
    // also relies.
    EXPECT_EQ(lines[t + 13], "     April 10, 2024    Julian day =  100 days 18.00 hours   " + pad("Field 4", 43));
    EXPECT_EQ(lines[t + 14], "");
    EXPECT_EQ(lines[t + 15], " Layer  Depth" + kNumbers);
    EXPECT_EQ(lines[t + 16],
              "    2    0.75     12.02     12.03     12.04     12.05     12.07     12.08     12.09     12.10");
    // Six rows, layers 2 to 7, follow the column header, so layer k is at t + 14 + k and nothing
    // comes after layer 7.
    EXPECT_EQ(lines[t + 21],
              "    7    8.25     17.02     17.03     17.04     17.05     17.07     17.08     17.09     17.10");
    EXPECT_EQ(lines.size(), t + 22);
}

TEST_F(SnapshotTablesTest, field_from_seven_on_is_multiplied_by_the_step_and_written_with_its_own_edit) {
    Model& m = *mp;
    m.HYDRO_PRINT_ON(7, 1) = 1;
    m.HYDRO_FIELD_FORMAT(7) = "(F8.3)";
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) m.HYDRO_FIELDS(k, I, 7) = 0.5;
    const Lines lines = run();
    const std::size_t h = find_line(lines, " Layer  Depth" + kNumbers);
    ASSERT_LT(h, lines.size());
    // A shorter edit is padded with blanks on the right to fill its cell.
    std::string row = "    2    0.75";
    // 0.5 times the step of 10 s is 5.000. F8.3 gives eight characters and two blanks complete the
    // cell, which keeps the next segment under its number.
    for (int p = 1; p <= 8; ++p) row += "   5.000  ";
    EXPECT_EQ(lines[h + 1], row);
}

TEST_F(SnapshotTablesTest, break_positions_of_the_first_branch_are_left_out_and_later_ones_blank) {
    Model& m = *mp;
    m.BRANCH_UP_SEGMENT(1) = 3;  // segment 2 removed from the head of branch 1
    m.BRANCH_UP_SEGMENT(2) = 8;  // segment 7 removed from the head of branch 2
    m.HYDRO_PRINT_ON(4, 1) = 1;
    const Lines lines = run();
    // Segment 2 is at position 1, so printing starts at position 2 and its column vanishes from
    // header and rows alike. Segment 7 is at position 5, inside the printed range, so its number
    // stays in the header above an empty cell.
    EXPECT_EQ(first, 2);
    ASSERT_EQ(breaks, 2);
    EXPECT_EQ(m.SNAPSHOT_SKIP_LIST(1, 1), 1);
    EXPECT_EQ(m.SNAPSHOT_SKIP_LIST(2, 1), 5);
    const std::string numbers = kNumbers.substr(10);
    EXPECT_EQ(lines[3], "  " + numbers);
    EXPECT_EQ(lines[4], "      99.700    99.600    99.500              99.200    99.100    99.000");
    const std::size_t h = find_line(lines, " Layer  Depth" + numbers);
    ASSERT_LT(h, lines.size());
    EXPECT_EQ(lines[h + 1],
              "    2    0.75     12.03     12.04     12.05               12.08     12.09     12.10");
}

// The break count is an output: a second call with the same variable counts afresh.
TEST_F(SnapshotTablesTest, break_count_is_counted_afresh_by_every_call) {
    Model& m = *mp;
    m.BRANCH_UP_SEGMENT(2) = 8;  // segment 7 removed from the head of branch 2
    // A stale count that was added to, not reset, would end at 6 and put the break in the sixth
    // entry of the list.
    breaks = 5;
    run();
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(m.SNAPSHOT_SKIP_LIST(1, 1), 5);
}

// A constituent whose print switch is off gets no table, while the next one does.
TEST_F(SnapshotTablesTest, only_constituents_switched_on_for_printing_get_a_table) {
    Model& m = *mp;
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 2;
    m.ACTIVE_CONST_LIST(2) = 3;
    m.CONSTITUENT_PRINT_ON(3, 1) = 1;
    const Lines lines = run();
    // This header occurs once per layer table, so counting it counts the tables. The number lines
    // of the surface rows do not match, because they lack the layer and depth headings.
    EXPECT_EQ(count_lines(lines, " Layer  Depth" + kNumbers), 1u);
    EXPECT_EQ(find_line(lines, "     April 10, 2024    Julian Date  100 days 18.00 hours   " +
                                   pad("Constituent number 2, g/m^3", 43)),
              lines.size());
    EXPECT_LT(find_line(lines, "     April 10, 2024    Julian Date  100 days 18.00 hours   " +
                                   pad("Constituent number 3, g/m^3", 43)),
              lines.size());
}

TEST_F(SnapshotTablesTest, single_entry_list_has_no_break_scan) {
    Model& m = *mp;
    m.SNAPSHOT_SEG_COUNT(1) = 1;
    m.BRANCH_UP_SEGMENT(1) = 3;  // the last listed entry is never tested
    // Segment 2 lies above the new head segment 3 and would be a break in a longer list, but as
    // the last entry it is printed like any other.
    const Lines lines = run();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(breaks, 0);
    EXPECT_EQ(lines[3], "           2");
}

TEST_F(SnapshotTablesTest, a_segment_shallower_than_the_deepest_prints_blanks_below_its_bottom) {
    Model& m = *mp;
    m.SEGMENT_BOTTOM_LAYER(3) = 5;
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 2;
    m.CONSTITUENT_PRINT_ON(2, 1) = 1;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) m.CONSTITUENT_CONC(k, I, 2) = 1.0;
    // An earlier call left text in the cells below the new bottom.
    for (int k = 1; k <= m.LAYER_COUNT; ++k) m.SNAPSHOT_CELL_TEXT(k, 2) = "   old    ";
    const Lines lines = run();
    const std::size_t h = find_line(lines, " Layer  Depth" + kNumbers);
    ASSERT_LT(h, lines.size());
    // Layer 2 is at h + 1, so h + 4 is layer 5, the last one that segment 3 still has. The layer
    // and depth take 13 characters, and the next 20 are the cells of segments 2 and 3. In layers 6
    // and 7 the second cell must be blank and not the old text.
    EXPECT_EQ(lines[h + 4].substr(13, 20), "      1.00      1.00");
    EXPECT_EQ(lines[h + 5].substr(13, 20), "      1.00          ");
    EXPECT_EQ(lines[h + 6].substr(13, 20), "      1.00          ");
}

TEST_F(SnapshotTablesTest, constituent_and_derived_tables_carry_their_multipliers_and_titles) {
    Model& m = *mp;
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 2;
    m.CONSTITUENT_PRINT_ON(2, 1) = 1;
    m.CONSTITUENT_OUTPUT_MULT(2) = 1000.0;
    m.DERIVED_PRINT_ON(3, 1) = 1;
    m.DERIVED_OUTPUT_MULT(3) = 0.5;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) {
            m.CONSTITUENT_CONC(k, I, 2) = 0.0015;
            m.DERIVED_VALUES(k, I, 3) = 7.0;
        }
    m.CONSTITUENT_CONC(4, 9, 2) = 1.0e5;  // 1.0e8 after the multiplier: too wide for F10.2
    const Lines lines = run();
    const std::size_t c = find_line(
        lines, "     April 10, 2024    Julian Date  100 days 18.00 hours   " +
                   pad("Constituent number 2, g/m^3", 43));
    ASSERT_LT(c, lines.size());
    EXPECT_EQ(lines[c + 2], " Layer  Depth" + kNumbers);
    // 0.0015 times the multiplier of 1000 is 1.50. Without the multiplier F10.2 would print 0.00.
    EXPECT_EQ(lines[c + 3].substr(13, 20), "      1.50      1.50");
    // Layer 4 is the third row, at c + 5, and segment 9 is list position 7, so six cells precede
    // it. The value 100000000.00 needs twelve characters, and an edit of width ten prints
    // asterisks instead of failing.
    EXPECT_EQ(lines[c + 5].substr(13 + 6 * 10, 10), "**********");
    // The title of a derived table stands one column further right than that of a constituent,
    // with four blanks after the hours instead of three.
    const std::size_t d = find_line(
        lines, "     April 10, 2024    Julian Date  100 days 18.00 hours    " + pad("Derived number 3", 43));
    ASSERT_LT(d, lines.size());
    EXPECT_EQ(lines[d + 3].substr(13, 10), "      3.50");
}

TEST_F(SnapshotTablesTest, constituent_tables_need_constituents_on) {
    Model& m = *mp;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 2;
    m.CONSTITUENT_PRINT_ON(2, 1) = 1;
    m.SEDIMENT_PRINT_ON(1) = 1;
    m.ALGAL_LIMIT_OUTPUT(1) = 1;
    m.HYDRO_PRINT_ON(1, 1) = 1;
    const Lines lines = run();
    EXPECT_EQ(count_lines(lines, " Layer  Depth" + kNumbers), 1u);
    // Only hydrodynamic field 1 gets a table, although the constituent, sediment and algal
    // switches are on as well. The sum is 32, and one more table would add at least its date,
    // header and rows.
    EXPECT_EQ(lines.size(), 10u + 12u + 3u + 1u + 6u);  // rows, title block, date, header, layers
}

TEST_F(SnapshotTablesTest, sediment_and_epiphyton_tables) {
    Model& m = *mp;
    m.CONSTITUENTS_ON = true;
    m.SEDIMENT_PRINT_ON(1) = 1;
    m.EPIPHYTON_PRINT_ON(1, 1) = 1;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) {
            m.SEDIMENT(k, I) = 2.5;
            m.EPI_BIOMASS(k, I, 1) = 4.25;
            m.EPIPHYTON_LIGHT_LIMIT(k, I, 1) = 0.9;
            m.EPIPHYTON_SILICA_LIMIT(k, I, 1) = 0.3;
            m.EPIPHYTON_NITROGEN_LIMIT(k, I, 1) = 0.6;
            m.EPIPHYTON_PHOSPHORUS_LIM(k, I, 1) = 0.7;
        }
    const Lines lines = run();
    const std::string date = "     April 10, 2024    Julian Date  100 days 18.00 hours";
    const std::size_t s = find_line(lines, date + "     Sediment, g/m^3");
    ASSERT_LT(s, lines.size());
    EXPECT_EQ(lines[s + 3].substr(13, 10), "     2.500");
    const std::size_t e = find_line(lines, date + "     Epiphyton, g/m^2");
    ASSERT_LT(e, lines.size());
    // The order in the file is fixed: sediment, then epiphyton, then the limiting factors of the
    // epiphyton group.
    EXPECT_GT(e, s);
    EXPECT_EQ(lines[e + 3].substr(13, 10), "      4.25");
    // This heading has one blank after "Julian Date" where the other tables have two, so it cannot
    // be built from the date text above.
    const std::size_t l =
        find_line(lines, "     April 10, 2024    Julian Date 100 days 18.00 hours    Epiphyton group 1 limiting factor");
    ASSERT_LT(l, lines.size());
    EXPECT_GT(l, e);
    // Silica is the smallest of the four factors at 0.3, so the cell shows its letter and its
    // value.
    EXPECT_EQ(lines[l + 3].substr(13, 20), " S  0.3000 S  0.3000");
}

TEST_F(SnapshotTablesTest, algal_limiting_factor_table_shows_the_letter_of_the_smallest_factor) {
    Model& m = *mp;
    m.CONSTITUENTS_ON = true;
    m.ALGAL_LIMIT_OUTPUT(1) = 1;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) {
            m.ALGAL_LIGHT_LIMIT(k, I, 1) = 0.2;
            m.ALGAL_SILICA_LIMIT(k, I, 1) = 0.9;
            m.ALGAL_NITROGEN_LIMIT(k, I, 1) = 0.9;
            m.ALGAL_PHOSPHORUS_LIMIT(k, I, 1) = 0.9;
        }
    const Lines lines = run();
    const std::size_t l =
        find_line(lines, "     April 10, 2024    Julian Date 100 days 18.00 hours    Algal group 1 limiting factor");
    ASSERT_LT(l, lines.size());
    std::string row = "    2    0.75";
    // Light is the smallest factor, so each cell is the letter L and 0.2 with four decimals, ten
    // characters in all.
    for (int p = 1; p <= 8; ++p) row += " L  0.2000";
    EXPECT_EQ(lines[l + 3], row);
    // Texts are kept per segment, from segment 2 to the one before the last.
    EXPECT_EQ(m.EPIPHYTON_CELL_TEXT(2, 11), " L  0.2000");
    // The algal table writes into the epiphyton texts, indexed by segment and not by list
    // position. That is why segment 11 has a text although it is not in the snapshot list, while
    // segment 12 stays empty.
    EXPECT_EQ(m.EPIPHYTON_CELL_TEXT(2, 12), Text<10>());
}

TEST(LimitingFactorText, ties_go_to_phosphorus_then_nitrogen_then_silica_then_light) {
    struct Case {
        double light, silica, nitrogen, phosphorus;
        const char* text;
    };
    const Case cases[] = {
        {0.5, 0.5, 0.8, 0.5, " P  0.5000"}, {0.5, 0.5, 0.5, 0.9, " N  0.5000"},
        {0.5, 0.5, 0.9, 0.9, " S  0.5000"}, {0.1, 0.5, 0.9, 0.9, " L  0.1000"},
        {0.9, 0.9, 0.2, 0.3, " N  0.2000"}, {1.0, 1.0, 1.0, 1.0, " P  1.0000"},
    };
    // A letter wins a tie only against those after it in the order P, N, S, L. Light is therefore
    // shown only when it is strictly the smallest, as with 0.1 in the fourth case, and four equal
    // factors give P.
    for (const Case& c : cases)
        EXPECT_EQ(limiting_factor_text(c.light, c.silica, c.nitrogen, c.phosphorus).str(), c.text);
}

// Tables printed, and the title block before each one that opens a page.
struct PageCase {
    // The layer count of the model, which includes layers that the table does not print.
    int layers;
    int tables;
    // One entry per table, in print order.
    std::vector<bool> opens_page;
};

TEST_F(SnapshotTablesTest, a_table_starts_a_new_page_when_the_count_passes_72_lines) {
    const PageCase cases[] = {
        {30, 3, {true, true, true}},                                 // 42 + 34 = 76 after each
        {20, 4, {true, false, true, false}},                         // 56, then 80
        {8, 6, {true, false, false, false, false, true}},            // 32, 44, 56, 68, 80
        {12, 5, {true, false, false, false, true}},                  // 40, 56, 72 stays, 88
        {9, 6, {true, false, false, false, true, false}},            // 34, 47, 60, 73, 34
    };
    for (const PageCase& c : cases) {
        test::SmallCounts counts;
        counts.layers = c.layers;
        // Each case needs a new model and a line count that starts afresh. SNAPSHOT_MAX_LAYER is 7
        // in all of them, so the page breaks compared here come from the layer count and not from
        // the number of rows printed.
        build(counts);
        Model& m = *mp;
        for (int f = 1; f <= c.tables; ++f) m.HYDRO_PRINT_ON(f, 1) = 1;
        const Lines lines = run();
        std::vector<bool> opens;
        // "Julian day =" occurs only in the date line of a field table, so each hit is one table.
        // A table opens a page when the title block starts 13 lines higher, and the test i >= 13
        // keeps the unsigned index from wrapping around.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find("Julian day =") != std::string::npos)
                opens.push_back(i >= 13 && lines[i - 13] == pad("1Title line 1", 73));
        EXPECT_EQ(opens, c.opens_page) << c.layers << " layers";
    }
}

TEST_F(SnapshotTablesTest, the_line_count_is_shared_by_the_calls_and_reset_by_the_title_block) {
    Model& m = *mp;
    m.HYDRO_PRINT_ON(1, 1) = 1;
    tables.SNAPSHOT_LINE_COUNT = 70;
    run();
    // The title block sets the count and does not add to it, so nothing is left of the 70. With 8
    // layers it gives 20, and the table adds 12.
    EXPECT_EQ(tables.SNAPSHOT_LINE_COUNT, 32);  // 8 - 2 + 14, then 8 - 2 + 6
}

struct BadFormat {
    // The edit as it would stand in the input, and a part of the reason that the error must
    // contain. The last two are valid formats that cannot fill a cell: one is twelve wide, the
    // other goes on to a second record.
    const char* text;
    const char* why;
};

TEST_F(SnapshotTablesTest, an_unusable_field_edit_is_an_input_error_of_graph_npt) {
    const BadFormat cases[] = {
        {"(F10.2", "not a valid format"},
        {"F10.2", "not a valid format"},
        {"(I10)", "not a format for one real value"},
        {"(F12.3)", "does not fit a cell"},
        {"(F5.1,/)", "does not fit a cell"},
    };
    for (const BadFormat& c : cases) {
        Model& m = *mp;
        m.HYDRO_PRINT_ON(5, 1) = 1;
        m.HYDRO_FIELD_FORMAT(5) = c.text;
        // A new object for each case, so that the edits are prepared from nothing. The member
        // tables is not touched by this test.
        SnapshotTables t;
        try {
            t.prepare(m);
            // Reached only when prepare() did not throw. ADD_FAILURE does not leave the test, so
            // the remaining edits are still tried.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(e.file(), "graph.npt");
            EXPECT_EQ(e.field(), "HYDRO_FIELD_FORMAT(5)");
            EXPECT_EQ(e.value(), c.text);
            EXPECT_NE(e.reason().find(c.why), std::string::npos) << e.reason();
        }
    }
}

TEST_F(SnapshotTablesTest, edits_of_fields_that_no_water_body_prints_are_not_checked) {
    Model& m = *mp;
    m.HYDRO_FIELD_FORMAT(5) = "junk";
    // Field 5 has its print switch off, so an edit that cannot be parsed must not stop the
    // preparation of the others.
    EXPECT_NO_THROW(tables.prepare(m));
    EXPECT_TRUE(tables.prepared());
}

TEST_F(SnapshotTablesTest, a_field_edit_whose_output_grows_past_the_cell_is_a_write_error) {
    Model& m = *mp;
    m.HYDRO_PRINT_ON(4, 1) = 1;
    // A width of 0 takes as many characters as the value needs. 12345678.50 has eleven, one more
    // than a cell, which only shows when the value is written.
    m.HYDRO_FIELD_FORMAT(4) = "(F0.2)";  // fits for the trial value, not for 12345678.5
    m.TEMPERATURE(3, 4) = 12345678.5;
    try {
        run();
        ADD_FAILURE() << "the overlong cell was written";
    } catch (const IoError& e) {
        // The error names the snapshot file and the field's edit; a table cell has no columns of
        // a record to name.
        EXPECT_EQ(e.file(), "snap.opt");
        EXPECT_EQ(e.first_column(), 0);
        EXPECT_EQ(e.last_column(), 0);
        EXPECT_NE(e.reason().find("the edit (F0.2) of hydrodynamic field 4"), std::string::npos) << e.reason();
    }
}

// A field whose print switch is turned on after the tables were first written gets its own edit.
TEST_F(SnapshotTablesTest, a_field_switched_on_later_is_written_with_its_own_edit) {
    Model& m = *mp;
    run();
    ASSERT_TRUE(tables.prepared());
    // The first run prepared the tables with this switch off, so the edit must be picked up after
    // that. A table still using the default F10.2 would print 12.02 here.
    m.HYDRO_PRINT_ON(4, 1) = 1;
    m.HYDRO_FIELD_FORMAT(4) = "(F10.4)";
    // run() closed the unit. The first run printed no layer table, so the header found below
    // belongs to the second one.
    units.open(m.SNAPSHOT_UNIT(1), "snap.opt", FileStatus::Unknown);
    const Lines lines = run();
    const std::size_t h = find_line(lines, " Layer  Depth" + kNumbers);
    ASSERT_LT(h, lines.size());
    EXPECT_EQ(lines[h + 1].substr(13, 10), "   12.0200");
}

// Below a surface layer of 4, the rows above it hold blank texts in every printed column
// (whatever an earlier table left there); the table's rows start at layer 4. The last field
// is written with its own edit, times the step as every field from the seventh on.
TEST_F(SnapshotTablesTest, rows_above_the_surface_layer_hold_blanks_and_the_last_field_prints) {
    Model& m = *mp;
    m.KT(1) = 4;
    // The fixture set the elevation only for surface layer 2, and the water surface rows read it
    // at the current surface layer.
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I) m.LAYER_TOP_ELEVATION(4, I) = 100.0;
    const int f = HYDRO_FIELD_COUNT;
    m.HYDRO_PRINT_ON(f, 1) = 1;
    m.HYDRO_FIELD_FORMAT(f) = "(F9.3)";
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) m.HYDRO_FIELDS(k, I, f) = 0.25 * k;
    for (int p = 1; p <= 8; ++p)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) m.SNAPSHOT_CELL_TEXT(k, p) = "   old    ";
    const Lines lines = run();
    for (int p = 1; p <= 8; ++p) {
        for (int k = 2; k <= 3; ++k) EXPECT_EQ(m.SNAPSHOT_CELL_TEXT(k, p), Text<10>()) << k << " " << p;
        // Row 1 of the cell texts is the work row of the surface rows. The deviation is the last
        // of them, so its texts are still there after the table, and clearing the rows above the
        // surface must start at row 2.
        char deviation[16];
        std::snprintf(deviation, sizeof deviation, "%10.4f", m.Z(m.SNAPSHOT_SEGMENTS(p, 1)));
        EXPECT_EQ(m.SNAPSHOT_CELL_TEXT(1, p), Text<10>(deviation)) << "the per-segment row stays";
    }
    const std::size_t h = find_line(lines, " Layer  Depth" + kNumbers);
    ASSERT_LT(h, lines.size());
    std::string row = "    4    3.75";
    for (int p = 1; p <= 8; ++p) row += "   10.000 ";  // 0.25 x 4 x DLT of 10 s
    EXPECT_EQ(lines[h + 1], row);
    EXPECT_EQ(lines.size(), h + 5);  // layers 4 to 7
}

// The break scan looks at every listed position but the last: three head segments removed
// from branch 2 give breaks at positions 5, 6 and 7.
TEST_F(SnapshotTablesTest, the_break_scan_reaches_the_position_before_the_last) {
    Model& m = *mp;
    m.BRANCH_UP_SEGMENT(2) = 10;  // segments 7, 8 and 9 removed from the head of branch 2
    run();
    // Position 8 is segment 10, the new head itself. A scan that stopped one entry sooner would
    // find two breaks.
    ASSERT_EQ(breaks, 3);
    EXPECT_EQ(m.SNAPSHOT_SKIP_LIST(1, 1), 5);
    EXPECT_EQ(m.SNAPSHOT_SKIP_LIST(2, 1), 6);
    EXPECT_EQ(m.SNAPSHOT_SKIP_LIST(3, 1), 7);
}

// A listed boundary segment takes the slope of the branch it bounds: segment 11, the downstream
// boundary of branch 2, is lowered by that branch's cosine.
TEST_F(SnapshotTablesTest, a_downstream_boundary_segment_takes_its_branchs_slope_cosine) {
    Model& m = *mp;
    m.BRANCH_SLOPE_COSINE(2) = 0.5;
    m.SNAPSHOT_SEGMENTS(8, 1) = 11;
    const Lines lines = run();
    // Segment 11 has a deviation of 1.1, so the last cell is 100 - 1.1 x 0.5 = 99.450. With a
    // cosine of 1 it would be 98.900.
    EXPECT_EQ(lines[4],
              "      99.800    99.700    99.600    99.500    99.650    99.600    99.550    99.450");
}

}  // namespace
}  // namespace kx
