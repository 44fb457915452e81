// Momentum terms and bottom friction of one branch (hydrodynamic pass one, last stage).
#include "hydro/momentum.hpp"

#include <cmath>

#include "common/loop_hints.hpp"
#include "hydro/branch_step.hpp"
#include "state/constants.hpp"

namespace kx {

namespace {

// Manning exponents of the hydraulic radius: the surface layer and the layers below carry
// slightly different decimal constants, kept as the model has always used them.
constexpr double MANNING_EXPONENT_SURFACE = 0.33333333;
constexpr double MANNING_EXPONENT_BELOW = 0.3333333;

// Upwind test of a face-centred mean velocity: a mean that is not a number counts as >= 0.
inline bool not_negative(double mean) {
    return !(mean < 0.0);
}

// R to the power of the layers below the surface, taken again only when the cell's radius has
// changed since it was last taken: the same radius gives the same power, bit for bit.
inline double radius_power_below(double R, double& seen, double& power) {
    if (!(R == seen)) {
        seen = R;
        power = std::pow(R, MANNING_EXPONENT_BELOW);
    }
    return power;
}

// The steps that find the momentum terms and the water-surface terms of the current branch, in
// their order; the members are the branch's indices, switches and the arrays the steps share.
class BranchMomentum : BranchStep, MomentumTerms {
  public:
    explicit BranchMomentum(Model& m)
        : BranchStep(m),
          MomentumTerms(m),
          KMX(m.LAYER_COUNT),
          g(GRAVITY),
          KB(m.SEGMENT_BOTTOM_LAYER),
          KBMIN(m.INTERFACE_BOTTOM_LAYER),
          KTI(m.SEGMENT_SURFACE_LAYER),
          B(m.INTERFACE_WIDTH),
          IA(m.INTERFACE_AREA),
          CA(m.CELL_AREA),
          DLX(m.SEGMENT_LENGTH),
          DLXR(m.SEGMENT_CENTRE_DISTANCE),
          SFT(m.SURFACE_FACE_THICKNESS),
          SFAO(m.SURFACE_FACE_AREA_OLD),
          SCAO(m.SURFACE_CELL_AREA_OLD),
          SLS(m.SURFACE_LOWER_SPACING),
          WSA(m.WIND_STRESS_ALONG),
          DECAY(m.WIND_STRESS_DECAY),
          CVS(m.CELL_VOLUME_SOURCE),
          JXM(m.JUNCTION_X_MOMENTUM),
          NF(m.SEGMENT_FRICTION),
          HPG(m.HORIZ_PRESSURE_GRADIENT),
          manning(m.MANNING_ON(JW) != 0),
          implicit_viscosity(m.IMPLICIT_VERT_VISCOSITY(JW) != 0),
          AX(m.HORIZ_EDDY_VISCOSITY(JW)),
          SINA(m.BRANCH_SLOPE_SINE(JB)) {}

    // Bottom shear of every face is rebuilt from zero.
    void clear_bottom_shear() {
        for (int I = IU - 1; I <= ID; ++I)
            for (int K = 1; K <= KMX; ++K) IS(K, I) = 0.0;
    }

    // Shear on the cell tops, friction on the cell bottoms and sides.
    void shear_and_friction() {
        // The switches are fixed for the loops.
        if (manning)
            implicit_viscosity ? shear_and_friction_with<true, true>()
                               : shear_and_friction_with<true, false>();
        else
            implicit_viscosity ? shear_and_friction_with<false, true>()
                               : shear_and_friction_with<false, false>();
    }

