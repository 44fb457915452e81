// Unsteady culvert solver: advances the flow through one pipe over one sub-step. The continuity
// and momentum equations (bed slope, pressure gradient, advection, Manning friction and minor
// losses spread over the length) are solved by an implicit weighted scheme on a staggered grid of
// 7 nodes (velocities at the odd nodes 1, 3, 5, 7, depths at the even nodes 2, 4, 6), with the
// water levels at the two ends applied at ghost depth nodes half a node spacing beyond the pipe.
// Each call builds one 7 x 7 system in the fixed 19 x 19 work matrix, solves it once by LU
// decomposition and stores the new node state of the pipe in the model's node tables. The
// pipe-flow driver calls it sub-step after sub-step; the work storage is allocated once at
// start-up and no call allocates.
#pragma once

#include <cstdint>

#include "common/array.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct Model;
class PipeFlow;
class UnitTable;

inline constexpr int CULVERT_NODE_COUNT = 7;                       // nodes the scheme uses
inline constexpr int CULVERT_NODE_CAPACITY = CULVERT_MATRIX_SIZE;  // room in the work storage

class CulvertSolver {
  public:
    // Sizes the work storage (capacity CULVERT_NODE_CAPACITY each) and zeroes it.
    void allocate(const Model& m);

    // Advances pipe j by one sub-step of dt seconds with the water levels zu and zd [m] applied
    // at its upstream and downstream ends, and sets Q to the pipe's new flow [m3 s-1] (the mean
    // of the four velocity-node flows, positive from the upstream to the downstream end). Reads
    // the current-pipe values of `pipes` (set by the driver before the call) and writes the
    // pipe's node tables, PIPE_SOLVER_SAVE(j) := dt and PIPE_LAST_FLOW(j) := Q in the model, and
    // PIPE_MAX_VELOCITY(j) and the two switches in `pipes`. A new depth <= 0 replaces the three
    // depths by the straight profile between the end depths and writes one line to
    // "culvert.wrn" (opened on its fixed unit before the first such line), with `day` in it.
    // Leaves CURRENT_SEGMENT, which it uses as its node counter, at 9.
    void unsteady_culvert_flow(Model& m, PipeFlow& pipes, UnitTable& units, double zu, double zd,
                               double& Q, int j, double dt, double day);

    // Work storage, scratch of one call: every call zeroes what it uses first.
    Array<double, 1> VELOCITY;          // current node velocities [m s-1]
    Array<double, 1> VELOCITY_PREV;     // previous-level node velocities [m s-1]
    Array<double, 1> DEPTH;             // current node depths [m]
    Array<double, 1> DEPTH_PREV;        // previous-level node depths [m]
    Array<double, 1> VELOCITY_EXTRAP;   // extrapolated velocities [m s-1]
    Array<double, 1> HYDRAULIC_RADIUS;  // hydraulic radius at the velocity nodes [m]
    Array<double, 1> FLOW_AREA;         // flow area at the depth nodes [m2]
    Array<double, 1> TOP_WIDTH;         // water-surface width at the depth nodes [m]
    Array<double, 1> RHS;               // right-hand side, replaced by the solution
    Array<double, 1> NODE_FLOW;         // flow at the velocity nodes [m3 s-1]
    Array<double, 1> LU_SCALE;          // row scale factors of the LU decomposition
    Array<int, 1> PIVOT;                // pivot rows of the LU decomposition
    Array<double, 2> MATRIX;            // system matrix, leading dimension CULVERT_MATRIX_SIZE

    std::uint8_t CULVERT_WRN_TO_OPEN = 0;  // "culvert.wrn" is to be opened before the next warning
};

}  // namespace kx
