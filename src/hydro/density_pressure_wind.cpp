// Densities, pressure and wind stress of one branch (hydrodynamic pass one, second stage).
#include "hydro/density_pressure_wind.hpp"

#include <cmath>
#include <limits>

#include "common/loop_hints.hpp"
#include "hydro/branch_step.hpp"
#include "hydro/last_argument.hpp"
#include "state/constants.hpp"
#include "structures/water_density.hpp"

namespace kx {

namespace {

// ln 1000: the logarithmic wind profile with roughness 0.01 m, from the measuring height to 10 m.
constexpr double LN_TEN_METRES_OVER_ROUGHNESS = 6.907755278982137;
// Kinematic wind stress: air density over water density [-].
constexpr double AIR_WATER_DENSITY_RATIO = 0.00125;
// Wind-wave period 0.0695 F^0.233 W^0.534 [s] of fetch F [m] and wind W [m/s].
constexpr double WAVE_PERIOD_COEFF = 0.0695;
constexpr double WAVE_PERIOD_FETCH_EXP = 0.233;
constexpr double WAVE_PERIOD_WIND_EXP = 0.534;
// Lowest exponent of the depth decay of the wind stress: the factor stays at least exp(-30).
constexpr double LOWEST_DECAY_EXPONENT = -30.0;
// Lateral-inflow shear: one eighth of the interface friction factor.
constexpr double LATERAL_SHEAR_FACTOR = 0.125;

// Solids enter the density floored at 0; a value that is not a number counts as 0.
inline double floor_zero(double x) {
    return x > 0.0 ? x : 0.0;
}

}  // namespace

double wind_drag_coefficient(double wind_10m) {
    double cd = 0.0;
    if (wind_10m >= 1.0) cd = 0.0005 * std::sqrt(wind_10m);
    if (wind_10m >= 15.0) cd = 0.0026;
    return cd;
}

namespace {

// The steps that find the densities, pressures and wind forcing of the current branch, in their
// order; the members are the branch's indices, its slope and the arrays the steps share.
class BranchDensityPressureWind : BranchStep {
  public:
    BranchDensityPressureWind(Model& m, WaterBodyCoupling& coupling)
        : BranchStep(m),
          coupling(coupling),
          g(GRAVITY),
          KB(m.SEGMENT_BOTTOM_LAYER),
          KBMIN(m.INTERFACE_BOTTOM_LAYER),
          DLX(m.SEGMENT_LENGTH),
          ORIENT(m.SEGMENT_ORIENTATION),
          T(m.TEMPERATURE),
          DS(m.DISSOLVED_SOLIDS_CONC),
          TSS(m.TOTAL_SUSPENDED_SOLIDS),
          HPG(m.HORIZ_PRESSURE_GRADIENT),
          P(m.HYDROSTATIC_PRESSURE),
          JXM(m.JUNCTION_X_MOMENTUM),
          JLF(m.JUNCTION_LATERAL_FLOW) {}

    // Densities of every column, the boundary columns included, and the hydrostatic pressure at
    // the bottom of each cell; the surface layer counts with its nominal thickness.
    void densities_and_pressure() {
        const bool fresh = m.FRESH_WATER(JW) != 0;
        const bool salt = m.SALT_WATER(JW) != 0;
        const bool suspended = m.SUSPENDED_SOLIDS_ON;
        // The switches are fixed for the loop, so that a quantity that does not enter the
        // density is not read.
        if (fresh)
            suspended ? columns<true, false, true>() : columns<true, false, false>();
        else if (salt)
            suspended ? columns<false, true, true>() : columns<false, true, false>();
        else
            suspended ? columns<false, false, true>() : columns<false, false, false>();
        m.CURRENT_SEGMENT = ID + 2;
    }

    // Pressure-gradient force at every face.
    void pressure_gradient_force() {
        for (int I = IU - 1; I <= ID; ++I) {
            const double F = m.PRESSURE_GRADIENT_FACTOR(I);
            const double* Pc = column_ptr(P, I);
            const double* Pn = column_ptr(P, I + 1);
            const double* IAc = column_ptr(m.INTERFACE_AREA, I);
            double* HPGc = column_ptr(HPG, I);
            HPGc[KT] = F * 0.5 * (m.SURFACE_CELL_AUX(I) + m.SURFACE_CELL_AUX(I + 1)) *
                       (Pn[KT] - Pc[KT]) * H(KT);
            const int kbmin = KBMIN(I);
            // Distinct arrays (or columns): the layers are independent of each other.
            KX_IVDEP
            for (int K = KT + 1; K <= kbmin; ++K)
                HPGc[K] = F * IAc[K] * ((Pn[K - 1] - Pc[K - 1]) + (Pn[K] - Pc[K]));
        }
    }