    template <bool MANNING, bool IMPLICIT>
    void shear_and_friction_with() {
        const double* Hc = column_ptr(m.LAYER_THICKNESS, JW);
        const double* DZI = column_ptr(m.LAYER_INTERFACE_SPACING, JW);
        for (int I = IU - 1; I <= ID; ++I) {
            const bool single = m.SEGMENT_ONE_LAYER(I) != 0;
            const int kbmin = KBMIN(I);
            // A face beside a column without cells (a layer-2 width of 0) carries no shear.
            if (kbmin < KT) continue;
            const int kti = KTI(I);
            const double n = NF(I);  // Manning's n or Chezy's C of the segment
            const double wsa = WSA(I);
            const double* Bc = column_ptr(B, I);
            const double* Uc = column_ptr(U, I);
            const double* DECAYc = column_ptr(DECAY, I);
            const double* IAc = column_ptr(IA, I);
            double* CTSc = column_ptr(CTS, I);
            double* ISc = column_ptr(IS, I);

            // With implicit viscosity the shear on a cell top is the wind's alone; it is computed
            // with the friction of the cell above, which adds it.
            const bool wind_shear_only = !single && IMPLICIT;
            CTSc[KT] = wsa * Bc[kti];
            if (wind_shear_only && KT + 1 <= kbmin) CTSc[KT + 1] = wsa * DECAYc[KT] * Bc[KT + 1];
            if (!single) {
                if (!IMPLICIT) {
                    const double* AZc = column_ptr(AZ, I);
                    for (int K = KT + 1; K <= kbmin; ++K) {
                        const double dz = K == KT + 1 ? 0.5 * (SLS(I) + SLS(I + 1)) : DZI[K - 1];
                        CTSc[K] = wsa * DECAYc[K - 1] * Bc[K] +
                                  0.5 * (Bc[K - 1] + Bc[K]) * AZc[K - 1] * (Uc[K - 1] - Uc[K]) /
                                      dz;
                    }
                }
            }

            // Friction factor of the surface layer; the Chezy factor serves every layer.
            const double step_width =
                Bc[kti] - Bc[KT + 1];  // width step below the surface face [m]
            const double gnn = g * n * n;
            double F;
            if (MANNING) {
                const double R = SFAO(I) / (2.0 * SFT(I) + step_width);  // hydraulic radius [m]
                // A head column whose imposed surface lies below the bottom of the surface layer
                // leaves the face without water in that layer (its thickness is not positive):
                // the face then has no surface friction instead of the root of a negative radius.
                F = SFT(I) > 0.0 ? gnn / std::pow(R, MANNING_EXPONENT_SURFACE) : 0.0;
            } else {
                F = n == 0.0 ? 0.0 : g / (n * n);
            }
            const double P_surface = single ? 2.0 * SFT(I) + Bc[kti]
                                            : 2.0 * SFT(I) + step_width;  // wetted perimeter [m]
            // Each cell above the face bottom also takes the shear on the top of the cell below.
            ISc[KT] = std::fabs(Uc[KT]) * F * P_surface * Uc[KT];
            if (!single && KT <= kbmin - 1) ISc[KT] += CTSc[KT + 1];

            if (!single) {
                double* seen = column_ptr(m.FRICTION_RADIUS_SEEN, I);
                double* power = column_ptr(m.FRICTION_RADIUS_POWER, I);
                for (int K = KT + 1; K <= kbmin - 1; ++K) {
                    if (wind_shear_only) CTSc[K + 1] = wsa * DECAYc[K] * Bc[K + 1];
                    const double P = 2.0 * Hc[K] + (Bc[K] - Bc[K + 1]);
                    if (MANNING) F = gnn / radius_power_below(IAc[K] / P, seen[K], power[K]);
                    ISc[K] = std::fabs(Uc[K]) * F * P * Uc[K] + CTSc[K + 1];
                }
                if (kbmin != KT) {
                    const int K = kbmin;
                    if (MANNING)
                        F = gnn / radius_power_below(IAc[K] / (2.0 * Hc[K] + Bc[K]), seen[K],
                                                     power[K]);
                    // A column deeper than its neighbour counts only its width step at this layer.
                    const double P = kbmin != KB(I) ? 2.0 * Hc[K] + (Bc[K] - Bc[K + 1])
                                                    : 2.0 * Hc[K] + Bc[K];
                    ISc[K] = std::fabs(Uc[K]) * F * P * Uc[K];
                }
            }
            // The wind stress that reaches the bed; a face without water layers has no bed.
            if (kbmin >= 2)
                ISc[kbmin] += wsa * DECAYc[kbmin] * 0.5 * (Bc[kbmin - 1] + Bc[kbmin]);
        }
    }

