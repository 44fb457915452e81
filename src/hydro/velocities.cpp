// Horizontal and vertical velocities of one branch (hydrodynamic pass two, second stage).
#include "hydro/velocities.hpp"

#include <algorithm>
#include <cstdint>

#include "common/loop_hints.hpp"
#include "hydro/branch_step.hpp"
#include "state/constants.hpp"
#include "structures/water_density.hpp"
#include "timeloop/inflow_placement.hpp"

namespace kx {

namespace {

inline double not_below_zero(double x) {
    return x > 0.0 ? x : 0.0;
}  // NaN gives 0

// The steps that find the velocities of the current branch, in their order; the members are the
// branch's indices, switches and the arrays the steps share.
class BranchVelocities : BranchStep, MomentumTerms {
  public:
    BranchVelocities(Model& m, WaterBodyCoupling& coupling)
        : BranchStep(m),
          MomentumTerms(m),
          coupling(coupling),
          KMX(m.LAYER_COUNT),
          g(GRAVITY),
          up_head(m.BRANCH_UP_HEAD_BC(JB) != 0),
          dn_head(m.BRANCH_DN_HEAD_BC(JB) != 0),
          IUT(up_head ? IU - 1 : IU),
          IDT(dn_head ? ID + 1 : ID),
          KB(m.SEGMENT_BOTTOM_LAYER),
          KBMIN(m.INTERFACE_BOTTOM_LAYER),
          IA(m.INTERFACE_AREA),
          BR(m.INTERFACE_WIDTH),
          DLX(m.SEGMENT_LENGTH),
          THN(m.SURFACE_THICKNESS_NEW),
          SFAO(m.SURFACE_FACE_AREA_OLD),
          SFAN(m.SURFACE_FACE_AREA_NEW),
          CVS(m.CELL_VOLUME_SOURCE),
          JXM(m.JUNCTION_X_MOMENTUM),
          WEIR(m.INTERNAL_WEIR_CELL),
          P(m.HYDROSTATIC_PRESSURE),
          Q(m.Q),
          HPGN(m.HORIZ_PRESSURE_GRAD_NEW) {}

    // Hydrostatic pressure with the new surface.
    void hydrostatic_pressure() {
        const double* Hc = column_ptr(m.LAYER_THICKNESS, JW);
        for (int I = IUT; I <= IDT; ++I) {
            const double* RHOc = column_ptr(RHO, I);
            double* Pc = column_ptr(P, I);
            double p = g * RHOc[KT] * THN(I) * COSA;
            Pc[KT] = p;
            const int kb = KB(I);
            for (int K = KT + 1; K <= kb; ++K) {
                p = p + g * RHOc[K] * Hc[K] * COSA;
                Pc[K] = p;
            }
        }
    }

    // Pressure-gradient force with the new surface.
    void pressure_gradient_force() {
        for (int I = IUT; I <= IDT - 1; ++I) {
            const double F = m.PRESSURE_GRADIENT_FACTOR(I);
            const double* Pc = column_ptr(P, I);
            const double* Pn = column_ptr(P, I + 1);
            const double* IAc = column_ptr(IA, I);
            double* HPGNc = column_ptr(HPGN, I);
            HPGNc[KT] = 0.5 * (m.SURFACE_CELL_AUX(I) + m.SURFACE_CELL_AUX(I + 1)) * F *
                        (THN(I + 1) * Pn[KT] - THN(I) * Pc[KT]);
            const int kbmin = KBMIN(I);
            // Distinct arrays (or columns): the layers are independent of each other.
            KX_IVDEP
            for (int K = KT + 1; K <= kbmin; ++K)
                HPGNc[K] = F * IAc[K] * ((Pn[K - 1] - Pc[K - 1]) + (Pn[K] - Pc[K]));
        }
        if (IUT <= IDT - 1) m.CURRENT_SEGMENT = IDT - 1;
    }

