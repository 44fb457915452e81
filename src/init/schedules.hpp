// Clock and output schedules: the set-up phase that starts the model clock and prepares the date
// lists of every output kind and of the time-step windows. A new run starts every schedule at the
// start day; a restarted run keeps the clock, the date indices and the next output days that the
// restart file restored. Both then fill every date list past its count with END_DAY + 1, so that
// the due tests, which look at the date after the current one, never meet a date that the
// control file did not give.
#pragma once

#include "state/model.hpp"

namespace kx {

void set_clock_and_schedules(Model& m);

}  // namespace kx