    // -5. Advection and dispersion along the branch, advection across the layer interfaces.
    void advection_and_dispersion() {
        for (int I = IU; I <= ID - 1; ++I) {
            const double* Uc = column_ptr(U, I);
            const double* Uup = column_ptr(U, I - 1);
            const double* Udn = column_ptr(U, I + 1);
            const double* CAc = column_ptr(CA, I);
            const double* CAdn = column_ptr(CA, I + 1);
            double* ADVc = column_ptr(ADV_X, I);
            double* DISPc = column_ptr(DISP_X, I);
            const double dlxr = DLXR(I);
            const double dlx = DLX(I);
            const double dlx_dn = DLX(I + 1);
            // AI and AI1 are the cell areas of I and I+1 [m2].
            auto along = [&](int K, double AI, double AI1) {
                const double SR = Uc[K] + Udn[K];
                const double SL = Uc[K] + Uup[K];
                const double UR = not_negative(SR * 0.5) ? Uc[K] : Udn[K];
                const double UL = not_negative(SL * 0.5) ? Uup[K] : Uc[K];
                ADVc[K] = 0.5 * (AI1 * SR * UR - AI * SL * UL) / dlxr;
                DISPc[K] = AX * ((Udn[K] - Uc[K]) * AI1 / dlx_dn - (Uc[K] - Uup[K]) * AI / dlx) /
                           dlxr;
            };
            const int kbmin = KBMIN(I);
            if (kbmin >= KT) along(KT, SCAO(I), SCAO(I + 1));
            // Distinct arrays (or columns): the layers are independent of each other.
            KX_IVDEP
            for (int K = KT + 1; K <= kbmin; ++K) along(K, CAc[K], CAdn[K]);

            const double* Bc = column_ptr(B, I);
            const double* Wc = column_ptr(W, I);
            const double* Wdn = column_ptr(W, I + 1);
            double* ADVZc = column_ptr(ADV_Z, I);
            const int kb = KB(I);
            // Distinct arrays (or columns): the layers are independent of each other.
            KX_IVDEP
            for (int K = KT; K <= kb - 1; ++K) {
                const double SW = Wc[K] + Wdn[K];
                const double U_ABOVE = Uc[K];
                const double U_BELOW = Uc[K + 1];
                const double upwind = SW * 0.5 >= 0.0 ? U_ABOVE : U_BELOW;
                ADVZc[K] = 0.25 * (Bc[K] + Bc[K + 1]) * SW * upwind;
            }
        }
    }

    // Gravity along a sloping branch.
    void slope_gravity() {
        for (int I = IU - 1; I <= ID + 1; ++I) {
            const double* IAc = column_ptr(IA, I);
            double* SGFc = column_ptr(SGF, I);
            SGFc[KT] = g * SFAO(I) * SINA;
            const int kb = KB(I);
            // Distinct arrays (or columns): the layers are independent of each other.
            KX_IVDEP
            for (int K = KT + 1; K <= kb; ++K) SGFc[K] = g * IAc[K] * SINA;
        }
    }

    // The terms of the water-surface equation of every interior segment: the density-weighted face
    // areas, the volume change and the momentum balance of the column.
    void water_surface_terms() {
        for (int I = IU; I <= ID - 1; ++I) {
            m.CURRENT_SEGMENT = I;
            column_terms<false>(I, KBMIN(I));
        }
        m.CURRENT_SEGMENT = ID;
    }

    // The water-surface terms at the branch's ends: the first segment leaves out the flow through
    // the upstream boundary face, a downstream flow boundary counts its outflow, and head
    // boundaries take the balance without advection and dispersion.
    void boundary_water_surface_terms() {
        {
            const double* Uc = column_ptr(U, IU);
            const double* IAc = column_ptr(IA, IU);
            const double* CVSc = column_ptr(CVS, IU);
            const double* JXMc = column_ptr(JXM, IU);
            const int kb = KB(IU);
            double first = 0.0;
            if (kb >= KT) first += Uc[KT] * SFAO(IU) - CVSc[KT] + DLT * JXMc[KT];
            for (int K = KT + 1; K <= kb; ++K)
                first += Uc[K] * IAc[K] - CVSc[K] + DLT * JXMc[K];
            m.WS_VOLUME_TERM(IU) = first;
        }
        if (m.BRANCH_DN_FLOW_BC(JB)) {
            const double* Uup = column_ptr(U, ID - 1);
            const double* IAup = column_ptr(IA, ID - 1);
            const double* CVSc = column_ptr(CVS, ID);
            const double* JXMc = column_ptr(JXM, ID);
            const double* JXMup = column_ptr(JXM, ID - 1);
            const double* QOUTc = column_ptr(m.QOUT, JB);
            const int kb = KB(ID);
            double v = 0.0;
            if (kb >= KT) v += -Uup[KT] * SFAO(ID - 1) - CVSc[KT] + (JXMc[KT] - JXMup[KT]) * DLT;
            for (int K = KT + 1; K <= kb; ++K)
                v += -Uup[K] * IAup[K] - CVSc[K] + (JXMc[K] - JXMup[K]) * DLT;
            for (int K = KT; K <= kb; ++K) v += QOUTc[K];
            m.WS_VOLUME_TERM(ID) = v;
        }
        if (m.BRANCH_UP_HEAD_BC(JB)) {
            m.WS_FACE_TERM(IU - 1) = face_term(IU - 1, KB(IU - 1));
            for (int K = KT; K <= KB(IU); ++K)
                m.WS_VOLUME_TERM(IU) -= U(K, IU - 1) * area(K, IU - 1);
            double s = 0.0;
            for (int K = KT; K <= KB(IU); ++K) s += balance_at_head(K, IU - 1);
            m.WS_SEGMENT_TERM(IU - 1) = s;
        }
        if (m.BRANCH_DN_HEAD_BC(JB)) column_terms<true>(ID, KB(ID + 1));
    }

