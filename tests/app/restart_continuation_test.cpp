// A restarted run continues exactly as the uninterrupted run. Run A goes from the start day to
// the end day with restart files from day N on; run B is the same deck stopped on day N; run C
// continues B in B's directory from "rsoN.opt". Every file that A writes equals the file that B
// and C leave behind, byte for byte (the clock times of the run banners aside), and the restart
// files that C writes after day N equal A's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "support/deck_builder.hpp"
#include "support/freezing_lake.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace kx::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The clock times of the run banners and the CPU time differ from run to run; the banner of a
// restarted run says so ("Model restarted at", with the blanks that fill its line).
std::string masked(const std::string& text) {
    static const std::regex banner(
        "(Model run at|Model restarted at|Normal termination at) [0-9]{2}:[0-9]{2}:[0-9]{2} on "
        "[0-9/]{8} *");
    static const std::regex cpu("(Total cpu runtime +=).*");
    return std::regex_replace(std::regex_replace(text, banner, "<banner>"), cpu, "$1 <cpu>");
}

// The restart file without record 13, as a run before record 13 wrote it: the text up to the
// end of record 12, found as the line where the values of the 12 records are used up.
std::string twelve_records_of(const std::string& text, std::size_t values_in_twelve) {
    std::size_t values = 0, at = 0;
    while (values < values_in_twelve && at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::istringstream line(text.substr(at, end - at));
        for (std::string v; line >> v;) ++values;
        at = end + 1;
    }
    return text.substr(0, at);
}

std::set<std::string> files_of(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
}

// What tells the records of an output file apart by their days: the day fields of its records
// (the snapshot's Julian dates, its grid-change notes and end reports; the date records of the
// profiles; the day lines of the plots).
std::vector<std::string> day_skeleton(const std::string& name, const std::string& text) {
    std::vector<std::string> keys;
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        auto day = [&](std::size_t header, std::size_t from, std::size_t width) {
            if (k >= header && l.size() >= from + width) keys.push_back(l.substr(from, width));
        };
        if (name.starts_with("snp")) {
            for (const char* mark : {"[JDAY] =", "Normal termination", " segments ", " layer "})
                if (l.find(mark) != std::string::npos)
                    keys.push_back(mark[0] == 'N' ? std::string(mark) : l.substr(0, 60));
        } else if (name.starts_with("tsr")) {
            day(12, 0, 10);
        } else if (name.starts_with("qwo") || name.starts_with("two") || name.starts_with("cwo") ||
                   name.starts_with("dwo")) {
            day(3, 0, 8);
        } else if (name.starts_with("spr")) {
            day(1, 38, 10);
        } else if (name.starts_with("cpl")) {
            if (l.find("January") != std::string::npos) day(11, 0, 12);
        } else if (l.find(',') != std::string::npos) {  // profile and velocity plot
            day(11, 0, 20);
        }
    }
    return keys;
}

// Series over the run: a value per day from `from`, linear in between.
Series ramp(std::initializer_list<std::pair<double, std::vector<double>>> points) {
    Series s;
    for (const auto& [day, values] : points) s.push_back({day, values});
    return s;
}

constexpr double kStart = 20.0;
constexpr double kEnd = 23.0;

