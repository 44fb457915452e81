#include "transport/transport_solver.hpp"

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "state/model.hpp"
#include "transport/quickest.hpp"

namespace kx {

using quickest::FaceWeights;
using quickest::LimiterFactors;
using quickest::NodeFactors;

namespace {

// Column I of a layer x segment array as a pointer indexed by the layer: col(a, I)[K] is (K, I).
template <typename A>
auto col(A& a, int I) {
    return a.data() + static_cast<std::ptrdiff_t>(I - 1) * a.extent(1) - 1;
}

}  // namespace

void TransportCoefficients::allocate(int L, int S) {
    HF.allocate(L, S);
    VF.allocate(L, S);
    for (Array<double, 2>* a : {&TRI_UPPER, &TRI_PIVOT, &TRI_RATIO}) a->allocate(L, S);
    SURFACE_NODE.allocate(2, S);
    BUILT_NIT = -1;
}

void TransportCoefficients::stamp(const Model& m) {
    BUILT_NIT = m.NIT;
    BUILT_ELAPSED = m.ELAPSED_SECONDS;
}

bool TransportCoefficients::built_in_step_of(const Model& m) const {
    return BUILT_NIT == m.NIT && BUILT_ELAPSED == m.ELAPSED_SECONDS;
}

void TransportSolver::allocate(const Model& m) {
    const int L = m.LAYER_COUNT, S = m.SEGMENT_COUNT, W = m.WB_COUNT;
    for (Array<double, 3>* a : {&HQ_LINEAR_DOWN, &HQ_UPSTREAM_LEN_SQ, &HQ_LINEAR_UP, &HQ_CURV_DENOM_L,
                                &HQ_CURV_DENOM_M, &HQ_CURV_DENOM_R, &HQ_SLOPE_NUM_L, &HQ_SLOPE_NUM_M,
                                &HQ_SLOPE_NUM_R, &HQ_GRAD_WEIGHT_L, &HQ_GRAD_WEIGHT_M, &HQ_GRAD_WEIGHT_R})
        a->allocate(L, S, 2);
    HQ_FACE_SPACING.allocate(L, S);
    HQ_RECORD.allocate(L, S, 2);
    HU_NODE.allocate(S);
    for (Array<double, 3>* a : {&VQ_UPSTREAM_LEN_SQ, &VQ_LINEAR_DOWN, &VQ_LINEAR_UP, &VQ_CURV_DENOM_L,
                                &VQ_CURV_DENOM_M, &VQ_CURV_DENOM_R, &VQ_SLOPE_NUM_L, &VQ_SLOPE_NUM_M,
                                &VQ_SLOPE_NUM_R})
        a->allocate(L, 2, W);
    VQ_FACE_SPACING.allocate(L, W);
    VQ_RECORD.allocate(L, 2, W);
    VU_NODE_DOWN.allocate(L, W);
    VU_NODE_UP.allocate(L, W);
    for (Array<double, 1>* a : {&HU_SPACING_RATIO, &HU_CURV_L, &HU_CURV_M, &HU_CURV_R}) a->allocate(S);
    for (Array<double, 2>* a : {&VU_SPACING_RATIO, &VU_CURV_L, &VU_CURV_M, &VU_CURV_R}) a->allocate(L, W);
    for (Array<double, 2>* a : {&VERT_TRANSPORT_FLUX, &TRI_LOWER, &TRI_DIAGONAL, &ZERO_RATE_FIELD})
        a->allocate(L, S);
    TRI_SWEEP.allocate(L);
    UNIFORM_NODE = quickest::node_factors(quickest::UNIFORM_NODE);
    coefficients.allocate(L, S);
    const int NC = m.CONSTITUENT_COUNT > 0 ? m.CONSTITUENT_COUNT : 1;
    for (Array<LanePair, 2>* a : {&SWEEP_FLUX_UP, &SWEEP_FLUX_DOWN, &SWEEP_FLUX_LOWER}) a->allocate(L, (NC + 1) / 2);
    SWEEP_PLANE_OFFSET.allocate(NC);
    SWEEP_PAIR.allocate(L);
}

// ---------------------------------------------------------------------------------------------
// Grid weights

namespace {

void store_horizontal(TransportSolver& t, int K, int I, int j, const FaceWeights& w) {
    t.HQ_LINEAR_DOWN(K, I, j) = w.linear_down;
    t.HQ_UPSTREAM_LEN_SQ(K, I, j) = w.upstream_len_sq;
    t.HQ_LINEAR_UP(K, I, j) = w.linear_up;
    t.HQ_CURV_DENOM_L(K, I, j) = w.curv_denom_l;
    t.HQ_CURV_DENOM_M(K, I, j) = w.curv_denom_m;
    t.HQ_CURV_DENOM_R(K, I, j) = w.curv_denom_r;
    t.HQ_SLOPE_NUM_L(K, I, j) = w.slope_num_l;
    t.HQ_SLOPE_NUM_M(K, I, j) = w.slope_num_m;
    t.HQ_SLOPE_NUM_R(K, I, j) = w.slope_num_r;
    t.HQ_GRAD_WEIGHT_L(K, I, j) = w.grad_weight_l();
    t.HQ_GRAD_WEIGHT_M(K, I, j) = w.grad_weight_m();
    t.HQ_GRAD_WEIGHT_R(K, I, j) = w.grad_weight_r();
    t.HQ_FACE_SPACING(K, I) = w.face_spacing;
    t.HQ_RECORD(K, I, j) = {w.linear_down,     w.upstream_len_sq, w.linear_up,       w.curv_denom_l,
                            w.curv_denom_m,    w.curv_denom_r,    w.slope_num_l,     w.slope_num_m,
                            w.slope_num_r,     w.grad_weight_l(), w.grad_weight_m(), w.grad_weight_r(),
                            w.face_spacing * w.face_spacing};
}

// The weights of vertical face K and direction j but its spacing.
void store_vertical_weights(TransportSolver& t, int K, int j, int wb, const FaceWeights& w) {
    t.VQ_UPSTREAM_LEN_SQ(K, j, wb) = w.upstream_len_sq;
    t.VQ_LINEAR_DOWN(K, j, wb) = w.linear_down;
    t.VQ_LINEAR_UP(K, j, wb) = w.linear_up;
    t.VQ_CURV_DENOM_L(K, j, wb) = w.curv_denom_l;
    t.VQ_CURV_DENOM_M(K, j, wb) = w.curv_denom_m;
    t.VQ_CURV_DENOM_R(K, j, wb) = w.curv_denom_r;
    t.VQ_SLOPE_NUM_L(K, j, wb) = w.slope_num_l;
    t.VQ_SLOPE_NUM_M(K, j, wb) = w.slope_num_m;
    t.VQ_SLOPE_NUM_R(K, j, wb) = w.slope_num_r;
    t.VQ_RECORD(K, j, wb) = {w.linear_down,  w.upstream_len_sq, w.linear_up,   w.curv_denom_l, w.curv_denom_m,
                             w.curv_denom_r, w.slope_num_l,     w.slope_num_m, w.slope_num_r};
}

void store_vertical(TransportSolver& t, int K, int j, int wb, const FaceWeights& w) {
    store_vertical_weights(t, K, j, wb, w);
    t.VQ_FACE_SPACING(K, wb) = w.face_spacing;
}

}  // namespace

void TransportSolver::transport_grid_weights(Model& m) {
    const int L = m.LAYER_COUNT, S = m.SEGMENT_COUNT;
    const auto& DLX = m.SEGMENT_LENGTH;
    const auto& KB = m.SEGMENT_BOTTOM_LAYER;

    // Horizontal, flow towards higher segment numbers: the far-upstream cell is I-1, replaced by
    // the upstream cell where layer K lies below the bottom of I-1 or is an internal-weir cell.
    for (int I = 2; I <= S - 1; ++I) {
        const double d = DLX(I), e = DLX(I + 1);
        for (int K = 2; K <= L - 1; ++K) {
            const double b = (K > KB(I - 1) || m.INTERNAL_WEIR_CELL(K, I)) ? d : DLX(I - 1);
            store_horizontal(*this, K, I, 1, quickest::face_weights(1, d, e, b));
        }
    }
    // Horizontal, flow towards lower segment numbers: upstream cell I+1, far upstream I+2.
    for (int I = 2; I <= S - 2; ++I) {
        const double d = DLX(I + 1), e = DLX(I);
        for (int K = 2; K <= L - 1; ++K) {
            const double b = K > KB(I + 2) ? d : DLX(I + 2);
            store_horizontal(*this, K, I, 2, quickest::face_weights(2, d, e, b));
        }
    }
    // Horizontal limiter factors, only in water bodies that use the limiter.
    for (m.CURRENT_WB = 1; m.CURRENT_WB <= m.WB_COUNT; ++m.CURRENT_WB) {
        const int wb = m.CURRENT_WB;
        if (!m.ULTIMATE_ON(wb)) continue;
        for (m.CURRENT_BRANCH = m.WB_FIRST_BRANCH(wb); m.CURRENT_BRANCH <= m.WB_LAST_BRANCH(wb);
             ++m.CURRENT_BRANCH) {
            const int jb = m.CURRENT_BRANCH;
            for (m.CURRENT_SEGMENT = m.BRANCH_INPUT_UP_SEGMENT(jb);
                 m.CURRENT_SEGMENT <= m.BRANCH_DOWN_SEGMENT(jb); ++m.CURRENT_SEGMENT) {
                const int I = m.CURRENT_SEGMENT;
                const LimiterFactors f = quickest::limiter_factors(
                    m.SEGMENT_CENTRE_DISTANCE(I - 1), m.SEGMENT_CENTRE_DISTANCE(I), DLX(I));
                HU_SPACING_RATIO(I) = f.spacing_ratio;
                HU_CURV_L(I) = f.curv_l;
                HU_CURV_M(I) = f.curv_m;
                HU_CURV_R(I) = f.curv_r;
                HU_NODE(I) = quickest::node_factors(f);
            }
        }
    }
    // Vertical weights of every water body (nominal layer thicknesses) and, with the limiter,
    // the vertical limiter factors.
    for (m.CURRENT_WB = 1; m.CURRENT_WB <= m.WB_COUNT; ++m.CURRENT_WB) {
        const int wb = m.CURRENT_WB;
        for (int K = 2; K <= L - 1; ++K) {
            const double H = m.LAYER_THICKNESS(K, wb);
            store_vertical(*this, K, 1, wb,
                           quickest::face_weights(1, H, m.LAYER_THICKNESS(K + 1, wb),
                                                  m.LAYER_THICKNESS(K - 1, wb)));
        }
        for (int K = 2; K <= L - 2; ++K) {
            store_vertical(*this, K, 2, wb,
                           quickest::face_weights(2, m.LAYER_THICKNESS(K + 1, wb),
                                                  m.LAYER_THICKNESS(K, wb),
                                                  m.LAYER_THICKNESS(K + 2, wb)));
        }
        if (!m.ULTIMATE_ON(wb)) continue;
        for (int K = 2; K <= L - 1; ++K) {
            const LimiterFactors f =
                quickest::limiter_factors(m.LAYER_INTERFACE_SPACING(K - 1, wb),
                                          m.LAYER_INTERFACE_SPACING(K, wb), m.LAYER_THICKNESS(K, wb));
            VU_SPACING_RATIO(K, wb) = f.spacing_ratio;
            VU_CURV_L(K, wb) = f.curv_l;
            VU_CURV_M(K, wb) = f.curv_m;
            VU_CURV_R(K, wb) = f.curv_r;
            VU_NODE_DOWN(K, wb) = quickest::node_factors(f);
        }
        for (int K = 2; K <= L - 2; ++K)
            VU_NODE_UP(K, wb) = quickest::node_factors(
                {m.LAYER_INTERFACE_SPACING(K, wb) / m.LAYER_INTERFACE_SPACING(K + 1, wb), VU_CURV_L(K + 1, wb),
                 VU_CURV_M(K + 1, wb), VU_CURV_R(K + 1, wb)});
    }
}

// ---------------------------------------------------------------------------------------------
// Field binding

void TransportSolver::bind_temperature_fields(Model& m, TransportCoefficients& built) {
    TRANSPORT_OLD_FIELD = m.TEMPERATURE;
    TRANSPORT_NEW_FIELD = m.T2.view();
    TRANSPORT_SOURCE_TERM = m.HEAT_SOURCE.view();
    TRANSPORT_RATE_TERM = ZERO_RATE_FIELD.view();
    built.stamp(m);
    build_ = &built;
    reuse_ = nullptr;
}

void TransportSolver::bind_constituent_fields(Model& m, int c, const TransportCoefficients& built) {
    if (!built.built_in_step_of(m))
        throw std::logic_error("constituent transport bound to coefficients of another step");
    TRANSPORT_OLD_FIELD = m.CONSTITUENT_CONC_OLD.slab(c);
    TRANSPORT_NEW_FIELD = m.CONSTITUENT_CONC_NEW.slab(c);
    TRANSPORT_SOURCE_TERM = m.CONSTITUENT_EXT_SOURCE.slab(c);
    TRANSPORT_RATE_TERM = m.CONSTITUENT_KIN_RATE.slab(c);
    build_ = nullptr;
    reuse_ = &built;
}

// ---------------------------------------------------------------------------------------------
// Advective fluxes

void TransportSolver::horizontal_advective_flux(Model& m) {
    const int wb = m.CURRENT_WB;
    const int FIRST = m.CURRENT_FIRST_SEGMENT, LAST = m.CURRENT_LAST_SEGMENT;
    m.CURRENT_SEGMENT = FIRST;
    if (reuse_) {
        reuse_horizontal_flux(m, *reuse_);
        m.CURRENT_SEGMENT = LAST > FIRST ? LAST : FIRST;
        return;
    }
    TransportCoefficients& TC = *build_;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const double DLT = m.DLT;
    const View<double, 2>& phi = TRANSPORT_OLD_FIELD;
    const View<double, 2>& U = m.HORIZONTAL_VELOCITY;
    const auto& DX = m.HORIZ_DIFFUSIVITY;
    const auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const auto& WEIR = m.INTERNAL_WEIR_CELL;
    auto& FH = m.HORIZ_TRANSPORT_FLUX;
    const std::int32_t stride = TC.HF.extent(1);  // one segment in a layer x segment field

    if (m.UPWIND_ON(wb)) {
        for (; m.CURRENT_SEGMENT <= LAST - 1; ++m.CURRENT_SEGMENT) {
            const int I = m.CURRENT_SEGMENT;
            for (int K = KT; K <= KB(I); ++K) {
                const double a = DX(K, I) / HQ_FACE_SPACING(K, I);
                const double u = U(K, I);
                double cm, cr;  // flux weights of the cells I and I+1
                if (u >= 0.0) {
                    cm = -a - u;
                    cr = a;
                } else {
                    cm = -a;
                    cr = a - u;
                }
                FH(K, I) = cm * phi(K, I) + cr * phi(K, I + 1);
                HorizontalFace& f = TC.HF(K, I);
                f.iL = 0;
                f.iM = 0;
                f.iR = stride;
                f.cL = 0.0;
                f.cM = cm;
                f.cR = cr;
            }
        }
        return;
    }

    const bool limited = m.ULTIMATE_ON(wb);
    const std::ptrdiff_t L = TC.HF.extent(1);
    for (; m.CURRENT_SEGMENT <= LAST - 1; ++m.CURRENT_SEGMENT) {
        const int I = m.CURRENT_SEGMENT;
        const bool notlast = I != LAST - 1;
        const double rdlxr = 1.0 / m.SEGMENT_CENTRE_DISTANCE(I);
        const int kb = KB(I), kb_up = KB(I - 1), kb_down2 = notlast ? KB(I + 2) : 0;
        const double* Uc = col(U, I);
        const double* Uup = col(U, I - 1);
        const double* Udown2 = notlast ? col(U, I + 2) : Uc;
        const double* DXc = col(DX, I);
        const std::uint8_t* weir_up = col(WEIR, I - 1);
        const std::uint8_t* weir = col(WEIR, I);
        const std::uint8_t* weir_down = col(WEIR, I + 1);
        const double* phic = col(phi, I);
        const HorizontalWeights* forward_weights = &HQ_RECORD(1, I, 1) - 1;
        const HorizontalWeights* backward_weights = &HQ_RECORD(1, I, 2) - 1;
        HorizontalFace* faces = col(TC.HF, I);
        double* FHc = col(FH, I);
        const NodeLanes& node_i = HU_NODE(I);
        const NodeLanes& node_next = HU_NODE(I + 1);
        for (int K = KT; K <= kb; ++K) {
            const double u = Uc[K];
            const double dx = DXc[K];
            const double C = DLT * u * rdlxr;
            int oL, oM, oR;  // stencil cells as offsets from segment I
            const bool forward = u >= 0.0;
            if (forward) {
                oM = 0;
                oL = (weir_up[K] || K > kb_up || Uup[K] <= 0.0) ? oM : -1;
                oR = weir[K] ? oM : 1;
            } else {
                oL = 0;
                oM = 1;
                oR = (weir_down[K] || !notlast || K > kb_down2 || Udown2[K] >= 0.0) ? oM : 2;
                if (weir[K]) {
                    oM = oL;
                    oR = oL;
                }
            }
            const HorizontalWeights& q = forward ? forward_weights[K] : backward_weights[K];
            const double phiL = phic[K + oL * L], phiM = phic[K + oM * L], phiR = phic[K + oR * L];
            const double dl = dx * q.grad_weight_l;
            const double dm = dx * q.grad_weight_m;
            const double dr = dx * q.grad_weight_r;
            const quickest::FaceCoefficients c =
                quickest::face_coefficients(q, forward ? 1 : 2, C, DLT * dx / q.face_spacing_sq);
            const double fl = c.l, fm = c.m, fr = c.r;
            HorizontalFace& f = faces[K];
            f.dl = dl;
            f.dm = dm;
            f.dr = dr;
            f.fl = fl;
            f.fm = fm;
            f.fr = fr;
            f.iL = static_cast<std::int32_t>(oL * L);
            f.iM = static_cast<std::int32_t>(oM * L);
            f.iR = static_cast<std::int32_t>(oR * L);
            f.u = u;
            f.C = C;
            if (!limited) {
                // The flux weights serve the unlimited schemes only.
                f.cL = dl - u * fl;
                f.cM = dm - u * fm;
                f.cR = dr - u * fr;
                FHc[K] = f.cL * phiL + f.cM * phiM + f.cR * phiR;
            } else {
                const double phif = fl * phiL + fm * phiM + fr * phiR;
                const NodeLanes& nf = forward ? node_i : node_next;
                f.node = &nf;
                const double phiU = forward ? phiL : phiR, phiD = forward ? phiR : phiL;
                const double face = quickest::ultimate_face(phiL, phiM, phiR, phiU, phiD, phif,
                                                            forward ? 1.0 : -1.0, nf, C);
                FHc[K] = dl * phiL + dm * phiM + dr * phiR - u * face;
            }
        }
    }
}

namespace {

// A horizontal face's flux of a field; phi points at the face's own cell (K, I).
inline double horizontal_unlimited(const HorizontalFace& f, const double* phi) {
    return f.cL * phi[f.iL] + f.cM * phi[f.iM] + f.cR * phi[f.iR];
}
inline double horizontal_limited(const HorizontalFace& f, const double* phi) {
    const double phiL = phi[f.iL], phiM = phi[f.iM], phiR = phi[f.iR];
    const double u = f.u;
    const bool forward = u >= 0.0;
    const double phif = f.fl * phiL + f.fm * phiM + f.fr * phiR;
    const double face = quickest::ultimate_face(phiL, phiM, phiR, forward ? phiL : phiR,
                                                forward ? phiR : phiL, phif, forward ? 1.0 : -1.0,
                                                *f.node, f.C);
    return f.dl * phiL + f.dm * phiM + f.dr * phiR - u * face;
}

// A vertical face's advective term of a field; phi points at the cell above the face.
inline double vertical_unlimited(const VerticalFace& f, const double* phi) {
    return f.minus_w * (f.fl * phi[f.iL] + f.fm * phi[f.iM] + f.fr * phi[f.iR]);
}
inline double vertical_limited(const VerticalFace& f, const double* phi) {
    const double phiL = phi[f.iL], phiM = phi[f.iM], phiR = phi[f.iR];
    const double w = f.w;
    const bool down = w >= 0.0;
    const double phif = f.fl * phiL + f.fm * phiM + f.fr * phiR;
    const double face = quickest::ultimate_face(phiL, phiM, phiR, down ? phiL : phiR,
                                                down ? phiR : phiL, phif, down ? 1.0 : -1.0,
                                                *f.node, f.C);
    return f.minus_w * face;
}

// First-order upwind flux through the lower face of cell K of a column.
inline double upwind_vertical(double w, const double* phi, int K) {
    return w >= 0.0 ? -w * phi[K] : -w * phi[K + 1];
}

// One constituent's column of the sweep's flux scratch, which holds constituents 2p and 2p+1 in
// the two lanes of one LanePair per layer: element K is the constituent's lane of layer K.
struct LaneColumn {
    double* p;
    LaneColumn(LanePair* pairs, std::ptrdiff_t layers, int j)
        : p(reinterpret_cast<double*>(pairs + (j / 2) * layers) + (j % 2) - 2) {}
    double& operator[](std::ptrdiff_t K) const { return p[2 * K]; }
};

// Explicit update of one column: the face terms through the cell's faces, its source and its
// old content, over the new volume. The term through a cell's upper face is that through the
// lower face of the cell above, carried down the column.
struct ExplicitColumn {
    double DLT, rdlt, rdlx, explicit_share;
    double a_face, a_face_up, a_old, a_new;  // surface face areas and old and new surface cell areas
    const double *BH, *BHR, *BHRu, *B;

