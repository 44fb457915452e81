// The current branch of a hydrodynamic pass, as the steps of one branch read it: its water body,
// the branch, its surface layer and its first and last segment (CURRENT_WB, CURRENT_BRANCH,
// CURRENT_SURFACE_LAYER, CURRENT_FIRST_SEGMENT, CURRENT_LAST_SEGMENT), the step length and the
// cosine of the branch slope, taken from the model when the steps start.
#pragma once

#include "state/model.hpp"

namespace kx {

struct BranchStep {
    explicit BranchStep(Model& model)
        : m(model),
          JW(model.CURRENT_WB),
          JB(model.CURRENT_BRANCH),
          KT(model.CURRENT_SURFACE_LAYER),
          IU(model.CURRENT_FIRST_SEGMENT),
          ID(model.CURRENT_LAST_SEGMENT),
          DLT(model.DLT),
          COSA(model.BRANCH_SLOPE_COSINE(JB)) {}

    // Nominal thickness of layer K of the water body [m].
    double H(int K) const { return m.LAYER_THICKNESS(K, JW); }

    Model& m;
    const int JW;
    const int JB;
    const int KT;
    const int IU;
    const int ID;
    const double DLT;   // [s]
    const double COSA;  // [-]
};

}  // namespace kx
