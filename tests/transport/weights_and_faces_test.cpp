// Grid weights on a uniform grid, the face values of QUICKEST and of the ULTIMATE limiter, and the
// face terms of every stencil on an uneven branch and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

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
        c.solver.bind_temperature_fields(m, c.solver.coefficients);
        c.solver.horizontal_advective_flux(m);
        const double expected = scheme == Scheme::Quickest ? fc.quickest : fc.limited;
        EXPECT_NEAR(-m.HORIZ_TRANSPORT_FLUX(2, 3) / U, expected, TOL);
        EXPECT_EQ(m.CURRENT_SEGMENT, c.last());
    }
}

INSTANTIATE_TEST_SUITE_P(CheckValues, TransportFace,
                         testing::Values(FaceCase{0.0, 1.0, 1.0, 1.125, 1.0},
                                         FaceCase{0.0, 0.1, 1.0, 0.225, 0.15}));

// ---------------------------------------------------------------------------------------------
// Face terms on a non-uniform grid, against the quadratic through the three stencil centres.
//
// The third-order face value is the linear interpolation between the upstream and downstream
// values, corrected by the slope and the curvature of the quadratic through the stencil: with
// the centres measured from the face, phi_f = linear - (C/2) m p'(0) + (C^2/6 + alpha - 1/6) d^2
// p'' and the diffusive term DX (m/h) p'(0) (d upstream length, e downstream, m = min(d, e),
// h = (d + e)/2, alpha = DLT DX / h^2). The quadratic is built here by divided differences.
struct StencilPoint {
    double x, value;  // centre measured from the face [m], field value
};

struct ReferenceFace {
    double value, slope;  // third-order face value, slope of the quadratic at the face
};

// A face's three stencil points after the substitution rules, with the upstream length d, the
// downstream length e and the upstream and downstream values.
struct Stencil {
    StencilPoint left, middle, right;
    double d, e, up, down;
};

ReferenceFace reference_face(StencilPoint left, StencilPoint middle, StencilPoint right, double d,
                             double e, double upstream, double downstream, double C, double alpha) {
    const double f01 = (middle.value - left.value) / (middle.x - left.x);
    const double f12 = (right.value - middle.value) / (right.x - middle.x);
    const double f012 = (f12 - f01) / (right.x - left.x);
    const double slope = f01 - f012 * (left.x + middle.x);
    const double m = std::min(d, e);
    const double linear = (e * upstream + d * downstream) / (d + e);
    const double value = linear - 0.5 * C * m * slope + (C * C / 6.0 + alpha - 1.0 / 6.0) * d * d * 2.0 * f012;
    return {value, slope};
}

// A branch of seven segments of unequal lengths with two layers: segment 6 reaches layer 2 only,
// internal weirs block layer 2 of segment 6 and layer 3 of segment 2, and the flow changes
// direction from face to face, with one still face. The faces reach every substitution of the
// stencil: the boundary segment read by the first face, a far-upstream face flowing the other
// way, a far-upstream cell below the bottom, a weir on either side of a face in both directions,
// and the last face with flow towards the upstream end.
struct UnevenBranch {
    static constexpr double DLT = 20.0;
    Channel c{7, 2, 10.0, 1.0, 5.0, Scheme::Quickest, 1};
    std::vector<double> length{12.0, 7.0, 15.0, 9.0, 20.0, 6.0, 11.0, 14.0, 8.0};

