// Head boundaries: the first stage of hydrodynamic pass one for one branch. It fills the two
// boundary columns of the branch (the segment before its current first segment and the one after
// its last) with the temperature, concentrations and, at head boundaries, the density that the
// boundary imposes, so that the terms reaching across a branch end find values there, and it sets
// the branch's upstream inflow QIN with its temperature TIN and concentrations CIN where the
// upstream end is a flow boundary.
#pragma once

#include "state/model.hpp"
#include "structures/water_body_coupling.hpp"

namespace kx {

// Works on the current branch: CURRENT_WB, CURRENT_BRANCH, CURRENT_SURFACE_LAYER (KT of the water
// body), CURRENT_FIRST_SEGMENT and CURRENT_LAST_SEGMENT set by the caller. Runs, as the branch's
// end switches ask, the upstream flow boundary (inflow files and outlet flow received from other
// branches, or a branch joined end to end), the downstream flow boundary, and the upstream and
// downstream head boundaries (internal, from a segment of this or another water body, or external,
// from the head profile files). Where the joined segment lies in another water body the
// boundary column is filled by `coupling`. Writes T2, TEMPERATURE and the concentration levels of
// the boundary columns for the active constituents, CELL_DENSITY of head columns, and QIN, TIN,
// CIN of the branch; leaves them as they were where a case does not set them.
void head_boundaries(Model& m, WaterBodyCoupling& coupling);

}  // namespace kx
