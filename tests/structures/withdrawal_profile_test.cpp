#include "structures/withdrawal_profile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "state/model.hpp"
#include "structures/water_density.hpp"

namespace kx {
namespace {

using Kind = WithdrawalProfile::Kind;

// A column of 1 m layers: the top of layer K lies at 102 - K m (the surface layer 2 from 100 m
// down to 99 m), with its densities and face areas, on a grid of LAYERS layers.
struct TestColumn {
    static constexpr int LAYERS = 22;
    Array<double, 1> el{LAYERS};
    Array<double, 1> rho{LAYERS};
    Array<double, 1> area{LAYERS};
    WithdrawalProfile::Column c;

    TestColumn(int KT = 2, int KB = 21) {
        for (int K = 1; K <= LAYERS; ++K) {
            el(K) = 102.0 - K;
            rho(K) = 1000.0;
            area(K) = 50.0;
        }
        c.KT = KT;
        c.KB = KB;
        c.EL = el.view();
        c.RHO = rho.view();
        c.AREA = area.view();
        c.surface_face_area = 40.0;
        c.face_offset = 0.0;
        c.surface = el(KT);
    }
};

WithdrawalProfile::Sink sink(double elevation, int top, int bottom, double flow) {
    WithdrawalProfile::Sink s;
    s.elevation = elevation;
    s.top_layer = top;
    s.bottom_layer = bottom;
    s.flow = flow;
    return s;
}

// Layer flows of a zone as the outlet entry forms them.
double zone_flow_sum(const WithdrawalProfile& wp, const WithdrawalProfile::Zone& z, double flow) {
    double sum = 0.0;
    for (int K = z.top; K <= z.bottom; ++K) sum += flow * wp.weights()(K) / z.weight_sum;
    return sum;
}

TEST(WithdrawalProfile, HomogeneousColumnSharesTheFlowByFaceAreas) {
    // With no density difference the zone reaches its limits and every weight is the face area,
    // the surface layer using its own face area.
    for (Kind kind : {Kind::Outlet, Kind::Lateral}) {
        TestColumn t;
        for (int K = 1; K <= TestColumn::LAYERS; ++K) t.area(K) = 10.0 * K;
        WithdrawalProfile wp;
        wp.allocate(TestColumn::LAYERS);
        const auto z = wp.withdrawal_zone(kind, t.c, sink(95.5, 2, 9, 12.0));
        EXPECT_EQ(z.top, 2);
        EXPECT_EQ(z.bottom, 9);
        double total_area = 40.0;
        for (int K = 3; K <= 9; ++K) total_area += t.area(K);
        for (int K = 1; K <= TestColumn::LAYERS; ++K) {
            const double A = K < 2 || K > 9 ? 0.0 : (K == 2 ? 40.0 : t.area(K));
            EXPECT_NEAR(12.0 * wp.weights()(K) / z.weight_sum, 12.0 * A / total_area, 1e-12) << K;
        }
    }
}

// A column stratified about the structure so that the buoyancy frequency seen from the
// structure's layer is N0 at every layer: density rho_s -/+ N0^2 H rho_s / g at distance H above
// or below the withdrawal elevation.
void stratify(TestColumn& t, int Ks, double Ew, double N0) {
    const double rho_s = 1000.0;
    for (int K = t.c.KT; K <= t.c.KB; ++K) {
        const double H = K < Ks ? t.el(K) - Ew : Ew - t.el(K);
        const double d = N0 * N0 * H * rho_s / 9.81;
        t.rho(K) = K == Ks ? rho_s : (K < Ks ? rho_s - d : rho_s + d);
    }
}

TEST(WithdrawalProfile, PointAndLineSinkZonesHaveTheirThicknesses) {
    // The structure at 90.5 m lies in layer 11 (91 m to 90 m) half-way down the column, so the
    // boundary factor is 1. Going up, layer K's top is 11.5 - K m above the structure; going down,
    // layer K's top is K - 11.5 m below it. The zone edge is the first layer at which that distance
    // reaches the withdrawal thickness.
    const double N0 = 0.02;
    struct Case {
        bool point;
        double flow, width;
        double thickness;  // (Q / N)^(1/3) or sqrt(2 Q / (N W))
        int top, bottom;
    };
    const Case cases[] = {
        {true, 27 * N0, 0, 3.0, 8, 15},  // 3 m: top of layer 8 is 3.5 m up, of 15 3.5 m down
        {true, 8 * N0, 0, 2.0, 9, 14},   // 2 m: 2.5 m up and down
        {true, 64 * N0, 0, 4.0, 7, 16},
        {false, 9 * N0 * 10 / 2, 10, 3.0, 8, 15},
        {false, 4 * N0 * 10 / 2, 10, 2.0, 9, 14},
        {false, 4 * N0 * 5 / 2, 5, 2.0, 9, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.point ? "point" : "line") << " sink, thickness " << c.thickness);
        TestColumn t;
        stratify(t, 11, 90.5, N0);
        WithdrawalProfile wp;
        wp.allocate(TestColumn::LAYERS);
        auto s = sink(90.5, 2, 21, c.flow);
        s.point_sink = c.point;
        s.width = c.width;
        const auto z = wp.withdrawal_zone(Kind::Outlet, t.c, s);
        EXPECT_EQ(z.layer, 11);
        EXPECT_EQ(z.top, c.top);
        EXPECT_EQ(z.bottom, c.bottom);
        EXPECT_NEAR(zone_flow_sum(wp, z, c.flow), c.flow, 1e-15);
        // The parabolic shape: weight largest at the structure, nothing at the zone's edges where
        // the density differs by the full scale of the zone.
        EXPECT_NEAR(wp.weights()(11), t.area(11), 1e-9);
        EXPECT_NEAR(wp.weights()(c.top), 0.0, 1e-9);
        EXPECT_NEAR(wp.weights()(c.bottom), 0.0, 1e-9);
        if (c.point) {
            // The lateral entry draws as a point sink too and finds the same zone.
            const auto zl = wp.withdrawal_zone(Kind::Lateral, t.c, s);
            EXPECT_EQ(zl.top, c.top);
            EXPECT_EQ(zl.bottom, c.bottom);
        }
    }
}

TEST(WithdrawalProfile, StructureInTheTopTenthDrawsAsIfItsFlowWereDoubled) {
    // At 98.5 m (layer 3) the structure lies above nine tenths of the depth down to layer 21, so
    // the thickness is that of twice the flow: (2 Q / N0)^(1/3) = 1.638 m for Q = 1.3^3 N0. The
    // zone reaches layer 6, whose top lies 2.5 m below the structure; with the flow not doubled
    // (1.3 m) it would end at layer 5, 1.5 m below. The flow drawn is not doubled.
    const double N0 = 0.02;
    const double Q = 1.3 * 1.3 * 1.3 * N0;
    TestColumn t;
    stratify(t, 3, 98.5, N0);
    WithdrawalProfile wp;
    wp.allocate(TestColumn::LAYERS);
    const auto z = wp.withdrawal_zone(Kind::Outlet, t.c, sink(98.5, 2, 21, Q));
    EXPECT_EQ(z.layer, 3);
    EXPECT_EQ(z.bottom, 6);
    EXPECT_NEAR(zone_flow_sum(wp, z, Q), Q, 1e-15);
    // Mid-depth the same flow and stratification end the zone 1.5 m below the structure.
    TestColumn mid;
    stratify(mid, 11, 90.5, N0);
    const auto zm = wp.withdrawal_zone(Kind::Outlet, mid.c, sink(90.5, 2, 21, Q));
    EXPECT_EQ(zm.bottom, 13);
}

TEST(WithdrawalProfile, OutletLowerDensityScaleIsFlooredTheLateralIsNot) {
    // Densities 2^-36 kg/m^3 apart from layer to layer and a tiny flow: the zone is the
    // structure's layer and its two neighbours, and its density scale is 2^-36 = 1.46e-11 on both
    // sides. The lateral entry uses that scale, so the neighbours get no weight; the outlet's
    // lower difference is floored at 1e-10, so they keep most of their face area.
    TestColumn t;
    for (int K = 1; K <= TestColumn::LAYERS; ++K)
        t.rho(K) = 1000.0 + (K - 11) * std::ldexp(1.0, -36);
    WithdrawalProfile wp;
    wp.allocate(TestColumn::LAYERS);
    const auto s = sink(90.5, 2, 21, 1e-12);
    const auto zl = wp.withdrawal_zone(Kind::Lateral, t.c, s);
    EXPECT_EQ(zl.top, 10);
    EXPECT_EQ(zl.bottom, 12);
    EXPECT_EQ(wp.weights()(10), 0.0);
    EXPECT_EQ(wp.weights()(12), 0.0);
    EXPECT_EQ(wp.weights()(11), 50.0);
    const auto zo = wp.withdrawal_zone(Kind::Outlet, t.c, s);
    EXPECT_EQ(zo.top, 10);
    EXPECT_EQ(zo.bottom, 12);
    const double x = std::ldexp(1.0, -36) / 1e-10;
    EXPECT_NEAR(wp.weights()(10), (1 - x * x) * 50.0, 1e-9);
    EXPECT_NEAR(wp.weights()(12), (1 - x * x) * 50.0, 1e-9);
}

TEST(WithdrawalProfile, StructuresOutsideTheColumnKeepTheirFlow) {
    struct Case {
        const char* what;
        double elevation;
        int top, bottom;
        int KT, KB;
        int layer;  // the layer the withdrawal draws at
        int zone_top, zone_bottom;
    };
    const Case cases[] = {
        {"above the surface", 105.0, 2, 21, 2, 21, 2, 2, 21},
        {"below the bottom", 70.0, 2, 21, 2, 21, 21, 2, 21},
        {"at the bottom of the column", 81.0, 2, 21, 2, 21, 21, 2, 21},
        {"bottom limit above its layer", 90.5, 2, 5, 2, 21, 2, 2, 5},
        {"single active layer", 99.5, 2, 21, 2, 2, 2, 2, 2},
        {"single layer, structure below it", 50.0, 2, 21, 2, 2, 2, 2, 2},
        {"crossed limits: empty zone", 90.5, 10, 5, 2, 21, 2, 2, 2},
        {"top limit below the structure", 95.5, 15, 21, 2, 9, 6, 6, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Kind kind : {Kind::Outlet, Kind::Lateral}) {
            TestColumn t(c.KT, c.KB);  // homogeneous: the zone reaches its limits
            WithdrawalProfile wp;
            wp.allocate(TestColumn::LAYERS);
            const auto z = wp.withdrawal_zone(kind, t.c, sink(c.elevation, c.top, c.bottom, 7.0));
            EXPECT_EQ(z.layer, c.layer);
            EXPECT_EQ(z.top, c.zone_top);
            EXPECT_EQ(z.bottom, c.zone_bottom);
            EXPECT_NEAR(zone_flow_sum(wp, z, 7.0), 7.0, 1e-13);
            for (int K = 1; K <= TestColumn::LAYERS; ++K) {
                EXPECT_TRUE(std::isfinite(wp.weights()(K)));
                if (K < z.top || K > z.bottom) {
                    EXPECT_EQ(wp.weights()(K), 0.0) << K;
                }
            }
        }
    }
}

TEST(WithdrawalProfile, ZoneWithoutFaceAreaDrawsFromTheStructureLayer) {
    TestColumn t;
    for (int K = 1; K <= TestColumn::LAYERS; ++K) t.area(K) = 0.0;
    t.c.surface_face_area = 0.0;
    WithdrawalProfile wp;
    wp.allocate(TestColumn::LAYERS);
    const auto z = wp.withdrawal_zone(Kind::Outlet, t.c, sink(90.5, 2, 21, 3.0));
    EXPECT_EQ(z.top, 11);
    EXPECT_EQ(z.bottom, 11);
    EXPECT_EQ(zone_flow_sum(wp, z, 3.0), 3.0);
}

TEST(WithdrawalProfile, LayerFlowsAlwaysAddUpToTheFlow) {
    // Random stable columns (density never decreasing downwards), random structures, limits and
    // flows: the layer flows are finite, not negative, lie within the column and add up to the
    // flow to rounding.
    std::mt19937 gen(20240607);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    WithdrawalProfile wp;
    wp.allocate(TestColumn::LAYERS);
    for (int trial = 0; trial < 3000; ++trial) {
        const int KT = 2 + static_cast<int>(unit(gen) * 8);
        const int KB = KT + static_cast<int>(unit(gen) * (21 - KT + 1));
        TestColumn t(KT, std::min(KB, 21));
        t.c.face_offset = unit(gen) < 0.5 ? 0.0 : 0.3 * unit(gen);
        t.c.surface = t.el(KT) - t.c.face_offset - 0.8 * unit(gen);
        const double T_top = 4.0 + 26.0 * unit(gen);
        double T = T_top, X = 0.0;
        for (int K = 1; K <= TestColumn::LAYERS; ++K) {
            if (unit(gen) < 0.5) T -= 3.0 * unit(gen) * unit(gen);  // cooling downwards...
            if (T < 4.0) T = 4.0;                                   // ...not below 4 degrees
            X += unit(gen) < 0.3 ? 5.0 * unit(gen) : 0.0;           // more solids downwards
            t.rho(K) = water_density(T, 0.0, X, false, false, true);
            t.area(K) = unit(gen) < 0.05 ? 0.0 : 5.0 + 200.0 * unit(gen);
        }
        t.c.surface_face_area = 5.0 + 200.0 * unit(gen);
        WithdrawalProfile::Sink s;
        s.elevation = 75.0 + 30.0 * unit(gen);
        s.top_layer = 1 + static_cast<int>(unit(gen) * 21);
        s.bottom_layer = 1 + static_cast<int>(unit(gen) * 21);
        s.flow = std::pow(10.0, -3.0 + 6.0 * unit(gen));
        s.point_sink = unit(gen) < 0.5;
        s.width = 1.0 + 50.0 * unit(gen);
        const Kind kind = unit(gen) < 0.5 ? Kind::Outlet : Kind::Lateral;
        const auto z = wp.withdrawal_zone(kind, t.c, s);
        SCOPED_TRACE(::testing::Message() << "trial " << trial);
        ASSERT_GE(z.top, t.c.KT);
        ASSERT_LE(z.bottom, t.c.KB);
        ASSERT_LE(z.top, z.bottom);
        double sum = 0.0;
        for (int K = 1; K <= TestColumn::LAYERS; ++K) {
            const double q = s.flow * wp.weights()(K) / z.weight_sum;
            ASSERT_TRUE(std::isfinite(q));
            ASSERT_GE(q, 0.0);
            if (K < z.top || K > z.bottom) {
                ASSERT_EQ(q, 0.0);
            }
            sum += q;
        }
        ASSERT_NEAR(sum, s.flow, 1e-12 * s.flow);
    }
}

// One water body, one branch over segments 2..4 of a grid of 12 layers of 1 m: the top of layer K
// lies at 20 - K m. Segment 2 is 7 layers deep (bottom layer 8), segment 4 10 layers (bottom 11).
struct ModelFixture : ::testing::Test {
    Model m;
    WithdrawalProfile wp;

