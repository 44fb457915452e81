// Water-surface equation of one branch (hydrodynamic pass two, first stage).
#include "hydro/water_surface.hpp"

#include <algorithm>

#include "common/record_writer.hpp"
#include "hydro/branch_step.hpp"
#include "state/constants.hpp"
#include "state/surface_cell.hpp"

namespace kx {

namespace {

// Water body that holds branch `jb`: the first one, counting from 1, whose branches include it.
int water_body_of_branch(const Model& m, int jb) {
    for (int w = 1; w <= m.WB_COUNT; ++w)
        if (m.WB_FIRST_BRANCH(w) <= jb && jb <= m.WB_LAST_BRANCH(w)) return w;
    return m.CURRENT_WB;
}

// Surface layer of a boundary column from its surface elevation: the layer whose top is the
// last one above the surface, at least 2. The search ends at the column's bottom layer, so a
// surface below the top of that layer leaves the column's surface in its bottom layer.
int surface_layer_of_column(const Model& m, int I, double elws) {
    const int KB = m.SEGMENT_BOTTOM_LAYER(I);
    int K = 2;
    while (K <= KB && m.LAYER_TOP_ELEVATION(K, I) > elws) ++K;
    return std::max(2, K - 1);
}

// The steps that solve the water-surface equation of the current branch, in their order; the
// members are the branch's indices, its slope and the arrays the steps share.
class BranchWaterSurface : BranchStep {
  public:
    BranchWaterSurface(Model& m, UnitTable& units)
        : BranchStep(m),
          units(units),
          SINA(m.BRANCH_SLOPE_SINE(JB)),
          UHS(m.BRANCH_UP_JOIN_SEGMENT(JB)),
          DHS(m.BRANCH_DOWN_JOIN_SEGMENT(JB)),
          Z(m.Z),
          KTI(m.SEGMENT_SURFACE_LAYER),
          KB(m.SEGMENT_BOTTOM_LAYER),
          EL(m.LAYER_TOP_ELEVATION),
          B(m.CELL_WIDTH),
          DLX(m.SEGMENT_LENGTH),
          DLXR(m.SEGMENT_CENTRE_DISTANCE),
          RHS(m.WS_VOLUME_TERM),
          AL(m.WS_LOWER_COEF),
          AD(m.WS_DIAGONAL),
          AU(m.WS_UPPER_COEF),
          SD(m.WS_SWEEP_DIAGONAL),
          SR(m.WS_SWEEP_RHS) {}

    // The upstream inflow of the step: a branch joined end to end takes the flow through the
    // joined segment's downstream face. When the joined branch comes earlier in the pass, that
    // is the flow its continuity has just removed through its last face, the new velocities
    // times the new face areas, so that the water leaving one branch is the water entering the
    // other; otherwise the joined face still holds the start of the step. The inflow enters the
    // first segment's volume balance.
    void upstream_inflow() {
        if (m.BRANCH_UP_FROM_BRANCH(JB) && !m.BRANCH_UP_FED_BY_OUTLETS(JB)) {
            const int JBU = m.BRANCH_UP_HEAD_BRANCH(JB);
            const int JWU = water_body_of_branch(m, JBU);
            const int KTU = m.KT(JWU);
            const bool joined_done = JWU < JW || (JWU == JW && JBU < JB);
            const double surface_face_area =
                joined_done ? m.SURFACE_FACE_AREA_NEW(UHS) : m.SURFACE_FACE_AREA_OLD(UHS);
            double q = U(KTU, UHS) * surface_face_area;
            for (int K = KTU + 1; K <= KB(UHS); ++K) q += U(K, UHS) * m.INTERFACE_AREA(K, UHS);
            m.QIN(JB) = q;
        }

        // The upstream inflow enters the first segment's volume balance.
        if (m.BRANCH_UP_FLOW_BC(JB)) RHS(IU) -= m.QIN(JB);
    }

