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

// Layer range that a half-volume fill gave.
struct FillRange {
    int top = 0;
    int bottom = 0;
};

// Places an inflow volume `volume` [m3] into column I from layer `start` (the uppermost layer at
// least as dense as the inflow): the layer and those above it up to KT each take at most half
// their volume, then the layers below the range down to KB, and whatever is still left is added
// to KT. The shares go into fraction(K, item) (cleared by the caller); returns the range.
FillRange fill_by_half_volumes(const Model& m, int I, int start, int KT, double volume,
                               Array<double, 2>& fraction, int item);

}  // namespace kx