    ExplicitColumn(const Model& m, int I, double explicit_share_)
        : DLT(m.DLT), rdlt(1.0 / m.DLT), rdlx(1.0 / m.SEGMENT_LENGTH(I)), explicit_share(explicit_share_),
          a_face(m.SURFACE_FACE_AREA_NEW(I)), a_face_up(m.SURFACE_FACE_AREA_NEW(I - 1)),
          a_old(m.SURFACE_CELL_AREA_OLD(I)), a_new(m.SURFACE_CELL_AREA_NEW(I)), BH(col(m.CELL_AREA, I)),
          BHR(col(m.INTERFACE_AREA, I)), BHRu(col(m.INTERFACE_AREA, I - 1)), B(col(m.CELL_BOTTOM_WIDTH, I)) {}

    // fh, fhu: fluxes through the downstream and upstream faces; fv: terms through the lower
    // faces; S: sources; old: old values; carried: the lower-face term of the cell above (set by
    // surface() and updated by interior()).
    // The flux columns are pointers, or the sweep's scratch columns (LaneColumn).
    template <typename P, typename Q, typename V>
    double surface(int KT, const P& fh, const Q& fhu, const V& fv, const double* S, const double* old,
                   double& carried) const {
        carried = fv[KT] * B[KT];
        return ((fh[KT] * a_face - fhu[KT] * a_face_up + S[KT]) * rdlx + explicit_share * fv[KT] * B[KT] +
                old[KT] * a_old * rdlt) *
               DLT / a_new;
    }
    template <typename P, typename Q, typename V>
    double interior(int K, const P& fh, const Q& fhu, const V& fv, const double* S, const double* old,
                    double& carried) const {
        const double through_lower = fv[K] * B[K];
        const double v = ((fh[K] * BHR[K] - fhu[K] * BHRu[K] + S[K]) * rdlx + old[K] * BH[K] * rdlt +
                          explicit_share * (through_lower - carried)) *
                         DLT / BH[K];
        carried = through_lower;
        return v;
    }
};

// The fields bound to the solver, in column I: the old and new values, the sources and rates, and
// the fluxes through the downstream faces (I), the upstream faces (I-1) and the lower faces.
struct BoundColumn {
    const double *old_field, *S, *R, *FH, *FHu, *FV;
    double* new_field;

