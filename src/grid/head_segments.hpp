// What the layer addition and the layer subtraction share at the head of a branch: the bottom
// layer of a new upstream boundary segment, and the heat and mass of cells that enter or leave a
// branch's temporal integrals when the grid changes under them.
#pragma once

#include "state/model.hpp"

namespace kx {

// Bottom layer of the new upstream boundary segment C-1 of branch JB of water body JW, whose
// first active segment is now C. An external head takes the bottom of C. An internal head joined
// to segment S of branch J takes the smaller of the bottoms of C and S when J lies in the same
// water body; in another water body, the first layer of C from KT down whose top is not above
// the top of S's bottom layer, and at most the bottom of C. A dry column (bottom layer 0) on
// either side has no layer elevation to compare: the smaller bottom holds. Other upstream ends
// keep the bottom they have.
void set_upstream_boundary_bottom(Model& m, int JW, int JB, int C);

// Cell (K, I) of volume V [m3] leaves the temporal integrals of branch JB: its heat leaves
// BRANCH_HEAT_CONTENT and its mass leaves CMBRT, while the step's kinetic and external sources
// in it are still counted (the balances sum only over the active cells).
void take_cell_out_of_balances(Model& m, int JB, int K, int I, double V);

// Cell (K, I) of volume V [m3] joins the column of an active segment of branch JB with the
// temperature and concentrations it holds: its heat and mass enter the temporal integrals.
void bring_cell_into_balances(Model& m, int JB, int K, int I, double V);

}  // namespace kx
