// Opening the output files: the names the system builds, the headers of a new run, and the
// positioning of the earlier run's files after a restart.
#include "output/output_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/io_error.hpp"
#include "common/record_writer.hpp"
#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::file_lines;
using test::output_model;
using test::ScratchDir;

TEST(OutputFileNames, time_series_and_outflow_names) {
    struct Case {
        const char* base;
        int j;
        const char* name;
    };
    for (const Case& c : {Case{"ts.opt", 1, "ts_1.opt"}, Case{"ts.opt", 2, "ts_2.opt"},
                          Case{"series.opt", 3, "series_3.opt"}, Case{"a.b.c", 1, "a_1.opt"},
                          Case{"series", 1, "_1.opt"}, Case{"series", 12, "_12.opt"}})
        EXPECT_EQ(time_series_file_name(c.base, c.j), c.name) << c.base << " " << c.j;
    EXPECT_EQ(outflow_file_name("qwo_", 27), "qwo_27.opt");
    EXPECT_EQ(outflow_file_name("two_", 105), "two_105.opt");
    EXPECT_EQ(outflow_file_name("cwo_", 105), "cwo_105.opt");
    EXPECT_EQ(outflow_file_name("dwo_", 105), "dwo_105.opt");
}

// Two active constituents (4 and 7), one derived constituent (5) and one epiphyton group.
void select_outputs(Model& m) {
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 4;
    m.ACTIVE_CONST_LIST(2) = 7;
    m.DERIVED_SELECTED_COUNT(1) = 1;
    m.DERIVED_SELECTED(1, 1) = 5;
}

// Every time-series file starts with the title and its column header; with ice computed the
// header names the ice thickness. A point on a boundary segment (1 and 11 of the water body)
// reports the water body's derived constituents in its records, so its header names them too.
TEST(NewRunOutputFiles, time_series_files_get_title_and_column_header) {
    ScratchDir dir(ScratchDir::ChangeInto);
    struct Case {
        const char* name;
        bool ice;
        int segment_1, segment_2;
    };
    const Case cases[] = {{"ice", true, 3, 8},
                          {"no ice", false, 3, 8},
                          {"boundary segments", false, 1, 11}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto mp = output_model({.time_series_points = 2});
        Model& m = *mp;
        select_outputs(m);
        m.ICE_CALC_ANY = k.ice;
        m.TIME_SERIES_ON = true;
        m.TIME_SERIES_FILE_BASE = "ts.opt";
        m.TIME_SERIES_SEGMENT(1) = k.segment_1;
        m.TIME_SERIES_SEGMENT(2) = k.segment_2;
        UnitTable units;
        open_output_files(m, units);
        units.close_all();

        const std::string header =
            k.ice ? "      JDAY       DLT      ELWS        T2         Q      SRON        ET     DEPTH"
                    "     WIDTH     SHADE     ICETH        C4        C7        D5       EPI  "
                  : "      JDAY       DLT      ELWS        T2         Q      SRON        ET     DEPTH"
                    "     WIDTH     SHADE        C4        C7        D5       EPI  ";
        for (const char* name : {"ts_1.opt", "ts_2.opt"}) {
            const auto lines = file_lines(dir, name);
            ASSERT_EQ(lines.size(), 12u) << name;
            EXPECT_EQ(lines[0], "Title line 1" + std::string(60, ' '));
            EXPECT_EQ(lines[10], "Title line 11" + std::string(59, ' '));
            EXPECT_EQ(lines[11], header) << name;
        }
        EXPECT_EQ(m.TIME_SERIES_FILE_BASE, "ts_2.opt");
    }
}

