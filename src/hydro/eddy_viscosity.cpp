// Vertical eddy viscosity and diffusivity of one branch (hydrodynamic pass one, third stage).
#include "hydro/eddy_viscosity.hpp"

#include <cmath>

#include "state/constants.hpp"

namespace kx {

namespace {

constexpr double NU_MIN = MIN_VERTICAL_VISCOSITY;    // floor of the viscosity [m2 s-1]
constexpr double KZ_MIN = MIN_VERTICAL_DIFFUSIVITY;  // floor of the diffusivity [m2 s-1]
// The diffusivity is 0.14 times the damped viscosity, with its own floor: 0.14 x 1.4e-7.
constexpr double KZ_PER_NU = 0.14;
constexpr double KZ_OFFSET = 1.96e-8;
// Largest damping exponent: the damping factor never falls below exp(-15).
constexpr double MAX_DAMPING_EXPONENT = 10.0;
// Von Karman constant of the parabolic profile, and the factor of the lateral-shear forms.
constexpr double VON_KARMAN = 0.41;
constexpr double LATERAL_FORM_FACTOR = 0.4;
// Renormalisation-group form: its constant, and the cube-root exponents at the surface interface
// and below it, kept to the decimals the model has always used.
constexpr double RNG_CONSTANT = 0.08477;
constexpr double RNG_EXPONENT_SURFACE = 0.333333333333333;
constexpr double RNG_EXPONENT_BELOW = 0.33333333333333;
// The diffusivity capped for the transport, and the value of convective mixing [m2 s-1].
constexpr double CAPPED_DIFFUSIVITY = 0.0001;
constexpr double CONVECTIVE_DIFFUSIVITY = 1000.0;

// max(floor, x) where a value that is not a number takes the floor.
inline double at_least(double floor, double x) {
    return x > floor ? x : floor;
}

// Molecular viscosity of water at temperature T [m2 s-1]; a temperature that is not a number
// takes the warm-water form.
inline double molecular_viscosity(double T) {
    return T <= 30.0 ? std::exp((T + 495.691) / -37.3877) : std::exp((T + 782.19) / -57.76);
}

// The undamped viscosity of formulation F at interface K of face I, at height z above the bed
// of the face's mean depth HM [m], with the shear velocity USTAR of the face [m s-1].
template <EddyViscosityFormulation F>
double undamped_viscosity(const Model& m, int K, int I, double z, double HM, double USTAR) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const View<double, 2> AZ = m.VERTICAL_VISCOSITY;
    const View<double, 2> S2 = m.VERTICAL_SHEAR_SQ;
    const double L_MAX_SQ = m.MAX_LAYER_THICKNESS_SQ;
    const double r = 1.0 - z / HM;
    const double r2 = r * r;
    double NU0;
    if constexpr (F == EddyViscosityFormulation::NIKURADSE) {
        const double l = HM * (0.14 - 0.08 * r2 - 0.06 * (r2 * r2));
        NU0 = at_least(NU_MIN, l * l * std::sqrt(S2(K, I)));
    } else if constexpr (F == EddyViscosityFormulation::PARABOLIC) {
        NU0 = at_least(NU_MIN, VON_KARMAN * USTAR * z * (1.0 - z / HM));
    } else if constexpr (F == EddyViscosityFormulation::RNG) {
        const double T = K == KT ? m.T2(KT, I) : m.T2(K + 1, I);
        const double NUM = molecular_viscosity(T);
        const double a = z * USTAR / NUM;
        const double X = RNG_CONSTANT * (a * a * a) * (r2 * r) - 100.0;
        const double p = K == KT ? RNG_EXPONENT_SURFACE : RNG_EXPONENT_BELOW;
        NU0 = at_least(NU_MIN, NUM * std::pow(1.0 + (X > 0.0 ? X : 0.0), p));
    } else {
        // Lateral shear of the across-wind stress and the inflows of joining branches,
        // over the viscosity of the previous step.
        const double SY =
            (m.WIND_STRESS_ACROSS(I) * m.WIND_STRESS_DECAY(K, I) + m.LATERAL_INFLOW_SHEAR(K, I)) /
            (AZ(K, I) + DENOMINATOR_GUARD);
        double LSQ;
        if constexpr (F == EddyViscosityFormulation::KXN) {
            const double l = HM * (0.14 - 0.08 * r2 - 0.06 * (r2 * r2));
            LSQ = l * l;
        } else {
            LSQ = L_MAX_SQ;
        }
        NU0 = LATERAL_FORM_FACTOR * LSQ * std::sqrt(SY * SY + S2(K, I)) + NU_MIN;
    }
    return NU0;
}

// Damping of the undamped viscosity NU0 by the Richardson number of interface K of face I, with
// the floors: sets the viscosity and the diffusivity of the interface.
void damp_viscosity(Model& m, int K, int I, double NU0) {
    const int JW = m.CURRENT_WB;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const double g = GRAVITY;
    const double NU_REF = m.TURB_REF_VISCOSITY(JW);
    const auto& SLS = m.SURFACE_LOWER_SPACING;
    const View<double, 2> RHO = m.CELL_DENSITY;
    const View<double, 2> AZ = m.VERTICAL_VISCOSITY;
    const View<double, 2> S2 = m.VERTICAL_SHEAR_SQ;
    auto& DZ = m.VERT_DIFFUSIVITY;
    auto DZI = [&](int k) { return m.LAYER_INTERFACE_SPACING(k, JW); };
    const double dz = K == KT ? SLS(I) : DZI(K);
    const double RI = g * (RHO(K + 1, I) - RHO(K, I) + RHO(K + 1, I + 1) - RHO(K, I + 1)) /
                      (2.0 * dz) / (REFERENCE_DENSITY * S2(K, I) + DENOMINATOR_GUARD);
    // E >= L keeps the damped viscosity near the reference viscosity at most; a
    // Richardson number that is not a number gives way to L, and E = 10 when L is not
    // a number either.
    const double L = (2.0 / 3.0) * std::log(NU0 / NU_REF);
    double E = std::isnan(RI) ? L : (L > RI ? L : RI);
    E = E < MAX_DAMPING_EXPONENT ? E : MAX_DAMPING_EXPONENT;
    const double PHI = std::exp(-1.5 * E);
    AZ(K, I) = at_least(NU_MIN, (NU0 - NU_MIN) * PHI + NU_MIN);
    DZ(K, I) = at_least(KZ_MIN, KZ_PER_NU * (NU0 - KZ_MIN) * PHI + KZ_OFFSET);
}

// The face computation (shear, undamped viscosity, damping, shallow-face floor) for one
// formulation, so that the choice is made once per branch and not per interface.
template <EddyViscosityFormulation F>
void face_viscosities(Model& m) {
    const int JW = m.CURRENT_WB;
    const int JB = m.CURRENT_BRANCH;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int IU = m.CURRENT_FIRST_SEGMENT;
    const int ID = m.CURRENT_LAST_SEGMENT;
    const double g = GRAVITY;
    const double COSA = m.BRANCH_SLOPE_COSINE(JB);
    const double SLOPE = m.BRANCH_SLOPE(JB);

    const auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const auto& KBMIN = m.INTERFACE_BOTTOM_LAYER;
    const auto& EL = m.LAYER_TOP_ELEVATION;
    const auto& SLS = m.SURFACE_LOWER_SPACING;
    const auto& THO = m.SURFACE_THICKNESS_OLD;
    const View<double, 2> U = m.HORIZONTAL_VELOCITY;
    const View<double, 2> RHO = m.CELL_DENSITY;
    const View<double, 2> AZ = m.VERTICAL_VISCOSITY;
    const View<double, 2> S2 = m.VERTICAL_SHEAR_SQ;
    auto& DZ = m.VERT_DIFFUSIVITY;
    auto H = [&](int K) { return m.LAYER_THICKNESS(K, JW); };
    auto DZI = [&](int K) { return m.LAYER_INTERFACE_SPACING(K, JW); };

    // Depth of column J, and height above its bed of the top of layer K [m].
    auto depth = [&](int J) {
        return ((EL(KT, J) - EL(KB(J), J)) + (H(KB(J)) - m.Z(J)) * COSA) / COSA;
    };
    auto height = [&](int K, int J) {
        return ((EL(K, J) - EL(KB(J), J)) + H(KB(J)) * COSA) / COSA;
    };

    for (int I = IU - 1; I <= ID; ++I) {
        const int kbmin = KBMIN(I);
        // A face beside a column without cells (a layer-2 width of 0) has no water to shear.
        if (m.SEGMENT_ONE_LAYER(I) || kbmin < KT) continue;

        // 1. Squared vertical shear at the interfaces of the face.
        {
            const double du = (U(KT + 1, I) - U(KT, I)) / (0.5 * (SLS(I) + SLS(I + 1)));
            S2(KT, I) = du * du;
        }
        for (int K = KT + 1; K <= kbmin - 1; ++K) {
            const double du = (U(K + 1, I) - U(K, I)) / DZI(K);
            S2(K, I) = du * du;
        }

        // 2. Geometry: mean depth of the two columns and the height of the interface below the
        // surface layer.
        const double d1 = depth(I);
        const double d2 = depth(I + 1);
        const double HM = 0.5 * (d1 + d2);
        const double ZS = 0.5 * ((d1 - THO(I)) + (d2 - THO(I + 1)));

        // Shear velocity of the parabolic and RNG forms, once per face: from the slope of a
        // sloping branch, else the depth mean of the shear stress of the previous viscosity.
        double USTAR = 0.0;
        if constexpr (F == EddyViscosityFormulation::PARABOLIC ||
                      F == EddyViscosityFormulation::RNG) {
            if (SLOPE != 0.0) {
                USTAR = std::sqrt(g * HM * SLOPE);
            } else {
                double sum = 0.0;
                for (int K = KT; K <= kbmin; ++K)
                    sum += std::sqrt(std::sqrt(S2(K - 1, I)) * AZ(K - 1, I) / RHO(K, I));
                USTAR = sum / static_cast<double>(kbmin - KT + 1);
            }
        }

        // The surface interface always, then the interfaces down to the one above the face bottom.
        const int klast = kbmin - 1 > KT ? kbmin - 1 : KT;
        for (int K = KT; K <= klast; ++K) {
            const double z = K == KT ? ZS : 0.5 * (height(K, I) + height(K, I + 1));
            const double NU0 = undamped_viscosity<F>(m, K, I, z, HM, USTAR);
            damp_viscosity(m, K, I, NU0);
        }

        // 5. The bottom interface of a face with at most two layers over a deeper column.
        if (kbmin <= KT + 1 && KB(I) > kbmin) {
            AZ(kbmin, I) = NU_MIN;
            DZ(kbmin, I) = KZ_MIN;
        }
    }
}

// Steps after the last face: internal weirs, the downstream boundary column, the diffusivity of
// the columns, the capped copy and convective mixing.
void adjust_diffusivity(Model& m) {
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int IU = m.CURRENT_FIRST_SEGMENT;
    const int ID = m.CURRENT_LAST_SEGMENT;
    const auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const auto& KBMIN = m.INTERFACE_BOTTOM_LAYER;
    const View<double, 2> AZ = m.VERTICAL_VISCOSITY;
    const View<double, 2> RHO = m.CELL_DENSITY;
    auto& DZ = m.VERT_DIFFUSIVITY;

    // 6. No viscosity in the cells of internal weirs.
    for (int I = IU - 1; I <= ID; ++I)
        for (int K = KT; K <= KBMIN(I); ++K)
            if (m.INTERNAL_WEIR_CELL(K, I)) AZ(K, I) = 0.0;

    // 7. The downstream boundary column takes the diffusivity of the last face.
    for (int K = KT; K <= KB(ID + 1) - 1; ++K) DZ(K, ID + 1) = DZ(K, ID);

    // 8. Each interface is averaged with the one below it (not yet averaged); below the bottom of
    // the downstream neighbour the column takes the floor, or the value just computed for its
    // upstream neighbour when that one reaches as deep.
    for (int I = IU - 1; I <= ID; ++I) {
        for (int K = KT; K <= KB(I) - 1; ++K) {
            if (K < KBMIN(I))
                DZ(K, I) = 0.5 * (DZ(K, I) + DZ(K + 1, I));
            else if (I == IU - 1 || KB(I - 1) < KB(I))
                DZ(K, I) = KZ_MIN;
            else
                DZ(K, I) = DZ(K, I - 1);
        }
    }

    // 9. The capped copy for the transport, then convective mixing under denser water.
    for (int I = IU - 1; I <= ID + 1; ++I) {
        for (int K = KT; K <= KB(I) - 1; ++K) {
            m.VERT_DIFFUSIVITY_CAPPED(K, I) =
                DZ(K, I) < CAPPED_DIFFUSIVITY ? DZ(K, I) : CAPPED_DIFFUSIVITY;
            if (RHO(K, I) > RHO(K + 1, I)) DZ(K, I) = CONVECTIVE_DIFFUSIVITY;
        }
    }
}

}  // namespace

