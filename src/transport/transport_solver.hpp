// Transport solver: carries one scalar field (the water temperature or one constituent) through
// one branch for one time step. Advection and diffusion along the branch and advection between
// layers are computed as face terms (first-order upwind, QUICKEST, or QUICKEST with the ULTIMATE
// limiter), every cell is updated explicitly, and vertical diffusion with the implicit share of
// vertical advection is solved column by column.
//
// Life cycle: allocate() once at start-up, transport_grid_weights() once the grid geometry is
// complete; then, every step, per branch and transported quantity: bind the four fields, call
// horizontal_advective_flux, vertical_advective_flux, explicit_transport_update, (temperature
// pass only) vertical_implicit_coefficients, and vertical_tridiagonal_solve. The per-branch
// entries work on the branch named by the model's current indices (CURRENT_WB,
// CURRENT_SURFACE_LAYER, CURRENT_FIRST_SEGMENT, CURRENT_LAST_SEGMENT) and on the model's DLT.
// The temperature pass builds the face terms and the eliminated vertical system of every cell into
// a TransportCoefficients object, stamped with the step; each constituent pass of the same step
// is bound to that object and refuses one built in another step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/array.hpp"
#include "transport/quickest.hpp"

namespace kx {

struct Model;

// Two doubles in one SSE2 register: two constituents carried side by side, each lane doing the
// operations of the one-constituent code. Wrapped in a struct where it is an array element.
typedef double Lanes2 __attribute__((vector_size(16)));
struct LanePair {
    Lanes2 v;
};
// One value held in both lanes, read as a double by the one-lane code.
struct BothLanes {
    Lanes2 v{};
    BothLanes& operator=(double x) {
        v = Lanes2{x, x};
        return *this;
    }
    operator double() const { return v[0]; }
};
// Limiter factors of a node (quickest::NodeFactors) with every factor in both lanes.
struct NodeLanes {
    BothLanes spacing_ratio, inverse_ratio, inverse_less_ratio;
    BothLanes curv_l, curv_m, curv_r;
    NodeLanes& operator=(const quickest::NodeFactors& nf) {
        spacing_ratio = nf.spacing_ratio;
        inverse_ratio = nf.inverse_ratio;
        inverse_less_ratio = nf.inverse_less_ratio;
        curv_l = nf.curv_l;
        curv_m = nf.curv_m;
        curv_r = nf.curv_r;
        return *this;
    }
};

// Terms of one horizontal face for the step. The stencil cells (left, middle, right in order of
// increasing segment) are given as element offsets from the face's own cell (K, I) in a layer x
// segment field: a segment offset times the layer count.
struct HorizontalFace {
    std::int32_t iL = 0, iM = 0, iR = 0;
    double cL = 0.0, cM = 0.0, cR = 0.0;  // flux weights of the unlimited schemes [m s-1]
    // The terms the limited flux reads are held in both lanes, for two fields at once.
    BothLanes dl, dm, dr;  // diffusive weights [m2 s-1 m-1]
    BothLanes fl, fm, fr;  // face-value weights [-]
    BothLanes u;           // velocity [m s-1]
    double C = 0.0;        // Courant number [-]
    const NodeLanes* node = nullptr;  // limiter factors of the upstream node
};

// Terms of one vertical face (the lower face of cell (K, I)); offsets are in layers.
struct VerticalFace {
    std::int32_t iL = 0, iM = 0, iR = 0;
    BothLanes fl, fm, fr;
    double w = 0.0, C = 0.0;  // velocity [m s-1] and Courant number [-]
    BothLanes minus_w;        // the velocity's negative
    const NodeLanes* node = nullptr;
};

// Face terms and eliminated vertical systems of one step (layer, segment), built by the
// temperature pass of every branch and applied by the constituent passes of the same step.
struct TransportCoefficients {
    // The face records point into this object and into the solver that built it: a copy would
    // point at the original's node factors, so the object is not copied.
    TransportCoefficients() = default;
    TransportCoefficients(const TransportCoefficients&) = delete;
    TransportCoefficients& operator=(const TransportCoefficients&) = delete;

    void allocate(int layers, int segments);

    // The step it was built in: NIT and the elapsed time when the temperature pass bound it.
    bool built_in_step_of(const Model& m) const;
    void stamp(const Model& m);
    long BUILT_NIT = -1;
    double BUILT_ELAPSED = 0.0;