TEST(NewRunOutputFiles, snapshot_starts_with_the_chosen_printer_record) {
    ScratchDir dir(ScratchDir::ChangeInto);
    const std::string E = "\x1b";
    struct Case {
        bool ii, iii, iv;
        std::string record;  // empty: no record at all
    };
    const Case cases[] = {
        {true, false, false, "+" + E + "E" + E + "(s16.66H" + E + "(10U" + E + "&a8L" + E + "&l7E"},
        {false, true, false,
         "+" + E + "E" + E + "&l6.0C" + E + "(s0p16.67h8.5v0s0b0T" + E + "(10U" + E + "&a8L" + E +
             "&l7E"},
        {false, false, true,
         E + "E" + E + "&l6.0c7E" + E + "(s0p16.67h8.5v0s0b0T" + E + "(10U" + E + "&a8L"},
        {true, true, true, "+" + E + "E" + E + "(s16.66H" + E + "(10U" + E + "&a8L" + E + "&l7E"},
        {false, false, false, ""},
    };
    for (const Case& c : cases) {
        auto mp = output_model();
        Model& m = *mp;
        m.SNAPSHOT_ON(1) = 1;
        m.SNAPSHOT_FILE(1) = "snap.opt";
        m.PRINTER_II = c.ii;
        m.PRINTER_III = c.iii;
        m.PRINTER_IV = c.iv;
        UnitTable units;
        open_output_files(m, units);
        units.close_all();
        EXPECT_EQ(dir.read("snap.opt"), c.record.empty() ? "" : c.record + "\n");
    }
    EXPECT_EQ(cases[0].record.size(), 27u);
    EXPECT_EQ(cases[1].record.size(), 46u);
    EXPECT_EQ(cases[2].record.size(), 42u);
}

// Profile output at segments 3 and 8 from day 100 to 110: every 2 days, from day 105 every day.
void profile_schedule(Model& m) {
    m.PROFILE_ON(1) = 1;
    m.PROFILE_FILE(1) = "prof.opt";
    m.PROFILE_SEGMENT_COUNT(1) = 2;
    m.PROFILE_SEGMENTS(1, 1) = 3;
    m.PROFILE_SEGMENTS(2, 1) = 8;
    m.START_DAY = 100;
    m.END_DAY = 110;
    for (int i = 1; i <= m.PROFILE_DATES.extent(1); ++i) m.PROFILE_DATES(i, 1) = m.END_DAY + 1;
    m.PROFILE_DATES(1, 1) = 100;
    m.PROFILE_DATES(2, 1) = 105;
    m.PROFILE_FREQ(1, 1) = 2;
    m.PROFILE_FREQ(2, 1) = 1;
    m.PROFILE_DATE_INDEX(1) = 1;
}

TEST(NewRunOutputFiles, profile_header_counts_times_and_lists_the_initial_profiles) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    select_outputs(m);
    profile_schedule(m);
    m.CONSTITUENT_WB_WORD(4, 1) = "      ON";
    m.CONSTITUENT_PRINT_ON(4, 1) = 1;
    m.CONSTITUENT_OUTPUT_MULT(4) = 2.0;
    for (int k = 1; k <= m.LAYER_COUNT; ++k) {
        m.TEMPERATURE(k, 3) = 10.0 + k;
        m.CONSTITUENT_CONC(k, 3, 4) = 0.5 * k;
        m.DERIVED_VALUES(k, 8, 5) = 0.25 * k;
    }
    UnitTable units;
    open_output_files(m, units);
    units.close_all();

    // Times 100, 102, 104, then 106 .. 110 daily (the count moves to the second interval once
    // it passes day 105, without stopping on it).
    EXPECT_EQ(m.PROFILE_TOTAL_COUNT, 8);
    EXPECT_EQ(m.PROFILE_DATE_INDEX(1), 1);

    const auto L = file_lines(dir, "prof.opt");
    // 11 title lines, counts, segments, 3 word records (43 words), 43 names, positions, bottom
    // layers, thicknesses, then 2 records per profile segment for temperature, C4 and D5.
    ASSERT_EQ(L.size(), 74u);
    EXPECT_EQ(L[11], "       8       2       8      19      23       4       1       2 T");
    EXPECT_EQ(L[12], "       3       8");
    EXPECT_EQ(L[13].substr(0, 20), "  ON OFF OFF OFF  ON");
    EXPECT_EQ(L[13].size(), 80u);
    EXPECT_EQ(L[15], " OFF OFF OFF ");
    EXPECT_EQ(L[16],
              "Temperature, \xf8"
              "C           ");
    EXPECT_EQ(L[17], "Constituent number 1, g/m^");
    EXPECT_EQ(L[58], "Derived number 23" + std::string(26, ' '));
    EXPECT_EQ(L[59], "   1   5   8  25");
    EXPECT_EQ(L[60], "   7   7");
    EXPECT_EQ(L[61], "    1.50    1.50    1.50    1.50    1.50    1.50    1.50    1.50");
    EXPECT_EQ(L[62], "TEMP       6");
    EXPECT_EQ(L[63], "     12.00     13.00     14.00     15.00     16.00     17.00");
    EXPECT_EQ(L[66], "C4         6");
    EXPECT_EQ(L[67], "      2.00      3.00      4.00      5.00      6.00      7.00");
    EXPECT_EQ(L[72], "D5         6");
    EXPECT_EQ(L[73], "      0.50      0.75      1.00      1.25      1.50      1.75");
}