    BoundColumn(const TransportSolver& t, const Model& m, int I)
        : old_field(col(t.TRANSPORT_OLD_FIELD, I)), S(col(t.TRANSPORT_SOURCE_TERM, I)),
          R(col(t.TRANSPORT_RATE_TERM, I)), FH(col(m.HORIZ_TRANSPORT_FLUX, I)),
          FHu(col(m.HORIZ_TRANSPORT_FLUX, I - 1)), FV(col(t.VERT_TRANSPORT_FLUX, I)),
          new_field(col(t.TRANSPORT_NEW_FIELD, I)) {}
    double surface(const ExplicitColumn& E, int KT, double& carried) const {
        return E.surface(KT, FH, FHu, FV, S, old_field, carried);
    }
    double interior(const ExplicitColumn& E, int K, double& carried) const {
        return E.interior(K, FH, FHu, FV, S, old_field, carried);
    }
};

// Two constituents at once, lane 0 the field at p0 and lane 1 the field at p1; every lane does the
// operations of the functions above in the same order, so each gives the same bits.
using v2d = Lanes2;
typedef long long v2l __attribute__((vector_size(16)));

inline v2d lanes(const double* p0, const double* p1, std::ptrdiff_t i) { return v2d{p0[i], p1[i]}; }
inline v2d lanes_fabs(v2d x) {
    return reinterpret_cast<v2d>(reinterpret_cast<v2l>(x) & v2l{0x7fffffffffffffffLL, 0x7fffffffffffffffLL});
}
inline void store_lanes(double* p0, double* p1, std::ptrdiff_t i, v2d x) {
    p0[i] = x[0];
    p1[i] = x[1];
}

// Lane by lane: a where the mask is set, b elsewhere.
inline v2d select(v2l mask, v2d a, v2d b) { return mask ? a : b; }

// The limiter on both lanes. Every outcome of the one-lane limiter is computed for both lanes
// with its own operations, and each lane takes the one its own tests pick, so a lane gives what
// the one-lane limiter gives for it (NaN included: a NaN fails every test in both).
inline v2d ultimate_face2(v2d phiL, v2d phiM, v2d phiR, bool forward, v2d phif, const NodeLanes& nf, double C) {
    const v2d del = nf.spacing_ratio.v * phiR + nf.inverse_less_ratio.v * phiM - nf.inverse_ratio.v * phiL;
    const v2d CURV = lanes_fabs(nf.curv_l.v * phiL + nf.curv_m.v * phiM + nf.curv_r.v * phiR);
    const v2d adel = lanes_fabs(del);
    const v2l smooth = 0.6 * adel >= CURV;
    if (smooth[0] & smooth[1]) return phif;
    const v2l extremum = CURV >= adel;
    const v2d zero{0.0, 0.0};
    if (((smooth[0] | extremum[0]) & (smooth[1] | extremum[1])) != 0) return select(smooth, phif, phiM);
    const double aC = C < 0.0 ? -C : C;
    if (aC <= 0.0) return select(smooth, phif, select(extremum, phiM, zero));
    const v2d phiU = forward ? phiL : phiR, phiD = forward ? phiR : phiL;
    const double sigma = forward ? 1.0 : -1.0;
    const v2d phiref = phiU + (phiM - phiU) / aC;
    // A rise across the upstream cell in the flow direction, and a fall.
    const v2d B1 = select(phiM > phiref, phiD, select(phiD < phiref, phiD, phiref));
    const v2d rise = select((phiM <= phif) & (phif <= B1), phif, (phiM + B1) / 2.0);
    const v2d B2 = select(phiM < phiref, phiD, select(phiD > phiref, phiD, phiref));
    const v2d fall = select((B2 <= phif) & (phif <= phiM), phif, select(phif <= zero, zero, (phiM + B2) / 2.0));
    return select(smooth, phif, select(extremum, phiM, select(sigma * del > zero, rise, fall)));
}

inline v2d horizontal_limited2(const HorizontalFace& f, const double* p0, const double* p1) {
    const v2d phiL = lanes(p0, p1, f.iL), phiM = lanes(p0, p1, f.iM), phiR = lanes(p0, p1, f.iR);
    const v2d phif = f.fl.v * phiL + f.fm.v * phiM + f.fr.v * phiR;
    const v2d face = ultimate_face2(phiL, phiM, phiR, f.u >= 0.0, phif, *f.node, f.C);
    return f.dl.v * phiL + f.dm.v * phiM + f.dr.v * phiR - f.u.v * face;
}

// The explicit update of ExplicitColumn on two lanes, its column constants held in both lanes
// once per column.
struct ExplicitLanes {
    v2d DLT, rdlt, rdlx, explicit_share;
    v2d a_face, a_face_up, a_old, a_new;
    const double *BH, *BHR, *BHRu, *B;