    // Upstream flow boundary: the layer shares of the inflow (by density, over the linked layers
    // or over the whole column) and the velocities of the boundary face; a mutual join takes the
    // velocities of the branch it joins.
    void upstream_flow_boundary() {
        if (m.BRANCH_UP_FLOW_BC(JB)) {
            auto& top = m.BRANCH_UP_LINK_TOP_LAYER(JB);
            auto& bottom = m.BRANCH_UP_LINK_BOT_LAYER(JB);
            if (!m.BRANCH_UP_MUTUAL_JOIN(JB)) {
                auto& frac = m.UP_INFLOW_FRACTION;
                for (int K = 1; K <= KMX; ++K) frac(K, JB) = 0.0;
                auto share_by_area = [&](int k1, int k2) {
                    auto cell_area = [&](int K) {
                        return K == KT ? m.SURFACE_CELL_AREA_NEW(IU) : m.CELL_AREA(K, IU);
                    };
                    double sum = 0.0;
                    for (int K = k1; K <= k2; ++K) sum += cell_area(K);
                    for (int K = k1; K <= k2; ++K) frac(K, JB) = cell_area(K) / sum;
                };
                if (m.UP_INFLOW_BY_DENSITY(JW)) {
                    double solids = 0.0;  // suspended solids of the inflow [g m-3]
                    for (int c = m.SOLIDS_FIRST_INDEX; c <= m.SOLIDS_LAST_INDEX; ++c) {
                        m.CURRENT_CONSTITUENT = c;
                        solids += m.CIN(c, JB);
                    }
                    const double rho_in = water_density(m, m.TIN(JB), not_below_zero(m.CIN(1, JB)),
                                                        not_below_zero(solids));
                    int K = KT;
                    while (K < KB(IU) && rho_in > RHO(K, IU)) ++K;
                    const FillRange r =
                        fill_by_half_volumes(m, IU, K, KT, DLT * m.QIN(JB), frac, JB);
                    top = r.top;
                    bottom = r.bottom;
                } else if (m.BRANCH_UP_LINK_OUTFLOW(JB) || m.BRANCH_UP_LINK_INFLOW(JB)) {
                    // The shares stop at the first segment's bottom, where the face velocities
                    // stop, so that the whole linked flow enters the branch.
                    top = std::max(m.LINK_TARGET_TOP_LAYER, KT);
                    bottom = std::min(m.LINK_TARGET_BOT_LAYER, KB(IU));
                    share_by_area(top, bottom);
                } else {
                    top = KT;
                    bottom = KB(IU);
                    share_by_area(top, bottom);
                }
                for (int K = KT; K <= KB(IU); ++K)
                    U(K, IU - 1) = frac(K, JB) * m.QIN(JB) / A2(K, IU - 1);
            } else {
                top = KT;
                bottom = KB(IU);
                const int JBU = m.BRANCH_UP_HEAD_BRANCH(JB);
                if (m.WB_FIRST_BRANCH(JW) <= JBU && JBU <= m.WB_LAST_BRANCH(JW))
                    joined_face_velocities(JBU);
                else
                    coupling.coupled_upstream_head_velocities(m);  // a branch of another water body
            }
        }
    }

    // Boundary face of a branch joined end to end to branch `JBU` of the same water body: each
    // layer carries the flow of the same layer of the joined face, so that the face carries the
    // inflow of the water-surface equation (the joined surface face with its new area when the
    // joined branch comes earlier in the pass, with its old one otherwise).
    void joined_face_velocities(int JBU) {
        const int UHS = m.BRANCH_UP_JOIN_SEGMENT(JB);
        const double surface_face_area = JBU < JB ? SFAN(UHS) : SFAO(UHS);
        for (int K = KT; K <= KB(IU); ++K)
            U(K, IU - 1) =
                U(K, UHS) * (K == KT ? surface_face_area : IA(K, UHS)) / A2(K, IU - 1);
    }

    // Outlet face of a downstream flow boundary.
    void outlet_face() {
        if (m.BRANCH_DN_FLOW_BC(JB))
            for (int K = KT; K <= KB(ID); ++K) U(K, ID) = m.QOUT(K, JB) / A2(K, ID);
    }

    // Head faces: no advection, dispersion or junction terms.
    void head_faces() {
        auto head_face = [&](int I, int kbottom) {
            for (int K = KT; K <= kbottom; ++K) {
                const double M = CTS(K, I) - IS(K, I) - HPGN(K, I) + SGF(K, I);
                U(K, I) = (A1(K, I) * U(K, I) + M * DLT) / A2(K, I);
            }
        };
        if (up_head) head_face(IU - 1, KB(IU - 1));
        if (dn_head) head_face(ID, KB(ID + 1));
    }

