// Branch connections: after the grid adjustment of every water body, the working join segment
// of each branch's downstream end follows the head of the branch it joins, when that head has
// lost the joined segment. Runs once per accepted step, before the balances.
#pragma once

#include "state/model.hpp"

namespace kx {

// For every branch whose downstream end joins a segment E of another branch J (the first branch
// whose input range holds E, left in OTHER_BRANCH): when J's first active segment now lies
// downstream of E, BRANCH_DOWN_JOIN_WORK becomes that first segment. A join once moved stays
// moved when the segments come back; a join segment that lies in no branch is left alone.
void update_branch_connections(Model& m);

}  // namespace kx
