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
// The tridiagonal coefficients built in the temperature pass are kept per cell for the whole
// grid and reused by every constituent pass of the same step.
#pragma once

#include <cstdint>

#include "common/array.hpp"

namespace kx {

struct Model;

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
    // face coefficients of the branch from the velocities, diffusivities, geometry and DLT.
    void bind_temperature_fields(Model& m);
    // Field binding for constituent c: its planes of CONSTITUENT_CONC_OLD, CONSTITUENT_CONC_NEW,
    // CONSTITUENT_EXT_SOURCE and CONSTITUENT_KIN_RATE. The flux entries and the solve that follow
    // reuse the face coefficients and the eliminated system built by the temperature pass of the
    // same step (none of their inputs changes between the passes), so a constituent costs little
    // more than its stencil sums.
    void bind_constituent_fields(Model& m, int c);

    // Per-branch entries, in calling order.
    void horizontal_advective_flux(Model& m);
    void vertical_advective_flux(Model& m);
    void explicit_transport_update(Model& m);
    void vertical_implicit_coefficients(Model& m);
    void vertical_tridiagonal_solve(Model& m);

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

    // Face coefficients of the stencil values, kept per face (layer, segment).
    Array<double, 2> HF_DIFF_COEF_L;  // diffusive term [m2 s-1 m-1]
    Array<double, 2> HF_DIFF_COEF_M;
    Array<double, 2> HF_DIFF_COEF_R;
    Array<double, 2> HF_FACE_COEF_L;  // face value [-]
    Array<double, 2> HF_FACE_COEF_M;
    Array<double, 2> HF_FACE_COEF_R;
    Array<double, 2> VF_FACE_COEF_L;
    Array<double, 2> VF_FACE_COEF_M;
    Array<double, 2> VF_FACE_COEF_R;

    Array<double, 2> VERT_TRANSPORT_FLUX;  // advective term at the lower face of each cell [quantity m s-1]

    // Tridiagonal system of each column (layer, segment): coefficients of layer K+1, K-1 and K in
    // the equation of cell (K, I), built in the temperature pass; and the elimination work.
    Array<double, 2> TRI_UPPER;
    Array<double, 2> TRI_LOWER;
    Array<double, 2> TRI_DIAGONAL;
    Array<double, 2> TRI_PIVOT;
    Array<double, 2> TRI_RHS;
    Array<double, 1> TRI_SWEEP;  // forward-sweep right-hand side of the current column (layer)

    Array<double, 2> ZERO_RATE_FIELD;  // all zeros: the rate term of the temperature pass

    // Face terms of the temperature pass kept for the constituent passes of the same step
    // (layer, segment): the stencil cells of each face as offsets from the face's own segment
    // (horizontal) or layer (vertical), the flux weights of the stencil values, the Courant
    // number and, for the vertical limiter, the factors of the upstream node.
    Array<std::int8_t, 2> HF_OFFSET_L, HF_OFFSET_M, HF_OFFSET_R;
    Array<double, 2> HF_FLUX_COEF_L, HF_FLUX_COEF_M, HF_FLUX_COEF_R;  // [m s-1]
    Array<double, 2> HF_COURANT;
    Array<std::int8_t, 2> VF_OFFSET_L, VF_OFFSET_M, VF_OFFSET_R;
    Array<double, 2> VF_COURANT;
    Array<double, 2> VF_NODE_RATIO, VF_NODE_CURV_L, VF_NODE_CURV_M, VF_NODE_CURV_R;
    Array<double, 2> TRI_RATIO;  // TRI_LOWER(K) / TRI_PIVOT(K-1) of the elimination

private:
    void reuse_horizontal_flux(Model& m);
    void reuse_vertical_flux(Model& m, bool limited);

    bool reuse_ = false;  // constituent pass: reuse the temperature pass's face terms
};

}  // namespace kx