    // Boundary deviations before the solve.
    void boundary_deviations_before_solve() {
        if (m.BRANCH_UP_INTERNAL_HEAD(JB)) {
            const int JBU = m.BRANCH_UP_HEAD_BRANCH(JB);
            const int KTU = m.KT(water_body_of_branch(m, JBU));
            Z(IU - 1) = (Z(UHS) * m.BRANCH_SLOPE_COSINE(JBU) - EL(KTU, UHS) + EL(KT, IU - 1) +
                         SINA * DLXR(IU - 1)) /
                        COSA;
            m.ELWS(IU - 1) = EL(KT, IU - 1) - Z(IU - 1) * COSA;
            KTI(IU - 1) = surface_layer_of_column(m, IU - 1, m.ELWS(IU - 1));
        } else if (m.BRANCH_UP_EXTERNAL_HEAD(JB)) {
            Z(IU - 1) = (EL(KT, IU - 1) - (m.ELUH(JB) + 0.5 * SINA * DLX(IU))) / COSA;
        }
        if (m.BRANCH_DN_INTERNAL_HEAD(JB)) {
            const int JBD = m.BRANCH_DN_HEAD_BRANCH(JB);
            const int KTD = m.KT(water_body_of_branch(m, JBD));
            Z(ID + 1) =
                (Z(DHS) * m.BRANCH_SLOPE_COSINE(JBD) - EL(KTD, DHS) + EL(KT, ID + 1)) / COSA;
            m.ELWS(ID + 1) = EL(KT, ID + 1) - Z(ID + 1) * COSA;
            KTI(ID + 1) = surface_layer_of_column(m, ID + 1, m.ELWS(ID + 1));
        } else if (m.BRANCH_DN_EXTERNAL_HEAD(JB)) {
            Z(ID + 1) = (EL(KT, ID + 1) - (m.ELDH(JB) - 0.5 * SINA * DLX(ID))) / COSA;
        }
    }

    // Coefficients and right-hand side of the tridiagonal system; the density of each coefficient
    // is that of the surface layer of the column whose deviation it multiplies, and head
    // boundaries enter through the right-hand side.
    void coefficients() {
        auto C = [&](int I) { return GRAVITY * RHO(KT, I) * COSA * DLT * DLT; };
        auto F = [&](int I) { return m.WS_FACE_TERM(I) * (1.0 / DLXR(I)); };
        // Each column's factor and each face's term serve the neighbouring rows too: they are
        // carried from one row to the next.
        double C_UP = C(IU - 1);
        double C_HERE = C(IU);
        double FL = F(IU - 1);
        for (int I = IU; I <= ID; ++I) {
            const double FR = F(I);
            const double C_DOWN = C(I + 1);
            const double surface_area = DLX(I) * B(KTI(I), I);  // plan area of the surface [m2]
            AL(I) = -0.5 * C_UP * FL;
            AU(I) = -0.5 * C_DOWN * FR;
            AD(I) = (0.5 * FL + 0.5 * FR) * C_HERE + surface_area;
            RHS(I) = ((m.WS_SEGMENT_TERM(I) - m.WS_SEGMENT_TERM(I - 1)) * DLT + RHS(I)) * DLT +
                     surface_area * Z(I);
            C_UP = C_HERE;
            C_HERE = C_DOWN;
            FL = FR;
        }

        // Head boundaries enter through the right-hand side.
        if (m.BRANCH_UP_HEAD_BC(JB)) RHS(IU) -= AL(IU) * Z(IU - 1);
        if (m.BRANCH_DN_HEAD_BC(JB)) RHS(ID) -= AU(ID) * Z(ID + 1);
    }

    // Thomas sweep over IU..ID.
    void thomas_sweep() {
        SD(IU) = AD(IU);
        SR(IU) = RHS(IU) / SD(IU);
        for (int I = IU + 1; I <= ID; ++I) {
            SD(I) = AD(I) - AL(I) * AU(I - 1) / SD(I - 1);
            SR(I) = (RHS(I) - AL(I) * SR(I - 1)) / SD(I);
        }
        Z(ID) = SR(ID);
        for (int I = ID - 1; I >= IU; --I) Z(I) = SR(I) - AU(I) * Z(I + 1) / SD(I);
    }

    // Boundary deviations after the solve.
    void boundary_deviations_after_solve() {
        if (m.BRANCH_UP_FLOW_BC(JB)) {
            if (!m.BRANCH_UP_MUTUAL_JOIN(JB)) {
                Z(IU - 1) = Z(IU);
            } else {
                const int JBU = m.BRANCH_UP_HEAD_BRANCH(JB);
                const int KTU = m.KT(water_body_of_branch(m, JBU));
                const double cosu = m.BRANCH_SLOPE_COSINE(JBU);
                Z(IU - 1) = (m.BRANCH_SLOPE_SINE(JBU) * DLXR(IU - 1) + Z(UHS) * cosu -
                             EL(KTU, UHS) + EL(KT, IU - 1)) /
                            cosu;
            }
        }
        if (m.BRANCH_DN_FLOW_BC(JB)) Z(ID + 1) = Z(ID);
    }

