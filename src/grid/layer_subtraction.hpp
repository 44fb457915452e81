// Layer subtraction and branch-head segments: the part of the grid adjustment that follows a
// falling water surface. When the layer test of a water body has set LAYER_REMOVE_DUE, the
// surface layer is removed (KT moves down by one and every old surface cell is merged into the
// cell below it), bottoms of a sloping branch that now lie above the surface are deepened to it,
// and head segments that no longer hold the branch's minimum number of layers leave the branch
// with their heat and mass. A branch left with fewer than two active segments ends the run.
//
// Runs after the heat and constituent transport of an accepted step, per water body, after the
// layer test and any additions; what it changes is kept (the step is already accepted).
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// Removes surface layers of the water body CURRENT_WB, one at a time, while LAYER_REMOVE_DUE
// holds; the first removal needs it set by the layer test, each repeat tests it again (the
// low-water guard of the layer test is not applied to repeats).
//
// `active_cell_count` is the grid's active-cell count, lowered by one per remaining active
// segment of every branch and removal; MIN_ACTIVE_CELLS follows it.
//
// Writes "Lowering segment " lines to "kx.wrn" and the grid-change notes to the water body's
// snapshot file when SNAPSHOT_ON. A branch left with fewer than two active segments is the fatal
// end of run_end.hpp: "kx.err" is written and ModelFatalEnd is thrown.
void layer_subtraction(Model& m, UnitTable& units, int& active_cell_count);

}  // namespace kx
