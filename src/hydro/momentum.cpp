// Momentum terms and bottom friction of one branch (hydrodynamic pass one, last stage).
#include "hydro/momentum.hpp"

#include <cmath>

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
        for (int I = IU - 1; I <= ID; ++I) {
            const bool single = m.SEGMENT_ONE_LAYER(I) != 0;
            const int kbmin = KBMIN(I);
            // A face beside a column without cells (a layer-2 width of 0) carries no shear.
            if (kbmin < KT) continue;
            const int kti = KTI(I);
            const double n = NF(I);  // Manning's n or Chezy's C of the segment

            CTS(KT, I) = WSA(I) * B(kti, I);
            if (!single) {
                for (int K = KT + 1; K <= kbmin; ++K) {
                    CTS(K, I) = WSA(I) * DECAY(K - 1, I) * B(K, I);
                    if (!implicit_viscosity) {
                        const double dz = K == KT + 1 ? 0.5 * (SLS(I) + SLS(I + 1))
                                                      : m.LAYER_INTERFACE_SPACING(K - 1, JW);
                        CTS(K, I) += 0.5 * (B(K - 1, I) + B(K, I)) * AZ(K - 1, I) *
                                     (U(K - 1, I) - U(K, I)) / dz;
                    }
                }
            }

            // Friction factor of the surface layer; the Chezy factor serves every layer.
            const double step_width =
                B(kti, I) - B(KT + 1, I);  // width step below the surface face [m]
            double F;
            if (manning) {
                const double R = SFAO(I) / (2.0 * SFT(I) + step_width);  // hydraulic radius [m]
                // A head column whose imposed surface lies below the bottom of the surface layer
                // leaves the face without water in that layer (its thickness is not positive):
                // the face then has no surface friction instead of the root of a negative radius.
                F = SFT(I) > 0.0 ? g * n * n / std::pow(R, MANNING_EXPONENT_SURFACE) : 0.0;
            } else {
                F = n == 0.0 ? 0.0 : g / (n * n);
            }
            const double P_surface = single ? 2.0 * SFT(I) + B(kti, I)
                                            : 2.0 * SFT(I) + step_width;  // wetted perimeter [m]
            IS(KT, I) = std::fabs(U(KT, I)) * F * P_surface * U(KT, I);

            if (!single) {
                for (int K = KT + 1; K <= kbmin - 1; ++K) {
                    const double P = 2.0 * H(K) + (B(K, I) - B(K + 1, I));
                    if (manning)
                        F = g * n * n /
                            radius_power_below(IA(K, I) / P, m.FRICTION_RADIUS_SEEN(K, I),
                                               m.FRICTION_RADIUS_POWER(K, I));
                    IS(K, I) = std::fabs(U(K, I)) * F * P * U(K, I);
                }
                if (kbmin != KT) {
                    const int K = kbmin;
                    if (manning)
                        F = g * n * n /
                            radius_power_below(IA(K, I) / (2.0 * H(K) + B(K, I)),
                                               m.FRICTION_RADIUS_SEEN(K, I),
                                               m.FRICTION_RADIUS_POWER(K, I));
                    // A column deeper than its neighbour counts only its width step at this layer.
                    const double P = kbmin != KB(I) ? 2.0 * H(K) + (B(K, I) - B(K + 1, I))
                                                    : 2.0 * H(K) + B(K, I);
                    IS(K, I) = std::fabs(U(K, I)) * F * P * U(K, I);
                }
                for (int K = KT; K <= kbmin - 1; ++K) IS(K, I) += CTS(K + 1, I);
            }
            // The wind stress that reaches the bed; a face without water layers has no bed.
            if (kbmin >= 2)
                IS(kbmin, I) += WSA(I) * DECAY(kbmin, I) * 0.5 * (B(kbmin - 1, I) + B(kbmin, I));
        }
    }

    // -5. Advection and dispersion along the branch, advection across the layer interfaces.
    void advection_and_dispersion() {
        for (int I = IU; I <= ID - 1; ++I) {
            for (int K = KT; K <= KBMIN(I); ++K) {
                const double AI = K == KT ? SCAO(I) : CA(K, I);           // cell area of I [m2]
                const double AI1 = K == KT ? SCAO(I + 1) : CA(K, I + 1);  // cell area of I+1 [m2]
                const double SR = U(K, I) + U(K, I + 1);
                const double SL = U(K, I) + U(K, I - 1);
                const double UR = not_negative(SR * 0.5) ? U(K, I) : U(K, I + 1);
                const double UL = not_negative(SL * 0.5) ? U(K, I - 1) : U(K, I);
                ADV_X(K, I) = 0.5 * (AI1 * SR * UR - AI * SL * UL) / DLXR(I);
                DISP_X(K, I) = AX *
                               ((U(K, I + 1) - U(K, I)) * AI1 / DLX(I + 1) -
                                (U(K, I) - U(K, I - 1)) * AI / DLX(I)) /
                               DLXR(I);
            }
            for (int K = KT; K <= KB(I) - 1; ++K) {
                const double SW = W(K, I) + W(K, I + 1);
                const double upwind = SW * 0.5 >= 0.0 ? U(K, I) : U(K + 1, I);
                ADV_Z(K, I) = 0.25 * (B(K, I) + B(K + 1, I)) * SW * upwind;
            }
        }
    }

    // Gravity along a sloping branch.
    void slope_gravity() {
        for (int I = IU - 1; I <= ID + 1; ++I) {
            SGF(KT, I) = g * SFAO(I) * SINA;
            for (int K = KT + 1; K <= KB(I); ++K) SGF(K, I) = g * IA(K, I) * SINA;
        }
    }

    // The terms of the water-surface equation of every interior segment: the density-weighted face
    // areas, the volume change and the momentum balance of the column.
    void water_surface_terms() {
        for (int I = IU; I <= ID - 1; ++I) {
            m.CURRENT_SEGMENT = I;
            column_terms(I, KBMIN(I), false);
        }
        m.CURRENT_SEGMENT = ID;
    }

    // The water-surface terms at the branch's ends: the first segment leaves out the flow through
    // the upstream boundary face, a downstream flow boundary counts its outflow, and head
    // boundaries take the balance without advection and dispersion.
    void boundary_water_surface_terms() {
        double first = 0.0;
        for (int K = KT; K <= KB(IU); ++K)
            first += U(K, IU) * area(K, IU) - CVS(K, IU) + DLT * JXM(K, IU);
        m.WS_VOLUME_TERM(IU) = first;
        if (m.BRANCH_DN_FLOW_BC(JB)) {
            double v = 0.0;
            for (int K = KT; K <= KB(ID); ++K)
                v += -U(K, ID - 1) * area(K, ID - 1) - CVS(K, ID) +
                     (JXM(K, ID) - JXM(K, ID - 1)) * DLT;
            for (int K = KT; K <= KB(ID); ++K) v += m.QOUT(K, JB);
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
        if (m.BRANCH_DN_HEAD_BC(JB)) column_terms(ID, KB(ID + 1), true);
    }

  private:
    double area(int K, int I) const { return K == KT ? SFAO(I) : IA(K, I); }
    // The momentum balance of a cell, and the same without advection and dispersion.
    double balance(int K, int I) const {
        return CTS(K, I) - IS(K, I) - ADV_X(K, I) + DISP_X(K, I) - HPG(K, I) + SGF(K, I);
    }
    double balance_at_head(int K, int I) const {
        return CTS(K, I) - IS(K, I) - HPG(K, I) + SGF(K, I);
    }
    double volume_change(int K, int I) const {
        return U(K, I) * area(K, I) - U(K, I - 1) * area(K, I - 1) - CVS(K, I) +
               (JXM(K, I) - JXM(K, I - 1)) * DLT;
    }
    // The water-surface terms of column I: the density-weighted areas of its face down to layer
    // kface, its volume change and its momentum balance (without advection and dispersion at a
    // head).
    void column_terms(int I, int kface, bool at_head) {
        m.WS_FACE_TERM(I) = face_term(I, kface);
        double v = 0.0;
        double s = 0.0;
        for (int K = KT; K <= KB(I); ++K) {
            v += volume_change(K, I);
            s += at_head ? balance_at_head(K, I) : balance(K, I);
        }
        m.WS_VOLUME_TERM(I) = v;
        m.WS_SEGMENT_TERM(I) = s;
    }
    // The density-weighted cell areas of the columns I and I+1 down to layer kbottom.
    double face_term(int I, int kbottom) const {
        double s = SCAO(I) / RHO(KT, I) + SCAO(I + 1) / RHO(KT, I + 1);
        for (int K = KT + 1; K <= kbottom; ++K)
            s += CA(K, I + 1) / RHO(K, I + 1) + CA(K, I) / RHO(K, I);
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