    // Interior faces, explicit: the momentum terms of the step and the junction momentum; a face
    // closed by an internal weir has no velocity. A grid without internal weirs has no weir cell,
    // so its faces skip the test.
    void interior_faces() {
        if (m.INTERNAL_WEIRS_PRESENT)
            interior_faces_with<true>();
        else
            interior_faces_with<false>();
    }

    template <bool weirs>
    void interior_faces_with() {
        const double* Hc = column_ptr(m.LAYER_THICKNESS, JW);
        for (int I = IU; I <= ID - 1; ++I) {
            double* Uc = column_ptr(U, I);
            const double* JXMc = column_ptr(JXM, I);
            const double* CTSc = column_ptr(CTS, I);
            const double* ISc = column_ptr(IS, I);
            const double* ADVZc = column_ptr(ADV_Z, I);
            const double* DISPc = column_ptr(DISP_X, I);
            const double* ADVc = column_ptr(ADV_X, I);
            const double* HPGNc = column_ptr(HPGN, I);
            const double* SGFc = column_ptr(SGF, I);
            const double* IAc = column_ptr(IA, I);
            const std::uint8_t* WEIRc = column_ptr(WEIR, I);
            const int kbmin = KBMIN(I);
            // The weir cells of the face's layers (down to its bottom) have no velocity.
            const bool surface_closed = weirs && WEIRc[KT] && kbmin >= KT;
            Uc[KT] = surface_closed
                         ? 0.0
                         : (SFAO(I) * Uc[KT] +
                            (JXMc[KT] / m.SURFACE_THICKNESS_OLD(I) + CTSc[KT] - ISc[KT] -
                             ADVZc[KT] + DISPc[KT] - ADVc[KT] - HPGNc[KT] + SGFc[KT]) *
                                DLT) /
                               SFAN(I);
            // The arrays are distinct: the layers are independent of each other.
            KX_IVDEP
            for (int K = KT + 1; K <= kbmin; ++K)
                Uc[K] = weirs && WEIRc[K] ? 0.0
                                          : Uc[K] + DLT / IAc[K] *
                                                        (CTSc[K] - ISc[K] - ADVZc[K] + ADVZc[K - 1] -
                                                         ADVc[K] + DISPc[K] - HPGNc[K] + SGFc[K] +
                                                         JXMc[K] / Hc[K]);
        }
    }

