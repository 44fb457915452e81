#include "structures/culvert_solver.hpp"

#include "state/model.hpp"

namespace kx {

void CulvertSolver::allocate(const Model& /*m*/) {
    const int n = CULVERT_NODE_CAPACITY;
    VELOCITY.allocate(n);
    VELOCITY_PREV.allocate(n);
    DEPTH.allocate(n);
    DEPTH_PREV.allocate(n);
    VELOCITY_EXTRAP.allocate(n);
    HYDRAULIC_RADIUS.allocate(n);
    FLOW_AREA.allocate(n);
    TOP_WIDTH.allocate(n);
    RHS.allocate(n);
    NODE_FLOW.allocate(n);
    PIVOT.allocate(n);
    MATRIX.allocate(n, n);
    CULVERT_WRN_TO_OPEN = 0;
}

}  // namespace kx
