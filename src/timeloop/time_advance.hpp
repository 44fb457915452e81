// Time advance: the commit of an accepted step at the end of a pass of the time loop. The new
// level becomes the old one (per-step sources cleared, the saved copies that a rejection restores
// refreshed, surface arrays, head-transfer volumes and concentrations carried over), then the clock
// moves on (step count, elapsed time, JDAY, the end-of-run flag, the next step, the time-step
// window, the whole-day counter, the ice season, the calendar and the kinetics-update switch).
// The outputs that follow in the same pass see the values set here.
#pragma once

#include "state/model.hpp"

namespace kx {

// The new time level becomes the old one: CELL_VOLUME_SOURCE cleared down to the bottom layer of
// every column, HEAT_SOURCE in the cells that the next temperature transport reads (layers KT to
// KB of every branch's segments), the saved
// step-start copies refreshed, TEMPERATURE := T2, the old surface arrays := the new ones; per
// water body and branch the surface elevation, spacings and face thicknesses of US-1..DS+1, the
// internal-head volumes, heat and mass of the step, the constituent levels (negative values held
// as 0 in CONSTITUENT_CONC, zooplankton floored at ZOO_MIN_CONC) and ELKT. Returns true when
// every new concentration that the commit reads (CONSTITUENT_CONC_NEW of every computed
// constituent in layers KT to KB of the columns US-1 to DS+1 of every branch) is finite: these
// hold all that the state check covers, so the check need not read them again.
bool new_level_becomes_old(Model& m);

// The clock of an accepted step of DLT seconds: NIT, ELAPSED_SECONDS, FLUX_SUM_TIME, JDAY, ELTMJD,
// END_OF_RUN, DLTAV, MINDLT and JDMIN, the time-step window, the next DLT and the starting
// STABLE_DLT_LIMIT of the next scan, DAY_OF_YEAR with the whole-day counter, ICE_SEASON_SWITCH,
// the calendar date with DAY_OF_MONTH_TEXT, and KINETICS_UPDATE_STEP.
void advance_clock(Model& m);

// Both halves, in order: the whole commit of an accepted step. Returns what
// new_level_becomes_old returns.
bool time_advance(Model& m);

}  // namespace kx