    // Implicit vertical viscosity, one tridiagonal system per face.
    [[gnu::always_inline]] void implicit_vertical_viscosity() {
        if (m.IMPLICIT_VERT_VISCOSITY(JW)) {
            // The systems of one face, indexed by the layer.
            double* VD = m.VISC_DIAGONAL.data() - 1;
            double* VSR = m.VISC_SWEEP_RHS.data() - 1;
            const double* AVH = column_ptr(m.LAYER_INTERFACE_SPACING, JW);
            for (int I = IUT; I <= IDT - 1; ++I) {
                // A face over a one-layer column has no interface; one over a dry neighbour no
                // layer.
                if (m.SEGMENT_ONE_LAYER(I) || KBMIN(I) < KT) continue;
                double* Uc = column_ptr(U, I);
                double* UPPER = column_ptr(m.VISC_UPPER_LAYER_COEF, I);  // coefficient of U(K-1,I)
                double* LOWER = column_ptr(m.VISC_LOWER_LAYER_COEF, I);  // coefficient of U(K+1,I)
                double* VSD = column_ptr(m.VISC_SWEEP_DIAGONAL, I);
                const double* BRc = column_ptr(BR, I);
                const double* AZc = column_ptr(AZ, I);
                const double* IAc = column_ptr(IA, I);
                const int Kb = KB(I);
                const double T =
                    SFAN(I) / m.SURFACE_FACE_THICKNESS(I);  // width of the surface face [m]
                const double S = m.SURFACE_LOWER_SPACING(I) + m.SURFACE_LOWER_SPACING(I + 1);
                // Area of face K at the end of the step [m2].
                auto A2c = [&](int K) { return K == KT ? SFAN(I) : IAc[K]; };
                const int kbmin = KBMIN(I);

                UPPER[KT] = 0.0;
                LOWER[KT] = -(DLT / SFAN(I)) * (T + BRc[KT + 1]) * AZc[KT] / S;
                VD[KT] = 1.0 - LOWER[KT];
                UPPER[KT + 1] = -(T + BRc[KT + 1]) * (DLT / A2c(KT + 1)) * AZc[KT] / S;
                LOWER[KT + 1] = -(BRc[KT + 1] + BRc[KT + 2]) * (DLT / A2c(KT + 1)) * AZc[KT + 1] /
                                (2.0 * AVH[KT + 1]);
                if (Kb > KT + 1 && kbmin <= Kb) {
                    VD[KT + 1] = 1.0 - (UPPER[KT + 1] + LOWER[KT + 1]);
                    // The forward sweep runs with the rows, down to the face's bottom only: the
                    // eliminated diagonal and right-hand side of the row above, and its lower
                    // coefficient, are carried. The right-hand side is the velocity before the
                    // solution.
                    double vsd = VD[KT];
                    double vsr = Uc[KT];
                    VSD[KT] = vsd;
                    VSR[KT] = vsr;
                    auto sweep = [&](int K, double upper, double diagonal, double lower_above) {
                        const double r = upper / vsd;
                        vsd = diagonal - r * lower_above;
                        vsr = Uc[K] - r * vsr;
                        VSD[K] = vsd;
                        VSR[K] = vsr;
                    };
                    if (kbmin >= KT + 1) sweep(KT + 1, UPPER[KT + 1], VD[KT + 1], LOWER[KT]);
                    // The rows between the second and the last; the width sum and the doubled
                    // spacing of an interface serve the rows above and below it.
                    double width_above = BRc[KT + 1] + BRc[KT + 2];
                    double spacing_above = 2.0 * AVH[KT + 1];
                    double lower_above = LOWER[KT + 1];
                    const int kswept = kbmin < Kb - 1 ? kbmin : Kb - 1;
                    int K = KT + 2;
                    for (; K <= kswept; ++K) {
                        const double r = DLT / IAc[K];
                        const double width_below = BRc[K] + BRc[K + 1];
                        const double spacing_below = 2.0 * AVH[K];
                        const double upper = -width_above * r * AZc[K - 1] / spacing_above;
                        const double lower = -width_below * r * AZc[K] / spacing_below;
                        UPPER[K] = upper;
                        LOWER[K] = lower;
                        sweep(K, upper, 1.0 - (upper + lower), lower_above);
                        lower_above = lower;
                        width_above = width_below;
                        spacing_above = spacing_below;
                    }
                    // Rows below the face's bottom take no part in the solution.
                    for (; K <= Kb - 1; ++K) {
                        const double r = DLT / IAc[K];
                        const double width_below = BRc[K] + BRc[K + 1];
                        const double spacing_below = 2.0 * AVH[K];
                        UPPER[K] = -width_above * r * AZc[K - 1] / spacing_above;
                        LOWER[K] = -width_below * r * AZc[K] / spacing_below;
                        width_above = width_below;
                        spacing_above = spacing_below;
                    }
                    UPPER[Kb] =
                        -(DLT / IAc[Kb]) * (BRc[Kb - 1] + BRc[Kb]) * AZc[Kb - 1] / (2.0 * AVH[Kb - 1]);
                    LOWER[Kb] = 0.0;
                    if (kbmin == Kb)
                        sweep(Kb, UPPER[Kb], 1.0 - (UPPER[Kb] + LOWER[Kb]), lower_above);
                } else {
                    // A column of at most two layers (or a face deeper than its column): the
                    // rows first, then the sweep.
                    UPPER[Kb] = -(DLT / A2c(Kb)) * (BRc[Kb - 1] + BRc[Kb]) * AZc[Kb - 1] /
                                (Kb > KT + 1 ? 2.0 * AVH[Kb - 1] : S);
                    LOWER[Kb] = 0.0;
                    if (Kb > KT) VD[Kb] = 1.0 - (UPPER[Kb] + LOWER[Kb]);
                    if (Kb > KT + 1) {
                        VD[KT + 1] = 1.0 - (UPPER[KT + 1] + LOWER[KT + 1]);
                        double width_above = BRc[KT + 1] + BRc[KT + 2];
                        double spacing_above = 2.0 * AVH[KT + 1];
                        for (int K = KT + 2; K <= Kb - 1; ++K) {
                            const double r = DLT / IAc[K];
                            const double width_below = BRc[K] + BRc[K + 1];
                            const double spacing_below = 2.0 * AVH[K];
                            UPPER[K] = -width_above * r * AZc[K - 1] / spacing_above;
                            LOWER[K] = -width_below * r * AZc[K] / spacing_below;
                            VD[K] = 1.0 - (UPPER[K] + LOWER[K]);
                            width_above = width_below;
                            spacing_above = spacing_below;
                        }
                    }
                    VSD[KT] = VD[KT];
                    VSR[KT] = Uc[KT];
                    for (int K = KT + 1; K <= kbmin; ++K) {
                        const double r = UPPER[K] / VSD[K - 1];
                        VSD[K] = VD[K] - r * LOWER[K - 1];
                        VSR[K] = Uc[K] - r * VSR[K - 1];
                    }
                }
                double u = VSR[kbmin] / VSD[kbmin];
                Uc[kbmin] = u;
                for (int K = kbmin - 1; K >= KT; --K) {
                    u = (VSR[K] - LOWER[K] * u) / VSD[K];
                    Uc[K] = u;
                }
            }
        }
    }

