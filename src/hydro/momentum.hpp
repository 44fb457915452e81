// Momentum terms and bottom friction: the last stage of hydrodynamic pass one for one branch.
// For every face between two columns of the branch it computes the longitudinal momentum balance
// of each layer (wind and viscous shear on the cell tops, bottom and side friction by Manning or
// Chezy, upwind advection along the branch and across the layer interfaces, dispersion, gravity
// along a sloping branch) and sums them, column by column, into the three per-segment terms of
// the water-surface equation that pass two solves.
#pragma once

#include "state/model.hpp"

namespace kx {

// Works on the current branch: CURRENT_WB, CURRENT_BRANCH, CURRENT_SURFACE_LAYER (KT of the water
// body), CURRENT_FIRST_SEGMENT and CURRENT_LAST_SEGMENT set by the caller; leaves
// CURRENT_SEGMENT one past the last interior face. Reads the densities, wind stress, pressure
// gradient and viscosity of the earlier stages of the pass; writes CELL_TOP_SHEAR,
// INTERNAL_SHEAR, MOMENTUM_ADVECTION_X, MOMENTUM_DISPERSION_X, MOMENTUM_ADVECTION_Z,
// SLOPE_GRAVITY_FORCE and WS_FACE_TERM, WS_VOLUME_TERM, WS_SEGMENT_TERM.
void momentum_terms(Model& m);

}  // namespace kx
