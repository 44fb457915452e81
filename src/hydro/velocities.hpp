// Horizontal and vertical velocities: the second stage of hydrodynamic pass two for one branch,
// run right after its water-surface equation. With the new surface it recomputes the pressure
// and its gradient, sets the velocities of the branch's end faces (upstream inflow by density or
// by area, outlet flow, heads), advances every interior face explicitly with the momentum terms
// of pass one, optionally treats the vertical viscosity implicitly, corrects every face so that
// the face flows match the solved surface and the sources, stores the flows through the head
// faces and derives the vertical velocities from the continuity of each cell.
#pragma once

#include "common/array.hpp"
#include "state/model.hpp"
#include "structures/water_body_coupling.hpp"

namespace kx {

// Works on the current branch (CURRENT_WB, CURRENT_BRANCH, CURRENT_SURFACE_LAYER,
// CURRENT_FIRST_SEGMENT, CURRENT_LAST_SEGMENT set by the caller); leaves CURRENT_SEGMENT at the
// branch's last segment and CURRENT_CONSTITUENT at the last suspended-solids position when the
// upstream inflow is placed by density.
void horizontal_vertical_velocities(Model& m, WaterBodyCoupling& coupling);

}  // namespace kx