    // Continuity correction: every face flow is rebuilt from the solved surface change and the
    // sources, marching from one end of the branch.
    void continuity_correction() {
        if (m.INTERNAL_WEIRS_PRESENT)
            continuity_correction_with<true>();
        else
            continuity_correction_with<false>();
    }

    // The correction with or without weir cells to leave closed (a grid without internal weirs
    // has none).
    template <bool weirs>
    void continuity_correction_with() {
        auto& FVF = m.FACE_VELOCITY_FLOW;
        auto& CSS = m.COLUMN_SOURCE_SUM;
        const double RDLT = 1.0 / DLT;
        int start;
        int direction;
        int last;
        if (up_head) {
            start = ID;
            direction = -1;
            last = IU - 1;
            double f = 0.0;
            double s = 0.0;
            for (int K = KT; K <= KB(ID); ++K) {
                f += U(K, ID) * A2(K, ID);
                s += CVS(K, ID);
            }
            FVF(ID) = f;
            CSS(ID) = s;
        } else {
            start = IU - 1;
            direction = +1;
            last = m.BRANCH_DN_FLOW_BC(JB) ? ID - 1 : ID;
            double f = 0.0;
            for (int K = KT; K <= KB(IU); ++K) f += U(K, IU - 1) * A2(K, IU - 1);
            FVF(IU - 1) = f;
        }
        Q(start) = FVF(start);
        for (int I = start + direction; direction > 0 ? I <= last : I >= last; I += direction) {
            const double* CVSc = column_ptr(CVS, I);
            const int kb = KB(I);
            double* Uc = column_ptr(U, I);
            const double* IAc = column_ptr(IA, I);
            const std::uint8_t* WEIRc = column_ptr(WEIR, I);
            const int kbmin = KBMIN(I);
            double s = 0.0;
            for (int K = KT; K <= kb; ++K) s += CVSc[K];
            // The flow and open area (without weir cells) of the face; a face beside a column
            // without cells (its bottom above the surface layer) has neither.
            double f = 0.0;
            double area = 0.0;  // open face area [m2]
            if (kbmin >= KT && !(weirs && WEIRc[KT])) {
                f += Uc[KT] * SFAN(I);
                area += SFAN(I);
            }
            for (int K = KT + 1; K <= kbmin; ++K) {
                if (weirs && WEIRc[K]) continue;
                f += Uc[K] * IAc[K];
                area += IAc[K];
            }
            CSS(I) = s;
            FVF(I) = f;
            if (direction > 0)
                Q(I) = Q(I - 1) -
                       (m.SURFACE_CELL_AREA_NEW(I) - m.SURFACE_CELL_AREA_OLD(I)) * DLX(I) * RDLT +
                       CSS(I);
            else
                Q(I) = Q(I + 1) +
                       (m.SURFACE_CELL_AREA_NEW(I + 1) - m.SURFACE_CELL_AREA_OLD(I + 1)) *
                           DLX(I + 1) * RDLT -
                       CSS(I + 1);
            // A face closed in every layer by internal weirs has no area to correct.
            const double du = area != 0.0 ? (Q(I) - f) / area : 0.0;
            if (weirs)
                for (int K = KT; K <= kbmin; ++K) Uc[K] = WEIRc[K] ? 0.0 : Uc[K] + du;
            else
                for (int K = KT; K <= kbmin; ++K) Uc[K] = Uc[K] + du;
        }
    }

