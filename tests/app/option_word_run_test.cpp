// Whole runs with a mistyped option word: the run goes exactly as with the word it is taken as,
// "kx.wrn" names the word, and the console's last line says how many warnings "kx.wrn" holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>

#include "support/deck_builder.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

namespace fs = std::filesystem;

// Every file a run leaves in its directory, clock times masked, with the exit status.
struct RunFiles {
    int status = -1;
    std::map<std::string, std::string> files;
};

std::string masked(const std::string& text) {
    static const std::regex clock(R"(\d\d:\d\d:\d\d|\d\d/\d\d/\d\d|Total cpu runtime.*)");
    return std::regex_replace(text, clock, "#");
}

RunFiles run_in(const ScratchDir& dir) {
    RunFiles r;
    r.status = run_kx_in(dir.path());
    for (const auto& e : fs::directory_iterator(dir.path()))
        r.files[e.path().filename().string()] = masked(dir.read(e.path().filename().string()));
    return r;
}

RunFiles run_deck(const Deck& d) {
    ScratchDir dir;
    d.write(dir.path());
    return run_in(dir);
}

// The example deck with one 8-column field of the control file replaced.
RunFiles run_example(const std::string& card, int record, int field, const std::string& word) {
    ScratchDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(KX_SOURCE_DIR) / "examples" / "reservoir"))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    std::string text = dir.read("kx_con.npt");
    std::size_t at = text.find("\n" + card + "\n");
    EXPECT_NE(at, std::string::npos) << card;
    for (int k = 0; k < 1 + record; ++k) at = text.find('\n', at + 1);
    text.replace(at + 1 + 8 * static_cast<std::size_t>(field), 8, word);
    dir.write("kx_con.npt", text);
    return run_in(dir);
}

// The console's text without its last line when that line counts the warnings of "kx.wrn", and
// the count (0 without such a line).
std::pair<std::string, int> split_count(const std::string& out) {
    static const std::regex count_line(R"(^([\s\S]*\n)? (\d+) warnings? written to the file kx\.wrn\n$)");
    std::smatch m;
    if (!std::regex_match(out, m, count_line)) return {out, 0};
    return {m[1].str(), std::stoi(m[2].str())};
}

// The run with the mistyped word writes what the run with the word it is taken as writes, and
// only adds its warning in front of "kx.wrn" and one more warning to the console's count.
void expect_same_run(const RunFiles& typo, const RunFiles& taken, const std::string& warning_start) {
    EXPECT_EQ(typo.status, taken.status);
    for (const auto& [name, text] : taken.files) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(typo.files.count(name));
        if (name == "kx.wrn" || name == "stdout.txt" || name == "kx_con.npt") continue;
        EXPECT_EQ(typo.files.at(name), text);
    }
    for (const auto& [name, text] : typo.files)
        EXPECT_TRUE(taken.files.count(name) || name == "kx.wrn") << name << " is written only with the typo";
    ASSERT_TRUE(typo.files.count("kx.wrn"));
    const std::string& wrn = typo.files.at("kx.wrn");
    EXPECT_EQ(wrn.substr(0, warning_start.size()), warning_start) << wrn;
    EXPECT_EQ(wrn.substr(wrn.find('\n') + 1), taken.files.count("kx.wrn") ? taken.files.at("kx.wrn") : "");
    const auto [typo_out, typo_count] = split_count(typo.files.at("stdout.txt"));
    const auto [taken_out, taken_count] = split_count(taken.files.at("stdout.txt"));
    EXPECT_EQ(typo_out, taken_out);
    EXPECT_EQ(typo_count, taken_count + 1) << typo.files.at("stdout.txt");
}

