// A whole run of a reservoir drawn down until its head segments leave the branch and filled again
// until they come back, with algae and every derived constituent printed: while a segment is out
// of its branch, the accumulated derived values (net algal production, chlorophyll a, total
// algae, total suspended solids) of its cells print 0 in the spreadsheet, profile and
// time-series files, and they are computed again once it is back. A run restarted while the
// segments are out prints the same derived values as the uninterrupted run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/deck_builder.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"

namespace kx::test {
namespace {

// Ten branch segments whose bottom deepens from layer 4 at the head to layer 11 at the dam (1 m
// layers). The outlet draws 3 m3/s against an inflow of 0.5 m3/s for four days, then nothing
// while 6 m3/s flow in: the surface falls three layers, the head segments 2 and 3, left with
// fewer than the two layers the branch asks for, leave it one after the other and come back as
// the surface rises again. Algae grow in water with nutrients and suspended solids;
// every derived constituent is printed.
Deck drawdown_and_refill() {
    Deck d;
    d.layer_count = 12;
    d.start_day = 100.0;
    d.end_day = 110.0;
    d.year = 2001;
    Branch& b = d.branches[0];
    b.up_segment = 2;
    b.down_segment = 11;
    b.min_layers = 2;
    b.outlets = {{ON, 2, 11, "    LINE", 101.0, 10.0}};
    b.inflow = {{100.0, {0.5}}, {104.0, {0.5}}, {104.01, {6.0}}, {200.0, {6.0}}};
    b.inflow_temp = {{100.0, {14.0}}, {200.0, {14.0}}};
    b.outflow = {{100.0, {3.0}}, {104.0, {3.0}}, {104.01, {0.0}}, {200.0, {0.0}}};
    b.inflow_interp = OFF;
    d.segments.resize(12);
    for (int i = 2; i <= 11; ++i) {
        std::vector<double> w(12, 0.0);
        for (int k = 2; k <= std::min(11, i + 2); ++k) w[static_cast<std::size_t>(k - 1)] = 20.0 + 2.0 * (11 - k);
        d.segments[static_cast<std::size_t>(i - 1)].widths = w;
    }
    WaterBody& w = d.water_bodies[0];
    w.snapshot = {ON, {100.0}, {0.25}, {2, 3, 11}};
    w.profile = {ON, {100.0}, {0.25}, {2, 11}};
    w.spreadsheet = {ON, {100.0}, {0.25}, {2, 3, 11}};
    w.derived_print = std::vector<std::string>(23, ON);

    d.algal_group_count = 1;
    d.solids_group_count = 1;
    d.constituent_control.constituents = ON;
    for (const char* c : {"TDS", "ISS1", "PO4", "NH4", "NO3", "LDOM", "LPOM", "RDOM", "RPOM", "ALG1", "DO"}) {
        ConstituentSettings& s = d.constituent(c);
        s.active = ON;
        s.output = ON;
        s.inflow = ON;
        s.initial = std::string(c) == "DO" ? 9.0 : 2.0;
        s.concentration = std::string(c) == "DO" ? 9.0 : 1.5;
    }
    d.time_series = {ON, {100.0}, {0.05}, {2, 11}, {0.0, 0.0}};
    return d;
}

// The days a segment is out of its branch: from the step that removes it to the step that adds
// it back, as the snapshot reports them.
struct Absence {
    int segment;
    double out, back;
};

std::vector<Absence> absences(const std::string& snapshot) {
    std::vector<Absence> found;
    std::istringstream in(snapshot);
    double day = 0.0;
    for (std::string line; std::getline(in, line);) {
        if (const auto at = line.find("Julian day ="); at != std::string::npos)
            day = std::stod(line.substr(at + 12));
        for (const bool removed : {true, false}) {
            const std::string what = removed ? "Subtract segments " : "Add segments ";
            const auto at = line.find(what);
            if (at == std::string::npos) continue;
            std::istringstream range(line.substr(at + what.size()));
            int first = 0, last = 0;
            std::string through;
            range >> first >> through >> last;
            for (int i = first; i <= last; ++i) {
                if (removed) found.push_back({i, day, 1e9});
                for (Absence& a : found)
                    if (!removed && a.segment == i && a.back == 1e9) a.back = day;
            }
        }
    }
    return found;
}

// One value that an output printed for a cell of a segment, by the short name of its plane.
struct Printed {
    std::string file, plane;
    int segment;
    double day;
    std::string text;
};

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

const std::vector<std::string> kPlanes = {"APR", "CHLA", "ATOT", "TOTSS"};

bool accumulated(const std::string& name) {
    for (const std::string& p : kPlanes)
        if (name == p) return true;
    return false;
}

// Spreadsheet records: the label ("APR, mg/l"), the day, the depth, then an elevation and a value
// (or "m" where the segment has no cell) per segment, 10 columns each.
void spreadsheet_values(const std::string& text, const std::vector<int>& segments, std::vector<Printed>& out) {
    for (const std::string& line : lines_of(text)) {
        const std::string label = trimmed(line.substr(0, line.find(',')));
        if (!accumulated(label) || line.size() < 58 + 20 * segments.size()) continue;
        const double day = std::stod(line.substr(38, 10));
        for (std::size_t j = 0; j < segments.size(); ++j) {
            const std::string value = trimmed(line.substr(68 + 20 * j, 10));
            if (value != "m") out.push_back({"spreadsheet", label, segments[j], day, value});
        }
    }
}

// Profile records: a line with the day (F8.3), then per plane and segment the short name and the
// cell count, followed by the values, 8 per line (an empty line for no cell).
void profile_values(const std::string& text, const std::vector<int>& segments, std::vector<Printed>& out) {
    const std::vector<std::string> lines = lines_of(text);
    double day = 0.0;
    std::size_t segment = 0;
    std::string last_name;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        static const std::regex day_line(" *[0-9]+\\.[0-9]{3} [A-Z][a-z]{2} .*");
        if (std::regex_match(line, day_line)) {
            day = std::stod(line.substr(0, 8));
            continue;
        }
        if (day == 0.0 || line.size() != 12) continue;
        const std::string name = trimmed(line.substr(0, 8));
        const int count = std::stoi(line.substr(8, 4));
        segment = name == last_name ? segment + 1 : 0;
        last_name = name;
        const std::size_t rows = count > 0 ? static_cast<std::size_t>(count + 7) / 8 : 1;
        if (accumulated(name) && segment < segments.size()) {
            for (int n = 0; n < count; ++n) {
                const std::string& row = lines[k + 1 + static_cast<std::size_t>(n / 8)];
                out.push_back({"profile", name, segments[segment], day, trimmed(row.substr(10 * (n % 8), 10))});
            }
        }
        k += rows;
    }
}

// Time-series records of the point at `segment`: 10-column fields under the heading line.
void time_series_values(const std::string& text, int segment, std::vector<Printed>& out) {
    std::vector<std::string> heading;
    for (const std::string& line : lines_of(text)) {
        if (heading.empty()) {
            if (line.find("JDAY") == std::string::npos) continue;
            for (std::size_t at = 0; at + 10 <= line.size(); at += 10) heading.push_back(trimmed(line.substr(at, 10)));
            continue;
        }
        const double day = std::stod(line.substr(0, 10));
        for (std::size_t j = 0; j < heading.size(); ++j)
            if (accumulated(heading[j]))
                out.push_back({"time series", heading[j], segment, day, trimmed(line.substr(10 * j, 10))});
    }
}

TEST(HeadSegmentsOut, derived_values_of_a_segment_out_of_its_branch_print_zero) {
    ScratchDir dir(ScratchDir::ChangeInto);
    const Deck deck = drawdown_and_refill();
    if (const char* keep = std::getenv("KX_REFILL_DECK")) deck.write(keep);
    deck.write(dir.path());
    ASSERT_EQ(run_kx_in(dir.path()), 0) << dir.read("stderr.txt");

    // Segment 2 leaves first and comes back last, segment 3 is out in between.
    const std::vector<Absence> gone = absences(dir.read("snp_wb1.opt"));
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0].segment, 2);
    EXPECT_EQ(gone[1].segment, 3);
    EXPECT_LT(gone[0].out, gone[1].out);
    EXPECT_LT(gone[1].back, gone[0].back);
    EXPECT_LT(gone[0].back, deck.end_day - 1.0);

    std::vector<Printed> printed;
    spreadsheet_values(dir.read("spr_wb1.opt"), {2, 3, 11}, printed);
    profile_values(dir.read("prf_wb1.opt"), {2, 11}, printed);
    time_series_values(dir.read("tsr_1.opt"), 2, printed);

    // While a segment is out (after the step that removed it, up to the step that brings it
    // back), every cell it prints holds 0 in the four planes; a day after it is back they hold
    // values again. Each output and plane has cells of both kinds.
    struct Tally {
        int out = 0, stale = 0, back = 0;
        std::string first_stale;
    };
    std::map<std::string, Tally> seen;  // by output and plane
    for (const Printed& p : printed) {
        for (const Absence& a : gone) {
            if (p.segment != a.segment) continue;
            Tally& t = seen[p.file + " " + p.plane];
            const double value = std::stod(p.text);
            if (p.day > a.out && p.day < a.back) {
                ++t.out;
                if (value != 0.0 && t.stale++ == 0)
                    t.first_stale = p.text + " in segment " + std::to_string(p.segment) + " on day " + std::to_string(p.day);
            } else if (p.day > a.back + 1.0 && value != 0.0) {
                ++t.back;
            }
        }
    }
    for (const std::string file : {"spreadsheet", "profile", "time series"})
        for (const std::string& plane : kPlanes) {
            SCOPED_TRACE(file + " " + plane);
            const Tally& t = seen[file + " " + plane];
            EXPECT_GT(t.out, 0);
            EXPECT_EQ(t.stale, 0) << "of " << t.out << ", first " << t.first_stale;
            EXPECT_GT(t.back, 0);
        }
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The run banner of a restarted run says so, with its own clock time.
std::string masked(const std::string& text) {
    static const std::regex banner("(Model run at|Model restarted at) [0-9:]{8} on [0-9/]{8} *");
    return std::regex_replace(text, banner, "<banner>");
}