    // Flows through the head faces.
    void head_face_flows() {
        if (up_head)
            for (int K = KT; K <= KB(IU - 1); ++K)
                m.UP_HEAD_FLUX_WORK(K, JB) = U(K, IU - 1) * A2(K, IU - 1);
        if (dn_head)
            for (int K = KT; K <= KB(ID + 1); ++K)
                m.DOWN_HEAD_FLUX_WORK(K, JB) = U(K, ID) * A2(K, ID);
    }

    // Vertical velocities from the continuity of each cell, bottom up.
    void vertical_velocities() {
        for (int I = IU; I <= ID; ++I) {
            const double* IAc = column_ptr(IA, I);
            const double* IAup = column_ptr(IA, I - 1);
            const double* Uc = column_ptr(U, I);
            const double* Uup = column_ptr(U, I - 1);
            const double* CVSc = column_ptr(CVS, I);
            const double* CBW = column_ptr(m.CELL_BOTTOM_WIDTH, I);
            double* Wc = column_ptr(W, I);
            const double dlx = DLX(I);
            for (int K = KB(I) - 1; K >= KT; --K)
                Wc[K] = ((IAc[K + 1] * Uc[K + 1] - IAup[K + 1] * Uup[K + 1] - CVSc[K + 1]) / dlx +
                         Wc[K + 1] * CBW[K + 1]) /
                        CBW[K];
        }
        if (IU <= ID) m.CURRENT_SEGMENT = ID;
    }

  private:
    // Area of face (K, I) at the start and at the end of the step [m2].
    double A1(int K, int I) const { return K == KT ? SFAO(I) : IA(K, I); }
    double A2(int K, int I) const { return K == KT ? SFAN(I) : IA(K, I); }

    WaterBodyCoupling& coupling;
    const int KMX;
    const double g;
    const bool up_head;
    const bool dn_head;
    const int IUT;
    const int IDT;
    const decltype(Model::SEGMENT_BOTTOM_LAYER)& KB;
    const decltype(Model::INTERFACE_BOTTOM_LAYER)& KBMIN;
    const decltype(Model::INTERFACE_AREA)& IA;
    const decltype(Model::INTERFACE_WIDTH)& BR;
    const decltype(Model::SEGMENT_LENGTH)& DLX;
    const decltype(Model::SURFACE_THICKNESS_NEW)& THN;
    const decltype(Model::SURFACE_FACE_AREA_OLD)& SFAO;
    const decltype(Model::SURFACE_FACE_AREA_NEW)& SFAN;
    const decltype(Model::CELL_VOLUME_SOURCE)& CVS;
    const decltype(Model::JUNCTION_X_MOMENTUM)& JXM;
    const decltype(Model::INTERNAL_WEIR_CELL)& WEIR;
    decltype(Model::HYDROSTATIC_PRESSURE)& P;
    decltype(Model::Q)& Q;
    const View<double, 2> HPGN;
};

}  // namespace

void horizontal_vertical_velocities(Model& m, WaterBodyCoupling& coupling) {
    BranchVelocities steps(m, coupling);
    steps.hydrostatic_pressure();
    steps.pressure_gradient_force();
    steps.upstream_flow_boundary();
    steps.outlet_face();
    steps.head_faces();
    steps.interior_faces();
    steps.implicit_vertical_viscosity();
    steps.continuity_correction();
    steps.head_face_flows();
    steps.vertical_velocities();
}

}  // namespace kx
