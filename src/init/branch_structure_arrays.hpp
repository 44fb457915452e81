// Per-branch structure arrays: the set-up phase that re-creates the outlet-structure arrays of
// every branch with the final MAX_STRUCT_PER_BRANCH (raised by the structure links for the
// structures the time loop appends at branch ends), keeps the values the control file gave,
// element by element, and derives the point-sink switch of every slot.
#pragma once

#include "state/model.hpp"

namespace kx {

// Slots 1..BRANCH_STRUCT_COUNT(jb) of every branch keep the card values; the slots behind them
// start at zero (a blank sink word, a line sink) until the time loop fills them. The interpolation
// words and switches of the structures keep every slot they had.
void size_branch_structure_arrays(Model& m);

}  // namespace kx