    explicit ExplicitLanes(const ExplicitColumn& E)
        : DLT{E.DLT, E.DLT}, rdlt{E.rdlt, E.rdlt}, rdlx{E.rdlx, E.rdlx},
          explicit_share{E.explicit_share, E.explicit_share}, a_face{E.a_face, E.a_face},
          a_face_up{E.a_face_up, E.a_face_up}, a_old{E.a_old, E.a_old}, a_new{E.a_new, E.a_new}, BH(E.BH),
          BHR(E.BHR), BHRu(E.BHRu), B(E.B) {}

    v2d surface(int KT, v2d fh, v2d fhu, v2d fv, v2d S, v2d old, v2d& carried) const {
        carried = fv * B[KT];
        return ((fh * a_face - fhu * a_face_up + S) * rdlx + explicit_share * fv * B[KT] + old * a_old * rdlt) *
               DLT / a_new;
    }
    v2d interior(int K, v2d fh, v2d fhu, v2d fv, v2d S, v2d old, v2d& carried) const {
        const v2d through_lower = fv * B[K];
        const v2d v =
            ((fh * BHR[K] - fhu * BHRu[K] + S) * rdlx + old * BH[K] * rdlt + explicit_share * (through_lower - carried)) *
            DLT / BH[K];
        carried = through_lower;
        return v;
    }
};

inline v2d vertical_limited2(const VerticalFace& f, const double* p0, const double* p1) {
    const v2d phiL = lanes(p0, p1, f.iL), phiM = lanes(p0, p1, f.iM), phiR = lanes(p0, p1, f.iR);
    const v2d phif = f.fl.v * phiL + f.fm.v * phiM + f.fr.v * phiR;
    const v2d face = ultimate_face2(phiL, phiM, phiR, f.w >= 0.0, phif, *f.node, f.C);
    return f.minus_w.v * face;
}

}  // namespace

// Constituent pass: the face terms of the temperature pass applied to the bound field.
void TransportSolver::reuse_horizontal_flux(Model& m, const TransportCoefficients& TC) {
    const int wb = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int FIRST = m.CURRENT_FIRST_SEGMENT, LAST = m.CURRENT_LAST_SEGMENT;
    const bool limited = m.ULTIMATE_ON(wb) && !m.UPWIND_ON(wb);
    for (int I = FIRST; I <= LAST - 1; ++I) {
        const int kb = m.SEGMENT_BOTTOM_LAYER(I);
        const double* phi = col(TRANSPORT_OLD_FIELD, I);
        const HorizontalFace* F = col(TC.HF, I);
        double* FH = col(m.HORIZ_TRANSPORT_FLUX, I);
        for (int K = KT; K <= kb; ++K)
            FH[K] = limited ? horizontal_limited(F[K], phi + K) : horizontal_unlimited(F[K], phi + K);
    }
}

void TransportSolver::vertical_advective_flux(Model& m) {
    const int wb = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int FIRST = m.CURRENT_FIRST_SEGMENT, LAST = m.CURRENT_LAST_SEGMENT;
    const double DLT = m.DLT;
    const View<double, 2>& phi = TRANSPORT_OLD_FIELD;
    const View<double, 2>& Wv = m.VERTICAL_VELOCITY;
    const auto& DZ = m.VERT_DIFFUSIVITY_CAPPED;
    const auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& FV = VERT_TRANSPORT_FLUX;

    if (m.UPWIND_ON(wb)) {
        for (m.CURRENT_SEGMENT = FIRST; m.CURRENT_SEGMENT <= LAST; ++m.CURRENT_SEGMENT) {
            const int I = m.CURRENT_SEGMENT;
            for (int K = KT; K <= KB(I) - 1; ++K) {
                FV(K, I) = upwind_vertical(Wv(K, I), col(phi, I), K);
            }
        }
        return;
    }
    const bool limited = m.ULTIMATE_ON(wb);
    if (reuse_) {
        reuse_vertical_flux(m, *reuse_, limited);
        m.CURRENT_SEGMENT = LAST + 1 > FIRST ? LAST + 1 : FIRST;
        return;
    }
    TransportCoefficients& TC = *build_;

    const VerticalWeights* down_weights = &VQ_RECORD(1, 1, wb) - 1;
    const VerticalWeights* up_weights = &VQ_RECORD(1, 2, wb) - 1;
    double* spacing = col(VQ_FACE_SPACING, wb);
    const double* thickness = col(m.LAYER_THICKNESS, wb);
    const double* interface_spacing = col(m.LAYER_INTERFACE_SPACING, wb);
    const NodeLanes* node_down = col(VU_NODE_DOWN, wb);
    const NodeLanes* node_up = col(VU_NODE_UP, wb);
    // The weights of the faces next to the surface, for the actual surface thickness of each
    // column: the face below the surface layer and the one below it for downward flow, the face
    // below the surface layer for upward flow. Each column's spacing is stored as the face is
    // reached (the columns after it read it); the other weights are read by this face only, and
    // the arrays get those of the last column that computed them, after the pass.
    FaceWeights surface_weights[3]{};
    bool surface_weights_set[3] = {false, false, false};
    for (m.CURRENT_SEGMENT = FIRST; m.CURRENT_SEGMENT <= LAST; ++m.CURRENT_SEGMENT) {
        const int I = m.CURRENT_SEGMENT;
        const int kb = KB(I);
        const double hs = m.SURFACE_THICKNESS_NEW(I);   // surface-layer thickness [m]
        const double sls = m.SURFACE_LOWER_SPACING(I);  // surface-to-next centre distance [m]
        const double* Wc = col(Wv, I);
        const double* DZc = col(DZ, I);
        const double* phic = col(phi, I);
        VerticalFace* faces = col(TC.VF, I);
        double* FVc = col(FV, I);
        NodeLanes& surface_down = TC.SURFACE_NODE(1, I);
        NodeLanes& surface_up = TC.SURFACE_NODE(2, I);
        for (int K = KT; K <= kb - 1; ++K) {
            const double w = Wc[K];
            int oL, oM, oR;  // stencil cells as offsets from layer K
            const bool down = w >= 0.0;
            const NodeLanes* nf = nullptr;
            int slot = -1;  // which of surface_weights the face takes, if any
            if (down) {
                oM = 0;
                oR = 1;
                if (K <= KT + 1) {
                    oL = KT - K;
                    if (limited) {
                        if (K == KT) {
                            nf = &UNIFORM_NODE;
                        } else {
                            surface_down =
                                quickest::node_factors(quickest::limiter_factors(sls, interface_spacing[K], thickness[K]));
                            nf = &surface_down;
                        }
                    }
                    const double d = K == KT ? hs : thickness[K];
                    slot = K - KT;
                    surface_weights[slot] = quickest::face_weights(1, d, thickness[K + 1], hs);
                } else {
                    oL = -1;
                    if (limited) nf = &node_down[K];
                }
            } else {
                oL = 0;
                oM = 1;
                oR = K == kb - 1 ? oM : 2;
                if (K == KT) {
                    if (limited) {
                        surface_up = quickest::node_factors(
                            quickest::limiter_factors(sls, interface_spacing[KT], thickness[KT + 1]));
                        nf = &surface_up;
                    }
                    slot = 2;
                    surface_weights[slot] = quickest::face_weights(2, thickness[KT + 1], hs, thickness[KT + 2]);
                } else if (limited) {
                    nf = &node_up[K];
                }
            }
            if (slot >= 0) {
                spacing[K] = surface_weights[slot].face_spacing;
                surface_weights_set[slot] = true;
            }
            const double phiL = phic[K + oL], phiM = phic[K + oM], phiR = phic[K + oR];
            const double h = spacing[K];
            const double C = DLT * w / h;
            const double diffusion_number = DLT * DZc[K] / (h * h);
            const quickest::FaceCoefficients c =
                slot >= 0 ? quickest::face_coefficients(surface_weights[slot], down ? 1 : 2, C, diffusion_number)
                          : quickest::face_coefficients(down ? down_weights[K] : up_weights[K], down ? 1 : 2, C,
                                                        diffusion_number);
            const double fl = c.l, fm = c.m, fr = c.r;
            VerticalFace& f = faces[K];
            f.fl = fl;
            f.fm = fm;
            f.fr = fr;
            f.iL = oL;
            f.iM = oM;
            f.iR = oR;
            f.w = w;
            f.minus_w = -w;
            const double phif = fl * phiL + fm * phiM + fr * phiR;
            if (!limited) {
                FVc[K] = -w * phif;
            } else {
                f.C = C;
                f.node = nf;
                const double phiU = down ? phiL : phiR, phiD = down ? phiR : phiL;
                const double face =
                    quickest::ultimate_face(phiL, phiM, phiR, phiU, phiD, phif, down ? 1.0 : -1.0, *nf, C);
                FVc[K] = -w * face;
            }
        }
    }
    if (surface_weights_set[0]) store_vertical_weights(*this, KT, 1, wb, surface_weights[0]);
    if (surface_weights_set[1]) store_vertical_weights(*this, KT + 1, 1, wb, surface_weights[1]);
    if (surface_weights_set[2]) store_vertical_weights(*this, KT, 2, wb, surface_weights[2]);
}

// Constituent pass: the vertical face terms of the temperature pass applied to the bound field.
void TransportSolver::reuse_vertical_flux(Model& m, const TransportCoefficients& TC, bool limited) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int FIRST = m.CURRENT_FIRST_SEGMENT, LAST = m.CURRENT_LAST_SEGMENT;
    for (int I = FIRST; I <= LAST; ++I) {
        const int kb = m.SEGMENT_BOTTOM_LAYER(I);
        const double* phi = col(TRANSPORT_OLD_FIELD, I);
        const VerticalFace* F = col(TC.VF, I);
        double* FV = col(VERT_TRANSPORT_FLUX, I);
        for (int K = KT; K <= kb - 1; ++K)
            FV[K] = limited ? vertical_limited(F[K], phi + K) : vertical_unlimited(F[K], phi + K);
    }
}