    explicit UnevenBranch(Scheme scheme) {
        Model& m = c.m();
        m.UPWIND_ON(1) = scheme == Scheme::Upwind;
        m.ULTIMATE_ON(1) = scheme == Scheme::Ultimate;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) m.SEGMENT_LENGTH(I) = length[I - 1];
        for (int I = 1; I < m.SEGMENT_COUNT; ++I)
            m.SEGMENT_CENTRE_DISTANCE(I) = 0.5 * (m.SEGMENT_LENGTH(I) + m.SEGMENT_LENGTH(I + 1));
        m.SEGMENT_CENTRE_DISTANCE(m.SEGMENT_COUNT) = m.SEGMENT_LENGTH(m.SEGMENT_COUNT);
        c.set_bottom(6, 2);
        m.INTERNAL_WEIR_CELL(2, 6) = 1;
        m.INTERNAL_WEIR_CELL(3, 2) = 1;
        c.solver.transport_grid_weights(m);
        const double u2[] = {0.20, 0.30, -0.25, 0.35, -0.15, -0.20, -0.30, 0.25, -0.10};
        const double u3[] = {0.10, 0.20, 0.25, -0.30, 0.0, 0.10, 0.30, 0.10, 0.10};
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            m.HORIZONTAL_VELOCITY(2, I) = u2[I - 1];
            m.HORIZONTAL_VELOCITY(3, I) = u3[I - 1];
            m.HORIZ_DIFFUSIVITY(2, I) = 1.5 + 0.1 * I;
            m.HORIZ_DIFFUSIVITY(3, I) = 0.5 + 0.2 * I;
            m.TEMPERATURE(2, I) = 10.0 + 3.0 * std::sin(1.3 * I) + 0.2 * I;
            m.TEMPERATURE(3, I) = 6.0 + 2.0 * std::cos(0.9 * I);
        }
    }

    // Stencil of face (K, I) after the substitution rules: the three points measured from the
    // face, the upstream and downstream lengths and values.
    Stencil stencil(int K, int I) {
        Model& m = c.m();
        const auto& L = m.SEGMENT_LENGTH;
        const auto& KB = m.SEGMENT_BOTTOM_LAYER;
        const auto& weir = m.INTERNAL_WEIR_CELL;
        const auto& phi = m.TEMPERATURE;
        if (m.HORIZONTAL_VELOCITY(K, I) >= 0.0) {
            // Upstream I (length d), downstream I+1 (e), far upstream I-1 (b).
            const double d = L(I), e = L(I + 1);
            const double b = (K > KB(I - 1) || weir(K, I)) ? d : L(I - 1);
            const double up = phi(K, I);
            const double far = (weir(K, I - 1) || K > KB(I - 1) || m.HORIZONTAL_VELOCITY(K, I - 1) <= 0.0)
                                   ? up
                                   : phi(K, I - 1);
            const double down = weir(K, I) ? up : phi(K, I + 1);
            return {{-d - 0.5 * b, far}, {-0.5 * d, up}, {0.5 * e, down}, d, e, up, down};
        }
        // Upstream I+1 (length d), downstream I (e), far upstream I+2 (b).
        const double d = L(I + 1), e = L(I);
        const double b = K > KB(I + 2) ? d : L(I + 2);
        double down = phi(K, I), up = phi(K, I + 1);
        double far = (weir(K, I + 1) || I == c.last() - 1 || K > KB(I + 2) ||
                      m.HORIZONTAL_VELOCITY(K, I + 2) >= 0.0)
                         ? up
                         : phi(K, I + 2);
        if (weir(K, I)) up = far = down;
        return {{-0.5 * e, down}, {0.5 * d, up}, {d + 0.5 * b, far}, d, e, up, down};
    }

    ReferenceFace reference(int K, int I) {
        Model& m = c.m();
        const Stencil s = stencil(K, I);
        const double h = 0.5 * (s.d + s.e), DX = m.HORIZ_DIFFUSIVITY(K, I);
        const double C = DLT * m.HORIZONTAL_VELOCITY(K, I) / m.SEGMENT_CENTRE_DISTANCE(I);
        return reference_face(s.left, s.middle, s.right, s.d, s.e, s.up, s.down, C, DLT * DX / (h * h));
    }

    // Diffusive part of the transport through face (K, I).
    double diffusive(int K, int I) {
        const Stencil s = stencil(K, I);
        return c.m().HORIZ_DIFFUSIVITY(K, I) * std::min(s.d, s.e) / (0.5 * (s.d + s.e)) * reference(K, I).slope;
    }

    double quickest_flux(int K, int I) {
        return diffusive(K, I) - c.m().HORIZONTAL_VELOCITY(K, I) * reference(K, I).value;
    }
};