    void SetUp() override {
        m.WB_COUNT = 1;
        m.BRANCH_COUNT = 1;
        m.SEGMENT_COUNT = 5;
        m.LAYER_COUNT = 12;
        m.MAX_STRUCT_PER_BRANCH = 2;
        m.WITHDRAWAL_COUNT = 2;
        m.allocate_state();
        wp.allocate(m);
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            m.SEGMENT_BOTTOM_LAYER(I) = I == 2 ? 8 : 11;
            m.SURFACE_FACE_AREA_OLD(I) = 8.0;
            m.SEGMENT_LENGTH(I) = 100.0;
            for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                m.LAYER_TOP_ELEVATION(K, I) = 20.0 - K;
                m.CELL_DENSITY(K, I) = 999.0;
                m.INTERFACE_AREA(K, I) = 10.0;
            }
        }
        m.BRANCH_SLOPE_COSINE(1) = 1.0;
        m.CURRENT_WB = 1;
        m.CURRENT_BRANCH = 1;
        m.CURRENT_LAST_SEGMENT = 4;
        m.CURRENT_SURFACE_LAYER = 2;
    }
};

struct OutletFixture : ::testing::Test {
    Model m;
    WithdrawalProfile wp;

    void SetUp() override {
        m.WB_COUNT = 1;
        m.BRANCH_COUNT = 1;
        m.SEGMENT_COUNT = 5;
        m.LAYER_COUNT = 12;
        m.MAX_STRUCT_PER_BRANCH = 2;
        m.allocate_state();
        wp.allocate(m);
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) {
            m.SEGMENT_BOTTOM_LAYER(I) = 11;
            m.SURFACE_FACE_AREA_OLD(I) = 8.0;
            m.SEGMENT_LENGTH(I) = 100.0;
            for (int K = 1; K <= m.LAYER_COUNT; ++K) {
                m.LAYER_TOP_ELEVATION(K, I) = 20.0 - K;
                m.CELL_DENSITY(K, I) = 999.0;
                m.INTERFACE_AREA(K, I) = 10.0;
                m.HORIZONTAL_VELOCITY(K, I) = 0.25;
            }
        }
        m.BRANCH_SLOPE_COSINE(1) = 1.0;
        m.CURRENT_WB = 1;
        m.CURRENT_BRANCH = 1;
        m.CURRENT_LAST_SEGMENT = 4;
        m.CURRENT_SURFACE_LAYER = 2;
        for (int j = 1; j <= 2; ++j) m.STRUCT_POINT_SINK(j, 1) = 1;
    }

    void structure(int j, double elevation, int top, int bottom, double flow) {
        m.STRUCT_ELEVATION(j, 1) = elevation;
        m.STRUCTURE_TOP_LAYER(j, 1) = top;
        m.STRUCTURE_BOTTOM_LAYER(j, 1) = bottom;
        m.QSTR(j, 1) = flow;
    }
};