// ---------------------------------------------------------------------------------------------
// Explicit update and implicit vertical step

void TransportSolver::explicit_transport_update(Model& m) {
    const int wb = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int FIRST = m.CURRENT_FIRST_SEGMENT, LAST = m.CURRENT_LAST_SEGMENT;
    const double DLT = m.DLT;
    const double explicit_share = 1.0 - m.VERTICAL_IMPLICIT_WEIGHT(wb);
    const bool with_rate = m.CONSTITUENTS_ON;

    for (m.CURRENT_SEGMENT = FIRST; m.CURRENT_SEGMENT <= LAST; ++m.CURRENT_SEGMENT) {
        const int I = m.CURRENT_SEGMENT;
        const int kb = m.SEGMENT_BOTTOM_LAYER(I);
        const ExplicitColumn E(m, I, explicit_share);
        const BoundColumn c(*this, m, I);
        double* new_field = c.new_field;
        const double* R = c.R;
        // The rate term, where there is one, is added after the division, as its own term.
        double carried;
        const double surface = c.surface(E, KT, carried);
        if (with_rate) {
            new_field[KT] = surface + DLT * R[KT];
            for (int K = KT + 1; K <= kb; ++K) new_field[K] = c.interior(E, K, carried) + DLT * R[K];
        } else {
            new_field[KT] = surface;
            for (int K = KT + 1; K <= kb; ++K) new_field[K] = c.interior(E, K, carried);
        }
    }
}