// Two branches of one water body, the side arm sloping; constituents with kinetics (algae,
// epiphyton, a BOD group, oxygen and the nutrients) updated every second step, sediment, ice in
// a cold spell, a tributary, a withdrawal and an outlet; every output on. A flood on the first
// day raises the surface through two layers and a drawdown lowers it again around day 21.
Deck continuation_deck() {
    Deck d;
    d.start_day = kStart;
    d.end_day = kEnd;
    d.year = 2001;
    d.layer_count = 12;
    d.windows = {{kStart, 300.0, 0.9}};
    d.algal_group_count = 1;
    d.epiphyton_group_count = 1;
    d.bod_group_count = 1;

    d.branches.resize(2);
    Branch& main = d.branches[0];
    main.up_segment = 2;
    main.down_segment = 8;
    main.outlets.push_back({});
    main.outlets[0].bottom_layer = 10;
    main.inflow = ramp({{kStart, {6.0}}, {20.6, {6.0}}, {20.7, {1.0}}, {kEnd + 2, {1.0}}});
    main.inflow_temp = ramp({{kStart, {3.0}}, {kEnd + 2, {3.0}}});
    main.outflow = ramp({{kStart, {2.0}}, {20.9, {2.0}}, {21.0, {12.0}}, {21.6, {12.0}},
                         {21.7, {3.0}}, {kEnd + 2, {3.0}}});
    Branch& arm = d.branches[1];
    arm.up_segment = 11;
    arm.down_segment = 14;
    arm.down_join = 5;
    arm.slope = 0.0004;
    arm.min_layers = 1;
    arm.inflow = ramp({{kStart, {1.0}}, {kEnd + 2, {1.0}}});
    arm.inflow_temp = ramp({{kStart, {3.0}}, {kEnd + 2, {3.0}}});
    // The surface starts 3.5 m below the top of the grid.
    d.segments.resize(15);
    for (SegmentGeometry& g : d.segments) g.elws = 106.5;

    WaterBody& w = d.water_bodies[0];
    w.first_branch = 1;
    w.last_branch = 2;
    w.downstream_branch = 1;
    w.initial_temp = 2.0;
    w.layer_thickness = std::vector<double>(12, 1.0);
    w.ice_calc = ON;
    w.met = ramp({{kStart, {-12.0, -16.0, 3.0, 1.0, 2.0}}, {21.5, {-2.0, -6.0, 6.0, 2.5, 8.0}},
                  {kEnd + 2, {-8.0, -12.0, 2.0, 1.0, 4.0}}});
    w.wq.sediment_calc = ON;
    w.wq.sediment_print = ON;
    w.wq.sediment_initial = 2.0;
    w.snapshot = {ON, {kStart}, {0.5}, {3, 6, 12}};
    w.screen = {ON, {kStart}, {0.5}, {}};
    w.profile = {ON, {kStart}, {0.25}, {4, 8}};
    w.spreadsheet = {ON, {kStart}, {0.25}, {5, 13}};
    w.vector_plot = {ON, {kStart}, {0.5}, {}};
    w.contour_plot = {ON, {kStart}, {0.5}, {}};
    w.flux = {"   ASCII", {kStart}, {0.5}, {}};  // the text report, with its pages
    w.derived_print = std::vector<std::string>(23, ON);
    w.flux_print = std::vector<std::string>(79, ON);

    d.tributaries.push_back({});
    d.tributaries[0].segment = 3;
    d.tributaries[0].flow = ramp({{kStart, {3.0}}, {kEnd + 2, {3.0}}});
    d.tributaries[0].temp = ramp({{kStart, {4.0}}, {kEnd + 2, {4.0}}});
    d.withdrawals.push_back({});
    d.withdrawals[0].segment = 7;
    d.withdrawal = ramp({{kStart, {1.5}}, {kEnd + 2, {1.5}}});

    d.constituent_control = {ON, OFF, 2};
    for (const char* c : {"TDS", "PO4", "NH4", "NO3", "LDOM", "LPOM", "RDOM", "RPOM", "CBOD1",
                          "ALG1", "DO", "TIC", "ALK"}) {
        ConstituentSettings& s = d.constituent(c);
        s.active = ON;
        s.output = ON;
        s.inflow = ON;
        s.tributary = ON;
        s.initial = std::string(c) == "DO" ? 12.0 : 1.0;
        s.concentration = std::string(c) == "DO" ? 11.0 : 0.8;
    }
    d.epiphyton.resize(1);
    d.epiphyton[0].calc = ON;
    d.epiphyton[0].print = ON;
    d.epiphyton[0].initial = 5.0;

    d.time_series = {ON, {kStart}, {0.125}, {4, 12}, {1.0, 2.0}};
    d.outflow_files = {ON, {kStart}, {0.25}, {8}};
    return d;
}


// Two branches of one water body, the first with structures between its segments: a pump that
// starts and stops as the surface passes its levels, a pipe, a spillway, a gate and an internal
// weir.
Deck structures_deck() {
    Deck d = continuation_deck();
    d.water_bodies[0].flux.word = "  BINARY";
    d.pumps.push_back({});
    Pump& p = d.pumps[0];
    p.up_segment = 3;
    p.down_segment = 6;
    p.intake = 101.5;
    p.start_day = kStart;
    p.end_day = kEnd + 1;
    p.on_elev = 107.4;
    p.off_elev = 107.0;
    p.flow = 3.0;
    d.pipes.push_back({});
    d.pipes[0].up_segment = 4;
    d.pipes[0].down_segment = 7;
    d.pipes[0].up_invert = 102.0;
    d.pipes[0].down_invert = 101.5;
    d.spillways.push_back({});
    d.spillways[0].up_segment = 12;
    d.spillways[0].down_segment = 13;
    d.spillways[0].crest = 106.8;
    d.gates.push_back({});
    d.gates[0].up_segment = 2;
    d.gates[0].down_segment = 3;
    d.gates[0].crest = 103.0;
    d.gate = ramp({{kStart, {0.5}}, {20.95, {0.5}}, {21.05, {1.5}}, {kEnd + 2, {1.5}}});
    d.internal_weirs.push_back({5, 9, 11});
    return d;
}

