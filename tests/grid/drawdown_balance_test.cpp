// A wedge-shaped reservoir drawn down until its head segments fall dry, on a flat branch and on
// a sloping one: layers are removed and head segments leave the branch, and every water, energy
// and mass balance of the snapshot stays closed for the whole run.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/deck_builder.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

struct Drawdown {
    const char* name;
    double slope;
    int min_layers;  // of a segment that stays in the branch
};
void PrintTo(const Drawdown& c, std::ostream* os) { *os << c.name; }

// Ten branch segments whose bottom layer deepens from layer 4 at the head to layer 11 at the dam
// (1 m layers), with a sill at segment 6; the outlet draws 3 m3/s against an inflow of 0.5 m3/s
// for six and a half days, then as much as flows in. The surface falls about six layers, the
// head segments dry out one after the other and, on the sloping branch, bottoms are lowered
// under the falling surface and raised again when it rises.
Deck wedge_drawdown(const Drawdown& c) {
    Deck d;
    d.layer_count = 12;
    d.start_day = 100.0;
    d.end_day = 108.0;
    Branch& b = d.branches[0];
    b.up_segment = 2;
    b.down_segment = 11;
    b.slope = c.slope;
    b.min_layers = c.min_layers;
    b.outlets = {{ON, 2, 11, "    LINE", 101.0, 10.0}};
    b.inflow = {{100.0, {0.5}}, {200.0, {0.5}}};
    b.inflow_temp = {{100.0, {14.0}}, {200.0, {14.0}}};
    b.outflow = {{100.0, {3.0}}, {106.5, {3.0}}, {106.51, {0.5}}, {200.0, {0.5}}};
    b.inflow_interp = OFF;
    d.segments.resize(12);
    for (int i = 2; i <= 11; ++i) {
        std::vector<double> w(12, 0.0);
        const int kb = i == 6 ? 6 : std::min(11, i + 2);  // a sill at segment 6
        for (int k = 2; k <= kb; ++k) w[static_cast<std::size_t>(k - 1)] = 20.0 + 2.0 * (11 - k);
        d.segments[static_cast<std::size_t>(i - 1)].widths = w;
    }
    WaterBody& w = d.water_bodies[0];
    w.volume_balance = ON;
    w.energy_balance = ON;
    w.mass_balance = ON;
    w.snapshot = {ON, {100.0}, {0.25}, {2, 6, 11}};
    d.generic_count = 1;
    d.generics = {GenericConstituent{1.024, 0.0, 0.1, 0.0}};
    d.constituent_control.constituents = ON;
    for (const char* c : {"TDS", "GEN1"}) {
        d.constituent(c).active = ON;
        d.constituent(c).inflow = ON;
        d.constituent(c).initial = 3.0;
        d.constituent(c).concentration = 1.0;
    }
    return d;
}

// Every "Percent error" of the snapshot, in file order.
std::vector<double> percent_errors(const std::string& snapshot) {
    std::vector<double> v;
    std::istringstream in(snapshot);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("Percent error");
        if (at == std::string::npos) continue;
        v.push_back(std::stod(line.substr(line.find('=', at) + 1)));
    }
    return v;
}

class WedgeDrawdown : public ::testing::TestWithParam<Drawdown> {};

TEST_P(WedgeDrawdown, removes_head_segments_and_keeps_every_balance_closed) {
    ScratchDir dir(ScratchDir::ChangeInto);
    wedge_drawdown(GetParam()).write(dir.path());
    const int status = run_kx_in(dir.path());
    ASSERT_EQ(status, 0) << dir.read("stderr.txt");
    const std::string snp = dir.read("snp_wb1.opt");
    // Three layers go and the head segments down to segment 4 at least leave the branch.
    EXPECT_NE(snp.find("Subtract layer 5"), std::string::npos);
    EXPECT_NE(snp.find("Subtract segments 4"), std::string::npos);
    const std::vector<double> errors = percent_errors(snp);
    ASSERT_GT(errors.size(), 100u);
    double worst = 0.0;
    for (double e : errors) worst = std::max(worst, std::fabs(e));
    EXPECT_LE(worst, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(FlatAndSloping, WedgeDrawdown,
                         ::testing::Values(Drawdown{"flat", 0.0, 1}, Drawdown{"sloping", 2e-4, 1},
                                           Drawdown{"flat_two_layers", 0.0, 2},
                                           Drawdown{"sloping_two_layers", 2e-4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx::test
