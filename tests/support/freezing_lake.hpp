// Test helper: the lake of the under-ice runs, a deck of its own for each run that uses it.
#pragma once

#include <cstddef>
#include <vector>

#include "support/deck_builder.hpp"

namespace kx::test {

// One branch of five 1 km segments with layers of 1 m, no flows and no heat from the sediment,
// at 0.5 deg C under air at -15 deg C (dew point -20 deg C) with a steady `wind` in the polar
// night (latitude 75 north: no sun), from `start` to `end` with the surface at `elws`; ice forms
// at 1 deg C, and the volume and energy balances are on. The outputs are the caller's.
inline Deck freezing_lake_deck(double start, double end, double elws, double wind) {
    Deck d;
    d.start_day = start;
    d.end_day = end;
    d.layer_count = 6;
    d.windows = {{start, 600.0, 0.9}};
    d.branches[0].inflow = {{start, {0.0}}, {end + 1.0, {0.0}}};
    d.segments.resize(static_cast<std::size_t>(d.segment_count()));
    for (SegmentGeometry& g : d.segments) g.elws = elws;
    WaterBody& w = d.water_bodies[0];
    w.latitude = 75.0;
    w.layer_thickness = std::vector<double>(6, 1.0);
    w.initial_temp = 0.5;
    w.sed_heat_exch_coef = 0.0;
    w.ice_calc = ON;
    w.ice_form_temp = 1.0;
    w.volume_balance = ON;
    w.energy_balance = ON;
    w.met = {{start, {-15.0, -20.0, wind, 1.0, 0.3}}, {end + 1.0, {-15.0, -20.0, wind, 1.0, 0.3}}};
    return d;
}

}  // namespace kx::test