    // Wind at 10 m, fetch and drag coefficient of every column; at every face the wind stress
    // along and across the segment and its decay with depth.
    void wind_over_columns() {
        const double WIND = m.WIND_SPEED(JW);
        const double PHI = m.PHI(JW);
        const double LN_HEIGHT = std::log(100.0 * m.WIND_HEIGHT(JW));
        const bool profile = m.WIND_PROFILE_ON(JW) != 0;
        // The same wind over every segment repeats the argument of its power; the power of a
        // segment's fetch is kept with the fetch it was taken of and taken again when that
        // changes. The deep layers, whose decay exponent is at its floor, share the factor of the
        // floor, taken once.
        auto wind_power =
            LastArgument([](double W10) { return std::pow(W10, WAVE_PERIOD_WIND_EXP); });
        static const double lowest_decay = std::exp(LOWEST_DECAY_EXPONENT);
        // Neighbouring segments often share their orientation, and so the angle of the wind: its
        // cosine and sine are taken again only when the angle changes. Only the cosine and the
        // size of the sine are used, which are the same for +0 and -0.
        double last_angle = std::numeric_limits<double>::quiet_NaN();
        double cos_a = 0.0;
        double sin_a = 0.0;
        for (int I = IU - 1; I <= ID + 1; ++I) {
            double W10 = WIND * m.WIND_SHELTERING(I) * LN_TEN_METRES_OVER_ROUGHNESS / LN_HEIGHT;
            // Wind from the upstream half-plane (a cosine that is not a number counts so) has blown
            // over the water from the branch's upstream end.
            const double a = PHI - ORIENT(I);
            if (!(a == last_angle)) {
                last_angle = a;
                cos_a = std::cos(a);
                sin_a = std::sin(a);
            }
            const bool from_upstream = !(cos_a < 0.0);
            double fetch =
                from_upstream ? m.FETCH_FROM_UPSTREAM(I, JB) : m.FETCH_FROM_DOWNSTREAM(I, JB);
            if (!(fetch > 0.0)) fetch = DLX(I);
            m.WIND_FETCH(I) = fetch;
            if (profile) {
                const double z = 0.8 * std::log(0.5 * fetch) - 1.0718;
                W10 = W10 * (5.0 * z + 4.6052) / (3.0 * z + 9.2103);
            }
            m.WIND_SPEED_10M(I) = W10;
            const double CD = wind_drag_coefficient(W10);
            m.WIND_DRAG_COEFF(I) = CD;
            if (I > ID) break;

            // Kinematic wind stress along and across the segment.
            const double S = AIR_WATER_DENSITY_RATIO * CD * (W10 * W10);
            const double ice = m.WIND_ICE_FACTOR(I);
            m.WIND_STRESS_ALONG(I) = cos_a * S * ice;
            m.WIND_STRESS_ACROSS(I) = std::fabs(sin_a) * S * ice;

            // Wind waves carry the stress down; with no wind the factor is exp(-30).
            const double period =
                W10 == 0.0 ? 0.0 : WAVE_PERIOD_COEFF * fetch_power(I, fetch) * wind_power(W10);
            const double rate = -(8.0 * PI * PI) / (period * g * period + DENOMINATOR_GUARD);
            m.WAVE_PERIOD = period;
            m.WAVE_DECAY_RATE = rate;
            const double* depth = column_ptr(m.DEPTH_TO_LAYER_BOTTOM, I);
            double* DECAY = column_ptr(m.WIND_STRESS_DECAY, I);
            const int kbmin = KBMIN(I);
            // An exponent that is not a number takes the floor.
            for (int K = KT; K <= kbmin; ++K) {
                const double x = rate * depth[K];
                DECAY[K] = x > LOWEST_DECAY_EXPONENT ? std::exp(x) : lowest_decay;
            }
        }
    }

