// Vertical eddy viscosity and diffusivity of one branch (hydrodynamic pass one, third stage).
#include "hydro/eddy_viscosity.hpp"

#include <cmath>

#include "common/loop_hints.hpp"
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

// The columns of one face I as pointers indexed by the layer: the face's own arrays and the
// densities of the columns on both sides.
struct FaceColumns {
    FaceColumns(Model& m, int I)
        : U(column_ptr(m.HORIZONTAL_VELOCITY, I)),
          S2(column_ptr(m.VERTICAL_SHEAR_SQ, I)),
          AZ(column_ptr(m.VERTICAL_VISCOSITY, I)),
          DZ(column_ptr(m.VERT_DIFFUSIVITY, I)),
          RHO(column_ptr(m.CELL_DENSITY, I)),
          RHO_NEXT(column_ptr(m.CELL_DENSITY, I + 1)),
          T2(column_ptr(m.T2, I)),
          DECAY(column_ptr(m.WIND_STRESS_DECAY, I)),
          LATERAL(column_ptr(m.LATERAL_INFLOW_SHEAR, I)),
          wind_across(m.WIND_STRESS_ACROSS(I)) {}

    const double* U;
    double* S2;
    double* AZ;
    double* DZ;
    const double* RHO;
    const double* RHO_NEXT;
    const double* T2;
    const double* DECAY;
    const double* LATERAL;
    const double wind_across;
};

// The undamped viscosity of formulation F at interface K of face c, at height z above the bed
// of the face's mean depth HM [m], with the shear velocity USTAR of the face [m s-1]; KT is the
// surface layer and L_MAX_SQ the square of the thickest layer [m2].
template <EddyViscosityFormulation F>
inline double undamped_viscosity(const FaceColumns& c, int KT, double L_MAX_SQ, int K, double z,
                                 double HM, double USTAR) {
    const double r = 1.0 - z / HM;
    const double r2 = r * r;
    double NU0;
    if constexpr (F == EddyViscosityFormulation::NIKURADSE) {
        const double l = HM * (0.14 - 0.08 * r2 - 0.06 * (r2 * r2));
        NU0 = at_least(NU_MIN, l * l * std::sqrt(c.S2[K]));
    } else if constexpr (F == EddyViscosityFormulation::PARABOLIC) {
        NU0 = at_least(NU_MIN, VON_KARMAN * USTAR * z * (1.0 - z / HM));
    } else if constexpr (F == EddyViscosityFormulation::RNG) {
        const double T = K == KT ? c.T2[KT] : c.T2[K + 1];
        const double NUM = molecular_viscosity(T);
        const double a = z * USTAR / NUM;
        const double X = RNG_CONSTANT * (a * a * a) * (r2 * r) - 100.0;
        const double p = K == KT ? RNG_EXPONENT_SURFACE : RNG_EXPONENT_BELOW;
        NU0 = at_least(NU_MIN, NUM * std::pow(1.0 + (X > 0.0 ? X : 0.0), p));
    } else {
        // Lateral shear of the across-wind stress and the inflows of joining branches,
        // over the viscosity of the previous step.
        const double SY =
            (c.wind_across * c.DECAY[K] + c.LATERAL[K]) / (c.AZ[K] + DENOMINATOR_GUARD);
        double LSQ;
        if constexpr (F == EddyViscosityFormulation::KXN) {
            const double l = HM * (0.14 - 0.08 * r2 - 0.06 * (r2 * r2));
            LSQ = l * l;
        } else {
            LSQ = L_MAX_SQ;
        }
        NU0 = LATERAL_FORM_FACTOR * LSQ * std::sqrt(SY * SY + c.S2[K]) + NU_MIN;
    }
    return NU0;
}

// Richardson number of interface K of face c, whose spacing is dz [m].
inline double richardson_number(const FaceColumns& c, int K, double dz) {
    const double g = GRAVITY;
    return g * (c.RHO[K + 1] - c.RHO[K] + c.RHO_NEXT[K + 1] - c.RHO_NEXT[K]) / (2.0 * dz) /
           (REFERENCE_DENSITY * c.S2[K] + DENOMINATOR_GUARD);
}