// A wedge-shaped reservoir (bottom layer deepening from 4 at the head to 11 at the dam, a sill
// at segment 6) drawn down until head segments leave the branch, then filled again until they
// come back; evaporation on. The step is limited by the maximum of its window most of the time
// and by a cell in a spell of larger steps, so the snapshot's limiting cell stands from an
// earlier step at times.
Deck drawdown_and_refill_deck() {
    Deck d;
    d.layer_count = 12;
    d.start_day = 100.0;
    d.end_day = 103.3;
    d.windows = {{100.0, 120.0, 0.9}, {100.7, 3600.0, 0.9}, {101.2, 120.0, 0.9}};
    Branch& b = d.branches[0];
    b.up_segment = 2;
    b.down_segment = 11;
    b.outlets = {{ON, 2, 11, "    LINE", 101.0, 10.0}};
    b.inflow = ramp({{100.0, {0.5}}, {101.9, {0.5}}, {102.0, {9.0}}, {110.0, {9.0}}});
    b.inflow_temp = ramp({{100.0, {14.0}}, {110.0, {14.0}}});
    b.outflow = ramp({{100.0, {9.0}}, {101.9, {9.0}}, {102.0, {0.2}}, {110.0, {0.2}}});
    d.segments.resize(12);
    for (int i = 2; i <= 11; ++i) {
        std::vector<double> w(12, 0.0);
        const int kb = i == 6 ? 6 : std::min(11, i + 2);
        for (int k = 2; k <= kb; ++k) w[static_cast<std::size_t>(k - 1)] = 20.0 + 2.0 * (11 - k);
        d.segments[static_cast<std::size_t>(i - 1)].widths = w;
    }
    WaterBody& w = d.water_bodies[0];
    w.evaporation = ON;
    w.met = ramp({{100.0, {25.0, 10.0, 4.0, 1.0, 2.0}}, {110.0, {25.0, 10.0, 4.0, 1.0, 2.0}}});
    w.hydro_print[0] = ON;  // the limiting cell and its count
    w.snapshot = {ON, {100.0}, {0.1}, {2, 4, 6, 11}};
    w.spreadsheet = {ON, {100.0}, {0.1}, {4, 11}};
    w.profile = {ON, {100.0}, {0.2}, {4, 11}};
    d.time_series = {ON, {100.0}, {0.05}, {3, 11}, {1.0, 2.0}};
    return d;
}

// Runs A (the whole deck, restart files from day `day` on) in `a` and B (stopped on that day) in
// `bc`, and checks that both wrote the same restart file; leaves in `bc` the control file of C,
// which continues B from it.
void run_a_and_b(const Deck& deck, const fs::path& a, const fs::path& bc, double day = 21.0) {
    fs::create_directories(a);
    fs::create_directories(bc);
    deck.write(a);
    ASSERT_EQ(run_kx_in(a), 0) << slurp(a / "stderr.txt");

    // B and C read the input files of A; only their control files differ.
    const std::string restart_file = "rso" + std::to_string(static_cast<int>(day)) + ".opt";
    deck.write(bc);
    Deck b = deck;
    b.end_day = day;
    write_control_file(bc, b.control_file());
    ASSERT_EQ(run_kx_in(bc), 0) << slurp(bc / "stderr.txt");
    ASSERT_TRUE(fs::exists(bc / restart_file));
    EXPECT_TRUE(slurp(bc / restart_file) == slurp(a / restart_file)) << restart_file;

    Deck c = deck;
    c.restart.in_word = ON;
    c.file_names["restart file name"] = {restart_file};
    write_control_file(bc, c.control_file());
}