TEST(NewRunOutputFiles, a_profile_interval_of_zero_stops_the_run) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    profile_schedule(m);
    m.PROFILE_FREQ(2, 1) = 0;
    UnitTable units;
    EXPECT_THROW(open_output_files(m, units), InputError);
}

TEST(NewRunOutputFiles, spreadsheet_header_names_the_segments) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    m.SPREADSHEET_ON(1) = 1;
    m.SPREADSHEET_FILE(1) = "sheet.csv";
    m.SPREADSHEET_SEG_COUNT(1) = 2;
    m.SPREADSHEET_SEGMENTS(1, 1) = 3;
    m.SPREADSHEET_SEGMENTS(2, 1) = 1234;
    UnitTable units;
    open_output_files(m, units);
    units.close_all();
    EXPECT_EQ(m.SPREADSHEET_SEG_NAME(1), "Seg_3");
    EXPECT_EQ(m.SPREADSHEET_SEG_NAME(2), "Seg_1234");
    const auto L = file_lines(dir, "sheet.csv");
    ASSERT_EQ(L.size(), 1u);
    EXPECT_EQ(L[0], "Constituent" + std::string(27, ' ') +
                        "Julian_day     Depth Elevation  Seg_3   Elevation  Seg_123 Elevation  ");
    EXPECT_EQ(L[0].substr(38, 10), "Julian_day");
}

TEST(NewRunOutputFiles, block_and_velocity_plot_headers_describe_the_grid) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model();
    Model& m = *mp;
    select_outputs(m);
    m.CONTOUR_PLOT_ON(1) = 1;
    m.CONTOUR_PLOT_FILE(1) = "block.opt";
    m.VECTOR_PLOT_ON(1) = 1;
    m.VECTOR_PLOT_FILE(1) = "vel.opt";
    UnitTable units;
    open_output_files(m, units);
    units.close_all();

    const auto B = file_lines(dir, "block.opt");
    // Title, branch count, grid, 2 records per branch, 2 records of lengths, one of
    // thicknesses, the constituent count and its 2 labels.
    ASSERT_EQ(B.size(), 11u + 2 + 4 + 2 + 1 + 1 + 2);
    EXPECT_EQ(B[11], "       2  ");
    EXPECT_EQ(B[12], "      12         8  ");
    EXPECT_EQ(B[13], "       2         5  ");
    EXPECT_EQ(B[14], "       7         7         7         7  ");
    EXPECT_EQ(B[17].substr(0, 30), " 0.100000E+03   0.200000E+03  ");
    EXPECT_EQ(B[20], "       2  ");
    EXPECT_EQ(B[21], "Constituent 4      ");
    EXPECT_EQ(B[22], "Constituent 7      ");

    const auto V = file_lines(dir, "vel.opt");
    ASSERT_GE(V.size(), 12u);
    EXPECT_EQ(V[0], " Title line 1" + std::string(60, ' '));
    EXPECT_EQ(V[11].substr(0, 20), " 1.5000000000000000 ");
}

TEST(NewRunOutputFiles, outflow_files_get_their_headers) {
    ScratchDir dir(ScratchDir::ChangeInto);
    auto mp = output_model({.outflow_segments = 1});
    Model& m = *mp;
    select_outputs(m);
    m.DERIVED_CALC_ON = true;
    m.OUTFLOW_FILES_ON = true;
    m.OUTFLOW_FILE_SEGMENT(1) = 8;
    UnitTable units;
    open_output_files(m, units);
    units.close_all();
    EXPECT_EQ(dir.read("qwo_8.opt"), "Flow file for segment 8\n\n    JDAY     QWD\n");
    EXPECT_EQ(dir.read("two_8.opt"), "Temperature file for segment 8\n\n    JDAY       T\n");
    EXPECT_EQ(dir.read("cwo_8.opt"),
              "Concentration file for segment 8\n\n    JDAY      C4      C7\n");
    EXPECT_EQ(dir.read("dwo_8.opt"),
              "Derived constituent file for segment 8\n\n    JDAY      D5\n");
}

