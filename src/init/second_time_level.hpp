// Second time level and hand-off: the last set-up phase before the output files are opened. It
// copies the state that the time-step control restores after a rejected step into the saved
// arrays, computes the calendar date of the starting day and opens the time-varying input files.
// Runs once, in a new run and a restart alike; after a restart the copies are taken from the
// restored state, so both levels start equal in every run.
#pragma once

#include <functional>

#include "state/model.hpp"

namespace kx {

// Opens every time-varying input file and reads its first records (the input-series reader's
// opening entry); the driver passes the reader's entry.
using OpenInputSeries = std::function<void(Model&)>;

// The eight saved copies of the step start: Z, the two velocities, the vertical viscosity, the
// surface layer of every segment, the mean surface-cell width, the surface-to-lower spacing and
// the surface thickness at the faces; every element of each array.
void copy_second_time_level(Model& m);

// The whole phase: the copies, then the calendar date, then the input files.
void set_second_level_and_open_inputs(Model& m, const OpenInputSeries& open_input_series);

}  // namespace kx