    // Every face in turn: junctions, lateral shear. Only the segments that a branch end joins
    // search the branches; at any other face the search would find nothing and leave
    // OTHER_BRANCH past the last branch.
    void face_terms() {
        int next_join = join_segment_after(IU - 2);
        for (m.CURRENT_SEGMENT = IU - 1; m.CURRENT_SEGMENT <= ID; ++m.CURRENT_SEGMENT) {
            const int I = m.CURRENT_SEGMENT;
            if (I == next_join) {
                junctions(I);
                next_join = join_segment_after(I);
            } else {
                m.OTHER_BRANCH = m.BRANCH_COUNT + 1;
            }
            lateral_inflow_shear(I);
        }
    }

  private:
    // The fetch to the power of the wave period, of segment I: the same fetch gives the same
    // bits, so it is taken again only when the fetch changes (with the wind direction).
    double fetch_power(int I, double fetch) {
        double& seen = m.WIND_FETCH_SEEN(I);
        double& power = m.WIND_FETCH_POWER(I);
        if (!(fetch == seen)) {
            seen = fetch;
            power = std::pow(fetch, WAVE_PERIOD_FETCH_EXP);
        }
        return power;
    }

    // The first segment after I that the upstream end (not fed by a branch) or the downstream
    // end of some branch joins; past every segment when there is none.
    int join_segment_after(int I) const {
        int next = std::numeric_limits<int>::max();
        for (int JJB = 1; JJB <= m.BRANCH_COUNT; ++JJB) {
            const int up = m.BRANCH_UP_JOIN_SEGMENT(JJB);
            if (!m.BRANCH_UP_FROM_BRANCH(JJB) && up > I && up < next) next = up;
            const int down = m.BRANCH_DOWN_JOIN_SEGMENT(JJB);
            if (down > I && down < next) next = down;
        }
        return next;
    }

    // Momentum and lateral flow of the branch ends that join segment I.
    void junctions(int I) {
        const int WB_FIRST = m.WB_FIRST_BRANCH(JW);
        const int WB_LAST = m.WB_LAST_BRANCH(JW);
        for (m.OTHER_BRANCH = 1; m.OTHER_BRANCH <= m.BRANCH_COUNT; ++m.OTHER_BRANCH) {
            const int JJB = m.OTHER_BRANCH;
            const bool same_water_body = WB_FIRST <= JJB && JJB <= WB_LAST;

            if (!m.BRANCH_UP_FROM_BRANCH(JJB) && I == m.BRANCH_UP_JOIN_SEGMENT(JJB)) {
                const int IUO = m.BRANCH_INPUT_UP_SEGMENT(JJB);
                m.JUNCTION_ANGLE = ORIENT(I) - ORIENT(IUO);
                if (same_water_body) {
                    const double ca = std::cos(m.JUNCTION_ANGLE);
                    const double sa = std::fabs(std::sin(m.JUNCTION_ANGLE));
                    for (int K = KT; K <= KBMIN(I); ++K) {
                        const double UO = U(K, IUO);
                        const double V = m.UP_HEAD_FLOW(K, JJB);
                        // Water that leaves the other branch through its upstream end.
                        if (UO < 0.0) {
                            JXM(K, I) += ca * std::fabs(UO) * V / (DLT * DLX(I));
                            JLF(K, I) += sa * std::fabs(V / DLT);
                        }
                    }
                } else {
                    coupling.coupled_junction_momentum_upstream_end(m);
                }
            }

            if (I == m.BRANCH_DOWN_JOIN_SEGMENT(JJB)) {
                const int IDO = m.BRANCH_DOWN_SEGMENT(JJB);
                m.JUNCTION_ANGLE = ORIENT(I) - ORIENT(IDO);
                const bool end_to_end =
                    I == m.BRANCH_INPUT_UP_SEGMENT(JB) && m.BRANCH_UP_JOIN_SEGMENT(JB) == IDO;
                if (end_to_end) {
                    // The two branches are joined end to end: no junction.
                } else if (same_water_body) {
                    const double ca = std::cos(m.JUNCTION_ANGLE);
                    const double sa = std::fabs(std::sin(m.JUNCTION_ANGLE));
                    for (int K = KT; K <= KBMIN(I); ++K) {
                        const double UO = U(K, IDO);
                        const double V = m.DOWN_HEAD_FLOW(K, JJB);
                        if (UO >= 0.0) {
                            JXM(K, I) += ca * UO * V / (DLT * DLX(I));
                            JLF(K, I) += sa * V / DLT;
                        }
                    }
                } else {
                    coupling.coupled_junction_momentum_downstream_end(m);
                }
            }
        }
    }