// ---------------------------------------------------------------------------------------------
// Restart

struct RestartCase : ::testing::Test {
    ScratchDir dir{ScratchDir::ChangeInto};

    static void setup(Model& m) {
        select_outputs(m);
        profile_schedule(m);
        m.SNAPSHOT_ON(1) = 1;
        m.SNAPSHOT_FILE(1) = "snap.opt";
        m.SPREADSHEET_ON(1) = 1;
        m.SPREADSHEET_FILE(1) = "sheet.csv";
        m.SPREADSHEET_SEG_COUNT(1) = 1;
        m.SPREADSHEET_SEGMENTS(1, 1) = 3;
        m.TIME_SERIES_ON = true;
        m.TIME_SERIES_FILE_BASE = "ts.opt";
        m.TIME_SERIES_SEGMENT(1) = 3;
        m.OUTFLOW_FILES_ON = true;
        m.OUTFLOW_FILE_SEGMENT(1) = 8;
    }

    // The first run: headers, then for days 100, 110, 120, 130 one snapshot line, two spreadsheet
    // lines, a profile (date record and temperature block) and a time-series record; the
    // outflow files get a record too.
    void first_run() {
        auto mp = test::output_model({.time_series_points = 1, .outflow_segments = 1});
        Model& m = *mp;
        setup(m);
        UnitTable units;
        open_output_files(m, units);
        for (const double day : {100.0, 110.0, 120.0, 130.0}) {
            write(units, m.SNAPSHOT_UNIT(1), "(A,F8.3)", "snapshot of day ", day);
            for (const char* q : {"Temperature", "Elevation  "})
                write(units, m.SPREADSHEET_UNIT(1), "(A,27X,F10.3,F10.2)", q, day, 1.0);
            write(units, m.PROFILE_UNIT(1), "(F8.3,1X,A3,I3,A,2I4,F8.4,I4)", day, "Apr", 30, ", ",
                  1999, 2, 0.0, 1);
            write(units, m.PROFILE_UNIT(1), "(A8,I4,/,(8F10.2))", "TEMP    ", 2, 11.0, 12.0);
            write(units, m.TIME_SERIES_UNIT(1), "(F10.3,F10.2)", day, 5.0);
            write(units, m.OUTFLOW_FILE_UNIT(1, 1), "(F8.3,F8.2)", day, 5.0);
        }
        units.close_all();
    }

    // The restarted run on `jday` writes "NEW" to every file it positioned.
    void restarted_run(double jday) {
        auto mp = test::output_model({.time_series_points = 1, .outflow_segments = 1});
        Model& m = *mp;
        setup(m);
        m.RESTART_IN_ON = true;
        m.JDAY = jday;
        UnitTable units;
        open_output_files(m, units);
        for (int u :
             {m.SNAPSHOT_UNIT(1), m.SPREADSHEET_UNIT(1), m.PROFILE_UNIT(1), m.TIME_SERIES_UNIT(1)})
            write(units, u, "(A)", "NEW");
        units.close_all();
    }
};

