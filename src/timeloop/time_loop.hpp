// The time loop: the spine of a run, entered once after the initial state and the output files.
// Each pass takes one step of DLT seconds in a fixed order: the inputs are brought up to date and
// the step is cut to end just past the next input record; then, from the retry point, the
// per-step sums are cleared, the boundary flows of the step are computed, the hydrodynamics run
// their two passes and the time-step control accepts the step or rejects it (a rejected step is
// computed again from the retry point with a shorter DLT and the same inputs); an accepted step is
// carried through heat and constituents and the grid adjustment, committed by the time advance,
// and the outputs that are due are written.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

struct Components;
class InputSeriesReader;

// Runs passes until the time advance has set END_OF_RUN; returns at the top of the next pass, so
// that the driver ends the run normally. A fatal end of a model check leaves by its exception.
void time_loop(Model& m, Components& c, UnitTable& units);

// ---- The steps of a pass, in their order (the loop calls them; tests call them alone) ----

// Input advance when JDAY has reached NEXT_INPUT_UPDATE_DAY, then the interpolation to JDAY, then
// the cut of DLT to the next input record (limit_step_to_next_input).
void update_inputs(Model& m, InputSeriesReader& inputs);

// SECONDS_TO_INPUT_UPDATE from NEXT_INPUT_UPDATE_DAY; DLT := min(DLT, that + 1 s); DLT_STEP_START
// := DLT; PREVIOUS_DLT := DLT unless the cut made DLT end just past the record.
void limit_step_to_next_input(Model& m);

// The retry point: the received-inflow sums of every branch cleared, and the junction terms down to
// the bottom layer of every column (no junction term lies below it).
// CELL_VOLUME_SOURCE is not cleared here (the rejection and the time advance clear it).
void reset_step_sums(Model& m);

// Outlet structures, two-ended structures (with the switches prepared in `c`), surface and
// lateral sources of the step; the pipe warnings go to the units of `units`.
void boundary_flows(Model& m, Components& c, UnitTable& units);

// Hydrodynamic pass one (head boundaries, densities with pressure and wind stress, eddy
// viscosity, momentum terms) and pass two (water-surface equation and velocities), each per water
// body and branch. The water-surface warning goes to "kx.wrn" in `units`.
void hydrodynamics(Model& m, Components& c, UnitTable& units);

}  // namespace kx