void TransportSolver::explicit_update_and_solve(Model& m) {
    TransportCoefficients& TC = *build_;
    const int wb = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int FIRST = m.CURRENT_FIRST_SEGMENT, LAST = m.CURRENT_LAST_SEGMENT;
    const double DLT = m.DLT;
    const double explicit_share = 1.0 - m.VERTICAL_IMPLICIT_WEIGHT(wb);
    const bool with_rate = m.CONSTITUENTS_ON;
    double* sweep = col(TRI_SWEEP, 1);

    for (m.CURRENT_SEGMENT = FIRST; m.CURRENT_SEGMENT <= LAST; ++m.CURRENT_SEGMENT) {
        const int I = m.CURRENT_SEGMENT;
        const int kb = m.SEGMENT_BOTTOM_LAYER(I);
        const ExplicitColumn E(m, I, explicit_share);
        const BoundColumn c(*this, m, I);
        double* x = c.new_field;
        const double* R = c.R;
        double carried;
        const double surface = c.surface(E, KT, carried);
        if (m.SEGMENT_ONE_LAYER(I)) {
            x[KT] = with_rate ? surface + DLT * R[KT] : surface;
            for (int K = KT + 1; K <= kb; ++K) {
                const double e = c.interior(E, K, carried);
                x[K] = with_rate ? e + DLT * R[K] : e;
            }
            continue;
        }
        // Elimination and forward sweep together, the sweep taking each explicit value as it is
        // computed; then the back substitution.
        double* p = col(TC.TRI_PIVOT, I);
        double* r = col(TC.TRI_RATIO, I);
        const double* upper = col(TC.TRI_UPPER, I);
        const double* lower = col(TRI_LOWER, I);
        const double* diagonal = col(TRI_DIAGONAL, I);
        p[KT] = diagonal[KT];
        sweep[KT] = with_rate ? surface + DLT * R[KT] : surface;
        auto eliminate = [&](int K) {
            r[K] = lower[K] / p[K - 1];
            p[K] = diagonal[K] - r[K] * upper[K - 1];
        };
        if (with_rate) {
            for (int K = KT + 1; K <= kb; ++K) {
                eliminate(K);
                sweep[K] = (c.interior(E, K, carried) + DLT * R[K]) - r[K] * sweep[K - 1];
            }
        } else {
            for (int K = KT + 1; K <= kb; ++K) {
                eliminate(K);
                sweep[K] = c.interior(E, K, carried) - r[K] * sweep[K - 1];
            }
        }
        x[kb] = sweep[kb] / p[kb];
        for (int K = kb - 1; K >= KT; --K) x[K] = (sweep[K] - upper[K] * x[K + 1]) / p[K];
    }
}

void TransportSolver::vertical_implicit_coefficients(Model& m) {
    TransportCoefficients& TC = *build_;
    const int wb = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int FIRST = m.CURRENT_FIRST_SEGMENT, LAST = m.CURRENT_LAST_SEGMENT;
    const double DLT = m.DLT;
    const double theta = m.VERTICAL_IMPLICIT_WEIGHT(wb);
    const double* spacing = col(m.LAYER_INTERFACE_SPACING, wb);

    for (m.CURRENT_SEGMENT = FIRST; m.CURRENT_SEGMENT <= LAST; ++m.CURRENT_SEGMENT) {
        const int I = m.CURRENT_SEGMENT;
        const int kb = m.SEGMENT_BOTTOM_LAYER(I);
        const double sls = m.SURFACE_LOWER_SPACING(I);
        const double* Wv = col(m.VERTICAL_VELOCITY, I);
        const double* DV = col(m.VERT_DIFFUSIVITY, I);
        const double* BH = col(m.CELL_AREA, I);
        const double* B = col(m.CELL_BOTTOM_WIDTH, I);
        double* lower = col(TRI_LOWER, I);
        double* upper = col(TC.TRI_UPPER, I);
        double* diagonal = col(TRI_DIAGONAL, I);

        // Surface row: no upper face. The terms of a row's lower face are those of the next row's
        // upper face, carried down the column.
        double c_face = DV[KT] / sls;
        double a_face = theta * Wv[KT] / 2.0;
        {
            const double f = DLT / m.SURFACE_CELL_AREA_NEW(I);
            lower[KT] = 0.0;
            upper[KT] = (a_face - c_face) * B[KT] * f;
            diagonal[KT] = (c_face + a_face) * B[KT] * f + 1.0;
        }
        if (m.SEGMENT_ONE_LAYER(I)) continue;

        // Interior rows; the face below the surface cell is spaced by the surface spacing.
        for (int K = KT + 1; K <= kb - 1; ++K) {
            const double cu = c_face;
            const double au = a_face;
            const double cl = DV[K] / spacing[K];
            const double al = theta * Wv[K] / 2.0;
            const double f = DLT / BH[K];
            lower[K] = -(cu + au) * B[K - 1] * f;
            upper[K] = (al - cl) * B[K] * f;
            diagonal[K] = ((cl + al) * B[K] + (cu - au) * B[K - 1]) * f + 1.0;
            c_face = cl;
            a_face = al;
        }

        // Bottom row: no lower face (a column of more than one layer: kb > KT).
        {
            const double cu = c_face;
            const double au = a_face;
            const double f = DLT / BH[kb];
            lower[kb] = -B[kb - 1] * (cu + au) * f;
            upper[kb] = 0.0;
            diagonal[kb] = (cu - au) * B[kb - 1] * f + 1.0;
        }
    }
}