TEST_F(OutletFixture, StructuresAddTheirLayerFlowsToTheBranchOutflow) {
    // Two structures of a homogeneous column: layers 2..5 and 7..9, shared by face areas.
    structure(1, 16.5, 2, 5, 4.0);
    structure(2, 11.5, 7, 9, 3.0);
    wp.outlet_withdrawal_profile(m, 1);
    const double top_area = 8.0 + 3 * 10.0;
    EXPECT_NEAR(m.STRUCT_LAYER_OUTFLOW(2), 4.0 * 8.0 / top_area, 1e-15);
    EXPECT_NEAR(m.STRUCT_LAYER_OUTFLOW(5), 4.0 * 10.0 / top_area, 1e-15);
    wp.outlet_withdrawal_profile(m, 2);
    double structure_sum = 0.0, branch_sum = 0.0;
    for (int K = 1; K <= m.LAYER_COUNT; ++K) {
        const bool in_second = K >= 7 && K <= 9;
        EXPECT_NEAR(m.STRUCT_LAYER_OUTFLOW(K), in_second ? 1.0 : 0.0, 1e-15)
            << K;  // the last one only
        structure_sum += m.STRUCT_LAYER_OUTFLOW(K);
        branch_sum += m.QOUT(K, 1);
    }
    EXPECT_NEAR(structure_sum, 3.0, 1e-15);
    EXPECT_NEAR(branch_sum, 7.0, 1e-14);
    EXPECT_NEAR(m.QOUT(3, 1), 4.0 * 10.0 / top_area, 1e-15);
    EXPECT_NEAR(m.QOUT(8, 1), 1.0, 1e-15);
}