// The time-series records from the first constituent's column on (the concentrations and the
// derived values), the heading lines aside.
std::vector<std::string> time_series_concentrations(const std::string& text) {
    std::vector<std::string> rows;
    for (const std::string& line : lines_of(text))
        if (line.size() > 100 && line.find("JDAY") == std::string::npos && line.find("Model ") == std::string::npos)
            rows.push_back(line.substr(0, 10) + line.substr(100));
    return rows;
}

// A run stopped on day 104, when both head segments are out, and continued from its restart
// file prints the derived values of the uninterrupted run: the spreadsheet and profile files
// equal, and so do the concentrations and derived values of the time series.
TEST(HeadSegmentsOut, a_run_restarted_while_they_are_out_prints_the_derived_values_of_the_uninterrupted_run) {
    namespace fs = std::filesystem;
    ScratchDir scratch;
    const fs::path a = scratch.path() / "a";
    const fs::path bc = scratch.path() / "bc";
    fs::create_directories(a);
    fs::create_directories(bc);
    Deck deck = drawdown_and_refill();
    deck.restart = {ON, {104.0}, {1.0}, OFF};
    deck.write(a);
    ASSERT_EQ(run_kx_in(a), 0) << slurp(a / "stderr.txt");

    deck.write(bc);
    Deck b = deck;
    b.end_day = 104.0;
    write_control_file(bc, b.control_file());
    ASSERT_EQ(run_kx_in(bc), 0) << slurp(bc / "stderr.txt");
    Deck c = deck;
    c.restart.in_word = ON;
    c.file_names["restart file name"] = {"rso104.opt"};
    write_control_file(bc, c.control_file());
    ASSERT_EQ(run_kx_in(bc), 0) << slurp(bc / "stderr.txt");

    // Both segments are out at the restart point.
    const std::vector<Absence> gone = absences(slurp(a / "snp_wb1.opt"));
    ASSERT_EQ(gone.size(), 2u);
    for (const Absence& g : gone) EXPECT_TRUE(g.out < 104.0 && 104.0 < g.back) << "segment " << g.segment;

    const auto expect_same_records = [](const std::vector<std::string>& got, const std::vector<std::string>& want,
                                        const char* name) {
        ASSERT_EQ(got.size(), want.size()) << name;
        for (std::size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], want[k]) << name << " record " << k + 1;
    };
    for (const char* name : {"spr_wb1.opt", "prf_wb1.opt"})
        expect_same_records(lines_of(masked(slurp(bc / name))), lines_of(masked(slurp(a / name))), name);
    for (const char* name : {"tsr_1.opt", "tsr_2.opt"})
        expect_same_records(time_series_concentrations(slurp(bc / name)), time_series_concentrations(slurp(a / name)),
                            name);
}

}  // namespace
}  // namespace kx::test
