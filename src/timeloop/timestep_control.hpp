// Time-step control: after the hydrodynamics of a pass, decides whether the step stands. A
// negative surface-layer thickness, or a step longer than the explicit stability limit of some
// cell, rejects the step: the step is shortened, the fields that the hydrodynamics overwrote are
// put back from the saved copies of the last accepted step, and the time loop computes the step
// again from its retry point. A negative thickness at the minimum step ends the run. The scan also
// records the cell that limits the step, for the snapshot's statistics.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

enum class StepVerdict { Accepted, Rejected };

// The whole control of one attempt: the scan by water body and branch, the acceptance test and,
// on a rejection, the shortened DLT and the restore of the saved arrays (with NV raised). The
// warnings go to "kx.wrn" (unit WARNING_FILE_UNIT of `units`). A negative thickness while DLT is
// not above MIN_DLT is the fatal end of an unstable water surface: its report goes to "kx.err"
// with CURRENT_WB and CURRENT_BRANCH set to the water body and branch being tested, and
// ModelFatalEnd leaves the time loop.
StepVerdict time_step_control(Model& m, UnitTable& units);

// The copies of an accepted step's state that a rejected step goes back to: Z, the horizontal and
// vertical velocities, the vertical viscosity, the surface layers of the segments,
// SURFACE_CELL_AUX, the surface spacings and face thicknesses, saved into SEGMENT_RESTART_REAL,
// SAVED_HORIZ_VELOCITY, SAVED_VERT_VELOCITY, SAVED_HYDRO_FIELD_6, SEGMENT_RESTART_INT,
// SAVED_SURFACE_CELL_AUX, SAVED_SURF_LOWER_SPACING and SAVED_SURF_FACE_THICK.
void save_step_start(Model& m);

// The restore of a rejected step alone: the old level of every field that the hydrodynamics of a
// pass overwrite, over the whole arrays, CELL_VOLUME_SOURCE and INTERNAL_SHEAR cleared,
// PREVIOUS_DLT := DLT, the scan's starting STABLE_DLT_LIMIT and, with pipes, the pipe tables
// saved before this pass's pipe flows. NV is not changed.
void restore_saved_step(Model& m);

}  // namespace kx