void TransportSolver::vertical_tridiagonal_solve(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int FIRST = m.CURRENT_FIRST_SEGMENT, LAST = m.CURRENT_LAST_SEGMENT;
    const bool eliminate = reuse_ == nullptr;  // once per step, in the temperature pass
    const TransportCoefficients& TC = eliminate ? *build_ : *reuse_;

    for (m.CURRENT_SEGMENT = FIRST; m.CURRENT_SEGMENT <= LAST; ++m.CURRENT_SEGMENT) {
        const int I = m.CURRENT_SEGMENT;
        if (m.SEGMENT_ONE_LAYER(I)) continue;
        const int kb = m.SEGMENT_BOTTOM_LAYER(I);
        double* x = col(TRANSPORT_NEW_FIELD, I);  // the right-hand side, then the solution
        const double* upper = col(TC.TRI_UPPER, I);
        const double* pivot = col(TC.TRI_PIVOT, I);
        const double* ratio = col(TC.TRI_RATIO, I);
        double* sweep = col(TRI_SWEEP, 1);
        if (eliminate) {
            // Eliminate once per step; the constituent passes reuse the pivots and ratios.
            double* p = col(build_->TRI_PIVOT, I);
            double* r = col(build_->TRI_RATIO, I);
            const double* lower = col(TRI_LOWER, I);
            const double* diagonal = col(TRI_DIAGONAL, I);
            p[KT] = diagonal[KT];
            for (int K = KT + 1; K <= kb; ++K) {
                r[K] = lower[K] / p[K - 1];
                p[K] = diagonal[K] - r[K] * upper[K - 1];
            }
        }
        sweep[KT] = x[KT];
        for (int K = KT + 1; K <= kb; ++K) sweep[K] = x[K] - ratio[K] * sweep[K - 1];
        x[kb] = sweep[kb] / pivot[kb];
        for (int K = kb - 1; K >= KT; --K) x[K] = (sweep[K] - upper[K] * x[K + 1]) / pivot[K];
    }
}

// ---------------------------------------------------------------------------------------------
// All constituents of a branch in one sweep

