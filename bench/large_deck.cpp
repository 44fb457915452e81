// Writes the larger benchmark deck: one branch of 200 segments and 60 layers of 1 m with an inflow
// at its head and an outlet at the dam, ten constituents (dissolved solids, a generic constituent,
// one suspended-solids group, phosphate, ammonium, nitrate, labile DOM and POM, one algal group,
// dissolved oxygen), the ULTIMATE scheme, and a snapshot whose run statistics give the cell and
// step counts.
//
// usage: large_deck DIR [END_DAY]   (the run starts on day 100; END_DAY defaults to 104)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/deck_builder.hpp"

int main(int argc, char** argv) {
    using namespace kx::test;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [END_DAY]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    Deck d;
    d.title = {"Benchmark deck: one branch of 200 segments and 60 layers, ten constituents"};
    d.layer_count = 63;
    d.start_day = 100.0;
    d.end_day = argc > 2 ? std::atof(argv[2]) : 104.0;
    d.generic_count = 1;
    d.solids_group_count = 1;
    d.algal_group_count = 1;
    d.branches[0].up_segment = 2;
    d.branches[0].down_segment = 201;
    d.branches[0].outlets = {{ON, 2, 62, "    LINE", 130.0, 20.0}};
    d.branches[0].inflow = {{d.start_day, {20.0}}, {d.end_day + 1.0, {20.0}}, {d.end_day + 2.0, {20.0}}};
    d.branches[0].outflow = d.branches[0].inflow;
    d.branches[0].inflow_temp = {{d.start_day, {8.0}}, {d.end_day + 2.0, {8.0}}};
    d.water_bodies[0].wind_off = OFF;
    d.water_bodies[0].met = {{d.start_day, {15.0, 8.0, 3.0, 1.0, 5.0}},
                             {d.start_day + 0.5, {22.0, 10.0, 5.0, 2.0, 3.0}},
                             {d.end_day + 1.0, {15.0, 8.0, 3.0, 1.0, 5.0}},
                             {d.end_day + 2.0, {15.0, 8.0, 3.0, 1.0, 5.0}}};
    d.constituent_control.constituents = ON;
    double c0 = 0.5;
    for (const char* c : {"TDS", "GEN1", "ISS1", "PO4", "NH4", "NO3", "LDOM", "LPOM", "ALG1", "DO"}) {
        ConstituentSettings& s = d.constituent(c);
        s.active = ON;
        s.inflow = ON;
        s.output = ON;
        s.initial = c0;
        s.concentration = c0 * 2.0;
        c0 += 0.5;
    }
    d.constituent("DO").initial = 9.0;
    d.constituent("DO").concentration = 10.0;
    d.water_bodies[0].derived_print[7] = ON;   // TN
    d.water_bodies[0].derived_print[11] = ON;  // TP
    d.water_bodies[0].snapshot = {ON, {d.start_day}, {5.0}, {2, 50, 100, 150, 201}};
    d.time_series = {ON, {d.start_day}, {0.125}, {100, 201}, {1.0, 1.0}};
    d.write(dir);
    return 0;
}
