// Momentum terms and bottom friction of one branch (hydrodynamic pass one, last stage).
#include "hydro/momentum.hpp"

#include <cmath>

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

}  // namespace

void momentum_terms(Model& m) {
    const int JW = m.CURRENT_WB;
    const int JB = m.CURRENT_BRANCH;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int IU = m.CURRENT_FIRST_SEGMENT;
    const int ID = m.CURRENT_LAST_SEGMENT;
    const int KMX = m.LAYER_COUNT;
    const double g = GRAVITY;
    const double DLT = m.DLT;

    const auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const auto& KBMIN = m.INTERFACE_BOTTOM_LAYER;
    const auto& KTI = m.SEGMENT_SURFACE_LAYER;
    const auto& B = m.INTERFACE_WIDTH;
    const auto& IA = m.INTERFACE_AREA;
    const auto& CA = m.CELL_AREA;
    const auto& DLX = m.SEGMENT_LENGTH;
    const auto& DLXR = m.SEGMENT_CENTRE_DISTANCE;
    const auto& SFT = m.SURFACE_FACE_THICKNESS;
    const auto& SFAO = m.SURFACE_FACE_AREA_OLD;
    const auto& SCAO = m.SURFACE_CELL_AREA_OLD;
    const auto& SLS = m.SURFACE_LOWER_SPACING;
    const auto& WSA = m.WIND_STRESS_ALONG;
    const auto& DECAY = m.WIND_STRESS_DECAY;
    const auto& CVS = m.CELL_VOLUME_SOURCE;
    const auto& JXM = m.JUNCTION_X_MOMENTUM;
    const auto& NF = m.SEGMENT_FRICTION;
    const View<double, 2> U = m.HORIZONTAL_VELOCITY;
    const View<double, 2> W = m.VERTICAL_VELOCITY;
    const View<double, 2> RHO = m.CELL_DENSITY;
    const View<double, 2> AZ = m.VERTICAL_VISCOSITY;
    const View<double, 2> CTS = m.CELL_TOP_SHEAR;
    const View<double, 2> IS = m.INTERNAL_SHEAR;
    const View<double, 2> ADV_X = m.MOMENTUM_ADVECTION_X;
    const View<double, 2> DISP_X = m.MOMENTUM_DISPERSION_X;
    const View<double, 2> ADV_Z = m.MOMENTUM_ADVECTION_Z;
    const View<double, 2> HPG = m.HORIZ_PRESSURE_GRADIENT;
    const View<double, 2> SGF = m.SLOPE_GRAVITY_FORCE;
    auto H = [&](int K) { return m.LAYER_THICKNESS(K, JW); };
    const bool manning = m.MANNING_ON(JW) != 0;
    const bool implicit_viscosity = m.IMPLICIT_VERT_VISCOSITY(JW) != 0;
    const double AX = m.HORIZ_EDDY_VISCOSITY(JW);
    const double SINA = m.BRANCH_SLOPE_SINE(JB);

    // 1. Bottom shear of every face is rebuilt from zero.
    for (int I = IU - 1; I <= ID; ++I)
        for (int K = 1; K <= KMX; ++K) IS(K, I) = 0.0;

    // 2. Shear on the cell tops, friction on the cell bottoms and sides.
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
                    CTS(K, I) +=
                        0.5 * (B(K - 1, I) + B(K, I)) * AZ(K - 1, I) * (U(K - 1, I) - U(K, I)) / dz;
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
            // leaves the face without water in that layer (its thickness is not positive): the
            // face then has no surface friction instead of the root of a negative radius.
            F = SFT(I) > 0.0 ? g * n * n / std::pow(R, MANNING_EXPONENT_SURFACE) : 0.0;
        } else {
            F = n == 0.0 ? 0.0 : g / (n * n);
        }
        const double P_surface =
            single ? 2.0 * SFT(I) + B(kti, I) : 2.0 * SFT(I) + step_width;  // wetted perimeter [m]
        IS(KT, I) = std::fabs(U(KT, I)) * F * P_surface * U(KT, I);

        if (!single) {
            for (int K = KT + 1; K <= kbmin - 1; ++K) {
                const double P = 2.0 * H(K) + (B(K, I) - B(K + 1, I));
                if (manning) F = g * n * n / std::pow(IA(K, I) / P, MANNING_EXPONENT_BELOW);
                IS(K, I) = std::fabs(U(K, I)) * F * P * U(K, I);
            }
            if (kbmin != KT) {
                const int K = kbmin;
                if (manning)
                    F = g * n * n /
                        std::pow(IA(K, I) / (2.0 * H(K) + B(K, I)), MANNING_EXPONENT_BELOW);
                // A column deeper than its neighbour counts only its width step at this layer.
                const double P =
                    kbmin != KB(I) ? 2.0 * H(K) + (B(K, I) - B(K + 1, I)) : 2.0 * H(K) + B(K, I);
                IS(K, I) = std::fabs(U(K, I)) * F * P * U(K, I);
            }
            for (int K = KT; K <= kbmin - 1; ++K) IS(K, I) += CTS(K + 1, I);
        }
        // The wind stress that reaches the bed; a face without water layers has no bed.
        if (kbmin >= 2)
            IS(kbmin, I) += WSA(I) * DECAY(kbmin, I) * 0.5 * (B(kbmin - 1, I) + B(kbmin, I));
    }

    // 3.-5. Advection and dispersion along the branch, advection across the layer interfaces.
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

    // 6. Gravity along a sloping branch.
    for (int I = IU - 1; I <= ID + 1; ++I) {
        SGF(KT, I) = g * SFAO(I) * SINA;
        for (int K = KT + 1; K <= KB(I); ++K) SGF(K, I) = g * IA(K, I) * SINA;
    }

    // 7. Water-surface terms.
    auto area = [&](int K, int I) { return K == KT ? SFAO(I) : IA(K, I); };
    auto balance = [&](int K, int I) {  // momentum balance of a cell
        return CTS(K, I) - IS(K, I) - ADV_X(K, I) + DISP_X(K, I) - HPG(K, I) + SGF(K, I);
    };
    auto balance_at_head = [&](int K, int I) {  // the same without advection and dispersion
        return CTS(K, I) - IS(K, I) - HPG(K, I) + SGF(K, I);
    };
    auto volume_change = [&](int K, int I) {
        return U(K, I) * area(K, I) - U(K, I - 1) * area(K, I - 1) - CVS(K, I) +
               (JXM(K, I) - JXM(K, I - 1)) * DLT;
    };
    auto face_term = [&](int I, int kbottom) {  // density-weighted areas of the columns I, I+1
        double s = SCAO(I) / RHO(KT, I) + SCAO(I + 1) / RHO(KT, I + 1);
        for (int K = KT + 1; K <= kbottom; ++K)
            s += CA(K, I + 1) / RHO(K, I + 1) + CA(K, I) / RHO(K, I);
        return s;
    };

    for (int I = IU; I <= ID - 1; ++I) {
        m.CURRENT_SEGMENT = I;
        m.WS_FACE_TERM(I) = face_term(I, KBMIN(I));
        double v = 0.0;
        double s = 0.0;
        for (int K = KT; K <= KB(I); ++K) {
            v += volume_change(K, I);
            s += balance(K, I);
        }
        m.WS_VOLUME_TERM(I) = v;
        m.WS_SEGMENT_TERM(I) = s;
    }
    m.CURRENT_SEGMENT = ID;

    // The first segment leaves out the flow through the upstream boundary face.
    {
        double v = 0.0;
        for (int K = KT; K <= KB(IU); ++K)
            v += U(K, IU) * area(K, IU) - CVS(K, IU) + DLT * JXM(K, IU);
        m.WS_VOLUME_TERM(IU) = v;
    }
    if (m.BRANCH_DN_FLOW_BC(JB)) {
        double v = 0.0;
        for (int K = KT; K <= KB(ID); ++K)
            v += -U(K, ID - 1) * area(K, ID - 1) - CVS(K, ID) + (JXM(K, ID) - JXM(K, ID - 1)) * DLT;
        for (int K = KT; K <= KB(ID); ++K) v += m.QOUT(K, JB);
        m.WS_VOLUME_TERM(ID) = v;
    }
    if (m.BRANCH_UP_HEAD_BC(JB)) {
        m.WS_FACE_TERM(IU - 1) = face_term(IU - 1, KB(IU - 1));
        for (int K = KT; K <= KB(IU); ++K) m.WS_VOLUME_TERM(IU) -= U(K, IU - 1) * area(K, IU - 1);
        double s = 0.0;
        for (int K = KT; K <= KB(IU); ++K) s += balance_at_head(K, IU - 1);
        m.WS_SEGMENT_TERM(IU - 1) = s;
    }
    if (m.BRANCH_DN_HEAD_BC(JB)) {
        m.WS_FACE_TERM(ID) = face_term(ID, KB(ID + 1));
        double v = 0.0;
        double s = 0.0;
        for (int K = KT; K <= KB(ID); ++K) {
            v += volume_change(K, ID);
            s += balance_at_head(K, ID);
        }
        m.WS_VOLUME_TERM(ID) = v;
        m.WS_SEGMENT_TERM(ID) = s;
    }
}

}  // namespace kx
