// Option words to switches: the set-up phase that runs right after the state reset and turns
// every option word of the control file into a logical switch, derives the switches that follow
// from counts, constituent positions and the year, marks the cells blocked by internal weirs,
// sets the starting ice season and classifies both ends of every branch. Every later phase and
// every time step reads these switches; none compares a word again.
#pragma once

#include "state/model.hpp"

namespace kx {

// The whole phase, in a new run and a restart alike (only the ice season looks at the restored
// JDAY). Rewrites BRANCH_UP_JOIN_SEGMENT of a negative join as the positive segment.
void set_option_switches(Model& m);

// Its steps, in the order the phase runs them.
void set_water_body_switches(Model& m);   // per water body words, output words, run words
void set_input_switches(Model& m);        // interpolation, placement and structure position
void set_constituent_switches(Model& m);  // sediment, epiphyton, derived, pH, kinetics, print
void mark_internal_weir_cells(Model& m);
void set_ice_season(Model& m);
void classify_branch_ends(
    Model& m);  // branch ends, then the external heads and slopes per water body

}  // namespace kx