// A and B, then C in `bc`; every file (the console output and the files of `begun_afresh`
// aside) equals A's.
void expect_b_then_c_equals_a(const Deck& deck, const fs::path& a, const fs::path& bc,
                              double day = 21.0,
                              const std::set<std::string>& begun_afresh = {}) {
    run_a_and_b(deck, a, bc, day);
    ASSERT_EQ(run_kx_in(bc), 0) << slurp(bc / "stderr.txt");
    const std::set<std::string> written_by_a = files_of(a);
    EXPECT_EQ(files_of(bc), written_by_a);
    for (const std::string& name : written_by_a) {
        if (name == "kx_con.npt" || name == "stdout.txt" || name == "stderr.txt") continue;
        if (begun_afresh.count(name)) continue;
        const std::string got = masked(slurp(bc / name));
        const std::string want = masked(slurp(a / name));
        if (got == want) continue;
        const auto g = lines_of(got);
        const auto w = lines_of(want);
        std::size_t k = 0;
        while (k < g.size() && k < w.size() && g[k] == w[k]) ++k;
        ADD_FAILURE() << name << " differs from record " << k + 1 << ":\n  "
                      << (k < g.size() ? g[k] : "(end)") << "\nwhere the uninterrupted run has\n  "
                      << (k < w.size() ? w[k] : "(end)");
    }
}

// The decks of the continuation check, each with the variable that names a folder to keep it in.
struct ContinuationCase {
    const char* name;
    Deck (*deck)();
    const char* keep_variable;
};

class RestartContinuationOf : public ::testing::TestWithParam<ContinuationCase> {};

TEST_P(RestartContinuationOf, b_then_c_writes_every_file_of_the_uninterrupted_run) {
    ScratchDir scratch;
    Deck deck = GetParam().deck();
    deck.restart = {ON, {21.0}, {1.0}, OFF};
    if (const char* keep = std::getenv(GetParam().keep_variable)) deck.write(keep);
    expect_b_then_c_equals_a(deck, scratch.path() / "a", scratch.path() / "bc");
    for (const char* later : {"rso21.opt", "rso22.opt", "rso23.opt"})
        EXPECT_TRUE(fs::exists(scratch.path() / "a" / later)) << later;
}

INSTANTIATE_TEST_SUITE_P(
    Decks, RestartContinuationOf,
    ::testing::Values(ContinuationCase{"plain", continuation_deck, "KX_RESTART_DECK"},
                      ContinuationCase{"with_structures", structures_deck,
                                       "KX_RESTART_STRUCTURES_DECK"}),
    [](const auto& info) { return std::string(info.param.name); });


// A restart on a fractional day, between the loss of head segments and their return, with steps
// that a cell limits and steps that it does not: the snapshot's limiting cell, its count, the
// run statistics' active cells and the evaporation that a segment outside its branch keeps are
// carried, and every file equals the uninterrupted run's.
TEST(RestartContinuation, a_drawdown_that_loses_and_regains_head_segments_on_a_fractional_day) {
    ScratchDir scratch;
    Deck deck = drawdown_and_refill_deck();
    deck.restart = {ON, {101.45}, {1.0}, OFF};
    if (const char* keep = std::getenv("KX_RESTART_DRAWDOWN_DECK")) deck.write(keep);
    const fs::path a = scratch.path() / "a";
    expect_b_then_c_equals_a(deck, a, scratch.path() / "bc", 101.45);
    // The deck does what the check relies on: segments leave the branch before the restart and
    // come back after it; steps are limited by a cell and by the window.
    const std::string snp = slurp(a / "snp_wb1.opt");
    const std::size_t removed = snp.find("Subtract segments");
    const std::size_t restart_day = snp.find("[JDAY] =       101 days 12.");
    ASSERT_NE(removed, std::string::npos);
    ASSERT_NE(restart_day, std::string::npos);
    EXPECT_LT(removed, restart_day);
    EXPECT_NE(snp.find("Add segments", restart_day), std::string::npos);
}

