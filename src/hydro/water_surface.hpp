// Water-surface equation: the first stage of hydrodynamic pass two for one branch. The momentum
// balance with an implicit surface slope, put into the depth-integrated continuity of every
// column, gives one tridiagonal system in the surface deviations Z of the branch; it is swept
// once (Thomas algorithm, no pivoting) in the model's own per-segment arrays. The boundary
// columns then take their deviations, every column's surface layer follows the new surface, and
// the surface cells and faces are recomputed for the velocities, the heat and scalar step, the
// time-step control and the layer adjustment.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// Works on the current branch (CURRENT_WB, CURRENT_BRANCH, CURRENT_SURFACE_LAYER,
// CURRENT_FIRST_SEGMENT, CURRENT_LAST_SEGMENT set by the caller). Writes the once-per-run
// warning of a surface above layer 2 into "kx.wrn" (WARNING_FILE_UNIT of `units`).
void water_surface_equation(Model& m, UnitTable& units);

}  // namespace kx
