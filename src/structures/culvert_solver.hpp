// Unsteady culvert solver: advances the flow through one pipe over one sub-step on a staggered
// grid of 7 nodes (velocities at the odd nodes, depths at the even ones). This header holds the
// component's work storage and its allocation entry, called once at start-up; the solution
// itself is added with the pipe flows.
#pragma once

#include <cstdint>

#include "common/array.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct Model;

inline constexpr int CULVERT_NODE_COUNT = 7;                       // nodes the scheme uses
inline constexpr int CULVERT_NODE_CAPACITY = CULVERT_MATRIX_SIZE;  // room in the work storage

class CulvertSolver {
public:
    // Sizes the work storage (capacity CULVERT_NODE_CAPACITY each) and zeroes it.
    void allocate(const Model& m);

    // Work storage, scratch of one call: every call zeroes what it uses first.
    Array<double, 1> VELOCITY;           // current node velocities [m s-1]
    Array<double, 1> VELOCITY_PREV;      // previous-level node velocities [m s-1]
    Array<double, 1> DEPTH;              // current node depths [m]
    Array<double, 1> DEPTH_PREV;         // previous-level node depths [m]
    Array<double, 1> VELOCITY_EXTRAP;    // extrapolated velocities [m s-1]
    Array<double, 1> HYDRAULIC_RADIUS;   // hydraulic radius at the velocity nodes [m]
    Array<double, 1> FLOW_AREA;          // flow area at the depth nodes [m2]
    Array<double, 1> TOP_WIDTH;          // water-surface width at the depth nodes [m]
    Array<double, 1> RHS;                // right-hand side, replaced by the solution
    Array<double, 1> NODE_FLOW;          // flow at the velocity nodes [m3 s-1]
    Array<int, 1> PIVOT;                 // pivot rows of the LU decomposition
    Array<double, 2> MATRIX;             // system matrix, leading dimension CULVERT_MATRIX_SIZE

    std::uint8_t CULVERT_WRN_TO_OPEN = 0;  // "culvert.wrn" is to be opened before the next warning
};

}  // namespace kx