// A lake at rest under an ice cover, the lake of the freezing test shortened to four days: one
// branch of five 1 km segments, no flows, 0.5 deg C under air at -15 deg C with a steady wind in
// the polar night (latitude 75 north); the ice forms on the first day. `ice_method` "  DETAIL"
// is the detailed heat balance of the ice, under which the wind exerts no stress on the water;
// "     OFF" the simple growth formula, which takes the equilibrium temperature and exchange
// coefficient of each segment's last open-water step.
Deck ice_covered_lake(const std::string& ice_method) {
    Deck d = freezing_lake_deck(320.0, 324.0, 103.8, 4.0);  // 0.2 m below the top of layer 2
    WaterBody& w = d.water_bodies[0];
    w.ice_method = ice_method;
    w.snapshot = {ON, {320.0}, {0.5}, {2, 4}};
    d.time_series = {ON, {320.0}, {1e-4}, {4, 4}, {0.0, -3.0}};
    d.restart = {ON, {322.5}, {1.0}, OFF};
    return d;
}

// Beside the covered lake of the detailed ice balance, a lake of its own (water body 1) that no
// ice computation covers, at 8 deg C, whose evaporation wind function has the exponent 1.5. Its
// equilibrium temperature takes the unit multiplier of the wind term from the last equilibrium
// with an exponent of 1 or 2, which the covered lake computed before its ice formed.
Deck open_lake_beside_a_covered_one() {
    Deck d = ice_covered_lake("  DETAIL");
    d.dimensions.segment_count = 14;
    d.segments.resize(14);
    for (SegmentGeometry& g : d.segments) g.elws = 103.8;
    d.branches.resize(2);
    d.branches[1] = d.branches[0];
    d.branches[1].up_segment = 9;
    d.branches[1].down_segment = 13;
    d.water_bodies.resize(2);
    WaterBody& covered = d.water_bodies[1];
    covered = d.water_bodies[0];
    covered.first_branch = covered.last_branch = covered.downstream_branch = 2;
    covered.snapshot.segments = {11};
    WaterBody& open = d.water_bodies[0];
    open.ice_calc = OFF;
    open.initial_temp = 8.0;
    open.evap_wind_exp = 1.5;
    // The covered lake's surface cell first (the ice check reads the first series).
    d.time_series.segments = {11, 4};
    d.time_series.depths = {0.0, 0.0};
    return d;
}

// The drawdown and refill of the wedge-shaped reservoir in the polar night, frozen over: the
// head segments leave the branch under their ice and come back (the ice they had is gone, the
// wind factor that it set stays with them), and segments in the branch stay covered.
Deck frozen_drawdown_and_refill() {
    Deck d = drawdown_and_refill_deck();
    d.branches[0].inflow_temp = ramp({{100.0, {0.3}}, {110.0, {0.3}}});
    WaterBody& w = d.water_bodies[0];
    w.latitude = 75.0;
    w.initial_temp = 0.3;
    w.ice_calc = ON;
    w.ice_form_temp = 1.0;
    w.met = ramp({{100.0, {-25.0, -30.0, 4.0, 1.0, 2.0}}, {110.0, {-25.0, -30.0, 4.0, 1.0, 2.0}}});
    d.time_series.segments = {6, 3};  // a segment that stays in the branch first
    d.restart = {ON, {101.45}, {1.0}, OFF};
    return d;
}

struct IceCase {
    const char* name;
    Deck (*deck)();
    double day;  // of the restart
    friend void PrintTo(const IceCase& c, std::ostream* os) { *os << c.name; }
};

class RestartUnderIce : public ::testing::TestWithParam<IceCase> {};

// A restart while the ice covers the lake, on a fractional day: the wind factor that the ice
// set, the exchange of the last open-water step and the wind multiplier of the heat exchange
// are carried, so the covered lake stays at rest and its ice grows as in the uninterrupted run,
// and every file equals that run's.
TEST_P(RestartUnderIce, continues_the_ice_cover_and_the_lake_at_rest_exactly) {
    ScratchDir scratch;
    const Deck deck = GetParam().deck();
    if (const char* keep = std::getenv("KX_RESTART_ICE_DECK")) deck.write(keep);
    const fs::path a = scratch.path() / "a";
    const double day = GetParam().day;
    expect_b_then_c_equals_a(deck, a, scratch.path() / "bc", day);
    // The deck does what the check relies on: the surface cell of the first series is covered
    // at the restart point (the ice thickness is the last column of the time series).
    char day_field[16];
    std::snprintf(day_field, sizeof day_field, "%10.3f", day);
    bool covered = false;
    for (const std::string& line : lines_of(slurp(a / "tsr_1.opt")))
        if (line.starts_with(day_field) && line.size() >= 110)
            covered = std::stod(line.substr(100, 10)) > 0.05;
    EXPECT_TRUE(covered) << "no ice of 0.05 m at day " << day;
}

