// Grid weights on a uniform grid and the face values of QUICKEST and of the ULTIMATE limiter.
#include <gtest/gtest.h>

#include "transport/channel.hpp"
#include "transport/quickest.hpp"

namespace kx::test {
namespace {

constexpr double TOL = 1e-12;

TEST(TransportWeights, uniform_grid_gives_the_check_values) {
    const double D = 10.0, H = 2.0;
    Channel c(6, 4, D, H, 5.0, Scheme::Ultimate);
    Model& m = c.m();
    c.solver.transport_grid_weights(m);
    TransportSolver& t = c.solver;
    const int S = m.SEGMENT_COUNT, L = m.LAYER_COUNT;

    for (int I = 2; I <= S - 1; ++I) {
        for (int K = 2; K <= L - 1; ++K) {
            SCOPED_TRACE(testing::Message() << "face (" << K << ", " << I << ")");
            EXPECT_NEAR(t.HQ_LINEAR_DOWN(K, I, 1), 0.5, TOL);
            EXPECT_NEAR(t.HQ_LINEAR_UP(K, I, 1), 0.5, TOL);
            EXPECT_NEAR(t.HQ_UPSTREAM_LEN_SQ(K, I, 1), D * D, TOL);
            EXPECT_NEAR(t.HQ_CURV_DENOM_L(K, I, 1), 2 * D * D, TOL);
            EXPECT_NEAR(t.HQ_CURV_DENOM_M(K, I, 1), -D * D, TOL);
            EXPECT_NEAR(t.HQ_CURV_DENOM_R(K, I, 1), 2 * D * D, TOL);
            EXPECT_NEAR(t.HQ_SLOPE_NUM_L(K, I, 1), 0.0, TOL);
            EXPECT_NEAR(t.HQ_SLOPE_NUM_M(K, I, 1), D * D, TOL);
            EXPECT_NEAR(t.HQ_SLOPE_NUM_R(K, I, 1), 2 * D * D, TOL);
            EXPECT_NEAR(t.HQ_GRAD_WEIGHT_L(K, I, 1), 0.0, TOL);
            EXPECT_NEAR(t.HQ_GRAD_WEIGHT_M(K, I, 1), -1 / D, TOL);
            EXPECT_NEAR(t.HQ_GRAD_WEIGHT_R(K, I, 1), 1 / D, TOL);
            EXPECT_NEAR(t.HQ_FACE_SPACING(K, I), D, TOL);
            if (I <= S - 2) {
                EXPECT_NEAR(t.HQ_LINEAR_DOWN(K, I, 2), 0.5, TOL);
                EXPECT_NEAR(t.HQ_CURV_DENOM_L(K, I, 2), 2 * D * D, TOL);
                EXPECT_NEAR(t.HQ_CURV_DENOM_M(K, I, 2), -D * D, TOL);
                EXPECT_NEAR(t.HQ_CURV_DENOM_R(K, I, 2), 2 * D * D, TOL);
                EXPECT_NEAR(t.HQ_SLOPE_NUM_L(K, I, 2), -2 * D * D, TOL);
                EXPECT_NEAR(t.HQ_SLOPE_NUM_M(K, I, 2), -D * D, TOL);
                EXPECT_NEAR(t.HQ_SLOPE_NUM_R(K, I, 2), 0.0, TOL);
                EXPECT_NEAR(t.HQ_GRAD_WEIGHT_L(K, I, 2), -1 / D, TOL);
                EXPECT_NEAR(t.HQ_GRAD_WEIGHT_M(K, I, 2), 1 / D, TOL);
                EXPECT_NEAR(t.HQ_GRAD_WEIGHT_R(K, I, 2), 0.0, TOL);
            }
        }
    }
    for (int I = c.first(); I <= c.last(); ++I) {
        EXPECT_NEAR(t.HU_SPACING_RATIO(I), 1.0, TOL);
        EXPECT_NEAR(t.HU_CURV_L(I), 1.0, TOL);
        EXPECT_NEAR(t.HU_CURV_M(I), -2.0, TOL);
        EXPECT_NEAR(t.HU_CURV_R(I), 1.0, TOL);
    }
    for (int K = 2; K <= L - 1; ++K) {
        SCOPED_TRACE(testing::Message() << "layer " << K);
        EXPECT_NEAR(t.VQ_FACE_SPACING(K, 1), H, TOL);
        EXPECT_NEAR(t.VQ_CURV_DENOM_L(K, 1, 1), 2 * H * H, TOL);
        EXPECT_NEAR(t.VQ_CURV_DENOM_M(K, 1, 1), -H * H, TOL);
        EXPECT_NEAR(t.VQ_SLOPE_NUM_R(K, 1, 1), 2 * H * H, TOL);
        if (K <= L - 2) {
            EXPECT_NEAR(t.VQ_SLOPE_NUM_L(K, 2, 1), -2 * H * H, TOL);
            EXPECT_NEAR(t.VQ_SLOPE_NUM_M(K, 2, 1), -H * H, TOL);
            EXPECT_NEAR(t.VQ_CURV_DENOM_R(K, 2, 1), 2 * H * H, TOL);
        }
        EXPECT_NEAR(t.VU_SPACING_RATIO(K, 1), 1.0, TOL);
        EXPECT_NEAR(t.VU_CURV_L(K, 1), 1.0, TOL);
        EXPECT_NEAR(t.VU_CURV_M(K, 1), -2.0, TOL);
        EXPECT_NEAR(t.VU_CURV_R(K, 1), 1.0, TOL);
    }
    EXPECT_EQ(m.CURRENT_WB, m.WB_COUNT + 1);
}

TEST(TransportWeights, far_upstream_cell_below_the_neighbour_bottom_takes_the_upstream_length) {
    // Segment 4 is shallower than its neighbours: layers below its bottom use b = d at face 5
    // (flow towards higher numbers) and at face 2 (towards lower numbers).
    Channel c(4, 4, 10.0, 2.0, 5.0, Scheme::Quickest);
    Model& m = c.m();
    m.SEGMENT_LENGTH(4) = 30.0;
    c.set_bottom(4, 3);
    c.solver.transport_grid_weights(m);
    const auto deep = quickest::face_weights(1, 10.0, 10.0, 30.0);
    const auto shallow = quickest::face_weights(1, 10.0, 10.0, 10.0);
    EXPECT_DOUBLE_EQ(c.solver.HQ_CURV_DENOM_L(3, 5, 1), deep.curv_denom_l);
    EXPECT_DOUBLE_EQ(c.solver.HQ_CURV_DENOM_L(4, 5, 1), shallow.curv_denom_l);
    const auto deep2 = quickest::face_weights(2, 10.0, 10.0, 30.0);
    const auto shallow2 = quickest::face_weights(2, 10.0, 10.0, 10.0);
    EXPECT_DOUBLE_EQ(c.solver.HQ_CURV_DENOM_R(3, 2, 2), deep2.curv_denom_r);
    EXPECT_DOUBLE_EQ(c.solver.HQ_CURV_DENOM_R(4, 2, 2), shallow2.curv_denom_r);
}

// Face value through the stored-weight path on a uniform grid, for the values of the upstream,
// centre and downstream cells at Courant number 0.5 and no diffusion.
struct FaceCase {
    double up, centre, down;
    double quickest, limited;
};

class TransportFace : public testing::TestWithParam<FaceCase> {};

TEST_P(TransportFace, quickest_and_limited_face_values) {
    const FaceCase fc = GetParam();
    const double D = 10.0, C = 0.5;
    const quickest::FaceWeights w = quickest::face_weights(1, D, D, D);
    const quickest::FaceCoefficients f = quickest::face_coefficients(w, 1, C, 0.0);
    const double phif = f.l * fc.up + f.m * fc.centre + f.r * fc.down;
    EXPECT_NEAR(phif, fc.quickest, TOL);
    const double face = quickest::ultimate_face(fc.up, fc.centre, fc.down, fc.up, fc.down, phif, 1.0,
                                                quickest::UNIFORM_NODE, C);
    EXPECT_NEAR(face, fc.limited, TOL);

    // The same through the solver: face 3 of a one-layer channel with flow towards higher numbers.
    for (Scheme scheme : {Scheme::Quickest, Scheme::Ultimate}) {
        Channel c(5, 1, D, 1.0, 1.0, scheme);
        Model& m = c.m();
        const double dlt = 10.0, U = C * D / dlt;
        c.set_horizontal(U, 0.0);
        c.solver.transport_grid_weights(m);
        m.TEMPERATURE(2, 2) = fc.up;
        m.TEMPERATURE(2, 3) = fc.centre;
        m.TEMPERATURE(2, 4) = fc.down;
        c.select_branch(dlt);
        c.solver.bind_temperature_fields(m);
        c.solver.horizontal_advective_flux(m);
        const double expected = scheme == Scheme::Quickest ? fc.quickest : fc.limited;
        EXPECT_NEAR(-m.HORIZ_TRANSPORT_FLUX(2, 3) / U, expected, TOL);
        EXPECT_EQ(m.CURRENT_SEGMENT, c.last());
    }
}

INSTANTIATE_TEST_SUITE_P(CheckValues, TransportFace,
                         testing::Values(FaceCase{0.0, 1.0, 1.0, 1.125, 1.0},
                                         FaceCase{0.0, 0.1, 1.0, 0.225, 0.15}));

}  // namespace
}  // namespace kx::test
