// Vertical eddy viscosity and diffusivity of one branch: the five formulations on a worked column,
// the Richardson-number damping and the adjustments of the diffusivity.
#include "hydro/eddy_viscosity.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "hydro/hydro_passes_fixture.hpp"

namespace kx::test {
namespace {

using F = EddyViscosityFormulation;

// Three segments (2..4) of 10 m width, surface at the top of KT = 4 (Z = 0), bottom layer 7:
// every column is 4 m deep. The velocity falls by 0.1 m/s per metre from 0.3 m/s at the surface,
// so the squared shear is 0.01 s-2 at every interface; the density is uniform.
std::unique_ptr<Model> worked_column() {
    ChannelSpec s;
    s.segments = 3;
    s.surface = [](int) { return 104.0; };
    auto p = make_channel(s);
    Model& m = *p;
    m.CURRENT_WB = 1;
    m.CURRENT_BRANCH = 1;
    m.CURRENT_SURFACE_LAYER = m.KT(1);
    m.CURRENT_FIRST_SEGMENT = 2;
    m.CURRENT_LAST_SEGMENT = 4;
    for (int i = 1; i <= 5; ++i)
        for (int k = 4; k <= 7; ++k) m.HORIZONTAL_VELOCITY(k, i) = 0.1 * (7 - k);
    return p;
}

TEST(EddyViscosity, words_select_formulations) {
    EXPECT_EQ(eddy_viscosity_formulation(Text<8>("    NICK")), F::NIKURADSE);
    EXPECT_EQ(eddy_viscosity_formulation(Text<8>("   PARAB")), F::PARABOLIC);
    EXPECT_EQ(eddy_viscosity_formulation(Text<8>("     RNG")), F::RNG);
    EXPECT_EQ(eddy_viscosity_formulation(Text<8>("     KXN")), F::KXN);
    EXPECT_EQ(eddy_viscosity_formulation(Text<8>("NICK    ")), F::DEFAULT);
    EXPECT_EQ(eddy_viscosity_formulation(Text<8>("        ")), F::DEFAULT);
    EXPECT_EQ(eddy_viscosity_formulation(Text<8>("      W2")), F::DEFAULT);
}

struct Worked {
    const char* name;
    F formulation;
    int K;       // interface below layer K
    double T2;   // temperature of the RNG form [deg C]
    double nu0;  // undamped viscosity by hand [m2 s-1]
};

// Hand values on the worked column. Mean depth Hm = 4 m; the heights above the bed are 3 m at
// interfaces 4 and 5 (the top of layer 5 lies 3 m up) and 2 m at 6, so r = 0.25, 0.25, 0.5 and
// the Nikuradse mixing length is 0.5390625 m (r = 0.25) or 0.465 m (r = 0.5). The branch slope of
// 1e-4 gives u* = sqrt(9.81 x 4 x 1e-4). The lateral shear Sy is 2e-7 / 1e-4 = 2e-3 s-1.
double ustar() {
    return std::sqrt(9.81 * 4.0 * 1e-4);
}
double rng(double T, double z, double r, double p) {
    const double num =
        T <= 30.0 ? std::exp((T + 495.691) / -37.3877) : std::exp((T + 782.19) / -57.76);
    const double X = 0.08477 * std::pow(z * ustar() / num, 3) * std::pow(r, 3) - 100.0;
    return num * std::pow(1.0 + X, p);
}
const double L1 = 0.5390625;
const double SHEAR = std::sqrt(4.0e-6 + 0.01);

class Formulation : public ::testing::TestWithParam<Worked> {};

// With a reference viscosity of 1 m2/s and a uniform density the damping is neutral (Ri = 0,
// L < 0, phi = 1): the viscosity is the undamped value.
TEST_P(Formulation, unstratified_worked_column_gives_the_neutral_value) {
    const Worked c = GetParam();
    auto p = worked_column();
    Model& m = *p;
    m.TURB_REF_VISCOSITY(1) = 1.0;
    m.BRANCH_SLOPE(1) = 1e-4;
    for (int i = 1; i <= 5; ++i) {
        m.WIND_STRESS_ACROSS(i) = 2.0e-7;
        m.WIND_STRESS_DECAY(c.K, i) = 1.0;
        m.VERTICAL_VISCOSITY(c.K, i) = 1.0e-4;
        for (int k = 1; k <= 8; ++k) m.T2(k, i) = c.T2;
    }
    vertical_eddy_viscosity(m, c.formulation);
    for (int I = 1; I <= 4; ++I) {
        EXPECT_NEAR(m.VERTICAL_SHEAR_SQ(c.K, I), 0.01, 1e-15);
        EXPECT_NEAR(m.VERTICAL_VISCOSITY(c.K, I), c.nu0, 1e-12 * c.nu0) << I;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, Formulation,
    ::testing::Values(
        Worked{"nick_surface", F::NIKURADSE, 4, 10.0, L1* L1 * 0.1},
        Worked{"nick_deeper", F::NIKURADSE, 6, 10.0, 0.465 * 0.465 * 0.1},
        Worked{"parab", F::PARABOLIC, 4, 10.0, 0.41 * ustar() * 3.0 * 0.25},
        Worked{"parab_deeper", F::PARABOLIC, 6, 10.0, 0.41 * ustar() * 2.0 * 0.5},
        Worked{"rng_surface", F::RNG, 4, 10.0, rng(10.0, 3.0, 0.25, 0.333333333333333)},
        Worked{"rng_below", F::RNG, 5, 10.0, rng(10.0, 3.0, 0.25, 0.33333333333333)},
        Worked{"rng_at_30", F::RNG, 4, 30.0, rng(30.0, 3.0, 0.25, 0.333333333333333)},
        Worked{"rng_above_30", F::RNG, 4, 30.0001, rng(30.0001, 3.0, 0.25, 0.333333333333333)},
        Worked{"kxn", F::KXN, 4, 10.0, 0.4 * L1* L1* SHEAR + 1.4e-6},
        Worked{"default", F::DEFAULT, 4, 10.0, 0.4 * 1.0 * SHEAR + 1.4e-6}),
    [](const ::testing::TestParamInfo<Worked>& i) { return std::string(i.param.name); });

TEST(EddyViscosity, parabolic_shear_velocity_of_a_level_branch_from_the_previous_viscosity) {
    auto p = worked_column();
    Model& m = *p;
    m.TURB_REF_VISCOSITY(1) = 1.0;
    // u* is the mean over layers 4..7 of sqrt(|S| nu / rho) taken one interface up: the interface
    // above the surface holds no shear, the three below |S| = 0.1 with nu = 1.4e-6.
    const double rho = m.CELL_DENSITY(4, 2);
    const double us = 3.0 * std::sqrt(0.1 * 1.4e-6 / rho) / 4.0;
    vertical_eddy_viscosity(m, F::PARABOLIC);
    EXPECT_NEAR(m.VERTICAL_VISCOSITY(6, 2), std::max(1.4e-6, 0.41 * us * 2.0 * 0.5), 1e-18);
}

TEST(EddyViscosity, far_above_the_reference_the_viscosity_is_brought_to_it) {
    auto p = worked_column();
    Model& m = *p;
    m.TURB_REF_VISCOSITY(1) = 1.0e-4;
    vertical_eddy_viscosity(m, F::NIKURADSE);
    // L = (2/3) ln(nu0 / ref) > Ri = 0, so phi = ref / nu0.
    const double nu0 = L1 * L1 * 0.1;
    EXPECT_NEAR(m.VERTICAL_VISCOSITY(4, 2), (nu0 - 1.4e-6) * (1.0e-4 / nu0) + 1.4e-6, 1e-15);
}

// Density rising 20 kg/m3 per layer: Ri = 9.81 x 40 / 2 / (1000 x 0.01) = 19.6 > 10, so
// phi = exp(-15); the diffusivity falls to its floor. With no shear Ri is about 1e21 and the
// Nikuradse viscosity sits exactly on its floor.
TEST(EddyViscosity, strong_stratification_hits_the_floor) {
    for (bool sheared : {true, false}) {
        auto p = worked_column();
        Model& m = *p;
        m.TURB_REF_VISCOSITY(1) = 1.0e-4;
        for (int i = 1; i <= 5; ++i)
            for (int k = 1; k <= 8; ++k) {
                m.CELL_DENSITY(k, i) = 1000.0 + 20.0 * k;
                if (!sheared) m.HORIZONTAL_VELOCITY(k, i) = 0.2;
            }
        vertical_eddy_viscosity(m, F::NIKURADSE);
        const double nu0 = sheared ? L1 * L1 * 0.1 : 1.4e-6;
        EXPECT_NEAR(m.VERTICAL_VISCOSITY(4, 2), (nu0 - 1.4e-6) * std::exp(-15.0) + 1.4e-6, 1e-18)
            << sheared;
        if (!sheared) {
            EXPECT_EQ(m.VERTICAL_VISCOSITY(4, 2), 1.4e-6);
        }
        // Interfaces 4 and 5 average two floored values.
        EXPECT_DOUBLE_EQ(m.VERT_DIFFUSIVITY(4, 2), 1.4e-7) << sheared;
        EXPECT_DOUBLE_EQ(m.VERT_DIFFUSIVITY(5, 2), 1.4e-7) << sheared;
    }
}

// The damping exponent is the larger of L = (2/3) ln(nu0 / ref) and Ri, at most 10, whichever of
// the two is above the cap. Density steps of 5 and 20 kg/m3 per layer give Ri of about 4.9 and
// 19.6 at the surface interface; references of 1e-4 and 1e-12 give L of about 3.8 and 16.
TEST(EddyViscosity, damping_exponent_is_the_larger_of_L_and_Ri_capped_at_ten) {
    struct Case {
        double density_step, reference;
    };
    for (const Case c : {Case{5.0, 1.0e-4}, Case{5.0, 1.0e-12}, Case{20.0, 1.0e-4},
                         Case{20.0, 1.0e-12}}) {
        auto p = worked_column();
        Model& m = *p;
        m.TURB_REF_VISCOSITY(1) = c.reference;
        for (int i = 1; i <= 5; ++i)
            for (int k = 1; k <= 8; ++k) m.CELL_DENSITY(k, i) = 1000.0 + c.density_step * k;
        vertical_eddy_viscosity(m, F::NIKURADSE);
        const double nu0 = L1 * L1 * 0.1;
        const double S2 = 0.01;
        const double Ri = 9.81 * (2.0 * c.density_step) / (2.0 * m.SURFACE_LOWER_SPACING(2)) /
                          (1000.0 * S2);
        const double L = (2.0 / 3.0) * std::log(nu0 / c.reference);
        const double E = std::min(std::max(L, Ri), 10.0);
        const double expected = (nu0 - 1.4e-6) * std::exp(-1.5 * E) + 1.4e-6;
        EXPECT_NEAR(m.VERTICAL_VISCOSITY(4, 2), expected, 1e-12 * expected)
            << c.density_step << " " << c.reference;
    }
}

TEST(EddyViscosity, single_layer_faces_keep_their_values_and_weir_cells_lose_viscosity) {
    auto p = worked_column();
    Model& m = *p;
    m.TURB_REF_VISCOSITY(1) = 1.0;
    m.SEGMENT_ONE_LAYER(3) = 1;
    m.VERTICAL_VISCOSITY(4, 3) = 0.123;
    m.INTERNAL_WEIRS_PRESENT = true;
    m.INTERNAL_WEIR_CELL(5, 2) = 1;
    // Face 4 reaches only to layer 5 over a deeper column: its bottom interface takes the floor.
    m.INTERFACE_BOTTOM_LAYER(4) = 5;
    vertical_eddy_viscosity(m, F::NIKURADSE);
    EXPECT_EQ(m.VERTICAL_VISCOSITY(4, 3), 0.123);
    EXPECT_EQ(m.VERTICAL_SHEAR_SQ(4, 3), 0.0);
    EXPECT_EQ(m.VERTICAL_VISCOSITY(5, 2), 0.0);
    EXPECT_GT(m.VERTICAL_VISCOSITY(4, 2), 1.4e-6);
    EXPECT_EQ(m.VERTICAL_VISCOSITY(5, 4), 1.4e-6);
}

// The adjustments of the diffusivity on preset face values (every face is marked single-layer,
// so the face computation leaves them): five segments 2..6 with bottoms 7, 5, 7, 5, 7, 7, 5 in
// columns 1..7, KT = 4.
TEST(EddyViscosity, diffusivity_averaging_extension_cap_and_convection) {
    ChannelSpec s;
    s.segments = 5;
    s.surface = [](int) { return 104.0; };
    auto p = make_channel(s);
    Model& m = *p;
    m.CURRENT_WB = 1;
    m.CURRENT_BRANCH = 1;
    m.CURRENT_SURFACE_LAYER = m.KT(1);
    m.CURRENT_FIRST_SEGMENT = 2;
    m.CURRENT_LAST_SEGMENT = 6;
    const int kb[] = {0, 7, 5, 7, 5, 7, 7, 5};
    for (int i = 1; i <= 7; ++i) {
        m.SEGMENT_BOTTOM_LAYER(i) = kb[i];
        m.SEGMENT_ONE_LAYER(i) = 1;
    }
    for (int i = 1; i <= 6; ++i) m.INTERFACE_BOTTOM_LAYER(i) = std::min(kb[i], kb[i + 1]);
    auto raw = [](int k, int i) { return 1.0e-5 * k + 2.0e-5 * i; };
    for (int i = 1; i <= 7; ++i)
        for (int k = 1; k <= 8; ++k) m.VERT_DIFFUSIVITY(k, i) = raw(k, i);
    m.CELL_DENSITY(5, 3) = m.CELL_DENSITY(6, 3) + 0.5;  // denser above lighter
    vertical_eddy_viscosity(m, F::NIKURADSE);

    const auto& DZ = m.VERT_DIFFUSIVITY;
    auto avg = [&](int k, int i) { return 0.5 * (raw(k, i) + raw(k + 1, i)); };
    // The upstream boundary column below its neighbour's bottom: the floor.
    EXPECT_DOUBLE_EQ(DZ(4, 1), avg(4, 1));
    EXPECT_EQ(DZ(5, 1), 1.4e-7);
    EXPECT_EQ(DZ(6, 1), 1.4e-7);
    // Column 3 is deeper than both neighbours: the floor below layer 5 (and convection at 5).
    EXPECT_DOUBLE_EQ(DZ(4, 3), avg(4, 3));
    EXPECT_EQ(DZ(5, 3), 1000.0);
    EXPECT_EQ(m.VERT_DIFFUSIVITY_CAPPED(5, 3), 1.4e-7);
    EXPECT_EQ(DZ(6, 3), 1.4e-7);
    // Column 6 is as deep as its upstream neighbour: it takes that column's averaged values.
    EXPECT_DOUBLE_EQ(DZ(5, 6), avg(5, 5));
    EXPECT_DOUBLE_EQ(DZ(6, 6), avg(6, 5));
    // The downstream boundary column copies the last face before the averaging.
    EXPECT_DOUBLE_EQ(DZ(4, 7), raw(4, 6));
    // The capped copy for the transport, the downstream boundary column's included.
    EXPECT_EQ(m.VERT_DIFFUSIVITY_CAPPED(4, 5), 1.0e-4);            // avg(4, 5) = 1.45e-4
    EXPECT_DOUBLE_EQ(m.VERT_DIFFUSIVITY_CAPPED(4, 1), avg(4, 1));  // 6.5e-5 stays
    EXPECT_EQ(m.VERT_DIFFUSIVITY_CAPPED(4, 7), 1.0e-4);            // raw(4, 6) = 1.6e-4
    // The floor, the copies and the averaging stop above each column's bottom interface.
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(DZ(kb[i], i), raw(kb[i], i)) << "column " << i;
}

// The diffusivity is 0.14 times the damped viscosity, taken with its own floor:
// 0.14 (nu0 - 1.4e-7) phi + 1.96e-8. Without wind the default form gives every interface of the
// worked column nu0 = 0.4 x 1 m2 x 0.1 s-1 + 1.4e-6; a reference of 1 leaves it undamped
// (phi = 1), one of 1e-4 damps it by phi = 1e-4 / nu0 (L = (2/3) ln(nu0 / 1e-4)). The columns
// average each interface with the one below, which holds the same value at interfaces 4 and 5.
TEST(EddyViscosity, diffusivity_is_a_fixed_fraction_of_the_damped_viscosity) {
    const double nu0 = 0.4 * 0.1 + 1.4e-6;
    for (const double reference : {1.0, 1.0e-4}) {
        auto p = worked_column();
        Model& m = *p;
        m.TURB_REF_VISCOSITY(1) = reference;
        vertical_eddy_viscosity(m, F::DEFAULT);
        const double phi = reference < nu0 ? reference / nu0 : 1.0;
        const double az = (nu0 - 1.4e-6) * phi + 1.4e-6;
        const double dz = 0.14 * (nu0 - 1.4e-7) * phi + 1.96e-8;
        for (int I = 2; I <= 3; ++I)
            for (int K = 4; K <= 5; ++K) {
                EXPECT_NEAR(m.VERTICAL_VISCOSITY(K, I), az, 1e-12 * az) << reference;
                EXPECT_NEAR(m.VERT_DIFFUSIVITY(K, I), dz, 1e-12 * dz) << reference;
                EXPECT_NEAR(m.VERT_DIFFUSIVITY_CAPPED(K, I), std::min(dz, 1.0e-4), 1e-12 * dz);
            }
    }
}

}  // namespace
}  // namespace kx::test
