// Densities, hydrostatic pressure, pressure gradient, wind stress and junction momentum of one
// branch.
#include "hydro/density_pressure_wind.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hydro/eddy_viscosity.hpp"
#include "hydro/head_boundaries.hpp"
#include "hydro/hydro_passes_fixture.hpp"
#include "hydro/momentum.hpp"
#include "init/init_model.hpp"

namespace kx::test {
namespace {

void select_branch(Model& m, int jb) {
    m.CURRENT_WB = 1;
    m.CURRENT_BRANCH = jb;
    m.CURRENT_SURFACE_LAYER = m.KT(1);
    m.CURRENT_FIRST_SEGMENT = m.BRANCH_UP_SEGMENT(jb);
    m.CURRENT_LAST_SEGMENT = m.BRANCH_DOWN_SEGMENT(jb);
}

double fresh_density(double T) {
    return water_density(T, 0.0, 0.0, true, false, false);
}

// A channel of three segments (2..4) with its surface at `surface`; the branch is selected.
std::unique_ptr<Model> channel(double surface, std::function<double(int, int)> width = nullptr) {
    ChannelSpec s;
    s.segments = 3;
    s.surface = [surface](int) { return surface; };
    if (width) s.width = width;
    auto p = make_channel(s);
    select_branch(*p, 1);
    return p;
}

TEST(DensityPressureWind, lake_at_rest_has_no_pressure_gradient_and_no_wind_stress) {
    // Irregular widths and bottoms: segment 3 ends one layer higher than its neighbours.
    auto p = channel(104.3, [](int k, int i) { return k <= (i == 3 ? 6 : 7) ? 6.0 + i : 0.0; });
    Model& m = *p;
    WaterBodyCoupling coupling;
    ASSERT_EQ(m.INTERFACE_BOTTOM_LAYER(2), 6);
    ASSERT_EQ(m.INTERFACE_BOTTOM_LAYER(3), 6);
    densities_pressure_wind(m, coupling);
    const int KT = m.KT(1);
    for (int I = 1; I <= 4; ++I) {
        for (int K = KT; K <= m.INTERFACE_BOTTOM_LAYER(I); ++K) {
            EXPECT_EQ(m.HORIZ_PRESSURE_GRADIENT(K, I), 0.0) << K << "," << I;
            // The upstream boundary column of a flow boundary has no depths: its factor is 1.
            if (I > 1) {
                EXPECT_EQ(m.WIND_STRESS_DECAY(K, I), std::exp(-30.0)) << K << "," << I;
            }
            EXPECT_EQ(m.JUNCTION_X_MOMENTUM(K, I), 0.0);
            EXPECT_EQ(m.LATERAL_INFLOW_SHEAR(K, I), 0.0);
        }
        EXPECT_EQ(m.WIND_STRESS_ALONG(I), 0.0);
        EXPECT_EQ(m.WIND_STRESS_ACROSS(I), 0.0);
        EXPECT_EQ(m.WIND_DRAG_COEFF(I), 0.0);
    }
    EXPECT_EQ(m.WAVE_PERIOD, 0.0);
    EXPECT_EQ(m.CURRENT_SEGMENT, 5);  // one past the last face
}

TEST(DensityPressureWind, hydrostatic_pressure_of_a_stratified_column_by_hand) {
    // Surface 0.5 m above the top of KT = 4: the pressure still counts the nominal 1 m.
    auto p = channel(104.5);
    Model& m = *p;
    WaterBodyCoupling coupling;
    ASSERT_EQ(m.KT(1), 4);
    ASSERT_DOUBLE_EQ(m.SURFACE_THICKNESS_OLD(3), 1.5);
    const double T[] = {0, 0, 0, 0, 24.0, 16.0, 8.0, 4.0};  // layers 4..7
    for (int i = 1; i <= 5; ++i)
        for (int k = 4; k <= 7; ++k) m.TEMPERATURE(k, i) = T[k];
    m.BRANCH_SLOPE_COSINE(1) = 0.8;
    densities_pressure_wind(m, coupling);

    double P = 0.0;
    for (int k = 4; k <= 7; ++k) {
        EXPECT_DOUBLE_EQ(m.CELL_DENSITY(k, 3), fresh_density(T[k])) << k;
        P += 9.81 * fresh_density(T[k]) * 1.0 * 0.8;
        EXPECT_NEAR(m.HYDROSTATIC_PRESSURE(k, 3), P, 1e-12 * P) << k;
    }
    // Layer 4 holds 24 degC water: 9.81 x 997.2995 x 0.8 = 7826.8 Pa at its bottom.
    EXPECT_NEAR(m.HYDROSTATIC_PRESSURE(4, 3), 7826.8, 0.1);
}

TEST(DensityPressureWind, pressure_gradient_between_a_cold_and_a_warm_column_by_hand) {
    auto p = channel(104.0);
    Model& m = *p;
    WaterBodyCoupling coupling;
    const int KT = m.KT(1);
    for (int i = 1; i <= 5; ++i)
        for (int k = 1; k <= 8; ++k) m.TEMPERATURE(k, i) = i <= 2 ? 10.0 : 20.0;
    densities_pressure_wind(m, coupling);
    // Factor 0.5 / (1000 x 500 m), widths 10 m, face areas 10 m2, layers 1 m: at KT the force is
    // 1e-5 x g x drho, below it 1e-5 x g x drho x (2 (K - KT) + 1).
    const double drho = fresh_density(20.0) - fresh_density(10.0);
    for (int K = KT; K <= 7; ++K) {
        const double expected = 1.0e-5 * 9.81 * drho * (2 * (K - KT) + 1);
        EXPECT_NEAR(m.HORIZ_PRESSURE_GRADIENT(K, 2), expected, 1e-9 * std::fabs(expected)) << K;
        EXPECT_EQ(m.HORIZ_PRESSURE_GRADIENT(K, 3), 0.0);
    }
    EXPECT_LT(m.HORIZ_PRESSURE_GRADIENT(KT, 2), 0.0);  // pushes towards the lighter water
}

TEST(DensityPressureWind, drag_coefficient_thresholds) {
    EXPECT_EQ(wind_drag_coefficient(0.99), 0.0);
    EXPECT_EQ(wind_drag_coefficient(1.0), 0.0005);
    EXPECT_EQ(wind_drag_coefficient(14.99), 0.0005 * std::sqrt(14.99));
    EXPECT_EQ(wind_drag_coefficient(15.0), 0.0026);
    EXPECT_EQ(wind_drag_coefficient(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

struct WindCase {
    double speed, drag;
};

class WindStress : public ::testing::TestWithParam<WindCase> {};

// Wind measured at 10 m along the segments: the stress is 0.00125 x Cd x W^2 along the channel,
// nothing across it; the wave period is 0.0695 F^0.233 W^0.534 over the fetch from the upstream
// end, and the stress decays as exp(-8 pi^2 / (g T^2) x depth).
TEST_P(WindStress, stress_drag_and_wave_decay_at_a_wind_speed) {
    const WindCase c = GetParam();
    auto p = channel(104.0);
    Model& m = *p;
    WaterBodyCoupling coupling;
    m.WIND_SPEED(1) = c.speed;
    m.PHI(1) = 0.3;
    for (int i = 1; i <= 5; ++i) m.SEGMENT_ORIENTATION(i) = 0.3;
    densities_pressure_wind(m, coupling);

    const double S = 0.00125 * c.drag * c.speed * c.speed;
    for (int I = 1; I <= 4; ++I) {
        EXPECT_DOUBLE_EQ(m.WIND_SPEED_10M(I), c.speed);
        EXPECT_NEAR(m.WIND_DRAG_COEFF(I), c.drag, 1e-15);
        EXPECT_NEAR(m.WIND_STRESS_ALONG(I), S, 1e-15);
        EXPECT_EQ(m.WIND_STRESS_ACROSS(I), 0.0);
    }
    const int I = 3;
    const double F = m.FETCH_FROM_UPSTREAM(I, 1);
    ASSERT_GT(F, 0.0);
    EXPECT_EQ(m.WIND_FETCH(I), F);
    const double T = 0.0695 * std::pow(F, 0.233) * std::pow(c.speed, 0.534);
    for (int K = m.KT(1); K <= 7; ++K) {
        const double x = -8.0 * PI * PI / (9.81 * T * T) * m.DEPTH_TO_LAYER_BOTTOM(K, I);
        EXPECT_NEAR(m.WIND_STRESS_DECAY(K, I), std::exp(std::max(-30.0, x)), 1e-12) << K;
        // Relative to the factor too: the deep layers keep the floor exp(-30), not 0.
        EXPECT_NEAR(m.WIND_STRESS_DECAY(K, I), std::exp(std::max(-30.0, x)),
                    1e-10 * std::exp(std::max(-30.0, x)))
            << K;
        if (x < -30.01) {
            EXPECT_EQ(m.WIND_STRESS_DECAY(K, I), std::exp(-30.0)) << K;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, WindStress,
                         ::testing::Values(WindCase{0.5, 0.0},
                                           WindCase{5.0, 0.0005 * std::sqrt(5.0)},
                                           WindCase{20.0, 0.0026}));

TEST(DensityPressureWind, wind_direction_height_shelter_and_ice) {
    auto p = channel(104.0);
    Model& m = *p;
    WaterBodyCoupling coupling;
    m.WIND_SPEED(1) = 8.0;
    m.WIND_HEIGHT(1) = 2.0;
    m.PHI(1) = 2.0 * PI / 3.0;  // blowing upstream at 120 degrees to the segments
    m.WIND_SHELTERING(3) = 0.5;
    m.WIND_ICE_FACTOR(4) = 0.0;
    densities_pressure_wind(m, coupling);

    const double W = 8.0 * std::log(1000.0) / std::log(200.0);  // from 2 m to 10 m
    EXPECT_NEAR(m.WIND_SPEED_10M(2), W, 1e-12);
    EXPECT_NEAR(m.WIND_SPEED_10M(3), 0.5 * W, 1e-12);
    const double S = 0.00125 * wind_drag_coefficient(W) * W * W;
    EXPECT_NEAR(m.WIND_STRESS_ALONG(2), -0.5 * S, 1e-12 * S);
    EXPECT_NEAR(m.WIND_STRESS_ACROSS(2), std::sqrt(3.0) / 2.0 * S, 1e-12 * S);
    EXPECT_EQ(m.WIND_STRESS_ALONG(4), 0.0);  // under ice
    EXPECT_EQ(m.WIND_STRESS_ACROSS(4), 0.0);
    // The fetch comes from the downstream end; the boundary columns have none of their own.
    EXPECT_EQ(m.WIND_FETCH(2), m.FETCH_FROM_DOWNSTREAM(2, 1));
    EXPECT_GT(m.WIND_FETCH(2), 0.0);
    EXPECT_EQ(m.WIND_FETCH(1), m.SEGMENT_LENGTH(1));
    EXPECT_EQ(m.WIND_FETCH(5), m.SEGMENT_LENGTH(5));
}

// Neighbouring segments that share an orientation share the cosine and sine of the wind angle;
// a segment of another orientation between them, and the one after it, must still take their own:
// stress along and across, bit for bit, and the fetch from the end the wind blows from.
TEST(DensityPressureWind, wind_angle_of_each_segment_when_orientations_change_and_return) {
    auto p = channel(104.0);
    Model& m = *p;
    WaterBodyCoupling coupling;
    m.WIND_SPEED(1) = 8.0;
    m.PHI(1) = 2.0;
    const double orientation[] = {0.3, 0.3, 1.2, 0.3, 1.2};
    for (int I = 1; I <= 5; ++I) m.SEGMENT_ORIENTATION(I) = orientation[I - 1];
    m.WIND_ICE_FACTOR(3) = 0.75;
    densities_pressure_wind(m, coupling);
    for (int I = 1; I <= 4; ++I) {
        const double a = m.PHI(1) - m.SEGMENT_ORIENTATION(I);
        const double W10 = m.WIND_SPEED_10M(I);
        const double S = 0.00125 * m.WIND_DRAG_COEFF(I) * (W10 * W10);
        const double ice = m.WIND_ICE_FACTOR(I);
        EXPECT_GT(S, 0.0) << I;
        EXPECT_EQ(m.WIND_STRESS_ALONG(I), std::cos(a) * S * ice) << I;
        EXPECT_EQ(m.WIND_STRESS_ACROSS(I), std::fabs(std::sin(a)) * S * ice) << I;
        // 2.0 - 0.3 points downstream (a negative cosine), 2.0 - 1.2 upstream.
        if (I >= 2) {
            const double fetch = std::cos(a) < 0.0 ? m.FETCH_FROM_DOWNSTREAM(I, 1)
                                                   : m.FETCH_FROM_UPSTREAM(I, 1);
            EXPECT_EQ(m.WIND_FETCH(I), fetch > 0.0 ? fetch : m.SEGMENT_LENGTH(I)) << I;
        }
    }
    EXPECT_LT(m.WIND_STRESS_ALONG(2), 0.0);
    EXPECT_GT(m.WIND_STRESS_ALONG(3), 0.0);
    EXPECT_LT(m.WIND_STRESS_ALONG(4), 0.0);
}

// The power of a segment's fetch is kept from step to step: every later step that changes the
// fetch (by the wind direction or in the fetch table) or the wind must still give the wave period
// of its own fetch and wind, bit for bit, at every face.
TEST(DensityPressureWind, wave_period_follows_each_change_of_fetch_and_wind_between_steps) {
    struct Step {
        double phi, speed, fetch_scale;
    };
    const Step steps[] = {
        {0.0, 5.0, 1.0},  // first step
        {0.0, 5.0, 1.0},  // nothing changes
        {PI, 5.0, 1.0},   // the wind turns: the fetch from the other end
        {PI, 9.0, 1.0},   // a stronger wind over the same fetch
        {0.0, 9.0, 0.5},  // back, over a shorter fetch from upstream
    };
    auto p = channel(104.0);
    Model& m = *p;
    WaterBodyCoupling coupling;
    const int KT = m.KT(1);
    Array<double, 1> upstream(5);
    for (int i = 1; i <= 5; ++i) upstream(i) = m.FETCH_FROM_UPSTREAM(i, 1);
    for (const Step& s : steps) {
        m.WIND_SPEED(1) = s.speed;
        m.PHI(1) = s.phi;
        for (int i = 1; i <= 5; ++i) m.FETCH_FROM_UPSTREAM(i, 1) = s.fetch_scale * upstream(i);
        densities_pressure_wind(m, coupling);
        for (int I = 2; I <= 4; ++I) {
            const double F =
                s.phi == 0.0 ? m.FETCH_FROM_UPSTREAM(I, 1) : m.FETCH_FROM_DOWNSTREAM(I, 1);
            ASSERT_GT(F, 0.0);
            ASSERT_EQ(m.WIND_FETCH(I), F);
            const double T = 0.0695 * std::pow(F, 0.233) * std::pow(m.WIND_SPEED_10M(I), 0.534);
            if (I == 4) {
                EXPECT_EQ(m.WAVE_PERIOD, T) << s.phi << " " << s.speed;
            }
            const double rate = -(8.0 * PI * PI) / (T * 9.81 * T + DENOMINATOR_GUARD);
            for (int K = KT; K <= m.INTERFACE_BOTTOM_LAYER(I); ++K)
                EXPECT_EQ(m.WIND_STRESS_DECAY(K, I),
                          std::exp(std::max(-30.0, rate * m.DEPTH_TO_LAYER_BOTTOM(K, I))))
                    << s.phi << " " << s.speed << " " << K << "," << I;
        }
    }
}

TEST(DensityPressureWind, wind_profile_correction_over_the_fetch) {
    auto p = channel(104.0);
    Model& m = *p;
    WaterBodyCoupling coupling;
    m.WIND_SPEED(1) = 6.0;
    m.WIND_PROFILE_ON(1) = 1;
    densities_pressure_wind(m, coupling);
    const double F = m.WIND_FETCH(3);
    const double z = 0.8 * std::log(0.5 * F) - 1.0718;
    EXPECT_NEAR(m.WIND_SPEED_10M(3), 6.0 * (5.0 * z + 4.6052) / (3.0 * z + 9.2103), 1e-12);
}

// Branch 2 (segments 7..10) joins segment 3 of branch 1 with its downstream end and segment 4 with
// its upstream end, both sideways; its head flows of the last step carry momentum and lateral
// flow into the two segments.
TEST(DensityPressureWind, junction_momentum_and_lateral_shear_from_a_joining_branch) {
    auto p = small_model();
    Model& m = *p;
    WaterBodyCoupling coupling;
    coupling.allocate(m);
    m.KT(1) = 3;
    m.DLT = 10.0;
    m.WIND_HEIGHT(1) = 10.0;
    m.INTERFACE_FRICTION(1) = 0.01;
    m.BRANCH_SLOPE_COSINE(1) = 1.0;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        m.SEGMENT_BOTTOM_LAYER(i) = 6;
        m.INTERFACE_BOTTOM_LAYER(i) = 6;
        m.SEGMENT_LENGTH(i) = 1000.0;
        m.SURFACE_THICKNESS_OLD(i) = 0.8;
        for (int k = 1; k <= m.LAYER_COUNT; ++k) m.TEMPERATURE(k, i) = 10.0;
    }
    for (int k = 1; k <= m.LAYER_COUNT; ++k) m.LAYER_THICKNESS(k, 1) = 1.0;
    m.BRANCH_DOWN_JOIN_SEGMENT(2) = 3;
    m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
    m.SEGMENT_ORIENTATION(10) = PI / 3.0;
    m.SEGMENT_ORIENTATION(7) = PI / 4.0;
    for (int k = 3; k <= 6; ++k) {
        m.HORIZONTAL_VELOCITY(k, 10) = k == 5 ? -0.1 : 0.2;  // only water leaving counts
        m.DOWN_HEAD_FLOW(k, 2) = 60.0;
        m.HORIZONTAL_VELOCITY(k, 7) = k == 3 ? -0.3 : 0.1;
        m.UP_HEAD_FLOW(k, 2) = -30.0;
    }
    m.JUNCTION_X_MOMENTUM(4, 3) = 1.0e-3;  // sums accumulate
    select_branch(m, 1);
    densities_pressure_wind(m, coupling);

    const double s60 = std::sqrt(3.0) / 2.0;
    for (int k = 3; k <= 6; ++k) {
        const double jxm = (k == 5 ? 0.0 : 0.5 * 0.2 * 60.0 / 1.0e4) + (k == 4 ? 1.0e-3 : 0.0);
        const double jlf = k == 5 ? 0.0 : s60 * 60.0 / 10.0;
        EXPECT_NEAR(m.JUNCTION_X_MOMENTUM(k, 3), jxm, 1e-15) << k;
        EXPECT_NEAR(m.JUNCTION_LATERAL_FLOW(k, 3), jlf, 1e-12) << k;
        const double r = std::sqrt(0.5);
        EXPECT_NEAR(m.JUNCTION_X_MOMENTUM(k, 4), k == 3 ? r * 0.3 * -30.0 / 1.0e4 : 0.0, 1e-15);
        EXPECT_NEAR(m.JUNCTION_LATERAL_FLOW(k, 4), k == 3 ? r * 3.0 : 0.0, 1e-12);
    }
    const double rho = water_density(10.0, 0.0, 0.0, false, false, false);
    const double q_top = s60 * 6.0 / (1000.0 * 0.8);
    const double q_below = s60 * 6.0 / 1000.0;
    EXPECT_NEAR(m.LATERAL_INFLOW_SHEAR(3, 3), 0.01 * 0.125 * rho * q_top * q_top, 1e-15);
    EXPECT_NEAR(m.LATERAL_INFLOW_SHEAR(4, 3), 0.01 * 0.125 * rho * q_below * q_below, 1e-15);
    EXPECT_EQ(m.LATERAL_INFLOW_SHEAR(5, 3), 0.0);
    EXPECT_EQ(m.OTHER_BRANCH, 3);  // the junction scan ran over every branch
}

class FullPassOne : public ::testing::TestWithParam<EddyViscosityFormulation> {};

// Every stage of pass one in its order (head boundaries, densities with pressure and wind, eddy
// viscosity, momentum), then pass two, on a stratified, horizontally uniform lake with irregular
// widths and bottoms, no wind and no inflow: nothing may move beyond round-off.
TEST_P(FullPassOne, stratified_lake_stays_at_rest_through_every_stage) {
    ChannelSpec s;
    s.segments = 6;
    s.width = [](int k, int i) { return k <= 5 + i % 3 ? 10.0 + i - 0.5 * k : 0.0; };
    s.length = [](int i) { return 400.0 + 50.0 * i; };
    s.temperature = [](int k) { return 24.0 - 2.0 * k; };
    auto p = make_channel(s);
    Model& m = *p;
    m.HORIZ_EDDY_VISCOSITY(1) = 1.0;
    m.BRANCH_IN_TEMP_SERIES(1) = 20.0;
    Array<double, 1> Z0 = m.Z;
    UnitTable units;
    WaterBodyCoupling coupling;
    coupling.allocate(m);

    for (int n = 0; n < 200; ++n) {
        select_branch(m, 1);
        head_boundaries(m, coupling);
        densities_pressure_wind(m, coupling);
        vertical_eddy_viscosity(m, GetParam());
        momentum_terms(m);
        hydrodynamic_pass_two(m, units, coupling);
        advance_surface(m);
    }
    double umax = 0.0, dz = 0.0;
    for (int i = 2; i <= 7; ++i) {
        dz = std::max(dz, std::fabs(m.Z(i) - Z0(i)));
        for (int k = 1; k <= CHANNEL_LAYERS; ++k)
            umax = std::max(umax, std::fabs(m.HORIZONTAL_VELOCITY(k, i)));
    }
    EXPECT_LT(umax, 1e-12);
    EXPECT_LT(dz, 1e-12);
    EXPECT_GE(m.VERTICAL_VISCOSITY(4, 3), 1.4e-6);
}

INSTANTIATE_TEST_SUITE_P(Words, FullPassOne,
                         ::testing::Values(EddyViscosityFormulation::NIKURADSE,
                                           EddyViscosityFormulation::PARABOLIC,
                                           EddyViscosityFormulation::RNG,
                                           EddyViscosityFormulation::KXN,
                                           EddyViscosityFormulation::DEFAULT));

}  // namespace
}  // namespace kx::test
