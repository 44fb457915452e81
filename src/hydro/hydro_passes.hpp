// The two hydrodynamic passes of a time step. Pass one runs, per water body and branch, the
// head boundaries, the densities with pressure and wind stress, the vertical eddy viscosity and
// the momentum terms; it leaves the three per-segment terms of the water-surface equation and
// the per-cell momentum terms of every branch. Pass two runs, per water body and branch, the
// water-surface equation of the branch and at once that branch's velocities. The time loop calls
// pass one after the structure flows and pass two right after it, before the time-step control;
// a rejected step runs both again.
#pragma once

#include "common/unit_table.hpp"
#include "hydro/eddy_viscosity.hpp"
#include "state/model.hpp"
#include "structures/water_body_coupling.hpp"

namespace kx {

// Sets CURRENT_WB, CURRENT_SURFACE_LAYER (KT of the water body), CURRENT_BRANCH,
// CURRENT_FIRST_SEGMENT and CURRENT_LAST_SEGMENT for every branch in turn and runs the stages of
// pass one on it. `coupling` carries the boundary columns and junction momentum of branches that
// join another water body; `formulation` is the eddy-viscosity formulation of each water body,
// resolved once from its option word by eddy_viscosity_formulations.
void hydrodynamic_pass_one(Model& m, WaterBodyCoupling& coupling,
                           const Array<EddyViscosityFormulation, 1>& formulation);

// The eddy-viscosity formulation of every water body, from its option word (once, at set-up).
Array<EddyViscosityFormulation, 1> eddy_viscosity_formulations(const Model& m);

// The same loops over the stages of pass two; leaves CURRENT_WB at 1. `units` holds "kx.wrn".
void hydrodynamic_pass_two(Model& m, UnitTable& units, WaterBodyCoupling& coupling);

}  // namespace kx