INSTANTIATE_TEST_SUITE_P(
    IceMethods, RestartUnderIce,
    ::testing::Values(
        IceCase{"detailed", [] { return ice_covered_lake("  DETAIL"); }, 322.5},
        IceCase{"simple", [] { return ice_covered_lake("     OFF"); }, 322.5},
        IceCase{"open_lake_beside_a_covered_one", open_lake_beside_a_covered_one, 322.5},
        IceCase{"frozen_drawdown_and_refill", frozen_drawdown_and_refill, 101.45}),
    [](const auto& info) { return std::string(info.param.name); });

// The freezing lake under a light wind for forty days, restarted on a fractional day under its
// ice. Without flows its volume sums stay 0, so the snapshot's percent lines repeat the last
// percent computed, which the run so far set: the percents are carried. (The surface at the top
// of layer 2 gives a warning, and the warning file is begun afresh by a restarted run.)
TEST(RestartContinuation, the_snapshot_percents_that_a_balance_without_change_repeats) {
    ScratchDir scratch;
    Deck d = freezing_lake_deck(320.0, 360.0, 104.0, 2.0);
    d.water_bodies[0].snapshot = {ON, {320.0}, {1.0}, {4}};
    d.restart = {ON, {340.45}, {1.0}, OFF};
    if (const char* keep = std::getenv("KX_RESTART_FREEZE_DECK")) d.write(keep);
    const fs::path a = scratch.path() / "a";
    expect_b_then_c_equals_a(d, a, scratch.path() / "bc", 340.45, {"kx.wrn"});
    // The deck does what the check relies on: a percent line of the branch that repeats -100.
    EXPECT_NE(slurp(a / "snp_wb1.opt").find("Percent error            = -0.10000000E+03 %"),
              std::string::npos);
}

// The continuation deck, writing a restart file every day from day 21, run as A in `a` and as B
// (to day 21) in `bc`, with C's control file written there.
void run_continuation_a_and_b(const fs::path& a, const fs::path& bc) {
    Deck deck = continuation_deck();
    deck.restart = {ON, {21.0}, {1.0}, OFF};
    run_a_and_b(deck, a, bc);
}

// A killed run leaves a last record without its newline; a restart file of an earlier version
// holds no lengths of the output files. Both are continued without a joined or lost record.
TEST(RestartContinuation, a_cut_last_record_and_a_file_of_the_twelve_records_alone) {
    ScratchDir scratch;
    const fs::path a = scratch.path() / "a";
    const fs::path bc = scratch.path() / "bc";
    run_continuation_a_and_b(a, bc);
    const std::string cut = "  21.125  300.00  10";  // a record cut short, no newline
    for (const char* name : {"tsr_1.opt", "spr_wb1.opt", "snp_wb1.opt"}) {
        std::ofstream(bc / name, std::ios::app | std::ios::binary) << cut;
    }

    // With the lengths of record 13 the files are cut back to the restart point.
    const fs::path again = scratch.path() / "again";
    fs::create_directories(again);
    fs::copy(bc, again, fs::copy_options::recursive);
    ASSERT_EQ(run_kx_in(again), 0) << slurp(again / "stderr.txt");
    for (const char* name : {"tsr_1.opt", "spr_wb1.opt", "snp_wb1.opt", "tsr_2.opt"})
        EXPECT_EQ(masked(slurp(again / name)), masked(slurp(a / name))) << name;

    // A file of the 12 records alone (a run of an earlier version wrote it) reads and starts.
    // Its 12 records hold what the 96 items of this grid call for.
    const std::string full = slurp(bc / "rso21.opt");
    const std::size_t L = 12, S = 15, B = 2, W = 1, C = 17, E = 1, F = 79;
    const std::size_t twelve = (6 + W) + (3 + 7 * W) + (9 + W) + (2 + 7 * W) +
                               (10 * B + C * B + 2 * W) + 15 * B + (4 * L * B + 2 * L * C * B) +
                               4 * S + (W + 3 * S) + 2 * S + 6 * L * S +
                               (4 * L * S + 4 * L * S * C + L * S * E + L * S * F);
    const std::string old = twelve_records_of(full, twelve);
    ASSERT_LT(old.size(), full.size());
    std::ofstream(bc / "rso21.opt", std::ios::binary | std::ios::trunc) << old;
    ASSERT_EQ(run_kx_in(bc), 0) << slurp(bc / "stderr.txt");

    // The time series goes on from the restart point: every record whole, the days rising, the
    // records of day 21 written by B kept and none written twice.
    const std::vector<std::string> got = lines_of(slurp(bc / "tsr_1.opt"));
    const std::vector<std::string> want = lines_of(slurp(a / "tsr_1.opt"));
    ASSERT_EQ(got.size(), want.size());
    double last_day = 0;
    for (std::size_t k = 12; k < got.size(); ++k) {
        EXPECT_EQ(got[k].size(), want[k].size()) << "record " << k + 1 << ": " << got[k];
        const double day = std::stod(got[k].substr(0, 10));
        EXPECT_GT(day, last_day) << "record " << k + 1;
        EXPECT_EQ(got[k].substr(0, 10), want[k].substr(0, 10)) << "record " << k + 1;
        last_day = day;
    }
    EXPECT_EQ(slurp(bc / "tsr_1.opt").find(cut), std::string::npos);
    EXPECT_EQ(slurp(bc / "spr_wb1.opt").find(cut), std::string::npos);

    // Every other output goes on by its days as well (its values differ, the state of record 13
    // being rebuilt): each snapshot, grid-change note and profile once, one report of the run's
    // end, and the outflow files with the earlier run's records and a record per interval.
    for (const std::string& name : files_of(a)) {
        if (!name.ends_with(".opt") || name.starts_with("rso")) continue;
        EXPECT_EQ(day_skeleton(name, slurp(bc / name)), day_skeleton(name, slurp(a / name)))
            << name;
    }
}