TEST(OptionWordRun, a_left_justified_time_series_word_runs_as_off_and_is_named_in_the_warnings) {
    Deck d;
    d.time_series = {"ON      ", {100.0}, {0.125}, {3, 5}, {1.0, 1.0}};
    const RunFiles typo = run_deck(d);
    d.time_series.word = OFF;
    const RunFiles off = run_deck(d);
    ASSERT_EQ(off.status, 0) << off.files.at("stderr.txt");
    expect_same_run(typo, off,
                    "Unknown option word \"ON      \" in file \"kx_con.npt\", card \"time-series control\", "
                    "record ");
    const std::string& wrn = typo.files.at("kx.wrn");
    EXPECT_NE(wrn.find("field \"TIME_SERIES_WORD\""), std::string::npos) << wrn;
    EXPECT_NE(wrn.find("taken as \"     OFF\""), std::string::npos) << wrn;
    // The word "      ON" gives the time-series files that the typo lost.
    d.time_series.word = ON;
    EXPECT_TRUE(run_deck(d).files.count("tsr_1.opt"));
    EXPECT_FALSE(typo.files.count("tsr_1.opt"));
}

TEST(OptionWordRun, a_misspelt_friction_word_runs_as_chezy_and_is_named_in_the_warnings) {
    Deck d;
    d.water_bodies[0].friction = "    MANX";
    const RunFiles typo = run_deck(d);
    d.water_bodies[0].friction = "    CHEZ";
    const RunFiles chezy = run_deck(d);
    expect_same_run(typo, chezy,
                    "Unknown option word \"    MANX\" in file \"kx_con.npt\", card \"hydraulic-coefficient card\", "
                    "record ");
}

TEST(OptionWordRun, the_example_with_manx_still_ends_at_step_two_and_points_at_the_word) {
    const RunFiles typo = run_example("hydraulic-coefficient card", 1, 7, "    MANX");
    const RunFiles chezy = run_example("hydraulic-coefficient card", 1, 7, "    CHEZ");
    ASSERT_EQ(chezy.status, 1);
    const std::string& err = chezy.files.at("kx.err");
    EXPECT_EQ(err.rfind("Unstable water surface elevation on day ", 0), 0u) << err;
    EXPECT_NE(err.find("at iteration 2"), std::string::npos) << err;
    expect_same_run(typo, chezy,
                    "Unknown option word \"    MANX\" in file \"kx_con.npt\", card \"hydraulic-coefficient card\", "
                    "record 75, field \"FRICTION_WORD(1)\"");
    // The console ends with the abnormal end, then the count of the steps cut and the word.
    const std::string& out = typo.files.at("stdout.txt");
    EXPECT_NE(out.find(" Abnormal termination - see the file kx.err for more information\n"), std::string::npos);
    EXPECT_GE(split_count(out).second, 2) << out;
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

TEST(ShortSeriesRun, a_series_that_ends_before_the_end_day_is_warned_at_start_up_and_its_end_names_the_days) {
    Deck d;
    d.end_day = 105.0;  // past the last record of the meteorology
    d.water_bodies[0].met = {{100.0, {15.0, 8.0, 3.0, 1.2, 0.4}}, {101.5, {22.0, 10.0, 6.0, 5.8, 0.7}}};
    ScratchDir dir;
    d.write(dir.path());
    ASSERT_EQ(run_kx_in(dir.path()), 2);
    const std::string err = dir.read("stderr.txt");
    EXPECT_NE(err.find("end of file"), std::string::npos) << err;
    EXPECT_NE(err.find("the run reached day "), std::string::npos) << err;
    EXPECT_NE(err.find("the file's last record is dated "), std::string::npos) << err;
    EXPECT_NE(err.find("before the end day 105.000 (named in \"kx_con.npt\", card \""), std::string::npos) << err;
    const std::string wrn = dir.read("kx.wrn");
    EXPECT_EQ(wrn.rfind("Input file \"", 0), 0u) << wrn;
    EXPECT_NE(wrn.find("before the end day 105.000: the run stops when it reaches that day"), std::string::npos);
    const std::string out = dir.read("stdout.txt");
    EXPECT_NE(out.find("written to the file kx.wrn\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace kx::test