TEST(TransportFaces, horizontal_terms_on_an_uneven_branch_match_the_stencil_quadratic) {
    UnevenBranch ub(Scheme::Quickest);
    Channel& c = ub.c;
    Model& m = c.m();
    c.select_branch(UnevenBranch::DLT);
    c.solver.bind_temperature_fields(m, c.solver.coefficients);
    c.solver.horizontal_advective_flux(m);
    for (int I = c.first(); I <= c.last() - 1; ++I)
        for (int K = c.KT(); K <= m.SEGMENT_BOTTOM_LAYER(I); ++K) {
            SCOPED_TRACE(testing::Message() << "face (" << K << ", " << I << ")");
            const double expected = ub.quickest_flux(K, I);
            EXPECT_NEAR(m.HORIZ_TRANSPORT_FLUX(K, I), expected, 1e-12 * (1.0 + std::abs(expected)));
        }
}

// The limiter's view of a node: the span times the three-point slope across the upstream cell in
// the flow direction, and the cell's length squared times the three-point curvature (p and q are
// the spacings to the previous and next centre, L the cell's length).
struct NodeShape {
    double del, curv;
};

NodeShape node_shape(double left, double centre, double right, double p, double q, double L, double sigma) {
    const double slope = (p * (right - centre) / q + q * (centre - left) / p) / (p + q);
    const double second = 2.0 * ((right - centre) / q - (centre - left) / p) / (p + q);
    return {sigma * (p + q) * slope, std::abs(L * L * second)};
}

// Compares one limited face with the laws of the limiter: where the profile is smooth
// (0.6 |DEL| >= CURV) the face keeps the third-order value, where the upstream cell holds an
// extremum (CURV >= |DEL|) it takes the upstream value. Faces close to either test are skipped;
// counts the faces of each kind.
void check_limited_face(double got, double diffusive, double velocity, const Stencil& s, double third_order,
                        NodeShape ns, int& smooth, int& extreme) {
    if (0.6 * std::abs(ns.del) > 1.01 * ns.curv) {
        EXPECT_NEAR(got, diffusive - velocity * third_order, 1e-12 * (1.0 + std::abs(got)));
        ++smooth;
    } else if (ns.curv > 1.01 * std::abs(ns.del)) {
        EXPECT_NEAR(got, diffusive - velocity * s.up, 1e-12 * (1.0 + std::abs(got)));
        ++extreme;
    }
}

// The limiter nodes take their spacings and lengths from the uneven segments; the profiles are
// drawn so that both kinds of face occur in both flow directions.
TEST(TransportFaces, limiter_on_an_uneven_branch_keeps_smooth_faces_and_takes_the_upstream_value_at_extremes) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> uni(0.0, 10.0);
    int smooth = 0, extreme = 0;
    for (int draw = 0; draw < 400; ++draw) {
        UnevenBranch ub(Scheme::Ultimate);
        Channel& c = ub.c;
        Model& m = c.m();
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = c.KT(); K <= c.bottom(); ++K) m.TEMPERATURE(K, I) = 1.5 * I + 0.3 * (draw % 5) * uni(gen);
        c.select_branch(UnevenBranch::DLT);
        c.solver.bind_temperature_fields(m, c.solver.coefficients);
        c.solver.horizontal_advective_flux(m);
        const auto& DLXR = m.SEGMENT_CENTRE_DISTANCE;
        for (int I = c.first(); I <= c.last() - 1; ++I)
            for (int K = c.KT(); K <= m.SEGMENT_BOTTOM_LAYER(I); ++K) {
                const double U = m.HORIZONTAL_VELOCITY(K, I);
                if (U == 0.0) continue;
                SCOPED_TRACE(testing::Message() << "draw " << draw << ", face (" << K << ", " << I << ")");
                const Stencil s = ub.stencil(K, I);
                const int n = U > 0.0 ? I : I + 1;  // the upstream cell is the node
                const NodeShape ns = node_shape(s.left.value, s.middle.value, s.right.value, DLXR(n - 1), DLXR(n),
                                                m.SEGMENT_LENGTH(n), U > 0.0 ? 1.0 : -1.0);
                check_limited_face(m.HORIZ_TRANSPORT_FLUX(K, I), ub.diffusive(K, I), U, s, ub.reference(K, I).value,
                                   ns, smooth, extreme);
            }
    }
    EXPECT_GT(smooth, 30);
    EXPECT_GT(extreme, 30);
}

