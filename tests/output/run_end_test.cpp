// The end of a run: the statistics and file handling of the normal end, and the reports, console
// line and exception of the two fatal ends.
#include "output/run_end.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/io_error.hpp"
#include "common/platform.hpp"
#include "common/record_writer.hpp"
#include "init/message_files.hpp"
#include "output/output_files_fixture.hpp"

namespace kx {
namespace {

using test::ScratchDir;

// GoogleTest builds a fresh fixture for each test, and the member order matters. The scratch
// directory becomes the working directory before any unit opens a file and is removed only after
// the units are gone, and mp must precede m, which is bound to what it points at.
struct RunEnd : ::testing::Test {
    ScratchDir dir{ScratchDir::ChangeInto};
    std::unique_ptr<Model> mp = test::output_model();
    Model& m = *mp;
    UnitTable units;
    // The 90.0 is the CPU time in seconds: with START_CPU_TIME at 0 the report shows 90 / 60 =
    // 1.50 min.
    ScopedClock clock{fixed_clock(
        {.year = 2024, .month = 3, .day = 7, .hour = 9, .minute = 5, .second = 3}, 90.0)};

    // Also called from inside tests, because a normal end closes the files and removes the message
    // files. It therefore sets its values afresh each time, but leaves alone flags it does not
    // mention, such as KEEP_WARNINGS and SPREADSHEET_ON.
    void SetUp() override {
        open_message_files(units);
        // Gives kx.wrn some content, which the unstable-surface test later reads back to see that
        // a fatal end flushed it.
        write(units, WARNING_FILE_UNIT, "(A)", "a warning");
        m.SNAPSHOT_ON(1) = 1;
        m.SNAPSHOT_FILE(1) = "snap.opt";
        units.open(m.SNAPSHOT_UNIT(1), "snap.opt", FileStatus::Unknown);
        m.NIT = 1000;
        m.NV = 25;
        // The fraction shows that the average timestep is cut, not rounded: 864.9 is reported as
        // 864 sec.
        m.DLTAV = 864.9;
        m.ELTMJD = 10.5;
        m.START_CPU_TIME = 0.0;
        m.MAX_ACTIVE_CELLS = 60;
        m.MIN_ACTIVE_CELLS = 48;
        m.MIN_SEGMENT_LENGTH = 100;
        m.MAX_SEGMENT_LENGTH = 1200;
        m.MIN_LAYER_HEIGHT = 1.5;
        m.MAX_LAYER_HEIGHT = 1.5;
        // Four decimals make the rounding visible: one fatal report shows 123.457, the other
        // 123.46.
        m.JDAY = 123.4567;
    }
    bool exists(const char* name) const { return std::filesystem::exists(dir.file(name)); }
};

// The first pass uses the files opened by the fixture. The second needs SetUp again, since the
// first normal end closed and removed them.
TEST_F(RunEnd, normal_end_writes_the_statistics_and_removes_the_message_files) {
    for (const bool keep : {false, true}) {
        if (keep) {
            SetUp();
            m.KEEP_WARNINGS = true;
        }
        testing::internal::CaptureStdout();
        normal_end(m, units);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\n                           Normal termination\n");
        // The violations are 25 of 1000 steps, so 2.50 %. Because the whole file is compared, the
        // second pass also shows that reopening snap.opt does not append to the earlier report.
        EXPECT_EQ(dir.read("snap.opt"),
                  "\n"
                  "Normal termination at 09:05:03 on 03/07/24\n"
                  "\n"
                  "Runtime statistics\n"
                  "  Grid                 = 12 x 8\n"
                  "  Maximum active cells = 60\n"
                  "  Minimum active cells = 48\n"
                  "  Segment lengths, m   = 100.0-1200.0\n"
                  "  Layer heights, m     = 1.5-1.5\n"
                  "  Timestep\n"
                  "    Total iterations   = 1000\n"
                  "    # of violations    = 25\n"
                  "    % violations       = 2.50\n"
                  "    Average timestep   = 864 sec\n"
                  "  Simulation time      = 10 days 12.00 hours\n"
                  "  Total cpu runtime    = 1.50 min\n");
        EXPECT_FALSE(units.is_open(m.SNAPSHOT_UNIT(1)));
        EXPECT_FALSE(exists("kx.err"));
        EXPECT_EQ(exists("kx.wrn"), keep) << "keep warnings " << keep;
    }
}

// Every output file of a water body and every time-series file is closed at the normal end.
TEST_F(RunEnd, normal_end_closes_the_spreadsheet_and_time_series_files) {
    // Assigning mp destroys the model the fixture's m refers to, so the local m has to hide that
    // reference for the rest of the test.
    mp = test::output_model({.time_series_points = 2});
    Model& m = *mp;
    m.SNAPSHOT_ON(1) = 0;
    m.SPREADSHEET_ON(1) = 1;
    units.open(m.SPREADSHEET_UNIT(1), "spr.opt", FileStatus::Unknown);
    m.TIME_SERIES_ON = true;
    m.TIME_SERIES_POINT_COUNT = 2;
    for (int j = 1; j <= 2; ++j)
        units.open(m.TIME_SERIES_UNIT(j), "tsr_" + std::to_string(j) + ".opt", FileStatus::Unknown);
    testing::internal::CaptureStdout();
    normal_end(m, units);
    // The text is dropped, but the call is needed to end the capture: GoogleTest allows only one
    // capture of stdout at a time.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(units.is_open(m.SPREADSHEET_UNIT(1)));
    EXPECT_FALSE(units.is_open(m.TIME_SERIES_UNIT(1)));
    EXPECT_FALSE(units.is_open(m.TIME_SERIES_UNIT(2)));
}

// An output removed during the run ends the normal end as an output error naming it, once every
// other output is written and flushed; no "Normal termination" line is shown. The message files
// that the normal end removes anyway do not count.
TEST_F(RunEnd, an_output_removed_during_the_run_is_an_output_error_after_everything_is_written) {
    m.SPREADSHEET_ON(1) = 1;
    units.open(m.SPREADSHEET_UNIT(1), "spr.opt", FileStatus::Unknown);
    write(units, m.SPREADSHEET_UNIT(1), "(A)", "a spreadsheet line");
    // The first half is the harmless case: an exception from this normal end would go uncaught and
    // fail the test.
    std::filesystem::remove("kx.err");
    std::filesystem::remove("kx.wrn");
    normal_end(m, units);  // warnings not kept: kx.wrn would be removed anyway

    SetUp();
    m.SPREADSHEET_ON(1) = 1;
    units.open(m.SPREADSHEET_UNIT(1), "spr.opt", FileStatus::Unknown);
    write(units, m.SPREADSHEET_UNIT(1), "(A)", "a spreadsheet line");
    // The unit stays open while its file name disappears, which is what the normal end has to
    // notice.
    std::filesystem::remove("snap.opt");
    testing::internal::CaptureStdout();
    try {
        normal_end(m, units);
        // Reached only when nothing was thrown. ADD_FAILURE does not leave the function, so the
        // checks after the try block still run.
        ADD_FAILURE() << "a normal end without the snapshot file";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "write failure: unit " + std::to_string(m.SNAPSHOT_UNIT(1)) +
                      ", file \"snap.opt\": the file was removed during the run (or replaced by another): what "
                      "was written to it is lost");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Shows that the error is raised late: the spreadsheet line reached the disk although the
    // snapshot was lost.
    EXPECT_EQ(dir.read("spr.opt"), "a spreadsheet line\n");
    EXPECT_FALSE(exists("kx.err"));
}

// SetUp opened snap.opt, so with the snapshot off the file exists but must stay empty. The second
// half turns the snapshot on again through SetUp, which also restores NIT and NV, so both are set
// back to 0.
TEST_F(RunEnd, normal_end_without_snapshot_or_steps) {
    m.SNAPSHOT_ON(1) = 0;
    m.NIT = 0;
    m.NV = 0;
    testing::internal::CaptureStdout();
    normal_end(m, units);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n                           Normal termination\n");
    EXPECT_EQ(dir.read("snap.opt"), "");
    // With the snapshot on, a run of no steps shows 0.00 % violations.
    SetUp();
    m.NIT = 0;
    m.NV = 0;
    testing::internal::CaptureStdout();
    normal_end(m, units);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(dir.read("snap.opt").find("    % violations       = 0.00\n"), std::string::npos);
}

// The share of rejected steps over the accepted ones, from the first step on.
TEST_F(RunEnd, the_share_of_violations_counts_from_the_first_step) {
    // Shares are NV / NIT in percent, for example 3 / 8 = 37.50. The rows with one step make sure
    // that the special case for no steps does not also catch NIT = 1.
    const struct {
        int nit, nv;
        const char* line;
    } cases[] = {{1, 1, "    % violations       = 100.00\n"}, {1, 0, "    % violations       = 0.00\n"},
                 {2, 1, "    % violations       = 50.00\n"}, {8, 3, "    % violations       = 37.50\n"}};
    for (const auto& c : cases) {
        SetUp();
        m.NIT = c.nit;
        m.NV = c.nv;
        testing::internal::CaptureStdout();
        normal_end(m, units);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(dir.read("snap.opt").find(c.line), std::string::npos) << c.nit << " " << c.nv;
    }
}

// Branch 2 holds segments 7..10 and now starts at 8; the surface stands 0.5 m below the top of
// layer 2 at 100 m, the bottom layer 7 starts at 92.25 m.
void unstable_branch(Model& m) {
    // The expected row follows from these values: surface 100.0 - 0.5 = 99.500, bottom 92.250,
    // difference 7.250. All segments get the same values, so the rows differ only in the segment
    // number.
    m.CURRENT_WB = 1;
    m.CURRENT_BRANCH = 2;
    m.BRANCH_UP_SEGMENT(2) = 8;
    m.BRANCH_SLOPE_COSINE(2) = 1.0;
    m.NIT = 77;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        m.Z(i) = 0.5;
        m.LAYER_TOP_ELEVATION(2, i) = 100.0;
        m.LAYER_TOP_ELEVATION(7, i) = 92.25;
    }
}

TEST_F(RunEnd, fatal_end_of_an_unstable_surface_reports_the_branch) {
    unstable_branch(m);
    testing::internal::CaptureStdout();
    EXPECT_THROW(fatal_end_unstable_surface(m, units), ModelFatalEnd);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Abnormal termination - see the file kx.err for more information\n");
    // Each number takes eight columns, with 12, 18 and 14 blanks before them. Only segments 8 to
    // 10 are listed, as the branch now starts at 8.
    const std::string row_tail = std::string(12, ' ') + "  99.500" + std::string(18, ' ') +
                                 "  92.250" + std::string(14, ' ') + "   7.250\n";
    // Read while the files are still open: the fatal end has flushed them.
    EXPECT_EQ(dir.read("kx.err"),
              "Unstable water surface elevation on day 123.457\n"
              ", negative surface layer thickness using minimum timestep at iteration 77\n"
              "Segment, Water surface elevation, m  Bottom elevation, m  Elevation difference, m\n"
              "       8" +
                  row_tail + "       9" + row_tail + "      10" + row_tail);
    EXPECT_EQ(dir.read("kx.wrn"), "a warning\n");
    // Unlike the normal end, the fatal end throws with the units still open, so its text must be
    // flushed before the exception leaves.
    EXPECT_TRUE(units.is_open(ERROR_FILE_UNIT));
    EXPECT_TRUE(units.is_open(m.SNAPSHOT_UNIT(1)));
}

TEST_F(RunEnd, fatal_end_of_a_branch_with_too_few_segments) {
    // The surface layer 3 and segment 9 in the message come from here, while the bottom layer 7
    // comes from the small model itself.
    m.CURRENT_WB = 1;
    m.CURRENT_BRANCH = 2;
    m.CURRENT_SURFACE_LAYER = 3;
    m.WB_MAX_DEV_SEGMENT(1) = 9;
    testing::internal::CaptureStdout();
    // The exception is absorbed so that the console line and kx.err can be examined afterwards.
    try {
        fatal_end_too_few_segments(m, units);
    } catch (const ModelFatalEnd&) {
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Abnormal termination - see the file kx.err for more information\n");
    EXPECT_EQ(dir.read("kx.err"),
              "Fatal error - insufficient segments in branch 2\n"
              "Julian day = 123.46 water surface layer = 3\n"
              "Minimum water surface located at segment 9 with a bottom layer at 7\n");
    // A fatal end keeps the warnings file although KEEP_WARNINGS was not set here.
    EXPECT_TRUE(exists("kx.wrn"));
}

}  // namespace
}  // namespace kx
