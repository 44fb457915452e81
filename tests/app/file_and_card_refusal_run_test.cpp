// Whole runs of damaged copies of the example deck (cut to its first three days) in a directory
// that holds the outputs of an earlier, sound run: counts, days and intervals refused on their own
// records, two outputs on one file, an output on an input (open, or read and closed) and an input
// that is a FIFO refused before any output is opened. Each refusal is one console line naming the file, the record, the
// item and the value (or both units and both files), and leaves every earlier output as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <thread>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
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

RunResult run_kx(const fs::path& dir) { return test::run_kx_timed(dir, 60); }

// The control file of `dir` as records, edited and written back.
struct Control {
    const ScratchDir& dir;
    std::vector<std::string> records = lines_of(dir.read("kx_con.npt"));

    // The 1-based number of the record `offset` records after the record that reads `heading`.
    int record(const std::string& heading, int offset) const {
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i] == heading) return static_cast<int>(i) + 1 + offset;
        ADD_FAILURE() << heading << " not in the control file";
        return 1;
    }
    // Replaces the 8 columns from `column` of that record; returns the record number.
    int set(const std::string& heading, int offset, int column, const std::string& text) {
        const int n = record(heading, offset);
        std::string& r = records[static_cast<std::size_t>(n - 1)];
        r.resize(std::max<std::size_t>(r.size(), static_cast<std::size_t>(column + 7)), ' ');
        r.replace(static_cast<std::size_t>(column - 1), 8, text);
        save();
        return n;
    }
    void duplicate(int n) {
        records.insert(records.begin() + n, records[static_cast<std::size_t>(n - 1)]);
        save();
    }
    void save() const { dir.write("kx_con.npt", text_of(records)); }
};

// Every file of a directory with its content.
std::map<std::string, std::string> files_of(const ScratchDir& dir) {
    std::map<std::string, std::string> v;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.is_regular_file()) v[e.path().filename().string()] = dir.read(e.path().filename().string());
    return v;
}

struct Case {
    const char* what;
    bool whole_year;  // the control file keeps its end day 366
    // Damages the deck; returns the parts of the console line that the refusal must hold.
    std::function<std::vector<std::string>(const ScratchDir&, Control&)> damage;
};