    // Surface layer and surface cell of every column.
    void surface_layers_and_cells() {
        for (int I = IU - 1; I <= ID + 1; ++I) {
            const double E = EL(KT, I) - Z(I) * COSA;  // water-surface elevation [m]
            int k = KTI(I);
            if (EL(k, I) < E) {
                // The surface rose above the top of the column's surface layer: the water above the
                // old top, measured with the old layer's width, is spread over the layer above.
                while (k != 2) {
                    if (EL(KT, I) - Z(I) * COSA <= EL(k, I)) break;
                    const double d = EL(KT, I) - EL(k, I);
                    Z(I) = (d - (d - Z(I) * COSA) * B(k, I) / B(k - 1, I)) / COSA;
                    k = std::max(2, k - 1);
                }
            } else if (EL(k + 1, I) > E) {
                // The surface dropped below the top of the layer under the surface layer; the
                // column's bottom layer ends the search.
                while (k < KB(I)) {
                    if (EL(KT, I) - Z(I) * COSA >= EL(k + 1, I)) break;
                    ++k;
                    const double d = EL(KT, I) - EL(k, I);
                    Z(I) = (d - (d - Z(I) * COSA) * B(k - 1, I) / B(k, I)) / COSA;
                }
            }
            KTI(I) = k;

            const double th = H(KT) - Z(I);  // surface-layer thickness [m]
            m.SURFACE_THICKNESS_NEW(I) = th;
            m.SURFACE_LOWER_SPACING(I) = 0.5 * (th + H(KT + 1));
            double a;  // surface-cell area [m2]
            if (k == KT || k >= KB(I)) {
                a = B(KT, I) * th;
            } else {
                a = B(k, I) * (EL(KT, I) - Z(I) * COSA - EL(k + 1, I)) / COSA;
                for (int K = k + 1; K <= KT; ++K) a += m.CELL_AREA(K, I);
            }
            m.SURFACE_CELL_AREA_NEW(I) = a;
            m.SURFACE_CELL_AUX(I) = surface_cell_width(a, th, B(k, I));
            m.SURFACE_CELL_VOLUME(I) = a * DLX(I);
        }
    }

    // Surface faces, the branch's volume change and the warning of a surface above layer 2.
    void surface_faces_and_volume() {
        for (int I = IU - 1; I <= ID; ++I) {
            m.SURFACE_FACE_THICKNESS(I) =
                0.5 * (m.SURFACE_THICKNESS_NEW(I) + m.SURFACE_THICKNESS_NEW(I + 1));
            m.SURFACE_FACE_AREA_NEW(I) =
                0.5 * (m.SURFACE_CELL_AREA_NEW(I) + m.SURFACE_CELL_AREA_NEW(I + 1));
        }
        m.SURFACE_FACE_THICKNESS(ID + 1) = m.SURFACE_THICKNESS_NEW(ID + 1);
        m.SURFACE_FACE_AREA_NEW(ID + 1) = m.SURFACE_CELL_AREA_NEW(ID + 1);

        double volume = 0.0;  // volume change of the branch in the step [m3]
        for (int I = IU; I <= ID; ++I) {
            m.CURRENT_SEGMENT = I;
            volume += (m.SURFACE_CELL_AREA_NEW(I) - m.SURFACE_CELL_AREA_OLD(I)) * DLX(I);
            if (KT == 2 && !m.SURFACE_ABOVE_L2_WARNED && m.SURFACE_THICKNESS_NEW(I) > H(2)) {
                write(
                    units, WARNING_FILE_UNIT,
                    "('Water surface is above the top of layer 2 in segment ',I0,' at day ',F0.3)",
                    I, m.JDAY);
                ++m.WARNING_COUNT;
                m.KEEP_WARNINGS = true;
                m.SURFACE_ABOVE_L2_WARNED = true;
            }
        }
        m.BRANCH_STEP_VOLUME(JB) = volume;
    }

  private:
    UnitTable& units;
    const double SINA;
    const int UHS;
    const int DHS;
    decltype(Model::Z)& Z;
    decltype(Model::SEGMENT_SURFACE_LAYER)& KTI;
    const decltype(Model::SEGMENT_BOTTOM_LAYER)& KB;
    const decltype(Model::LAYER_TOP_ELEVATION)& EL;
    const decltype(Model::CELL_WIDTH)& B;
    const decltype(Model::SEGMENT_LENGTH)& DLX;
    const decltype(Model::SEGMENT_CENTRE_DISTANCE)& DLXR;
    decltype(Model::WS_VOLUME_TERM)& RHS;
    decltype(Model::WS_LOWER_COEF)& AL;
    decltype(Model::WS_DIAGONAL)& AD;
    decltype(Model::WS_UPPER_COEF)& AU;
    decltype(Model::WS_SWEEP_DIAGONAL)& SD;
    decltype(Model::WS_SWEEP_RHS)& SR;
};

}  // namespace

void water_surface_equation(Model& m, UnitTable& units) {
    BranchWaterSurface steps(m, units);
    steps.upstream_inflow();
    steps.boundary_deviations_before_solve();
    steps.coefficients();
    steps.thomas_sweep();
    steps.boundary_deviations_after_solve();
    steps.surface_layers_and_cells();
    steps.surface_faces_and_volume();
}

}  // namespace kx
