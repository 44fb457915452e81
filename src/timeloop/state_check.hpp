// The check of the state after every accepted step: a water surface, velocity, temperature or
// constituent concentration that is NaN or infinite, or a next step that no longer moves the
// clock, stops the run as a model fatal end instead of filling the outputs with NaN for the rest
// of the run. Called after the time advance, before the step's outputs are written.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// One pass over the active cells of every branch (layers KT to the bottom layer of each segment
// from the upstream to the downstream segment): ELWS, HORIZONTAL_VELOCITY, VERTICAL_VELOCITY,
// TEMPERATURE and CONSTITUENT_CONC_NEW of every computed constituent; then JDAY and DLT. On the
// first value found, writes the day, the quantity, the segment and the layer to "kx.err" and ends
// the run through fatal_end_bad_state (ModelFatalEnd). Allocates nothing.
void check_state(Model& m, UnitTable& units);

}  // namespace kx
