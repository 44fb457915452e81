// Whole runs of decks that exercise the main features together: constituents with their kinetics,
// every kind of structure between segments (under every vertical eddy-viscosity formulation), a
// head boundary, and two water bodies joined by a branch. Each deck must run to its normal end.
// With KX_FEATURE_DECKS_DIR set, the decks are also written into sub-folders of that directory,
// so that two builds can be run on them and their outputs compared (bench/compare_outputs.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/deck_builder.hpp"
#include "support/kx_run.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

// Turns on the output files of water body `wb` on the run's start day.
void print_everything(Deck& d, int wb, std::vector<int> segments) {
    WaterBody& w = d.water_bodies[static_cast<std::size_t>(wb)];
    w.hydro_print = std::vector<std::string>(15, ON);
    w.snapshot = {ON, {d.start_day}, {0.25}, segments};
    w.profile = {ON, {d.start_day}, {0.25}, {segments.front()}};
    w.spreadsheet = {ON, {d.start_day}, {0.25}, segments};
    w.flux = {ON, {d.start_day}, {0.25}, {}};
    w.volume_balance = w.energy_balance = ON;
    w.mass_balance = d.constituent_control.constituents;
}

// One branch with inflow, a tributary, a withdrawal and an outlet, and a set of constituents
// with algae, organic matter, nutrients and oxygen, fed by the inflow and the tributary.
Deck constituents_deck() {
    Deck d;
    d.layer_count = 12;
    d.end_day = 102.0;
    d.algal_group_count = 1;
    d.bod_group_count = 1;
    d.branches[0].up_segment = 2;
    d.branches[0].down_segment = 9;
    d.branches[0].outlets = {{ON, 2, 11, "    LINE", 103.0, 10.0}};
    d.branches[0].inflow = {{100.0, {2.0}}, {101.0, {3.5}}, {103.0, {1.0}}};
    d.branches[0].inflow_temp = {{100.0, {12.0}}, {101.5, {16.0}}, {103.0, {9.0}}};
    d.tributaries = {{" DENSITY", ON, 4, 108.0, 101.0}};
    d.tributaries[0].flow = {{100.0, {0.5}}, {100.5, {1.5}}, {103.0, {0.2}}};
    d.withdrawals = {{ON, 6, 103.0, 2, 11}};
    d.withdrawal = {{100.0, {0.3}}, {103.0, {0.6}}};
    d.water_bodies[0].heat_exchange = "     OFF";
    d.water_bodies[0].met = {{100.0, {15.0, 8.0, 3.0, 1.2, 0.4}},
                             {100.75, {22.0, 10.0, 6.0, 5.8, 0.7}},
                             {103.0, {10.0, 5.0, 1.0, 0.3, 0.2}}};
    d.water_bodies[0].evaporation = ON;
    d.water_bodies[0].precipitation = ON;
    d.branches[0].precip = {{100.0, {1.0e-7}}, {103.0, {2.0e-7}}};
    d.constituent_control.constituents = ON;
    for (const char* c :
         {"TDS", "PO4", "NH4", "NO3", "LDOM", "LPOM", "CBOD1", "ALG1", "DO", "TIC", "ALK"}) {
        d.constituent(c).active = ON;
        d.constituent(c).output = ON;
        d.constituent(c).inflow = ON;
        d.constituent(c).tributary = ON;
        d.constituent(c).initial = 1.5;
        d.constituent(c).concentration = 2.5;
    }
    d.constituent("DO").initial = 8.0;
    d.constituent("TIC").initial = 12.0;
    d.constituent("ALK").initial = 40.0;
    d.water_bodies[0].flux_print = std::vector<std::string>(79, ON);
    d.water_bodies[0].derived_print = std::vector<std::string>(23, ON);
    print_everything(d, 0, {2, 5, 9});
    return d;
}

// One branch with a pipe, a spillway (with gas transfer of the oxygen), a gate driven by the gate
// file and a pump between its segments, an outlet, a withdrawal and an internal weir.
Deck structures_deck() {
    Deck d;
    d.layer_count = 12;
    d.end_day = 101.5;
    d.branches[0].up_segment = 2;
    d.branches[0].down_segment = 9;
    d.branches[0].outlets = {{ON, 2, 11, "   POINT", 102.0, 5.0}};
    d.branches[0].inflow = {{100.0, {4.0}}, {100.5, {9.0}}, {103.0, {2.0}}};
    d.pipes = {{3, 7}};
    d.pipes[0].up_invert = 101.0;
    d.pipes[0].down_invert = 100.0;
    d.spillways = {{4, 8}};
    d.spillways[0].crest = 104.5;
    d.gates = {{5, 9}};
    d.gates[0].crest = 102.5;
    d.gate = {{100.0, {0.5}}, {100.6, {1.5}}, {103.0, {0.2}}};
    d.pumps = {{6, 3}};
    d.pumps[0].on_elev = 104.0;
    d.pumps[0].off_elev = 102.0;
    d.internal_weirs = {{5, 2, 4}};
    d.spillways[0].gas = {ON, 1, 0.1, 0.2, 0.3};
    d.withdrawals = {{ON, 8, 102.0, 2, 11}};
    d.constituent_control.constituents = ON;
    d.constituent("DO").active = ON;
    d.constituent("DO").output = ON;
    d.constituent("DO").inflow = ON;
    d.constituent("DO").initial = 6.0;
    d.outflow_files = {ON, {d.start_day}, {0.25}, {8, 9}};
    d.windows[0].max_dlt = 3600.0;  // long steps, some of them rejected and taken again
    print_everything(d, 0, {3, 5, 7});
    return d;
}