// One column of six layers of unequal thickness under a surface layer thinner than its nominal
// thickness, with water moving down through some faces and up through others.
struct UnevenColumn {
    static constexpr double DLT = 100.0;
    static constexpr int I = 2;
    static constexpr double HS = 0.55;  // surface-layer thickness [m]
    Channel c{1, 6, 50.0, 1.0, 4.0, Scheme::Quickest, 1};
    std::vector<double> H{1.2, 0.8, 1.1, 0.6, 1.4, 0.9, 1.3, 0.7};

    explicit UnevenColumn(Scheme scheme) {
        Model& m = c.m();
        m.UPWIND_ON(1) = scheme == Scheme::Upwind;
        m.ULTIMATE_ON(1) = scheme == Scheme::Ultimate;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) m.LAYER_THICKNESS(K, 1) = H[K - 1];
        for (int K = 1; K < m.LAYER_COUNT; ++K) m.LAYER_INTERFACE_SPACING(K, 1) = 0.5 * (H[K - 1] + H[K]);
        c.solver.transport_grid_weights(m);
        m.SURFACE_THICKNESS_NEW(I) = HS;
        m.SURFACE_LOWER_SPACING(I) = 0.5 * (HS + H[c.KT()]);
        const double w[] = {0.0, 1.5e-3, 2.0e-3, -1.2e-3, 0.0, -2.5e-3, 1.0e-3};  // faces 1..7
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            m.TEMPERATURE(K, I) = 8.0 + 4.0 * std::cos(1.7 * K) + 0.3 * K;
            m.VERT_DIFFUSIVITY_CAPPED(K, I) = 2e-4 * K;
            if (K <= 7) m.VERTICAL_VELOCITY(K, I) = w[K - 1];
        }
    }

    double thickness(int K) const { return K == c.KT() ? HS : H[K - 1]; }

    // Stencil of face K; layer numbers grow downwards.
    Stencil stencil(int K) {
        Model& m = c.m();
        const auto& phi = m.TEMPERATURE;
        const int KT = c.KT(), kb = c.bottom();
        if (m.VERTICAL_VELOCITY(K, I) >= 0.0) {
            // Upstream K, downstream K+1, far upstream K-1 (the surface cell itself near the top).
            const double d = thickness(K), e = H[K], b = K <= KT + 1 ? HS : H[K - 2];
            const double far = K <= KT + 1 ? phi(KT, I) : phi(K - 1, I);
            return {{-d - 0.5 * b, far}, {-0.5 * d, phi(K, I)}, {0.5 * e, phi(K + 1, I)},
                    d, e, phi(K, I), phi(K + 1, I)};
        }
        // Upstream K+1, downstream K, far upstream K+2 (never below the bottom cell).
        const double d = H[K], e = thickness(K), b = H[K + 1];
        const double far = K == kb - 1 ? phi(K + 1, I) : phi(K + 2, I);
        return {{-0.5 * e, phi(K, I)}, {0.5 * d, phi(K + 1, I)}, {d + 0.5 * b, far},
                d, e, phi(K + 1, I), phi(K, I)};
    }

    double quickest_flux(int K) {
        Model& m = c.m();
        const Stencil s = stencil(K);
        const double W = m.VERTICAL_VELOCITY(K, I), DZ = m.VERT_DIFFUSIVITY_CAPPED(K, I);
        const double h = 0.5 * (s.d + s.e);
        const ReferenceFace f =
            reference_face(s.left, s.middle, s.right, s.d, s.e, s.up, s.down, DLT * W / h, DLT * DZ / (h * h));
        return -W * f.value;
    }

    // Spacings to the previous and next centre and the length of the limiter's node.
    std::array<double, 3> node(int K) {
        Model& m = c.m();
        const auto& HZ = m.LAYER_INTERFACE_SPACING;
        const int KT = c.KT();
        const double sls = m.SURFACE_LOWER_SPACING(I);
        if (m.VERTICAL_VELOCITY(K, I) >= 0.0) {
            if (K == KT) return {1.0, 1.0, 1.0};  // the surface node counts as uniform
            if (K == KT + 1) return {sls, HZ(K, 1), H[K - 1]};
            return {HZ(K - 1, 1), HZ(K, 1), H[K - 1]};
        }
        if (K == KT) return {sls, HZ(KT, 1), H[KT]};
        return {HZ(K, 1), HZ(K + 1, 1), H[K]};
    }

    void fluxes() {
        c.select_branch(DLT);
        c.solver.bind_temperature_fields(c.m(), c.solver.coefficients);
        c.solver.vertical_advective_flux(c.m());
    }
};