void TransportSolver::transport_constituents(Model& m, const TransportCoefficients& TC) {
    const int n = m.ACTIVE_CONSTITUENT_COUNT;
    if (n <= 0) return;
    if (!TC.built_in_step_of(m))
        throw std::logic_error("constituent transport bound to coefficients of another step");
    // The face offsets and the scratch columns assume every constituent array has the layer x
    // segment layout the solver was sized for.
    for (const Array<double, 3>* a : {&m.CONSTITUENT_CONC_OLD, &m.CONSTITUENT_CONC_NEW,
                                      &m.CONSTITUENT_EXT_SOURCE, &m.CONSTITUENT_KIN_RATE})
        if (a->extent(1) != TC.HF.extent(1) || a->extent(2) != TC.HF.extent(2) ||
            a->extent(3) != m.CONSTITUENT_CONC_OLD.extent(3))
            throw std::logic_error("constituent arrays do not match the transport solver's layout");
    if (n > SWEEP_PLANE_OFFSET.extent(1) || SWEEP_FLUX_UP.extent(1) != TC.HF.extent(1))
        throw std::logic_error("more active constituents than the transport solver was sized for");
    const int wb = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int FIRST = m.CURRENT_FIRST_SEGMENT, LAST = m.CURRENT_LAST_SEGMENT;
    const double DLT = m.DLT;
    const double explicit_share = 1.0 - m.VERTICAL_IMPLICIT_WEIGHT(wb);
    const bool with_rate = m.CONSTITUENTS_ON;
    const bool upwind = m.UPWIND_ON(wb);
    const bool limited = m.ULTIMATE_ON(wb) && !upwind;
    const bool vlimited = m.ULTIMATE_ON(wb);
    const auto& KB = m.SEGMENT_BOTTOM_LAYER;

    // Every constituent array has the layout of the first plane; a plane's cell (K, I) lies at
    // offset + (I - 1) x L + K - 1.
    const std::ptrdiff_t L = m.CONSTITUENT_CONC_OLD.extent(1);
    const std::ptrdiff_t plane = L * m.CONSTITUENT_CONC_OLD.extent(2);
    std::ptrdiff_t* offset = SWEEP_PLANE_OFFSET.data();
    for (int j = 0; j < n; ++j) offset[j] = (m.ACTIVE_CONST_LIST(j + 1) - 1) * plane;
    const double* old0 = m.CONSTITUENT_CONC_OLD.data();
    double* new0 = m.CONSTITUENT_CONC_NEW.data();
    const double* source0 = m.CONSTITUENT_EXT_SOURCE.data();
    const double* rate0 = m.CONSTITUENT_KIN_RATE.data();
    // Scratch of the fluxes through the upstream, downstream and lower faces of the column, one
    // LanePair per layer and pair of constituents: constituent j's column is LaneColumn(.., j),
    // and the pair of j (even) is pairs + (j / 2) x LS - 1, indexed by the layer.
    const std::ptrdiff_t LS = SWEEP_FLUX_UP.extent(1);
    LanePair* up0 = SWEEP_FLUX_UP.data();
    LanePair* down0 = SWEEP_FLUX_DOWN.data();
    LanePair* lower0 = SWEEP_FLUX_LOWER.data();
    double* sweep = col(TRI_SWEEP, 1);

    // The faces this sweep does not compute (the branch's end faces and the layers below a
    // segment's bottom) keep the flux the face arrays hold, as for every constituent.
    {
        const double* FHu = col(m.HORIZ_TRANSPORT_FLUX, FIRST - 1);
        for (int j = 0; j < n; ++j) {
            const LaneColumn fhu(up0, LS, j);
            for (int K = KT; K <= KB(FIRST); ++K) fhu[K] = FHu[K];
        }
    }

    for (int I = FIRST; I <= LAST; ++I) {
        const int kb = KB(I);
        double* FH = col(m.HORIZ_TRANSPORT_FLUX, I);
        double* FV = col(VERT_TRANSPORT_FLUX, I);
        const bool faces_down = I <= LAST - 1;
        const int kd = faces_down && KB(I + 1) > kb ? KB(I + 1) : kb;
        const HorizontalFace* HFc = col(TC.HF, I);
        const VerticalFace* VFc = col(TC.VF, I);
        const double* Wc = col(m.VERTICAL_VELOCITY, I);
        const ExplicitColumn E(m, I, explicit_share);
        const bool solve = !m.SEGMENT_ONE_LAYER(I);
        const double* upper = col(TC.TRI_UPPER, I);
        const double* pivot = col(TC.TRI_PIVOT, I);
        const double* ratio = col(TC.TRI_RATIO, I);
        const bool fused = limited && vlimited && with_rate && solve && kb > KT;

        // Constituents j and j+1 of column I in the two lanes, in one pass down the column: the
        // downstream face (computed when the column has one, else the flux the face array
        // holds) and the lower face of each cell, its explicit value and the forward sweep; then
        // the back substitution.
        const ExplicitLanes E2(E);
        auto pair_column = [&](auto has_faces_down, int j) {
            constexpr bool down = decltype(has_faces_down)::value;
            const std::ptrdiff_t at = offset[j] + (I - 1) * L - 1;
            const double* phi = old0 + at;
            const std::ptrdiff_t at1 = offset[j + 1] + (I - 1) * L - 1;
            const double* phi1 = old0 + at1;
            const LanePair* fhu = up0 + (j / 2) * LS - 1;
            LanePair* fhP = down0 + (j / 2) * LS - 1;
            LanePair* fvP = lower0 + (j / 2) * LS - 1;
            const double* S0 = source0 + at;
            const double* S1 = source0 + at1;
            const double* R0 = rate0 + at;
            const double* R1 = rate0 + at1;
            double* x0 = new0 + at;
            double* x1 = new0 + at1;
            LanePair* sw = SWEEP_PAIR.data() - 1;
            auto face_down = [&](int K) {
                if constexpr (down) {
                    const v2d f = horizontal_limited2(HFc[K], phi + K, phi1 + K);
                    fhP[K].v = f;
                    return f;
                } else {
                    return v2d{FH[K], FH[K]};
                }
            };
            v2d fh = face_down(KT);
            v2d fvk = vertical_limited2(VFc[KT], phi + KT, phi1 + KT);
            fvP[KT].v = fvk;
            v2d carried;
            v2d s = E2.surface(KT, fh, fhu[KT].v, fvk, lanes(S0, S1, KT), lanes(phi, phi1, KT), carried) +
                    E2.DLT * lanes(R0, R1, KT);
            sw[KT].v = s;
            for (int K = KT + 1; K <= kb - 1; ++K) {
                fh = face_down(K);
                fvk = vertical_limited2(VFc[K], phi + K, phi1 + K);
                fvP[K].v = fvk;
                s = (E2.interior(K, fh, fhu[K].v, fvk, lanes(S0, S1, K), lanes(phi, phi1, K), carried) +
                     E2.DLT * lanes(R0, R1, K)) -
                    ratio[K] * s;
                sw[K].v = s;
            }
            fh = face_down(kb);
            fvk = v2d{FV[kb], FV[kb]};
            s = (E2.interior(kb, fh, fhu[kb].v, fvk, lanes(S0, S1, kb), lanes(phi, phi1, kb), carried) +
                 E2.DLT * lanes(R0, R1, kb)) -
                ratio[kb] * s;
            if (down && kd > kb)
                for (int K = kb + 1; K <= kd; ++K) fhP[K].v = v2d{FH[K], FH[K]};
            v2d xk = s / pivot[kb];
            store_lanes(x0, x1, kb, xk);
            for (int K = kb - 1; K >= KT; --K) {
                xk = (sw[K].v - upper[K] * xk) / pivot[K];
                store_lanes(x0, x1, K, xk);
            }
        };

        for (int j = 0; j < n; ++j) {
            const std::ptrdiff_t at = offset[j] + (I - 1) * L - 1;  // column I of the plane
            const double* phi = old0 + at;
            const LaneColumn fhu(up0, LS, j);
            const LaneColumn fv(lower0, LS, j);
            const LaneColumn fhc(down0, LS, j);

            if (fused && j + 1 < n) {
                // The common case for two constituents at once, one in each lane.
                if (faces_down)
                    pair_column(std::true_type{}, j);
                else
                    pair_column(std::false_type{}, j);
                ++j;
                continue;
            }

            if (fused && faces_down) {
                // The common case in one pass down the column: both faces of each cell, its
                // explicit value and the forward sweep.
                double* x = new0 + at;
                const double* Sc = source0 + at;
                const double* R = rate0 + at;
                fhc[KT] = horizontal_limited(HFc[KT], phi + KT);
                fv[KT] = vertical_limited(VFc[KT], phi + KT);
                double carried;
                sweep[KT] = E.surface(KT, fhc, fhu, fv, Sc, phi, carried) + DLT * R[KT];
                for (int K = KT + 1; K <= kb - 1; ++K) {
                    fhc[K] = horizontal_limited(HFc[K], phi + K);
                    fv[K] = vertical_limited(VFc[K], phi + K);
                    sweep[K] = (E.interior(K, fhc, fhu, fv, Sc, phi, carried) + DLT * R[K]) - ratio[K] * sweep[K - 1];
                }
                fhc[kb] = horizontal_limited(HFc[kb], phi + kb);
                fv[kb] = FV[kb];
                sweep[kb] = (E.interior(kb, fhc, fhu, fv, Sc, phi, carried) + DLT * R[kb]) - ratio[kb] * sweep[kb - 1];
                if (kd > kb)
                    for (int K = kb + 1; K <= kd; ++K) fhc[K] = FH[K];
                x[kb] = sweep[kb] / pivot[kb];
                for (int K = kb - 1; K >= KT; --K) x[K] = (sweep[K] - upper[K] * x[K + 1]) / pivot[K];
                continue;
            }

            // Downstream faces; those not computed (the branch's last face, the layers below the
            // bottom) keep the flux the face array holds.
            const LaneColumn& fh = fhc;
            if (faces_down) {
                if (limited)
                    for (int K = KT; K <= kb; ++K) fhc[K] = horizontal_limited(HFc[K], phi + K);
                else
                    for (int K = KT; K <= kb; ++K) fhc[K] = horizontal_unlimited(HFc[K], phi + K);
                if (kd > kb)
                    for (int K = kb + 1; K <= kd; ++K) fhc[K] = FH[K];
            } else {
                for (int K = KT; K <= kb; ++K) fhc[K] = FH[K];
            }

            // Lower faces; the bottom face keeps its flux.
            if (upwind)
                for (int K = KT; K <= kb - 1; ++K) fv[K] = upwind_vertical(Wc[K], phi, K);
            else if (vlimited)
                for (int K = KT; K <= kb - 1; ++K) fv[K] = vertical_limited(VFc[K], phi + K);
            else
                for (int K = KT; K <= kb - 1; ++K) fv[K] = vertical_unlimited(VFc[K], phi + K);
            if (kb >= 1) fv[kb] = FV[kb];

            // Explicit update, and the vertical solve with the forward sweep taking each explicit
            // value as it is computed.
            const double* old_field = phi;
            double* x = new0 + at;
            const double* Sc = source0 + at;
            const double* R = rate0 + at;
            double carried;
            const double surface = E.surface(KT, fh, fhu, fv, Sc, old_field, carried);
            auto interior = [&](int K) { return E.interior(K, fh, fhu, fv, Sc, old_field, carried); };
            if (!solve) {
                x[KT] = with_rate ? surface + DLT * R[KT] : surface;
                for (int K = KT + 1; K <= kb; ++K) x[K] = with_rate ? interior(K) + DLT * R[K] : interior(K);
                continue;
            }
            sweep[KT] = with_rate ? surface + DLT * R[KT] : surface;
            if (with_rate) {
                for (int K = KT + 1; K <= kb; ++K) sweep[K] = (interior(K) + DLT * R[K]) - ratio[K] * sweep[K - 1];
            } else {
                for (int K = KT + 1; K <= kb; ++K) sweep[K] = interior(K) - ratio[K] * sweep[K - 1];
            }
            x[kb] = sweep[kb] / pivot[kb];
            for (int K = kb - 1; K >= KT; --K) x[K] = (sweep[K] - upper[K] * x[K + 1]) / pivot[K];
        }

        // The face arrays hold the fluxes of the last constituent, as after its own pass.
        const LaneColumn fh_last(down0, LS, n - 1);
        const LaneColumn fv_last(lower0, LS, n - 1);
        if (faces_down)
            for (int K = KT; K <= kb; ++K) FH[K] = fh_last[K];
        for (int K = KT; K <= kb - 1; ++K) FV[K] = fv_last[K];
        std::swap(up0, down0);
    }

    const int last_constituent = m.ACTIVE_CONST_LIST(n);
    m.CURRENT_CONSTITUENT = last_constituent;
    bind_constituent_fields(m, last_constituent, TC);
    m.CURRENT_SEGMENT = LAST + 1 > FIRST ? LAST + 1 : FIRST;
}

}  // namespace kx
