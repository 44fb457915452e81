// Structure links: the set-up phase that finds, for every spillway, pipe, gate and pump, the
// branch and the water body at each of its two ends; records that the structures deliver and draw
// water as inflow and outflow items; raises MAX_STRUCT_PER_BRANCH by one for every structure that
// the time loop will append as an extra outlet at the downstream end of its branch; and finds the
// water body of the branch that receives the linked outflow. Runs in both kinds of run, before
// the per-branch structure arrays are sized with the final MAX_STRUCT_PER_BRANCH.
#pragma once

#include "state/model.hpp"

namespace kx {

void set_structure_links(Model& m);

// The first branch whose segment range, as read from the control file, holds the segment;
// BRANCH_COUNT + 1 when none does.
int branch_of_segment(const Model& m, int segment);
// The first water body whose branch range holds the branch; WB_COUNT + 1 when none does.
int water_body_of_branch(const Model& m, int branch);

}  // namespace kx