TEST(TransportFaces, vertical_terms_in_an_uneven_column_match_the_stencil_quadratic) {
    UnevenColumn uc(Scheme::Quickest);
    Model& m = uc.c.m();
    const int I = UnevenColumn::I, kb = uc.c.bottom();
    // The second round turns the surface face upwards.
    for (int round = 1; round <= 2; ++round) {
        if (round == 2) m.VERTICAL_VELOCITY(uc.c.KT(), I) = -1.8e-3;
        uc.fluxes();
        for (int K = uc.c.KT(); K <= kb - 1; ++K) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", face " << K);
            const double x = uc.quickest_flux(K);
            EXPECT_NEAR(uc.c.solver.VERT_TRANSPORT_FLUX(K, I), x, 1e-13 * (1.0 + std::abs(x)));
        }
        EXPECT_EQ(uc.c.solver.VERT_TRANSPORT_FLUX(kb, I), 0.0);  // the bottom face carries nothing
    }
}

// The vertical limiter nodes take their spacings from the uneven layers and the surface cell; the
// profiles are drawn so that both kinds of face occur, in both flow directions of the surface face.
TEST(TransportFaces, limiter_on_an_uneven_column_keeps_smooth_faces_and_takes_the_upstream_value_at_extremes) {
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> uni(0.0, 10.0);
    int smooth = 0, extreme = 0;
    for (int draw = 0; draw < 400; ++draw) {
        UnevenColumn uc(Scheme::Ultimate);
        Model& m = uc.c.m();
        const int I = UnevenColumn::I, KT = uc.c.KT(), kb = uc.c.bottom();
        // A rising profile with noise of growing size: smooth faces and extremes in every mix.
        for (int K = 1; K <= m.LAYER_COUNT; ++K) m.TEMPERATURE(K, I) = 2.0 * K + 0.3 * (draw % 5) * uni(gen);
        if (draw % 2) m.VERTICAL_VELOCITY(KT, I) = -1.8e-3;
        uc.fluxes();
        for (int K = KT; K <= kb - 1; ++K) {
            const Stencil s = uc.stencil(K);
            const auto [p, q, L] = uc.node(K);
            const double W = m.VERTICAL_VELOCITY(K, I);
            const NodeShape ns = node_shape(s.left.value, s.middle.value, s.right.value, p, q, L, W >= 0.0 ? 1 : -1);
            if (W == 0.0) continue;
            SCOPED_TRACE(testing::Message() << "draw " << draw << ", face " << K);
            const double third_order = -uc.quickest_flux(K) / W;
            check_limited_face(uc.c.solver.VERT_TRANSPORT_FLUX(K, I), 0.0, W, s, third_order, ns, smooth, extreme);
        }
    }
    EXPECT_GT(smooth, 30);
    EXPECT_GT(extreme, 30);
}

