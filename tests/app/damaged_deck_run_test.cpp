// Whole runs of damaged copies of the example deck, cut to its first three days: a column
// without cells runs to its normal end, a state that turns NaN ends as a model fatal end, and an
// input that would hang the run is refused. None may hang, and none may end with exit status 0
// and NaN in an output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::lines_of;
using test::text_of;

using RunResult = test::TimedRun;

// Runs kx in `dir`, stopped by a time limit so that a hang fails the test instead of blocking it.
// `limits` are shell commands run first (a file-size limit).
RunResult run_kx(const ScratchDir& dir, const std::string& limits = "") {
    return test::run_kx_timed(dir.path(), 120, limits);
}

// Replaces the 8 columns from `column` of the record `offset` records after the first record
// that reads `heading`.
void set_field(const ScratchDir& dir, const std::string& file, const std::string& heading, int offset,
               int column, const std::string& text) {
    std::vector<std::string> v = lines_of(dir.read(file));
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != heading) continue;
        std::string& r = v[i + static_cast<std::size_t>(offset)];
        r.resize(std::max<std::size_t>(r.size(), static_cast<std::size_t>(column + 7)), ' ');
        r.replace(static_cast<std::size_t>(column - 1), 8, text);
        dir.write(file, text_of(v));
        return;
    }
    FAIL() << heading << " not found in " << file;
}

// The example deck in `dir`, ending on day 3.
void example_deck(const ScratchDir& dir) {
    for (const auto& e : fs::directory_iterator(fs::path(KX_SOURCE_DIR) / "examples" / "reservoir"))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    set_field(dir, "kx_con.npt", "time control", 2, 17, "      3.");
}

bool any_output_holds_nan(const ScratchDir& dir) {
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().extension() != ".opt") continue;
        if (dir.read(e.path().filename().string()).find("NaN") != std::string::npos) return true;
    }
    return false;
}

struct Case {
    const char* what;
    std::function<void(const ScratchDir&)> damage;
    int status;
    std::vector<std::string> message;  // parts of the console error line or of "kx.err"
};

TEST(DamagedDeckRun, zero_widths_run_and_bad_states_or_hanging_inputs_end_with_a_clear_message) {
    const Case cases[] = {
        // Layer-2 widths of 0: the column has no cells, and nothing reads its layer 0.
        {"a column without cells at the dam, under the outlet and a time-series point",
         [](const ScratchDir& d) { set_field(d, "bth_wb1.npt", "Layer widths of segment 16 [m]", 2, 9, "      0."); },
         0, {}},
        {"a column without cells inside the main stem",
         [](const ScratchDir& d) { set_field(d, "bth_wb1.npt", "Layer widths of segment 8 [m]", 2, 9, "      0."); },
         0, {}},
        {"a column without cells at the head of the side arm",
         [](const ScratchDir& d) { set_field(d, "bth_wb1.npt", "Layer widths of segment 19 [m]", 2, 9, "      0."); },
         0, {}},
        // A surface layer of 1.5 m over 302 m below gives the surface friction a negative wetted
        // perimeter: the water surface turns NaN in the first step.
        {"a narrow surface layer that turns the state NaN",
         [](const ScratchDir& d) { set_field(d, "bth_wb1.npt", "Layer widths of segment 5 [m]", 2, 9, "     1.5"); },
         1, {"Fatal error - water surface elevation =", "NaN", "on Julian day = 1.", "Segment 2, layer 2"}},
        {"a time-step fraction above 1",
         [](const ScratchDir& d) { set_field(d, "kx_con.npt", "time-step window fractions", 2, 9, "     1.5"); },
         2, {"time-step window fractions", "WINDOW_DLT_FRACTION(1)", "\"1.5\""}},
        {"a profile interval lost in the precision of the day",
         [](const ScratchDir& d) { set_field(d, "kx_con.npt", "profile intervals", 2, 9, "   1E-30"); },
         2, {"profile intervals", "PROFILE_FREQ(1,1)", "\"1e-30\""}},
        {"a negative width",
         [](const ScratchDir& d) { set_field(d, "bth_wb1.npt", "Layer widths of segment 7 [m]", 2, 25, "    -10."); },
         2, {"bth_wb1.npt", "layer widths of segment 7", "CELL_WIDTH(4,7)", "\"-10\""}},
        {"a layer thickness of 0",
         [](const ScratchDir& d) { set_field(d, "bth_wb1.npt", "Layer thicknesses [m]", 2, 17, "      0."); },
         2, {"bth_wb1.npt", "layer thicknesses", "LAYER_THICKNESS(3,1)", "\"0\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        example_deck(dir);
        c.damage(dir);
        const RunResult r = run_kx(dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_FALSE(any_output_holds_nan(dir));
        const std::string report = c.status == 1 ? dir.read("kx.err") : r.err;
        for (const std::string& part : c.message) EXPECT_NE(report.find(part), std::string::npos) << report;
        if (c.status == 0) {
            EXPECT_NE(r.out.find("Normal termination"), std::string::npos);
        }
        if (c.status == 1) {
            EXPECT_NE(r.out.find("Abnormal termination"), std::string::npos);
        }
    }
}

// Faults of the environment end with one line that keeps the system's reason, never a signal.
TEST(DamagedDeckRun, a_file_size_limit_and_a_missing_input_file_end_with_their_reason) {
    {
        ScratchDir dir;
        example_deck(dir);
        // 20 KiB: the snapshot file reaches the limit in the first days.
        const RunResult r = run_kx(dir, "ulimit -f 20 && ");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("kx: write failure: unit 44, file \"snp_wb1.opt\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    }
    {
        ScratchDir dir;
        example_deck(dir);
        fs::remove(dir.path() / "met_wb1.npt");
        const RunResult r = run_kx(dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("kx: missing file: unit 56, file \"met_wb1.npt\": the file does not exist (named in "
                             "\"kx_con.npt\", card \"meteorology file names\", record 697, field \"MET_FILE(1)\")"),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace
}  // namespace kx