    // Face terms of every horizontal face (the downstream face of cell (K, I)) and of every
    // vertical face (the lower face of cell (K, I)), one record per face.
    Array<HorizontalFace, 2> HF;
    Array<VerticalFace, 2> VF;
    // Eliminated tridiagonal system: coefficient of layer K+1 in the equation of cell (K, I), the
    // pivots and the ratios TRI_LOWER(K) / TRI_PIVOT(K-1).
    Array<double, 2> TRI_UPPER;
    Array<double, 2> TRI_PIVOT;
    Array<double, 2> TRI_RATIO;
    // Limiter factors of the upstream node of the two vertical faces whose node depends on the
    // surface thickness: (1, I) the lower face of the layer below the surface for downward flow,
    // (2, I) the face below the surface for upward flow. The face records point here, or at the
    // solver's fixed node factors.
    Array<NodeLanes, 2> SURFACE_NODE;
};

class TransportSolver {
public:
    // Sizes every array of the solver from the dimension counts and zeroes it. Called right
    // after the model state is allocated, whose HORIZ_TRANSPORT_FLUX is then still all zero, as
    // the end faces of every branch require.
    void allocate(const Model& m);
    // Grid weights of the third-order scheme and limiter factors, once after the geometry.
    void transport_grid_weights(Model& m);

    // Field binding for the temperature pass: TEMPERATURE, T2, HEAT_SOURCE and a field of zeros
    // as the rate term (temperature has no kinetic rate). The flux entries that follow build the
    // face coefficients of the branch from the velocities, diffusivities, geometry and DLT into
    // `built`, which is stamped with the model's step.
    void bind_temperature_fields(Model& m, TransportCoefficients& built);
    // Field binding for constituent c: its planes of CONSTITUENT_CONC_OLD, CONSTITUENT_CONC_NEW,
    // CONSTITUENT_EXT_SOURCE and CONSTITUENT_KIN_RATE. The flux entries and the solve that follow
    // apply the face coefficients and the eliminated system that the temperature pass of the same
    // step built into `built` (none of their inputs changes between the passes), so a constituent
    // costs little more than its stencil sums. Throws std::logic_error when `built` was built in
    // another step.
    void bind_constituent_fields(Model& m, int c, const TransportCoefficients& built);

    // The whole constituent transport of the current branch in one sweep over its columns: for
    // every active constituent, the same face terms, explicit update and vertical solve as the
    // per-branch entries below after bind_constituent_fields, computed column by column with the
    // face coefficients shared by all constituents. Leaves the fields bound to the last active
    // constituent and the face fluxes holding its values, as the entries do. Throws
    // std::logic_error when `built` was built in another step.
    void transport_constituents(Model& m, const TransportCoefficients& built);

    // Per-branch entries, in calling order.
    void horizontal_advective_flux(Model& m);
    void vertical_advective_flux(Model& m);
    void explicit_transport_update(Model& m);
    void vertical_implicit_coefficients(Model& m);
    void vertical_tridiagonal_solve(Model& m);
    // Temperature pass: explicit_transport_update and vertical_tridiagonal_solve in one sweep
    // over the columns (after vertical_implicit_coefficients), with the same results.
    void explicit_update_and_solve(Model& m);

    // Bound fields (layer x segment views onto arrays the caller owns).
    View<double, 2> TRANSPORT_OLD_FIELD;    // value at the start of the step
    View<double, 2> TRANSPORT_NEW_FIELD;    // value at the end of the step (written)
    View<double, 2> TRANSPORT_SOURCE_TERM;  // external source of the cell [quantity m3 s-1]
    View<double, 2> TRANSPORT_RATE_TERM;    // rate of change of the value itself [quantity s-1]

    // Horizontal interpolation weights of face (K, I), third index 1 for flow towards higher
    // segment numbers, 2 towards lower ones (layer, segment, direction).
    Array<double, 3> HQ_LINEAR_DOWN;      // d/(d+e) [-]
    Array<double, 3> HQ_UPSTREAM_LEN_SQ;  // d^2 [m2]
    Array<double, 3> HQ_LINEAR_UP;        // e/(d+e) [-]
    Array<double, 3> HQ_CURV_DENOM_L;     // Lagrange denominators of the stencil points [m2]
    Array<double, 3> HQ_CURV_DENOM_M;
    Array<double, 3> HQ_CURV_DENOM_R;
    Array<double, 3> HQ_SLOPE_NUM_L;      // slope numerators of the stencil points [m2]
    Array<double, 3> HQ_SLOPE_NUM_M;
    Array<double, 3> HQ_SLOPE_NUM_R;
    Array<double, 3> HQ_GRAD_WEIGHT_L;    // weights of the stencil points in the face slope [m-1]
    Array<double, 3> HQ_GRAD_WEIGHT_M;
    Array<double, 3> HQ_GRAD_WEIGHT_R;
    Array<double, 2> HQ_FACE_SPACING;     // distance between the centres of the face's cells [m]

