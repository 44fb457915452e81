// State reset: the first phase of the initial state. It opens the warning and error files and
// gives the model state its start values, so that no later phase depends on what allocation or
// an earlier phase left: the sums, counters, searches and switches that later phases accumulate
// into, count up, search or set under a condition. A restarted run keeps every item that the
// restart file restored (the clock's companions, velocities, temperatures, concentrations,
// surface layers, the balance sums and the rest); every other item gets the same start value in
// both kinds of run.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// Opens "kx.err" and "kx.wrn", resets the state (reset_start_values), then writes the warnings
// that the reading of the control file found (write_input_warnings).
void reset_model_state(Model& m, UnitTable& units);

// The reset alone: start values, right-justified short names, the group counts (0 when
// constituents are off) and the presence switches of the structure counts.
void reset_start_values(Model& m);

// Moves the trailing blanks of an 8-character name to its front ("AB      " -> "      AB").
Text<8> right_justified(const Text<8>& name);

}  // namespace kx