EddyViscosityFormulation eddy_viscosity_formulation(const Text<8>& word) {
    if (word == "    NICK") return EddyViscosityFormulation::NIKURADSE;
    if (word == "   PARAB") return EddyViscosityFormulation::PARABOLIC;
    if (word == "     RNG") return EddyViscosityFormulation::RNG;
    if (word == "     KXN") return EddyViscosityFormulation::KXN;
    return EddyViscosityFormulation::DEFAULT;
}

void vertical_eddy_viscosity(Model& m, EddyViscosityFormulation formulation) {
    switch (formulation) {
        case EddyViscosityFormulation::NIKURADSE:
            face_viscosities<EddyViscosityFormulation::NIKURADSE>(m);
            break;
        case EddyViscosityFormulation::PARABOLIC:
            face_viscosities<EddyViscosityFormulation::PARABOLIC>(m);
            break;
        case EddyViscosityFormulation::RNG:
            face_viscosities<EddyViscosityFormulation::RNG>(m);
            break;
        case EddyViscosityFormulation::KXN:
            face_viscosities<EddyViscosityFormulation::KXN>(m);
            break;
        case EddyViscosityFormulation::DEFAULT:
            face_viscosities<EddyViscosityFormulation::DEFAULT>(m);
            break;
    }
    adjust_diffusivity(m);
}

}  // namespace kx