TEST_F(RestartCase, files_continue_from_the_restart_day_without_gap_or_duplicate) {
    first_run();
    const auto before_profile = file_lines(dir, "prof.opt");
    restarted_run(120.5);

    // Snapshot: appended after everything the first run wrote.
    const auto snap = file_lines(dir, "snap.opt");
    ASSERT_EQ(snap.size(), 5u);
    EXPECT_EQ(snap[3], "snapshot of day  130.000");
    EXPECT_EQ(snap[4], "NEW");

    // Spreadsheet: the lines of days below 120.5 stay, the first of day 125 is overwritten and
    // the file ends with the new record.
    const auto sheet = file_lines(dir, "sheet.csv");
    ASSERT_EQ(sheet.size(), 1u + 6 + 1);
    EXPECT_EQ(sheet[6].substr(38, 10), "   120.000");
    EXPECT_EQ(sheet[7], "NEW");

    // Time series: the same, after the title and the column header.
    const auto ts = file_lines(dir, "ts_1.opt");
    ASSERT_EQ(ts.size(), 12u + 3 + 1);
    EXPECT_EQ(ts[14].substr(0, 10), "   120.000");
    EXPECT_EQ(ts[15], "NEW");

    // Profile: the profiles of 100, 110 and 120 stay (the restart day's own included); the one
    // of day 130 is replaced.
    const auto prof = file_lines(dir, "prof.opt");
    ASSERT_EQ(prof.size(), before_profile.size() - 3 + 1);
    EXPECT_EQ(prof[prof.size() - 4].substr(0, 8), " 120.000");
    EXPECT_EQ(prof.back(), "NEW");

    // Outflow files go on after their last record up to the restart day, like the time series;
    // the record of day 130 is gone, none is lost.
    EXPECT_EQ(dir.read("qwo_8.opt"),
              "Flow file for segment 8\n\n    JDAY     QWD\n 100.000    5.00\n 110.000    5.00\n"
              " 120.000    5.00\n");
    // One that the earlier run wrote no record to keeps its header alone.
    EXPECT_EQ(dir.read("two_8.opt"), "Temperature file for segment 8\n\n    JDAY       T\n");
}

TEST_F(RestartCase, files_that_end_before_the_restart_day_are_continued_at_their_end) {
    // Restart on the day of the last profile: that profile stays and nothing follows it, so the
    // restarted run's profiles go on at the end of the file.
    first_run();
    const auto prof_before = file_lines(dir, "prof.opt");
    restarted_run(130.0);
    auto prof = file_lines(dir, "prof.opt");
    EXPECT_EQ(prof.size(), prof_before.size() + 1);
    EXPECT_EQ(prof.back(), "NEW");

    // Restart after the last record of every file: all of them go on at their end.
    first_run();
    const auto sheet_before = file_lines(dir, "sheet.csv");
    const auto ts_before = file_lines(dir, "ts_1.opt");
    restarted_run(140.0);
    for (const auto& [name, before] :
         {std::pair{"sheet.csv", sheet_before}, std::pair{"ts_1.opt", ts_before},
          std::pair{"prof.opt", prof_before}}) {
        const auto lines = file_lines(dir, name);
        ASSERT_EQ(lines.size(), before.size() + 1) << name;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), lines.begin())) << name;
        EXPECT_EQ(lines.back(), "NEW") << name;
    }
}

TEST_F(RestartCase, a_restart_creates_missing_files_empty) {
    // No earlier run: the snapshot and spreadsheet files are created empty and written from
    // their start; the time-series file has no title to read past.
    auto mp = test::output_model();
    Model& m = *mp;
    m.SNAPSHOT_ON(1) = 1;
    m.SNAPSHOT_FILE(1) = "snap.opt";
    m.SPREADSHEET_ON(1) = 1;
    m.SPREADSHEET_FILE(1) = "sheet.csv";
    m.RESTART_IN_ON = true;
    m.JDAY = 120;
    UnitTable units;
    open_output_files(m, units);
    write(units, m.SPREADSHEET_UNIT(1), "(A)", "NEW");
    units.close_all();
    EXPECT_EQ(dir.read("snap.opt"), "");
    EXPECT_EQ(dir.read("sheet.csv"), "NEW\n");
}

TEST_F(RestartCase, a_time_series_file_without_data_stops_the_restart) {
    auto mp = test::output_model({.time_series_points = 1});
    Model& m = *mp;
    m.TIME_SERIES_ON = true;
    m.TIME_SERIES_FILE_BASE = "ts.opt";
    m.TIME_SERIES_SEGMENT(1) = 3;
    {
        UnitTable units;
        open_output_files(m, units);
    }
    m.RESTART_IN_ON = true;
    m.JDAY = 120;
    m.TIME_SERIES_FILE_BASE = "ts.opt";
    UnitTable units;
    try {
        open_output_files(m, units);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
        EXPECT_EQ(e.file(), "ts_1.opt");
    }
}

}  // namespace
}  // namespace kx
