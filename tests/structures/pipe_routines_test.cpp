#include "structures/pipe_routines.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "state/constants.hpp"

namespace kx {
namespace {

// Circle-segment geometry written independently: central angle of the wetted arc
// theta = 2 acos(1 - 2y/D), area D^2 (theta - sin theta) / 8, perimeter D theta / 2,
// surface width D sin(theta / 2).
struct Segment {
    double area, perimeter, width;
};
Segment circle_segment(double y, double D) {
    const double theta = 2.0 * std::acos(1.0 - 2.0 * y / D);
    return {D * D * (theta - std::sin(theta)) / 8.0, D * theta / 2.0, D * std::sin(theta / 2.0)};
}

// The model's pi (3.14159265359) differs from pi by 2e-13: relative agreement to 1e-11.
constexpr double GEOMETRY_TOLERANCE = 1e-11;

TEST(PipeGeometry, PartlyFilledPipeFollowsTheCircleSegment) {
    for (double D : {1.0, 2.5}) {
        for (double f : {0.05, 0.25, 0.5, 0.75, 0.95}) {
            const double y = f * D;
            const Segment s = circle_segment(y, D);
            SCOPED_TRACE(testing::Message() << "D " << D << " y/D " << f);
            EXPECT_NEAR(pipe_flow_area(y, D), s.area, GEOMETRY_TOLERANCE * D * D);
            EXPECT_NEAR(pipe_wetted_perimeter(y, D), s.perimeter, GEOMETRY_TOLERANCE * D);
            EXPECT_NEAR(pipe_top_width(y, D), s.width, GEOMETRY_TOLERANCE * D);
        }
    }
    // Worked values for D = 1 at a quarter depth.
    EXPECT_NEAR(pipe_flow_area(0.25, 1.0), 0.153546, 1e-6);
    EXPECT_NEAR(pipe_wetted_perimeter(0.25, 1.0), 1.047198, 1e-6);
    EXPECT_NEAR(pipe_top_width(0.25, 1.0), 0.866025, 1e-6);
}

TEST(PipeGeometry, HalfAndFullPipeUseTheWrittenFractionsOfPi) {
    const double D = 2.0;
    EXPECT_DOUBLE_EQ(pipe_flow_area(0.5 * D, D), 0.39269908169875 * D * D);
    EXPECT_DOUBLE_EQ(pipe_wetted_perimeter(0.5 * D, D), 1.570796326795 * D);
    EXPECT_DOUBLE_EQ(pipe_top_width(0.5 * D, D), D);
    // At and above the crown: the full section with a narrow slot of 0.005 D on top.
    for (double y : {D, 1.5 * D}) {
        EXPECT_EQ(pipe_flow_area(y, D), 0.7853981633975 * D * D);
        EXPECT_EQ(pipe_wetted_perimeter(y, D), PI * D);
        EXPECT_EQ(pipe_top_width(y, D), 0.005 * D);
    }
}

TEST(CriticalDepth, MatchesTheCriticalFlowOfTheCircularSection) {
    // Critical flow by hand: Q^2 T = g A^3, so Qc = sqrt(g A^3 / T) at depth y.
    for (double D : {1.0, 2.0}) {
        for (double f : {0.2, 0.4, 0.5, 0.6, 0.8, 0.9}) {
            const Segment s = circle_segment(f * D, D);
            const double Qc = std::sqrt(GRAVITY * s.area * s.area * s.area / s.width);
            SCOPED_TRACE(testing::Message() << "D " << D << " y/D " << f << " Qc " << Qc);
            // The search stops within its tolerance of 0.001 m.
            EXPECT_NEAR(critical_depth(Qc, D), f * D, 0.001);
        }
    }
    // Half full, D = 1: Qc = sqrt(9.81 (pi/8)^3) = 0.770769 m3/s.
    EXPECT_NEAR(std::sqrt(GRAVITY * std::pow(0.39269908169875, 3)), 0.770769, 1e-6);
}

TEST(CriticalDepth, SmallFlowAndTheResidualSigns) {
    // The smallest flow the driver uses: the residual changes sign within the tolerance.
    const double yc = critical_depth(0.001, 1.0);
    EXPECT_NEAR(yc, 0.017339, 0.001);
    EXPECT_GT(critical_flow_residual(yc - 0.001, 0.001, 1.0), 0.0);
    EXPECT_LT(critical_flow_residual(yc + 0.001, 0.001, 1.0), 0.0);
    // Above the crown the residual is the same for every depth.
    const double full = 0.01 * 0.005 / (std::pow(0.7853981633975, 3) * GRAVITY) - 1.0;
    EXPECT_DOUBLE_EQ(critical_flow_residual(1.0, 0.1, 1.0), full);
    EXPECT_DOUBLE_EQ(critical_flow_residual(3.0, 0.1, 1.0), full);
}

TEST(BracketedRoot, WidensTheIntervalUntilItHoldsTheRoot) {
    // A decreasing function whose root lies above the given interval: the upper bound grows
    // by a tenth of the interval at a time and is written back.
    double x1 = 1.0;
    double x2 = 2.0;
    const double root = bracketed_root([](double x, double a) { return a - x; }, x1, x2, 1e-6, 5.0);
    EXPECT_NEAR(root, 5.0, 1e-6);
    EXPECT_EQ(x1, 1.0);
    EXPECT_GT(x2, 5.0);
    // A root inside the interval is found to the tolerance.
    x1 = 0.0;
    x2 = 3.0;
    EXPECT_NEAR(bracketed_root([](double x, double a) { return a - x * x; }, x1, x2, 1e-9, 2.0),
                std::sqrt(2.0), 1e-9);
}

// Column-major storage with leading dimension LDA, larger than the orders used.
constexpr int LDA = 5;
struct Matrix {
    std::array<double, LDA * LDA> a{};
    double& operator()(int i, int j) { return a[(j - 1) * LDA + (i - 1)]; }
};

TEST(LuDecomposition, PivotsOnScaledRowsAndLastRowWinsATie) {
    // Rows (0 2 1), (1 1 1), (2 1 0). Scale factors 1/2, 1, 1/2: in column 1 rows 2 and 3 both
    // score 1 and row 3 wins; in column 2 the exchanged rows score 0.5 and 1, row 3 wins again;
    // two exchanges leave parity +1.
    Matrix A;
    const double rows[3][3] = {{0, 2, 1}, {1, 1, 1}, {2, 1, 0}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) A(i, j) = rows[i - 1][j - 1];
    int pivots[3];
    double parity = 0;
    double scale[3];
    lu_decompose(A.a.data(), 3, LDA, pivots, parity, scale);
    EXPECT_EQ(pivots[0], 3);
    EXPECT_EQ(pivots[1], 3);
    EXPECT_EQ(pivots[2], 3);
    EXPECT_EQ(parity, 1.0);
    EXPECT_DOUBLE_EQ(A(2, 1), 0.0);   // multiplier of row (0 2 1)
    EXPECT_DOUBLE_EQ(A(3, 2), 0.25);  // multiplier of row (1 1 1) in column 2
    EXPECT_DOUBLE_EQ(A(3, 3), 0.75);  // last pivot

    // x = (1, 2, 3) gives b = (7, 6, 4).
    double b[3] = {7, 6, 4};
    lu_solve(A.a.data(), 3, LDA, pivots, b);
    EXPECT_NEAR(b[0], 1.0, 1e-14);
    EXPECT_NEAR(b[1], 2.0, 1e-14);
    EXPECT_NEAR(b[2], 3.0, 1e-14);

    // A right-hand side whose first permuted entries are zero (b3 = 0 comes first) gives the
    // same solution as the full substitution: check the residual against the original rows.
    double e[3] = {1, 0, 0};
    lu_solve(A.a.data(), 3, LDA, pivots, e);
    for (int i = 0; i < 3; ++i) {
        const double r = rows[i][0] * e[0] + rows[i][1] * e[1] + rows[i][2] * e[2];
        EXPECT_NEAR(r, i == 0 ? 1.0 : 0.0, 1e-14);
    }
}

TEST(LuDecomposition, NoExchangeKeepsParityAndIdentityPivots) {
    Matrix A;
    A(1, 1) = 4;
    A(1, 2) = 1;
    A(2, 1) = 1;
    A(2, 2) = 3;
    int pivots[2];
    double parity = 0;
    double scale[2];
    lu_decompose(A.a.data(), 2, LDA, pivots, parity, scale);
    EXPECT_EQ(pivots[0], 1);
    EXPECT_EQ(pivots[1], 2);
    EXPECT_EQ(parity, 1.0);
}

TEST(LuDecomposition, ZeroPivotIsReplacedAndTheSolveStillReturns) {
    // Singular rows (1 2), (2 4): row 2 wins the tie in column 1 (parity -1), and the second
    // pivot 2 - 0.5 * 4 = 0 becomes 1e-20.
    Matrix A;
    A(1, 1) = 1;
    A(1, 2) = 2;
    A(2, 1) = 2;
    A(2, 2) = 4;
    int pivots[2];
    double parity = 0;
    double scale[2];
    lu_decompose(A.a.data(), 2, LDA, pivots, parity, scale);
    EXPECT_EQ(pivots[0], 2);
    EXPECT_EQ(parity, -1.0);
    EXPECT_EQ(A(2, 2), 1e-20);
    // b = (1, 1): forward substitution gives (1, 0.5), then x2 = 0.5 / 1e-20 and
    // x1 = (1 - 4 x2) / 2.
    double b[2] = {1, 1};
    lu_solve(A.a.data(), 2, LDA, pivots, b);
    EXPECT_DOUBLE_EQ(b[1], 0.5 / 1e-20);
    EXPECT_DOUBLE_EQ(b[0], (1.0 - 4.0 * (0.5 / 1e-20)) / 2.0);
}

}  // namespace
}  // namespace kx