// The values of the continuation deck's restart file: records 1 to 12 hold `kTwelve` values; record
// 13 ends with the lengths of the output files (6 of the water body, 2 time series, 4 outflow
// files) and then its second part (6 counts, the wind multiplier of the heat exchange, the
// snapshot's last volume, energy and mass percents, and 15 values of each of the 15 segments).
constexpr std::size_t kL = 12, kS = 15, kB = 2, kW = 1, kC = 17, kE = 1, kF = 79;
constexpr std::size_t kTwelve = (6 + kW) + (3 + 7 * kW) + (9 + kW) + (2 + 7 * kW) +
                                (10 * kB + kC * kB + 2 * kW) + 15 * kB +
                                (4 * kL * kB + 2 * kL * kC * kB) + 4 * kS + (kW + 3 * kS) + 2 * kS +
                                6 * kL * kS +
                                (4 * kL * kS + 4 * kL * kS * kC + kL * kS * kE + kL * kS * kF);
constexpr std::size_t kSecondPart = 10 + 15 * kS;

// The restart file with its value at `index` (from the start, or from the end when negative)
// replaced by `value`; the lines keep their breaks.
std::string with_value(const std::string& text, long index, const std::string& value) {
    std::vector<std::pair<std::size_t, std::size_t>> tokens;  // offset, length
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = text.find_first_not_of(" \n", at);
        if (start == std::string::npos) break;
        const std::size_t end = text.find_first_of(" \n", start);
        tokens.push_back({start, end - start});
        at = end;
    }
    const std::size_t k = index >= 0 ? static_cast<std::size_t>(index)
                                     : tokens.size() - static_cast<std::size_t>(-index);
    std::string out = text;
    out.replace(tokens.at(k).first, tokens.at(k).second, value);
    return out;
}

// Index (from the end) of a length of record 13: kind 1..6 of the water body's files, the
// time-series files 7..8, the outflow files 9..12.
long length_index(int n) { return -static_cast<long>(kSecondPart + 12 - (n - 1)); }

std::map<std::string, std::string> outputs_of(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const std::string& name : files_of(dir))
        if (name.ends_with(".opt")) out[name] = slurp(dir / name);
    return out;
}