// The weights of the faces next to the surface depend on each column's surface thickness. Every
// face takes its own column's weights, and the weight arrays are left holding those of the last
// column that took each of the three surface faces (below the surface and the face under it for
// downward flow, below the surface for upward flow); the rows no column took keep their values.
TEST(TransportFaces, surface_face_weights_are_each_columns_own_and_the_arrays_keep_the_last_columns) {
    Channel c(4, 4, 50.0, 1.0, 4.0, Scheme::Ultimate);
    Model& m = c.m();
    TransportSolver& t = c.solver;
    t.transport_grid_weights(m);
    const int KT = c.KT();
    const double H = c.H, DLT = 200.0;
    for (int I = c.first(); I <= c.last(); ++I) {
        m.SURFACE_THICKNESS_NEW(I) = 0.45 + 0.1 * I;
        m.SURFACE_LOWER_SPACING(I) = 0.5 * (m.SURFACE_THICKNESS_NEW(I) + H);
        for (int K = KT; K <= c.bottom(); ++K) {
            m.TEMPERATURE(K, I) = 10.0 + std::sin(0.9 * K + 0.4 * I);
            m.VERT_DIFFUSIVITY_CAPPED(K, I) = 1e-4 * (K + I);
        }
    }
    // Face KT: down in segments 2 and 3, up in 4 and 5; face KT+1: down in 2 and 4, up in 3 and 5.
    const double w_surface[] = {1.0e-3, 2.0e-3, -1.5e-3, -0.5e-3};
    const double w_below[] = {0.8e-3, -1.1e-3, 1.3e-3, -0.7e-3};
    for (int I = c.first(); I <= c.last(); ++I) {
        m.VERTICAL_VELOCITY(KT, I) = w_surface[I - 2];
        m.VERTICAL_VELOCITY(KT + 1, I) = w_below[I - 2];
        m.VERTICAL_VELOCITY(KT + 2, I) = 0.4e-3;
    }
    const double untouched = t.VQ_SLOPE_NUM_L(KT + 1, 2, 1);
    const double untouched_record = t.VQ_RECORD(KT + 1, 2, 1).curv_denom_m;

    c.select_branch(DLT);
    t.bind_temperature_fields(m, t.coefficients);
    t.vertical_advective_flux(m);

    auto weights = [&](int K, int I, int dir) {
        const double hs = m.SURFACE_THICKNESS_NEW(I);
        if (dir == 2) return quickest::face_weights(2, H, hs, H);
        return K == KT ? quickest::face_weights(1, hs, H, hs) : quickest::face_weights(1, H, H, hs);
    };
    // Each face's own weights, spacing included, in its face-value weights.
    for (int I = c.first(); I <= c.last(); ++I)
        for (int K = KT; K <= KT + 1; ++K) {
            SCOPED_TRACE(testing::Message() << "face (" << K << ", " << I << ")");
            const double W = m.VERTICAL_VELOCITY(K, I);
            const int dir = W >= 0.0 ? 1 : 2;
            if (dir == 2 && K != KT) continue;  // the face under it takes the fixed weights upwards
            const quickest::FaceWeights fw = weights(K, I, dir);
            const double h = fw.face_spacing;
            const quickest::FaceCoefficients f = quickest::face_coefficients(
                fw, dir, DLT * W / h, DLT * m.VERT_DIFFUSIVITY_CAPPED(K, I) / (h * h));
            const VerticalFace& face = t.coefficients.VF(K, I);
            EXPECT_EQ(static_cast<double>(face.fl), f.l);
            EXPECT_EQ(static_cast<double>(face.fm), f.m);
            EXPECT_EQ(static_cast<double>(face.fr), f.r);
            EXPECT_EQ(face.C, DLT * W / h);
        }
    // The arrays: segment 3 was the last downward surface face, 5 the last upward one and 4 the
    // last downward face under the surface; the spacing below the surface is that of segment 5.
    struct Row {
        int K, dir, I;
    };
    for (const Row r : {Row{KT, 1, 3}, Row{KT + 1, 1, 4}, Row{KT, 2, 5}}) {
        SCOPED_TRACE(testing::Message() << "row " << r.K << ", direction " << r.dir);
        const quickest::FaceWeights fw = weights(r.K, r.I, r.dir);
        EXPECT_EQ(t.VQ_UPSTREAM_LEN_SQ(r.K, r.dir, 1), fw.upstream_len_sq);
        EXPECT_EQ(t.VQ_LINEAR_DOWN(r.K, r.dir, 1), fw.linear_down);
        EXPECT_EQ(t.VQ_LINEAR_UP(r.K, r.dir, 1), fw.linear_up);
        EXPECT_EQ(t.VQ_CURV_DENOM_L(r.K, r.dir, 1), fw.curv_denom_l);
        EXPECT_EQ(t.VQ_CURV_DENOM_M(r.K, r.dir, 1), fw.curv_denom_m);
        EXPECT_EQ(t.VQ_CURV_DENOM_R(r.K, r.dir, 1), fw.curv_denom_r);
        EXPECT_EQ(t.VQ_SLOPE_NUM_L(r.K, r.dir, 1), fw.slope_num_l);
        EXPECT_EQ(t.VQ_SLOPE_NUM_M(r.K, r.dir, 1), fw.slope_num_m);
        EXPECT_EQ(t.VQ_SLOPE_NUM_R(r.K, r.dir, 1), fw.slope_num_r);
        const TransportSolver::VerticalWeights& q = t.VQ_RECORD(r.K, r.dir, 1);
        EXPECT_EQ(q.upstream_len_sq, fw.upstream_len_sq);
        EXPECT_EQ(q.linear_up, fw.linear_up);
        EXPECT_EQ(q.curv_denom_l, fw.curv_denom_l);
        EXPECT_EQ(q.slope_num_r, fw.slope_num_r);
    }
    EXPECT_EQ(t.VQ_FACE_SPACING(KT, 1), weights(KT, 5, 2).face_spacing);
    EXPECT_EQ(t.VQ_FACE_SPACING(KT + 1, 1), H);
    EXPECT_EQ(t.VQ_SLOPE_NUM_L(KT + 1, 2, 1), untouched);
    EXPECT_EQ(t.VQ_RECORD(KT + 1, 2, 1).curv_denom_m, untouched_record);

    // A pass in which no surface face goes down leaves that row as the last pass left it.
    const double kept_slope = t.VQ_SLOPE_NUM_M(KT, 1, 1), kept_record = t.VQ_RECORD(KT, 1, 1).curv_denom_l;
    for (int I = c.first(); I <= c.last(); ++I) {
        m.SURFACE_THICKNESS_NEW(I) = 0.75;
        m.VERTICAL_VELOCITY(KT, I) = -1.0e-3;
    }
    t.bind_temperature_fields(m, t.coefficients);
    t.vertical_advective_flux(m);
    EXPECT_EQ(t.VQ_SLOPE_NUM_M(KT, 1, 1), kept_slope);
    EXPECT_EQ(t.VQ_RECORD(KT, 1, 1).curv_denom_l, kept_record);
    EXPECT_EQ(t.VQ_SLOPE_NUM_L(KT, 2, 1), quickest::face_weights(2, H, 0.75, H).slope_num_l);
}