    // Shear of the lateral inflow of segment I.
    void lateral_inflow_shear(int I) {
        const double factor = m.INTERFACE_FRICTION(JW) * LATERAL_SHEAR_FACTOR;
        const double dlx = DLX(I);
        const double* JLFc = column_ptr(JLF, I);
        const double* RHOc = column_ptr(RHO, I);
        const double* Hc = column_ptr(m.LAYER_THICKNESS, JW);
        double* SHEAR = column_ptr(m.LATERAL_INFLOW_SHEAR, I);
        const double q_surface = JLFc[KT] / (dlx * m.SURFACE_THICKNESS_OLD(I));
        SHEAR[KT] = factor * RHOc[KT] * (q_surface * q_surface);
        const int kbmin = KBMIN(I);
        // Distinct arrays: the layers are independent of each other.
        KX_IVDEP
        for (int K = KT + 1; K <= kbmin; ++K) {
            const double q = JLFc[K] / (dlx * Hc[K]);
            SHEAR[K] = factor * RHOc[K] * (q * q);
        }
    }

    template <bool fresh, bool salt, bool suspended>
    void columns() {
        const double* Hc = column_ptr(m.LAYER_THICKNESS, JW);
        for (int I = IU - 1; I <= ID + 1; ++I) {
            const double* Tc = column_ptr(T, I);
            const double* DSc = column_ptr(DS, I);
            const double* TSSc = column_ptr(TSS, I);
            double* RHOc = column_ptr(RHO, I);
            double* Pc = column_ptr(P, I);
            const int kb = KB(I);
            auto density = [&](int K) {
                const double D = fresh || salt ? floor_zero(DSc[K]) : 0.0;
                const double X = suspended ? floor_zero(TSSc[K]) : 0.0;
                return water_density(Tc[K], D, X, fresh, salt, suspended);
            };
            if (kb >= KT && !suspended && !salt) {
                // The densities element by element (the compiler vectorises this form, not the
                // ones with solids or salt), then the pressure down the column.
                KX_IVDEP
                for (int K = KT; K <= kb; ++K) RHOc[K] = density(K);
                double p = g * RHOc[KT] * Hc[KT] * COSA;
                Pc[KT] = p;
                for (int K = KT + 1; K <= kb; ++K) {
                    p = p + g * RHOc[K] * Hc[K] * COSA;
                    Pc[K] = p;
                }
            } else if (kb >= KT) {
                double rho = density(KT);
                RHOc[KT] = rho;
                double p = g * rho * Hc[KT] * COSA;
                Pc[KT] = p;
                for (int K = KT + 1; K <= kb; ++K) {
                    rho = density(K);
                    RHOc[K] = rho;
                    p = p + g * rho * Hc[K] * COSA;
                    Pc[K] = p;
                }
            } else {
                // A column without cells still has the pressure of its surface layer.
                Pc[KT] = g * RHOc[KT] * Hc[KT] * COSA;
            }
        }
    }

    WaterBodyCoupling& coupling;
    const double g;
    const decltype(Model::SEGMENT_BOTTOM_LAYER)& KB;
    const decltype(Model::INTERFACE_BOTTOM_LAYER)& KBMIN;
    const decltype(Model::SEGMENT_LENGTH)& DLX;
    const decltype(Model::SEGMENT_ORIENTATION)& ORIENT;
    const View<double, 2> T;
    const View<double, 2> DS;
    const View<double, 2> TSS;
    const View<double, 2> HPG;
    decltype(Model::HYDROSTATIC_PRESSURE)& P;
    decltype(Model::JUNCTION_X_MOMENTUM)& JXM;
    decltype(Model::JUNCTION_LATERAL_FLOW)& JLF;
};

}  // namespace

void densities_pressure_wind(Model& m, WaterBodyCoupling& coupling) {
    BranchDensityPressureWind steps(m, coupling);
    steps.densities_and_pressure();
    steps.pressure_gradient_force();
    steps.wind_over_columns();
    steps.face_terms();
}

}  // namespace kx