// A restart file that does not match the outputs it continues, or a restart that cannot
// position them, is refused before any output is changed: every file of the earlier run stays
// as it was, byte for byte, and the run ends with an input or output error naming the file, the
// record, the item and the value.
TEST(RestartContinuation, a_refused_restart_leaves_every_output_of_the_earlier_run_as_it_was) {
    ScratchDir scratch;
    const fs::path a = scratch.path() / "a";
    const fs::path b = scratch.path() / "b";
    run_continuation_a_and_b(a, b);
    const std::string rso = slurp(b / "rso21.opt");
    const auto size_of = [&](const char* name) {
        return std::to_string(fs::file_size(b / name));
    };
    // The length of the time series without its last two records (day 20.875 and the restart
    // day 21, whose printed day would allow either side).
    const std::string ts = slurp(b / "tsr_1.opt");
    const std::string records_short =
        std::to_string(ts.rfind('\n', ts.rfind('\n', ts.size() - 2) - 1) + 1);

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* record;  // nullptr: an output error
        std::string item, value;
    };
    auto rso_with = [&](long index, std::string value) {
        return [rso, index, value](const fs::path& dir) {
            std::ofstream(dir / "rso21.opt", std::ios::binary | std::ios::trunc)
                << with_value(rso, index, value);
        };
    };
    const std::string snp_beyond = std::to_string(fs::file_size(b / "snp_wb1.opt") + 100);
    const std::string spr_inside = std::to_string(fs::file_size(b / "spr_wb1.opt") - 7);
    const std::vector<Case> cases = {
        {"a snapshot length beyond the file", rso_with(length_index(1), snp_beyond),
         "restart record 13", "OUTPUT_FILE_LENGTH(1,1)", snp_beyond},
        {"a negative time-series length", rso_with(length_index(7), "-5"), "restart record 13",
         "TIME_SERIES_FILE_LENGTH(1)", "-5"},
        {"a spreadsheet length inside a record", rso_with(length_index(5), spr_inside),
         "restart record 13", "OUTPUT_FILE_LENGTH(5,1)", spr_inside},
        {"a time-series length that drops a record before the restart day",
         rso_with(length_index(7), records_short), "restart record 13",
         "TIME_SERIES_FILE_LENGTH(1)", records_short},
        {"an outflow file rewritten by another run since",
         [&](const fs::path& dir) {
             std::ofstream(dir / "qwo_8.opt", std::ios::binary | std::ios::trunc)
                 << "Flow file for segment 8\n\n    JDAY     QWD\n  20.003    2.00\n";
         },
         "restart record 13", "OUTFLOW_FILE_LENGTH(1,1)", size_of("qwo_8.opt")},
        {"an outflow-file date index of -7", rso_with(kTwelve, "-7"), "restart record 13",
         "OUTFLOW_FILE_DATE_INDEX", "-7"},
        {"an outflow-file date index past its one date", rso_with(kTwelve, "2"),
         "restart record 13", "OUTFLOW_FILE_DATE_INDEX", "2"},
        {"a limiting cell at segment 99", rso_with(5, "99"), "restart record 1", "ILIM", "99"},
        {"a year of -1", rso_with(18, "-1"), "restart record 3", "YEAR", "-1"},
        {"a negative step count", rso_with(0, "-1"), "restart record 1", "NIT", "-1"},
        {"the last step's limiting cell outside the grid", rso_with(-static_cast<long>(kSecondPart) + 1, "99"),
         "restart record 13", "ILOC", "99"},
        {"a snapshot mass percent that is not a number",
         rso_with(-static_cast<long>(kSecondPart) + 9, "NaN"), "restart record 13",
         "SNAPSHOT_MASS_PERCENT", "NaN"},
        // A file that the restart must position is missing: the files positioned before it are
        // not cut.
        {"a time-series file deleted", [](const fs::path& dir) { fs::remove(dir / "tsr_2.opt"); },
         nullptr, "tsr_2.opt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = scratch.path() / "c";
        fs::remove_all(dir);
        fs::copy(b, dir, fs::copy_options::recursive);
        c.damage(dir);
        const auto before = outputs_of(dir);
        EXPECT_EQ(run_kx_in(dir), 2);
        const std::string message = slurp(dir / "stdout.txt") + slurp(dir / "stderr.txt");
        if (c.record) {
            EXPECT_NE(message.find("rso21.opt"), std::string::npos) << message;
            EXPECT_NE(message.find(c.record), std::string::npos) << message;
            EXPECT_NE(message.find("\"" + c.item + "\""), std::string::npos) << message;
            EXPECT_NE(message.find("\"" + c.value + "\""), std::string::npos) << message;
        } else {
            EXPECT_NE(message.find(c.item), std::string::npos) << message;
        }
        const auto after = outputs_of(dir);
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, text] : before)
            EXPECT_TRUE(after.count(name) && after.at(name) == text) << name << " was changed";
    }
}

}  // namespace
}  // namespace kx::test