// The constituent pass reuses the face terms of the temperature pass: for the same field it gives
// the same transport through every face, with every scheme.
TEST(TransportFaces, constituent_pass_gives_the_temperature_pass_fluxes_on_uneven_grids) {
    for (Scheme scheme : {Scheme::Upwind, Scheme::Quickest, Scheme::Ultimate}) {
        SCOPED_TRACE(static_cast<int>(scheme));
        UnevenBranch ub(scheme);
        UnevenColumn uc(scheme);
        for (Channel* c : {&ub.c, &uc.c}) {
            Model& m = c->m();
            for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
                for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                    if (c == &ub.c) m.VERTICAL_VELOCITY(K, I) = K == c->KT() ? (I % 2 ? 1e-3 : -2e-3) : 0.0;
                    m.CONSTITUENT_CONC_OLD(K, I, 2) = m.TEMPERATURE(K, I);
                }
            c->select_branch(20.0);
            c->solver.bind_temperature_fields(m, c->solver.coefficients);
            c->solver.horizontal_advective_flux(m);
            c->solver.vertical_advective_flux(m);
            const Array<double, 2> horizontal = m.HORIZ_TRANSPORT_FLUX, vertical = c->solver.VERT_TRANSPORT_FLUX;
            m.HORIZ_TRANSPORT_FLUX.fill(0.0);
            c->solver.VERT_TRANSPORT_FLUX.fill(0.0);
            c->solver.bind_constituent_fields(m, 2, c->solver.coefficients);
            c->solver.horizontal_advective_flux(m);
            c->solver.vertical_advective_flux(m);
            for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
                for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                    EXPECT_DOUBLE_EQ(m.HORIZ_TRANSPORT_FLUX(K, I), horizontal(K, I)) << K << ", " << I;
                    EXPECT_DOUBLE_EQ(c->solver.VERT_TRANSPORT_FLUX(K, I), vertical(K, I)) << K << ", " << I;
                }
        }
    }
}

}  // namespace
}  // namespace kx::test