TEST_F(OutletFixture, VelocitiesWithoutOutflowAreZeroedOnlyAfterTheLastStructureSlot) {
    structure(1, 16.5, 2, 5, 4.0);
    wp.outlet_withdrawal_profile(m, 1);  // slot 1 of 2: no velocity touched
    for (int K = 1; K <= m.LAYER_COUNT; ++K) EXPECT_EQ(m.HORIZONTAL_VELOCITY(K, 4), 0.25);
    structure(2, 11.5, 7, 9, 3.0);
    wp.outlet_withdrawal_profile(m, 2);  // slot MAX_STRUCT_PER_BRANCH
    for (int K = 1; K <= m.LAYER_COUNT; ++K) {
        const bool drawn = (K >= 2 && K <= 5) || (K >= 7 && K <= 9);
        EXPECT_EQ(m.HORIZONTAL_VELOCITY(K, 4), drawn ? 0.25 : 0.0) << K;
        EXPECT_EQ(m.HORIZONTAL_VELOCITY(K, 3), 0.25);  // other segments untouched
    }
}

TEST_F(OutletFixture, OutletDrawsAtTheDownstreamFaceOfASlopedBranch) {
    // The face lies 0.5 x 100 m x 0.01 = 0.5 m below the segment centre, so a structure at 14.8 m
    // is in layer 4 at the face (top 15.5 m, bottom 14.5 m), where it would be in layer 5 at the
    // centre. With a top limit below the structure the zone starts at the structure's layer.
    structure(1, 14.8, 11, 11, 2.0);
    wp.outlet_withdrawal_profile(m, 1);
    EXPECT_GT(m.STRUCT_LAYER_OUTFLOW(5), 0.0);
    EXPECT_EQ(m.STRUCT_LAYER_OUTFLOW(4), 0.0);
    m.BRANCH_SLOPE_SINE(1) = 0.01;
    m.QOUT.fill(0.0);
    wp.outlet_withdrawal_profile(m, 1);
    EXPECT_GT(m.STRUCT_LAYER_OUTFLOW(4), 0.0);
    double sum = 0.0;
    for (int K = 1; K <= m.LAYER_COUNT; ++K) sum += m.STRUCT_LAYER_OUTFLOW(K);
    EXPECT_NEAR(sum, 2.0, 1e-15);
}