TEST(RefusedRun, counts_days_intervals_and_shared_files_are_refused_leaving_earlier_outputs_as_they_were) {
    const auto rec = [](int n) { return "record " + std::to_string(n) + ","; };
    const Case cases[] = {
        {"a blank water-body count", false,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             const int n = c.set("grid dimensions", 2, 9, "        ");
             return {"file \"kx_con.npt\", card \"dimension record 1\", " + rec(n) + " field \"WB_COUNT\" = \"0\""};
         }},
        {"a blank branch count", false,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             const int n = c.set("grid dimensions", 2, 17, "        ");
             return {"card \"dimension record 1\", " + rec(n) + " field \"BRANCH_COUNT\" = \"0\""};
         }},
        {"an end day before the start day", false,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             const int n = c.set("time control", 2, 17, "     0.5");
             return {"card \"time control\", " + rec(n) + " field \"END_DAY\" = \"0.5\"", "start day 1"};
         }},
        {"a profile interval of 1E-9 day on the year", true,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             const int n = c.set("profile intervals", 2, 9, "    1E-9");
             return {"card \"profile intervals\", " + rec(n) + " field \"PROFILE_FREQ(1,1)\" = \"1e-09\"",
                     "more than the profile header can count"};
         }},
        {"a profile interval of 1E-9 day on three days", false,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             const int n = c.set("profile intervals", 2, 9, "    1E-9");
             return {"card \"profile intervals\", " + rec(n) + " field \"PROFILE_FREQ(1,1)\" = \"1e-09\""};
         }},
        // The second record of the last input-name card twice: every later card reads its
        // second heading line as its name (columns 9-80), the snapshot's and the profile's alike.
        {"a record duplicated in a file-name card", false,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             c.duplicate(c.record("downstream-head concentration file names", 3));
             // One record late, each card takes its second heading line as its name.
             const int snapshot = c.record("snapshot file names", 1);
             const int profile = c.record("profile file names", 1);
             std::string heading = c.records[static_cast<std::size_t>(snapshot - 1)].substr(8, 72);
             heading.erase(heading.find_last_not_of(' ') + 1);
             return {"kx: open failure: unit 45, file \"" + heading + "\": named in \"kx_con.npt\", card \"profile file "
                     "names\", " + rec(profile) + " field \"PROFILE_FILE(1)\": the file is also the output of unit 44 "
                     "(file \"" + heading + "\", named in \"kx_con.npt\", card \"snapshot file names\", " + rec(snapshot) +
                     " field \"SNAPSHOT_FILE(1)\")"};
         }},
        {"a snapshot file named as the meteorology input", false,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             c.set("snapshot file names", 2, 9, "met_wb1.");
             c.set("snapshot file names", 2, 17, "npt     ");
             const int met = c.record("meteorology file names", 2);
             return {"kx: open failure: unit 44, file \"met_wb1.npt\": the file is already open on unit 56 (file "
                     "\"met_wb1.npt\", named in \"kx_con.npt\", card \"meteorology file names\", " + rec(met) +
                     " field \"MET_FILE(1)\"), which reads it"};
         }},
        // Outputs named like inputs that the set-up has read and closed: opened, each would cut
        // the deck it was read from.
        {"a snapshot file named as the control file", false,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             const int n = c.set("snapshot file names", 2, 9, "kx_con.n");
             c.set("snapshot file names", 2, 17, "pt      ");
             return {"kx: open failure: unit 44, file \"kx_con.npt\": named in \"kx_con.npt\", card \"snapshot file "
                     "names\", " + rec(n) + " field \"SNAPSHOT_FILE(1)\": the file was read as the input of unit 10 "
                     "(file \"kx_con.npt\"): an output never overwrites a file that the run reads"};
         }},
        {"a profile file named as the bathymetry file", false,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             const int n = c.set("profile file names", 2, 9, "./bth_wb");
             c.set("profile file names", 2, 17, "1.npt   ");
             const int bth = c.record("bathymetry file names", 2);
             return {"kx: open failure: unit 45, file \"./bth_wb1.npt\": named in \"kx_con.npt\", card \"profile file "
                     "names\", " + rec(n) + " field \"PROFILE_FILE(1)\": the file was read as the input of unit 40 "
                     "(file \"bth_wb1.npt\", named in \"kx_con.npt\", card \"bathymetry file names\", " + rec(bth) +
                         " field \"BATHYMETRY_FILE(1)\"): an output never overwrites a file that the run reads"};
         }},
        {"a snapshot file named as the name file", false,
         [&](const ScratchDir&, Control& c) -> std::vector<std::string> {
             const int n = c.set("snapshot file names", 2, 9, "graph.np");
             c.set("snapshot file names", 2, 17, "t       ");
             return {"kx: open failure: unit 44, file \"graph.npt\": named in \"kx_con.npt\", card \"snapshot file "
                     "names\", " + rec(n) + " field \"SNAPSHOT_FILE(1)\": the file was read as the input of unit 43 "
                     "(file \"graph.npt\"): an output never overwrites a file that the run reads"};
         }},
        // The error file is opened over the bathymetry file that the set-up has read: a sound
        // run would cut it, then remove it at its normal end.
        {"a bathymetry file named as the error file", false,
         [&](const ScratchDir& d, Control& c) -> std::vector<std::string> {
             d.write("kx.err", d.read("bth_wb1.npt"));
             const int bth = c.set("bathymetry file names", 2, 9, "kx.err  ");
             c.set("bathymetry file names", 2, 17, "        ");
             return {"kx: open failure: unit 33, file \"kx.err\": the file was read as the input of unit 40 (file "
                     "\"kx.err\", named in \"kx_con.npt\", card \"bathymetry file names\", " + rec(bth) +
                         " field \"BATHYMETRY_FILE(1)\"): an output never overwrites a file that the run reads"};
         }},
        // The run continues from the restart file that a run of the deck wrote on day 2.
        {"a snapshot file named as the restart file continued from", false,
         [&](const ScratchDir& d, Control& c) -> std::vector<std::string> {
             c.set("restart control", 2, 9, "      ON");
             c.set("restart control", 2, 17, "       1");
             c.set("restart dates", 2, 9, "      2.");
             c.set("restart intervals", 2, 9, "     10.");
             EXPECT_EQ(run_kx(d.path()).status, 0);
             EXPECT_TRUE(fs::exists(d.path() / "rso2.opt"));
             c.set("restart control", 2, 9, "     OFF");
             c.set("restart control", 2, 17, "       0");
             c.set("restart control", 2, 25, "      ON");
             const int rsi = c.set("restart file name", 2, 9, "rso2.opt");
             const int n = c.set("snapshot file names", 2, 9, "rso2.opt");
             c.set("snapshot file names", 2, 17, "        ");
             return {"kx: open failure: unit 44, file \"rso2.opt\": named in \"kx_con.npt\", card \"snapshot file "
                     "names\", " + rec(n) + " field \"SNAPSHOT_FILE(1)\": the file was read as the input of unit 11 "
                     "(file \"rso2.opt\", named in \"kx_con.npt\", card \"restart file name\", " + rec(rsi) +
                         " field \"RESTART_IN_FILE\"): an output never overwrites a file that the run reads"};
         }},
        {"a meteorology input that is a FIFO", false,
         [&](const ScratchDir& d, Control&) -> std::vector<std::string> {
             fs::remove(d.path() / "met_wb1.npt");
             EXPECT_EQ(::mkfifo(d.file("met_wb1.npt").c_str(), 0600), 0);
             return {"kx: open failure: unit 56, file \"met_wb1.npt\": an input must be a regular file, and this is "
                     "a FIFO"};
         }},
    };

    // The outputs of a sound run of the deck, on three days and on the year's control file.
    ScratchDir sound;
    for (const auto& e : fs::directory_iterator(fs::path(KX_SOURCE_DIR) / "examples" / "reservoir"))
        fs::copy_file(e.path(), sound.path() / e.path().filename());
    const std::string year = sound.read("kx_con.npt");
    {
        Control c{sound};
        c.set("time control", 2, 17, "      3.");
    }
    ASSERT_EQ(run_kx(sound.path()).status, 0);
    const std::string three_days = sound.read("kx_con.npt");

    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ScratchDir dir;
        for (const auto& e : fs::directory_iterator(sound.path()))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        dir.write("kx_con.npt", k.whole_year ? year : three_days);
        Control c{dir};
        const std::vector<std::string> parts = k.damage(dir, c);
        const std::map<std::string, std::string> before = files_of(dir);

        const RunResult r = run_kx(dir.path());
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_LT(r.seconds, 10.0);  // at once: nothing counted or waited for
        EXPECT_EQ(r.err.rfind("kx: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        for (const std::string& p : parts) EXPECT_NE(r.err.find(p), std::string::npos) << r.err;

        // Every earlier output as it was, and no output of a new name.
        const std::map<std::string, std::string> after = files_of(dir);
        for (const auto& [name, content] : before) {
            if (name == "stdout.txt" || name == "stderr.txt") continue;
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_TRUE(after.at(name) == content) << name << " changed";
        }
        for (const auto& [name, content] : after) {
            if (fs::path(name).extension() == ".opt" || name.find(' ') != std::string::npos) {
                EXPECT_TRUE(before.count(name)) << name << " written by the refused run";
            }
        }
    }
}

