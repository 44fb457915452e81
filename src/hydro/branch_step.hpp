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
          COSA(model.BRANCH_SLOPE_COSINE(JB)),
          U(model.HORIZONTAL_VELOCITY),
          W(model.VERTICAL_VELOCITY),
          RHO(model.CELL_DENSITY),
          AZ(model.VERTICAL_VISCOSITY) {}

    // Nominal thickness of layer K of the water body [m].
    double H(int K) const { return m.LAYER_THICKNESS(K, JW); }

    Model& m;
    const int JW;
    const int JB;
    const int KT;
    const int IU;
    const int ID;
    const double DLT;           // [s]
    const double COSA;          // [-]
    const View<double, 2> U;    // horizontal velocity [m s-1]
    const View<double, 2> W;    // vertical velocity [m s-1]
    const View<double, 2> RHO;  // density [kg m-3]
    const View<double, 2> AZ;   // vertical eddy viscosity [m2 s-1]
};

// The momentum terms of the branch's faces that the momentum pass writes and the velocity pass
// reads.
struct MomentumTerms {
    explicit MomentumTerms(Model& model)
        : CTS(model.CELL_TOP_SHEAR),
          IS(model.INTERNAL_SHEAR),
          ADV_X(model.MOMENTUM_ADVECTION_X),
          DISP_X(model.MOMENTUM_DISPERSION_X),
          ADV_Z(model.MOMENTUM_ADVECTION_Z),
          SGF(model.SLOPE_GRAVITY_FORCE) {}

    const View<double, 2> CTS;     // shear on the cell tops
    const View<double, 2> IS;      // bottom and side shear
    const View<double, 2> ADV_X;   // advection along the branch
    const View<double, 2> DISP_X;  // dispersion along the branch
    const View<double, 2> ADV_Z;   // advection across the layer interfaces
    const View<double, 2> SGF;     // gravity along a sloping branch
};

}  // namespace kx