TEST_F(ModelFixture, LateralWithdrawalFillsItsColumnAndZone) {
    // Item 2 at segment 2 (bottom layer 8, shallower than the branch's last segment): a
    // homogeneous column shares the flow by face areas from layer 2 down to the segment's own
    // bottom layer, never below it.
    m.CURRENT_SEGMENT = 2;
    m.OUTFLOW_ITEM_ELEVATION(2) = 15.5;
    m.OUTFLOW_ITEM_TOP_LAYER(2) = 2;
    m.OUTFLOW_ITEM_BOT_LAYER(2) = 11;
    m.QWD(2) = 5.3;
    for (int K = 1; K <= m.LAYER_COUNT; ++K) {
        m.QSW(K, 2) = 99.0;  // left from an earlier step: cleared
        m.QSW(K, 1) = 7.0;   // another item's column: untouched
    }
    wp.lateral_withdrawal_profile(m, 2);
    EXPECT_EQ(m.OUTFLOW_ZONE_TOP(2), 2);
    EXPECT_EQ(m.OUTFLOW_ZONE_BOTTOM(2), 8);
    const double total_area = 8.0 + 6 * 10.0;
    double sum = 0.0;
    for (int K = 1; K <= m.LAYER_COUNT; ++K) {
        const double A = K == 2 ? 8.0 : (K >= 3 && K <= 8 ? 10.0 : 0.0);
        EXPECT_NEAR(m.QSW(K, 2), 5.3 * A / total_area, 1e-14) << K;
        EXPECT_EQ(m.QSW(K, 1), 7.0);
        sum += m.QSW(K, 2);
    }
    EXPECT_NEAR(sum, 5.3, 1e-14);
}

}  // namespace
}  // namespace kx