// The snapshot file removed while the example runs (30 days): the run writes every other output
// to its end, then stops as an output error naming the lost file, without "Normal termination".
TEST(RefusedRun, an_output_removed_during_the_run_ends_it_as_an_output_error_naming_the_file) {
    ScratchDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(KX_SOURCE_DIR) / "examples" / "reservoir"))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    {
        Control c{dir};
        c.set("time control", 2, 17, "     30.");
    }
    const std::string cmd = "cd \"" + dir.path().string() + "\" && (timeout 120 \"" + KX_BINARY +
                            "\" >stdout.txt 2>stderr.txt </dev/null; echo $? >status.txt) &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const fs::path snapshot = dir.path() / "snp_wb1.opt";
    const fs::path status = dir.path() / "status.txt";
    const auto t0 = std::chrono::steady_clock::now();
    const auto waited = [&] { return std::chrono::steady_clock::now() - t0 > std::chrono::seconds(150); };
    while (!fs::exists(snapshot) && !fs::exists(status) && !waited())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(fs::exists(status)) << "the run ended before its snapshot file could be removed";
    fs::remove(snapshot);
    while (!(fs::exists(status) && fs::file_size(status) > 0) && !waited())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(dir.read("status.txt"), "2\n");
    EXPECT_EQ(dir.read("stderr.txt"),
              "kx: write failure: unit 44, file \"snp_wb1.opt\": the file was removed during the run (or replaced "
              "by another): what was written to it is lost\n");
    EXPECT_EQ(dir.read("stdout.txt").find("Normal termination"), std::string::npos);
    // The other outputs hold the whole run: the last time-series record is of day 30.
    const std::vector<std::string> series = lines_of(dir.read("tsr_1.opt"));
    ASSERT_FALSE(series.empty());
    EXPECT_NEAR(std::stod(series.back().substr(0, 10)), 30.0, 0.5) << series.back();
}

}  // namespace
}  // namespace kx