// Damping exponent of the undamped viscosity NU0 at Richardson number RI, with the reference
// viscosity NU_REF. E >= L keeps the damped viscosity near the reference viscosity at most; a
// Richardson number that is not a number gives way to L, and E = 10 when L is not a number
// either. A Richardson number at the cap gives the cap whatever L is.
inline double damping_exponent(double NU0, double RI, double NU_REF) {
    double E = MAX_DAMPING_EXPONENT;
    if (!(RI >= MAX_DAMPING_EXPONENT)) {
        const double L = (2.0 / 3.0) * std::log(NU0 / NU_REF);
        E = std::isnan(RI) ? L : (L > RI ? L : RI);
        E = E < MAX_DAMPING_EXPONENT ? E : MAX_DAMPING_EXPONENT;
    }
    return E;
}

// The damped viscosity and diffusivity of interface K of face c, from its undamped viscosity NU0
// and damping exponent E, with the floors.
inline void damp_viscosity(const FaceColumns& c, int K, double NU0, double E) {
    const double PHI = std::exp(-1.5 * E);
    c.AZ[K] = at_least(NU_MIN, (NU0 - NU_MIN) * PHI + NU_MIN);
    c.DZ[K] = at_least(KZ_MIN, KZ_PER_NU * (NU0 - KZ_MIN) * PHI + KZ_OFFSET);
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
    const double NU_REF = m.TURB_REF_VISCOSITY(JW);
    const double L_MAX_SQ = m.MAX_LAYER_THICKNESS_SQ;

    const auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const auto& KBMIN = m.INTERFACE_BOTTOM_LAYER;
    const auto& SLS = m.SURFACE_LOWER_SPACING;
    const auto& THO = m.SURFACE_THICKNESS_OLD;
    const double* H = column_ptr(m.LAYER_THICKNESS, JW);
    const double* DZI = column_ptr(m.LAYER_INTERFACE_SPACING, JW);

    for (int I = IU - 1; I <= ID; ++I) {
        const int kbmin = KBMIN(I);
        // A face beside a column without cells (a layer-2 width of 0) has no water to shear.
        if (m.SEGMENT_ONE_LAYER(I) || kbmin < KT) continue;
        const FaceColumns c(m, I);

        // 1. Squared vertical shear at the interfaces of the face.
        {
            const double du = (c.U[KT + 1] - c.U[KT]) / (0.5 * (SLS(I) + SLS(I + 1)));
            c.S2[KT] = du * du;
        }
        // Distinct arrays (or columns): the layers are independent of each other.
        KX_IVDEP
        for (int K = KT + 1; K <= kbmin - 1; ++K) {
            const double du = (c.U[K + 1] - c.U[K]) / DZI[K];
            c.S2[K] = du * du;
        }

        // 2. Geometry: the depth of each column, the mean depth of the two and the height above
        // the beds of the layer tops [m].
        const double* EL = column_ptr(m.LAYER_TOP_ELEVATION, I);
        const double* EL_NEXT = column_ptr(m.LAYER_TOP_ELEVATION, I + 1);
        const int kb = KB(I);
        const int kb_next = KB(I + 1);
        const double bed = EL[kb];
        const double bed_next = EL_NEXT[kb_next];
        const double d1 = ((EL[KT] - bed) + (H[kb] - m.Z(I)) * COSA) / COSA;
        const double d2 = ((EL_NEXT[KT] - bed_next) + (H[kb_next] - m.Z(I + 1)) * COSA) / COSA;
        const double HM = 0.5 * (d1 + d2);
        const double ZS = 0.5 * ((d1 - THO(I)) + (d2 - THO(I + 1)));
        const double bottom = H[kb] * COSA;
        const double bottom_next = H[kb_next] * COSA;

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
                    sum += std::sqrt(std::sqrt(c.S2[K - 1]) * c.AZ[K - 1] / c.RHO[K]);
                USTAR = sum / static_cast<double>(kbmin - KT + 1);
            }
        }

        // The surface interface always, then the interfaces down to the one above the face bottom.
        // Three passes, so that the logarithms and the exponentials each run in a tight loop:
        // until the last pass replaces them, the diffusivity of an interface holds its undamped
        // viscosity, and the viscosity (read by the first pass only, at its own interface) holds
        // the Richardson number and then the damping exponent.
        const int klast = kbmin - 1 > KT ? kbmin - 1 : KT;
        {
            const double NU0 = undamped_viscosity<F>(c, KT, L_MAX_SQ, KT, ZS, HM, USTAR);
            c.AZ[KT] = richardson_number(c, KT, SLS(I));
            c.DZ[KT] = NU0;
        }
        for (int K = KT + 1; K <= klast; ++K) {
            const double z =
                0.5 * (((EL[K] - bed) + bottom) / COSA + ((EL_NEXT[K] - bed_next) + bottom_next) / COSA);
            c.DZ[K] = undamped_viscosity<F>(c, KT, L_MAX_SQ, K, z, HM, USTAR);
        }
        // Distinct arrays: the interfaces are independent of each other.
        KX_IVDEP
        for (int K = KT + 1; K <= klast; ++K) c.AZ[K] = richardson_number(c, K, DZI[K]);
        for (int K = KT; K <= klast; ++K) c.AZ[K] = damping_exponent(c.DZ[K], c.AZ[K], NU_REF);
        for (int K = KT; K <= klast; ++K) damp_viscosity(c, K, c.DZ[K], c.AZ[K]);

        // 5. The bottom interface of a face with at most two layers over a deeper column.
        if (kbmin <= KT + 1 && kb > kbmin) {
            c.AZ[kbmin] = NU_MIN;
            c.DZ[kbmin] = KZ_MIN;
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

    // 6. No viscosity in the cells of internal weirs (a grid without internal weirs has none).
    for (int I = IU - 1; m.INTERNAL_WEIRS_PRESENT && I <= ID; ++I) {
        const std::uint8_t* WEIR = column_ptr(m.INTERNAL_WEIR_CELL, I);
        double* AZ = column_ptr(m.VERTICAL_VISCOSITY, I);
        const int kbmin = KBMIN(I);
        for (int K = KT; K <= kbmin; ++K)
            if (WEIR[K]) AZ[K] = 0.0;
    }

    // 7. The downstream boundary column takes the diffusivity of the last face.
    {
        const double* DZ = column_ptr(m.VERT_DIFFUSIVITY, ID);
        double* DZ_BOUNDARY = column_ptr(m.VERT_DIFFUSIVITY, ID + 1);
        const int kb = KB(ID + 1);
        // Distinct arrays (or columns): the layers are independent of each other.
        KX_IVDEP
        for (int K = KT; K <= kb - 1; ++K) DZ_BOUNDARY[K] = DZ[K];
    }

    // 8. Each interface is averaged with the one below it (not yet averaged); below the bottom of
    // the downstream neighbour the column takes the floor, or the value just computed for its
    // upstream neighbour when that one reaches as deep.
    for (int I = IU - 1; I <= ID; ++I) {
        double* DZ = column_ptr(m.VERT_DIFFUSIVITY, I);
        const int kb = KB(I);
        const int kbmin = KBMIN(I);
        const int kaverage = kbmin < kb ? kbmin : kb;
        for (int K = KT; K <= kaverage - 1; ++K) DZ[K] = 0.5 * (DZ[K] + DZ[K + 1]);
        if (kaverage > kb - 1) continue;
        if (I == IU - 1 || KB(I - 1) < kb) {
            for (int K = kaverage > KT ? kaverage : KT; K <= kb - 1; ++K) DZ[K] = KZ_MIN;
        } else {
            const double* DZ_UP = column_ptr(m.VERT_DIFFUSIVITY, I - 1);
            // Distinct arrays (or columns): the layers are independent of each other.
            KX_IVDEP
            for (int K = kaverage > KT ? kaverage : KT; K <= kb - 1; ++K) DZ[K] = DZ_UP[K];
        }
    }

    // 9. The capped copy for the transport, then convective mixing under denser water.
    for (int I = IU - 1; I <= ID + 1; ++I) {
        double* DZ = column_ptr(m.VERT_DIFFUSIVITY, I);
        double* CAPPED = column_ptr(m.VERT_DIFFUSIVITY_CAPPED, I);
        const double* RHO = column_ptr(m.CELL_DENSITY, I);
        const int kb = KB(I);
        // Distinct arrays (or columns): the layers are independent of each other.
        KX_IVDEP
        for (int K = KT; K <= kb - 1; ++K) {
            CAPPED[K] = DZ[K] < CAPPED_DIFFUSIVITY ? DZ[K] : CAPPED_DIFFUSIVITY;
            if (RHO[K] > RHO[K + 1]) DZ[K] = CONVECTIVE_DIFFUSIVITY;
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