  private:
    double area(int K, int I) const { return K == KT ? SFAO(I) : IA(K, I); }
    // The momentum balance of a cell without advection and dispersion.
    double balance_at_head(int K, int I) const {
        return CTS(K, I) - IS(K, I) - HPG(K, I) + SGF(K, I);
    }
    // The water-surface terms of column I: the density-weighted areas of its face down to layer
    // kface, its volume change and its momentum balance (without advection and dispersion at a
    // head).
    template <bool at_head>
    void column_terms(int I, int kface) {
        m.WS_FACE_TERM(I) = face_term(I, kface);
        const double* Uc = column_ptr(U, I);
        const double* Uup = column_ptr(U, I - 1);
        const double* IAc = column_ptr(IA, I);
        const double* IAup = column_ptr(IA, I - 1);
        const double* CVSc = column_ptr(CVS, I);
        const double* JXMc = column_ptr(JXM, I);
        const double* JXMup = column_ptr(JXM, I - 1);
        const double* CTSc = column_ptr(CTS, I);
        const double* ISc = column_ptr(IS, I);
        const double* ADVc = column_ptr(ADV_X, I);
        const double* DISPc = column_ptr(DISP_X, I);
        const double* HPGc = column_ptr(HPG, I);
        const double* SGFc = column_ptr(SGF, I);
        // The volume change and momentum balance of cell K, with the face areas A and A_UP of
        // the faces I and I-1 [m2].
        auto add = [&](int K, double A, double A_UP, double& v, double& s) {
            v += Uc[K] * A - Uup[K] * A_UP - CVSc[K] + (JXMc[K] - JXMup[K]) * DLT;
            s += at_head ? CTSc[K] - ISc[K] - HPGc[K] + SGFc[K]
                         : CTSc[K] - ISc[K] - ADVc[K] + DISPc[K] - HPGc[K] + SGFc[K];
        };
        double v = 0.0;
        double s = 0.0;
        const int kb = KB(I);
        if (kb >= KT) add(KT, SFAO(I), SFAO(I - 1), v, s);
        for (int K = KT + 1; K <= kb; ++K) add(K, IAc[K], IAup[K], v, s);
        m.WS_VOLUME_TERM(I) = v;
        m.WS_SEGMENT_TERM(I) = s;
    }
    // The density-weighted cell areas of the columns I and I+1 down to layer kbottom.
    double face_term(int I, int kbottom) const {
        const double* CAc = column_ptr(CA, I);
        const double* CAdn = column_ptr(CA, I + 1);
        const double* RHOc = column_ptr(RHO, I);
        const double* RHOdn = column_ptr(RHO, I + 1);
        double s = SCAO(I) / RHOc[KT] + SCAO(I + 1) / RHOdn[KT];
        for (int K = KT + 1; K <= kbottom; ++K) s += CAdn[K] / RHOdn[K] + CAc[K] / RHOc[K];
        return s;
    }

    const int KMX;
    const double g;
    const decltype(Model::SEGMENT_BOTTOM_LAYER)& KB;
    const decltype(Model::INTERFACE_BOTTOM_LAYER)& KBMIN;
    const decltype(Model::SEGMENT_SURFACE_LAYER)& KTI;
    const decltype(Model::INTERFACE_WIDTH)& B;
    const decltype(Model::INTERFACE_AREA)& IA;
    const decltype(Model::CELL_AREA)& CA;
    const decltype(Model::SEGMENT_LENGTH)& DLX;
    const decltype(Model::SEGMENT_CENTRE_DISTANCE)& DLXR;
    const decltype(Model::SURFACE_FACE_THICKNESS)& SFT;
    const decltype(Model::SURFACE_FACE_AREA_OLD)& SFAO;
    const decltype(Model::SURFACE_CELL_AREA_OLD)& SCAO;
    const decltype(Model::SURFACE_LOWER_SPACING)& SLS;
    const decltype(Model::WIND_STRESS_ALONG)& WSA;
    const decltype(Model::WIND_STRESS_DECAY)& DECAY;
    const decltype(Model::CELL_VOLUME_SOURCE)& CVS;
    const decltype(Model::JUNCTION_X_MOMENTUM)& JXM;
    const decltype(Model::SEGMENT_FRICTION)& NF;
    const View<double, 2> HPG;
    const bool manning;
    const bool implicit_viscosity;
    const double AX;
    const double SINA;
};

}  // namespace

void momentum_terms(Model& m) {
    BranchMomentum steps(m);
    steps.clear_bottom_shear();
    steps.shear_and_friction();
    steps.advection_and_dispersion();
    steps.slope_gravity();
    steps.water_surface_terms();
    steps.boundary_water_surface_terms();
}

}  // namespace kx