    // Vertical interpolation weights of face K of a water body, second index 1 for downward
    // flow, 2 for upward flow (layer, direction, water body). The rows of the surface layer and
    // the layer below are rewritten by vertical_advective_flux for the actual surface thickness.
    Array<double, 3> VQ_UPSTREAM_LEN_SQ;
    Array<double, 3> VQ_LINEAR_DOWN;
    Array<double, 3> VQ_LINEAR_UP;
    Array<double, 3> VQ_CURV_DENOM_L;
    Array<double, 3> VQ_CURV_DENOM_M;
    Array<double, 3> VQ_CURV_DENOM_R;
    Array<double, 3> VQ_SLOPE_NUM_L;
    Array<double, 3> VQ_SLOPE_NUM_M;
    Array<double, 3> VQ_SLOPE_NUM_R;
    Array<double, 2> VQ_FACE_SPACING;  // distance between the centres of layers K and K+1 [m] (layer, water body)

    // Limiter factors of a segment centre (segment) and of a layer centre (layer, water body).
    Array<double, 1> HU_SPACING_RATIO;
    Array<double, 1> HU_CURV_L;
    Array<double, 1> HU_CURV_M;
    Array<double, 1> HU_CURV_R;
    Array<double, 2> VU_SPACING_RATIO;
    Array<double, 2> VU_CURV_L;
    Array<double, 2> VU_CURV_M;
    Array<double, 2> VU_CURV_R;

    Array<double, 2> VERT_TRANSPORT_FLUX;  // advective term at the lower face of each cell [quantity m s-1]

    // Tridiagonal system of each column (layer, segment): coefficients of layer K-1 and K in the
    // equation of cell (K, I), built in the temperature pass (that of layer K+1 is kept in the
    // coefficients object).
    Array<double, 2> TRI_LOWER;
    Array<double, 2> TRI_DIAGONAL;
    Array<double, 1> TRI_SWEEP;  // forward-sweep right-hand side of the current column (layer)

    Array<double, 2> ZERO_RATE_FIELD;  // all zeros: the rate term of the temperature pass

    // The horizontal weights of each face and direction in one record (layer, segment,
    // direction), with the square of the face spacing, and the limiter factors of each segment
    // centre with their quotients (segment): what the temperature pass reads per face.
    struct HorizontalWeights {
        double linear_down, upstream_len_sq, linear_up;
        double curv_denom_l, curv_denom_m, curv_denom_r;
        double slope_num_l, slope_num_m, slope_num_r;
        double grad_weight_l, grad_weight_m, grad_weight_r;
        double face_spacing_sq;
    };
    Array<HorizontalWeights, 3> HQ_RECORD;
    Array<NodeLanes, 1> HU_NODE;
    // The same for the vertical weights (layer, direction, water body), kept with the arrays
    // above, and the limiter factors of the upstream layer centre of face K for downward and
    // for upward flow below the surface (layer, water body).
    struct VerticalWeights {
        double linear_down, upstream_len_sq, linear_up;
        double curv_denom_l, curv_denom_m, curv_denom_r;
        double slope_num_l, slope_num_m, slope_num_r;
    };
    Array<VerticalWeights, 3> VQ_RECORD;
    Array<NodeLanes, 2> VU_NODE_DOWN;
    Array<NodeLanes, 2> VU_NODE_UP;
    NodeLanes UNIFORM_NODE;  // the uniform node's factors (the surface layer's for downward flow)

    // The coefficients object of the run's passes, allocated with the solver.
    TransportCoefficients coefficients;

    // Scratch of transport_constituents (layer, pair of active constituents, constituents 2p-1
    // and 2p in the two lanes): the fluxes through the upstream and downstream faces and through
    // the lower faces of the current column; and the offset of each active constituent's plane
    // in the constituent arrays.
    Array<LanePair, 2> SWEEP_FLUX_UP;
    Array<LanePair, 2> SWEEP_FLUX_DOWN;
    Array<LanePair, 2> SWEEP_FLUX_LOWER;
    Array<std::ptrdiff_t, 1> SWEEP_PLANE_OFFSET;
    Array<LanePair, 1> SWEEP_PAIR;  // forward-sweep right-hand sides of two constituents (layer)

private:
    void reuse_horizontal_flux(Model& m, const TransportCoefficients& TC);
    void reuse_vertical_flux(Model& m, const TransportCoefficients& TC, bool limited);

    // The pass bound: the temperature pass builds into build_, a constituent pass reads reuse_.
    TransportCoefficients* build_ = nullptr;
    const TransportCoefficients* reuse_ = nullptr;
};

}  // namespace kx
