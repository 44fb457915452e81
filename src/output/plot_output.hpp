// Plot files of a water body at each of their output times.
//
// The velocity plot file gets five free-format records: the date with the surface layer and the
// upstream segments of the branches; the surface deviation of every segment of the water body;
// then, layer by layer from KT down and segment by segment, the layer top elevations, the
// horizontal and the vertical velocities.
//
// The block plot file gets the date, the surface layer and the tributary flows, temperatures and
// concentrations, then per branch its current upstream segment, its inflow and outflow and
// labelled blocks of areas, velocities, flows, surface deviations, temperatures, printed
// constituents, epiphyton and derived constituents.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// The velocity plot records of water body w (no switch or due test).
void write_velocity_plot(Model& m, UnitTable& units, int w);

// The block plot records of water body w (no switch or due test). CURRENT_BRANCH and
// CURRENT_SEGMENT are left at the last branch and segment written.
void write_block_plot(Model& m, UnitTable& units, int w);

}  // namespace kx
