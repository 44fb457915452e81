// Momentum terms of one branch: bottom and side friction by Manning and by Chezy.
#include "hydro/momentum.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "hydro/hydro_passes_fixture.hpp"

namespace kx::test {
namespace {

// Widths 12, 12, 10, 8, 6 m in layers 2..6 and a surface at 104.3 m: KT = 4, the surface cell
// lumps 0.3 m of layer 3 with layer 4 (area 13.6 m2, thickness 1.3 m), the bottom is layer 6.
std::unique_ptr<Model> tapered_channel() {
    ChannelSpec s;
    s.segments = 4;
    s.width = [](int k, int) {
        const double b[] = {0, 0, 12, 12, 10, 8, 6, 0};
        return b[k];
    };
    auto p = make_channel(s);
    Model& m = *p;
    m.IMPLICIT_VERT_VISCOSITY(1) = 1;  // no viscous shear on the cell tops
    m.CURRENT_WB = 1;
    m.CURRENT_BRANCH = 1;
    m.CURRENT_SURFACE_LAYER = m.KT(1);
    m.CURRENT_FIRST_SEGMENT = 2;
    m.CURRENT_LAST_SEGMENT = 5;
    m.HORIZONTAL_VELOCITY(4, 3) = 0.4;
    m.HORIZONTAL_VELOCITY(5, 3) = 0.3;
    m.HORIZONTAL_VELOCITY(6, 3) = -0.2;
    return p;
}

struct FrictionCase {
    const char* name;
    bool manning;
    double coefficient;              // Manning's n or Chezy's C
    double surface, middle, bottom;  // expected INTERNAL_SHEAR of layers 4, 5, 6 at face 3
};

class Friction : public ::testing::TestWithParam<FrictionCase> {};

// Worked by hand. Surface layer: perimeter 2 x 1.3 + (12 - 8) = 6.6 m, Manning radius
// 13.6 / 6.6 m; layer 5: perimeter 2 x 1 + (8 - 6) = 4 m, radius 8 / 4 m; bottom layer 6:
// perimeter and Manning divisor 2 x 1 + 6 = 8 m, radius 6 / 8 m. Shear = |U| U g n^2 P / R^e
// (e = 0.33333333 at the surface, 0.3333333 below) or |U| U g P / C^2.
TEST_P(Friction, bottom_and_side_friction_of_a_worked_face) {
    const FrictionCase c = GetParam();
    auto p = tapered_channel();
    Model& m = *p;
    m.MANNING_ON(1) = c.manning;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.SEGMENT_FRICTION(i) = c.coefficient;
    ASSERT_EQ(m.KT(1), 4);
    ASSERT_EQ(m.SEGMENT_SURFACE_LAYER(3), 3);
    ASSERT_NEAR(m.SURFACE_FACE_AREA_OLD(3), 13.6, 1e-12);

    momentum_terms(m);

    EXPECT_NEAR(m.INTERNAL_SHEAR(4, 3), c.surface, 1e-15);
    EXPECT_NEAR(m.INTERNAL_SHEAR(5, 3), c.middle, 1e-15);
    EXPECT_NEAR(m.INTERNAL_SHEAR(6, 3), c.bottom, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedFace, Friction,
    ::testing::Values(FrictionCase{"manning", true, 0.03, 0.007326734346351474,
                                   0.002522729558096331, -0.0031096229760995777},
                      FrictionCase{"chezy", false, 40.0, 0.0064746, 0.00220725, -0.001962},
                      FrictionCase{"chezy_zero_is_frictionless", false, 0.0, 0.0, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MomentumTerms, a_level_branch_has_no_gravity_term_and_a_sloped_one_does) {
    auto p = tapered_channel();
    Model& m = *p;
    momentum_terms(m);
    for (int k = 4; k <= 6; ++k) EXPECT_EQ(m.SLOPE_GRAVITY_FORCE(k, 3), 0.0);
    m.BRANCH_SLOPE_SINE(1) = 1e-4;
    momentum_terms(m);
    EXPECT_NEAR(m.SLOPE_GRAVITY_FORCE(4, 3), GRAVITY * 13.6 * 1e-4, 1e-15);
    EXPECT_DOUBLE_EQ(m.SLOPE_GRAVITY_FORCE(5, 3), GRAVITY * 8.0 * 1e-4);
}


// The junction term of a face enters the volume balances of the two segments beside it, with
// opposite signs, over the step; at the downstream flow boundary (segment 5) as in the interior.
TEST(MomentumTerms, junction_term_of_a_face_enters_the_volume_balance_of_both_neighbours) {
    const double d = 0.25;
    for (const int face : {3, 4}) {
        SCOPED_TRACE(testing::Message() << "face " << face);
        auto a = tapered_channel(), b = tapered_channel();
        b->JUNCTION_X_MOMENTUM(5, face) += d;
        momentum_terms(*a);
        momentum_terms(*b);
        const double dlt = a->DLT;
        for (int i = 2; i <= 5; ++i) {
            const double change = b->WS_VOLUME_TERM(i) - a->WS_VOLUME_TERM(i);
            const double expected = i == face ? d * dlt : i == face + 1 ? -d * dlt : 0.0;
            EXPECT_NEAR(change, expected, 1e-12) << "segment " << i;
        }
    }
}

// Momentum carried along the branch and across the layer interfaces at face 3, layer 5 (cell
// areas 8 m2, face and segment spacing 500 m, widths 8 m above and 6 m below the layer's lower
// interface), for flow in both directions. Advection takes, at each cell face of the momentum
// cell, the velocity upstream of the mean velocity there; dispersion is AX times the difference
// of the area-weighted velocity slopes; vertical advection takes the velocity of the layer the
// mean vertical velocity of the two columns comes from. Worked by hand, AX = 2 m2 s-1:
// advection 0.5 (8 SR UR - 8 SL UL) / 500 with SR = U3 + U4, SL = U2 + U3; dispersion
// 2 (8 (U4 - U3) / 500 - 8 (U3 - U2) / 500) / 500; vertical 0.25 (8 + 6) (W3 + W4) x upwind.
struct TransportCase {
    const char* name;
    double u2, u3, u4;  // U(5, 2), U(5, 3), U(5, 4) [m s-1]
    double w3, w4;      // W(5, 3), W(5, 4) [m s-1]
    double advection, dispersion, vertical;
};

class MomentumTransport : public ::testing::TestWithParam<TransportCase> {};

TEST_P(MomentumTransport, upwind_advection_dispersion_and_vertical_advection_of_a_worked_face) {
    const TransportCase c = GetParam();
    auto p = tapered_channel();
    Model& m = *p;
    m.HORIZ_EDDY_VISCOSITY(1) = 2.0;
    ASSERT_DOUBLE_EQ(m.CELL_AREA(5, 3), 8.0);
    ASSERT_DOUBLE_EQ(m.SEGMENT_CENTRE_DISTANCE(3), 500.0);
    m.HORIZONTAL_VELOCITY(5, 2) = c.u2;
    m.HORIZONTAL_VELOCITY(5, 3) = c.u3;
    m.HORIZONTAL_VELOCITY(5, 4) = c.u4;
    m.HORIZONTAL_VELOCITY(6, 3) = -0.1;
    m.VERTICAL_VELOCITY(5, 3) = c.w3;
    m.VERTICAL_VELOCITY(5, 4) = c.w4;
    momentum_terms(m);
    EXPECT_NEAR(m.MOMENTUM_ADVECTION_X(5, 3), c.advection, 1e-17);
    EXPECT_NEAR(m.MOMENTUM_DISPERSION_X(5, 3), c.dispersion, 1e-19);
    EXPECT_NEAR(m.MOMENTUM_ADVECTION_Z(5, 3), c.vertical, 1e-17);
}

// The same forward case with the downstream column wider (cell area 10 m2 in layer 5, surface
// cell 20 m2 against 13.6 m2): each momentum flux takes the area of the cell it leaves or enters.
// Layer 5: advection 0.5 (10 x 0.6 x 0.2 - 8 x 0.3 x 0.1) / 500, dispersion
// 2 (0.2 x 10 / 500 - 0.1 x 8 / 500) / 500. Surface layer with velocities 0.1, 0.3, 0.5:
// advection 0.5 (20 x 0.8 x 0.3 - 13.6 x 0.4 x 0.1) / 500.
TEST(MomentumTerms, advection_and_dispersion_take_the_areas_of_the_cells_on_either_side) {
    auto p = tapered_channel();
    Model& m = *p;
    m.HORIZ_EDDY_VISCOSITY(1) = 2.0;
    m.CELL_AREA(5, 4) = 10.0;
    m.SURFACE_CELL_AREA_OLD(4) = 20.0;
    m.SURFACE_CELL_AREA_OLD(5) = 50.0;  // the cell beyond the downstream one
    ASSERT_NEAR(m.SURFACE_CELL_AREA_OLD(3), 13.6, 1e-12);
    const double u5[] = {0.1, 0.2, 0.4}, u4[] = {0.1, 0.3, 0.5};
    for (int i = 2; i <= 4; ++i) {
        m.HORIZONTAL_VELOCITY(5, i) = u5[i - 2];
        m.HORIZONTAL_VELOCITY(4, i) = u4[i - 2];
    }
    momentum_terms(m);
    EXPECT_NEAR(m.MOMENTUM_ADVECTION_X(5, 3), 0.5 * (10 * 0.6 * 0.2 - 8 * 0.3 * 0.1) / 500, 1e-17);
    EXPECT_NEAR(m.MOMENTUM_DISPERSION_X(5, 3), 2 * (0.2 * 10 / 500 - 0.1 * 8 / 500) / 500, 1e-19);
    EXPECT_NEAR(m.MOMENTUM_ADVECTION_X(4, 3), 0.5 * (20 * 0.8 * 0.3 - 13.6 * 0.4 * 0.1) / 500, 1e-16);
    // Each velocity slope is over the length of its own cell: 400 m downstream, 500 m here (the
    // spacing of the face stays 500 m; the cell beyond is longer still).
    m.SEGMENT_LENGTH(4) = 400.0;
    m.SEGMENT_LENGTH(5) = 900.0;
    momentum_terms(m);
    EXPECT_NEAR(m.MOMENTUM_DISPERSION_X(5, 3), 2 * (0.2 * 10 / 400 - 0.1 * 8 / 500) / 500, 1e-19);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedFace, MomentumTransport,
    ::testing::Values(
        // Accelerating downstream flow sinking faster at the downstream column: the upper layer's
        // momentum goes down.
        TransportCase{"forward", 0.1, 0.2, 0.4, 1e-4, 3e-4, 7.2e-4, 6.4e-6, 3.5 * 4e-4 * 0.2},
        // The mirror image: flow towards lower numbers, rising water carries the lower layer's
        // momentum up.
        TransportCase{"backward", -0.4, -0.2, -0.1, -1e-4, -3e-4, -7.2e-4, -6.4e-6, 3.5 * -4e-4 * -0.1},
        // Converging flow: each cell face takes the velocity on its upstream side.
        TransportCase{"converging", 0.3, -0.1, -0.4, 2e-4, -1e-4, 1.12e-3, 6.4e-6, 3.5 * 1e-4 * -0.1},
        // Diverging flow.
        TransportCase{"diverging", -0.2, 0.1, 0.3, -2e-4, 1e-4, 4e-4, -6.4e-6, 3.5 * -1e-4 * -0.1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kx::test