// Two water bodies: branches 1 and 2 in the first (the second joins the first), branch 3 in the
// second, which the first branch flows into; a distributed tributary, structures across the
// water bodies and tributaries in each.
Deck two_water_bodies_deck() {
    Deck d;
    d.layer_count = 12;
    d.end_day = 101.5;
    d.dimensions.segment_count = 18;
    d.water_bodies.resize(2);
    d.water_bodies[0].first_branch = 1;
    d.water_bodies[0].last_branch = 2;
    d.water_bodies[0].downstream_branch = 1;
    d.water_bodies[1].first_branch = d.water_bodies[1].last_branch = 3;
    d.water_bodies[1].downstream_branch = 3;
    d.water_bodies[1].bottom_elevation = 99.0;
    d.water_bodies[1].initial_temp = 14.0;
    d.branches.resize(3);
    d.branches[0] = {2, 6, 0, 14, 0, 0, 1, 0.0};
    d.branches[1] = {9, 11, 0, 4, 0, 0, 1, 0.0};
    d.branches[2] = {14, 17, 6, 0, 0, 0, 1, 0.0};
    d.branches[0].inflow = {{100.0, {3.0}}, {101.0, {5.0}}, {103.0, {2.0}}};
    d.branches[1].inflow = {{100.0, {1.0}}, {103.0, {1.5}}};
    d.branches[2].outlets = {{ON, 2, 11, "    LINE", 103.0, 8.0}};
    d.branches[2].dist_trib = ON;
    d.branches[2].dist_trib_flow = {{100.0, {0.2}}, {103.0, {0.4}}};
    d.tributaries = {{" DENSITY", ON, 3, 0.0, 0.0}, {" SPECIFY", OFF, 15, 104.0, 101.0}};
    d.spillways = {{10, 4}};
    d.spillways[0].crest = 104.0;
    d.pumps = {{16, 5}};
    d.withdrawals = {{ON, 16, 102.0, 2, 11}};
    d.constituent_control.constituents = ON;
    for (const char* c : {"TDS", "DO"}) {
        d.constituent(c).active = ON;
        d.constituent(c).output = ON;
        d.constituent(c).inflow = ON;
        d.constituent(c).tributary = ON;
        d.constituent(c).dist_trib = ON;
        d.constituent(c).initial = 5.0;
    }
    print_everything(d, 0, {2, 4, 6});
    print_everything(d, 1, {14, 16});
    return d;
}

// One branch between an upstream inflow and a downstream head boundary that rises and falls,
// with the temperature and the constituents of the water that enters through the boundary.
Deck head_boundary_deck() {
    Deck d;
    d.layer_count = 12;
    d.end_day = 101.5;
    d.branches[0].up_segment = 2;
    d.branches[0].down_segment = 9;
    d.branches[0].down_join = -1;
    d.branches[0].inflow = {{100.0, {3.0}}, {103.0, {3.0}}};
    // The surface starts half a layer below the top of layer 2, at 109.5 m.
    d.branches[0].dn_head = {
        {100.0, {109.5}}, {100.5, {109.6}}, {101.0, {109.4}}, {103.0, {109.5}}};
    d.branches[0].dn_head_temp = {{100.0, {8.0}}, {101.0, {18.0}}, {103.0, {12.0}}};
    d.branches[0].dn_head_conc = {{100.0, {3.0, 9.0}}, {101.0, {6.0, 7.0}}, {103.0, {3.0, 8.0}}};
    d.constituent_control.constituents = ON;
    for (const char* c : {"TDS", "DO"}) {
        d.constituent(c).active = ON;
        d.constituent(c).output = ON;
        d.constituent(c).inflow = ON;
        d.constituent(c).initial = 4.0;
    }
    print_everything(d, 0, {2, 5, 9});
    return d;
}

TEST(FeatureDecks, each_deck_runs_to_its_normal_end) {
    std::vector<std::pair<std::string, Deck>> decks = {
        {"constituents", constituents_deck()},
        {"structures", structures_deck()},
        {"two_water_bodies", two_water_bodies_deck()},
        {"head_boundary", head_boundary_deck()}};
    // The structures deck under every other vertical eddy-viscosity formulation.
    for (const char* word : {"    NICK", "   PARAB", "     RNG", "      W2"}) {
        Deck d = structures_deck();
        d.water_bodies[0].eddy_viscosity = word;
        decks.emplace_back(
            "structures_" + std::string(word).substr(std::string(word).find_first_not_of(' ')), d);
    }
    const char* keep = std::getenv("KX_FEATURE_DECKS_DIR");
    for (const auto& [name, deck] : decks) {
        SCOPED_TRACE(name);
        if (keep) {
            const std::filesystem::path dir = std::filesystem::path(keep) / name;
            std::filesystem::create_directories(dir);
            deck.write(dir);
        }
        ScratchDir dir(ScratchDir::ChangeInto);
        deck.write(dir.path());
        EXPECT_EQ(run_kx_in(dir.path()), 0) << dir.read("stderr.txt");
        EXPECT_NE(dir.read("stdout.txt").find("Normal termination"), std::string::npos);
    }
}

}  // namespace
}  // namespace kx::test
