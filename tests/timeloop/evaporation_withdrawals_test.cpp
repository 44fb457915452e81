#include "timeloop/evaporation_withdrawals.hpp"

#include <gtest/gtest.h>

#include "timeloop/structure_flows_fixture.hpp"

namespace kx {
namespace {

using test::Channel;

// The weather of water body 1 over the channel; a surface cell 10 m wide and 100 m long.
struct Weather : Channel {
    explicit Weather(test::SmallCounts c = {}) : Channel(c) {
        m.EVAPORATION_ON(1) = 1;
        m.EVAP_DEFAULT_WIND_FUNC(1) = 1;
        m.WIND_HEIGHT(1) = 2.0;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) m.WIND_SHELTERING(I) = 1.0;
    }
    void weather(double Ts, double Td, double Ta, double wind) {
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) set_temperature(2, I, Ts);
        m.TDEW(1) = Td;
        m.TAIR(1) = Ta;
        m.WIND_SPEED(1) = wind;
    }
};

TEST(Evaporation, WorkedCasesOfBothWindFunctions) {
    // Values of E = FW (0.0012 TM^2 + 0.015 TM + 0.35) (Ts - Td) B L / 2.45e9 worked by hand
    // from the formula's constants; the first has FW = 14.96943 (U2 = 3 m/s at 2 m).
    struct Case {
        double Ts, Td, Ta, wind, sheltering, height;
        bool builtin;
        double evaporation;
        const char* what;
    } cases[] = {
        {20, 10, 25, 3, 1.0, 2.0, true, 5.162887180580459e-05, "built-in, wind measured at 2 m"},
        {20, 10, 25, 4, 0.5, 10.0, true, 2.7590167824913158e-05, "sheltered wind measured at 10 m"},
        {20, 10, 15, 0, 1.0, 2.0, true, 2.281072832192308e-05, "calm: free convection alone"},
        {-2, -5, -3, 2, 1.0, 2.0, true, 4.681946935622699e-06,
         "below freezing: pressures over ice"},
        {20, 10, 25, 3, 1.0, 2.0, false, 4.600938775510204e-05, "own function 9.2 + 0.46 U2^2"},
    };
    for (const Case& c : cases) {
        Weather t;
        t.weather(c.Ts, c.Td, c.Ta, c.wind);
        t.m.WIND_SHELTERING(3) = c.sheltering;
        t.m.WIND_HEIGHT(1) = c.height;
        t.m.EVAP_DEFAULT_WIND_FUNC(1) = c.builtin;
        t.m.EVAP_WIND_CONST(1) = 9.2;
        t.m.EVAP_WIND_COEF(1) = 0.46;
        t.m.EVAP_WIND_EXP(1) = 2.0;
        EXPECT_NEAR(raw_evaporation(t.m, 1, 3), c.evaporation, 1e-15) << c.what;
    }
}

TEST(Evaporation, TakenFromTheSurfaceCellNeverNegativeAndNoneUnderIce) {
    Weather t;
    t.weather(20, 10, 25, 3);
    t.m.SEGMENT_ICE_COVERED(4) = 1;
    t.set_temperature(2, 5, 5.0);  // colder than the dew point
    surface_and_lateral_sources(t.m, *t.components);
    const double E = 5.162887180580459e-05;
    EXPECT_NEAR(t.m.SEGMENT_EVAPORATION(2), E, 1e-15);
    EXPECT_NEAR(t.m.CELL_VOLUME_SOURCE(2, 3), -E, 1e-15);
    EXPECT_DOUBLE_EQ(t.m.SEGMENT_EVAPORATION(4), 0.0);
    EXPECT_DOUBLE_EQ(t.m.SEGMENT_EVAPORATION(5), 0.0);
    EXPECT_NEAR(t.m.BRANCH_EVAPORATION(1), 2.0 * E, 1e-15);
    EXPECT_NEAR(t.m.BRANCH_EVAPORATION(2), 4.0 * E, 1e-15);
    EXPECT_NEAR(t.total_volume_source(), -6.0 * E, 1e-15);
}

// Along a branch, a segment whose virtual-temperature difference is held at the forced-convection
// floor may share the cube root of the segment before; each segment's evaporation is still its
// own, bit for bit, whether the floor repeats, changes with the wind sheltering, or gives way to
// a warm surface and comes back.
TEST(Evaporation, EverySegmentHasItsOwnWindFunctionAlongTheBranch) {
    Weather t;
    t.weather(10, 5, 25, 3);  // a surface colder than the air: the floor holds
    const double sheltering[] = {1.0, 1.0, 0.5, 0.5, 1.0, 1.0, 0.8, 1.0};
    const double surface[] = {10, 10, 10, 30, 10, 31, 30, 10};
    for (int I = 2; I < t.m.SEGMENT_COUNT && I - 2 < 8; ++I) {
        t.m.WIND_SHELTERING(I) = sheltering[I - 2];
        t.set_temperature(2, I, surface[I - 2]);
    }
    surface_and_lateral_sources(t.m, *t.components);
    int compared = 0;
    for (int jb = 1; jb <= t.m.BRANCH_COUNT; ++jb)
        for (int I = t.m.BRANCH_UP_SEGMENT(jb); I <= t.m.BRANCH_DOWN_SEGMENT(jb); ++I) {
            EXPECT_EQ(t.m.SEGMENT_EVAPORATION(I), raw_evaporation(t.m, 1, I)) << I;
            compared += t.m.SEGMENT_EVAPORATION(I) > 0.0;
        }
    EXPECT_GE(compared, 6);
}

TEST(SurfaceSources, PrecipitationAndDistributedTributaryShareBySurfaceArea) {
    // Segment 9 is twice as wide at the surface: it receives twice the rain and twice the share
    // of the distributed tributary.
    Weather t;
    t.m.EVAPORATION_ON(1) = 0;
    t.m.PRECIPITATION_ON(1) = 1;
    t.m.PRECIP_RATE(2) = 1e-6;
    t.m.BRANCH_DIST_TRIB_ON(2) = 1;
    t.m.QDTR(2) = 5.0;
    t.m.CELL_WIDTH(2, 9) = 20.0;
    surface_and_lateral_sources(t.m, *t.components);
    EXPECT_NEAR(t.m.PR(8), 1e-3, 1e-15);
    EXPECT_NEAR(t.m.PR(9), 2e-3, 1e-15);
    EXPECT_NEAR(t.m.BRANCH_PRECIPITATION(2), 5e-3, 1e-15);
    EXPECT_NEAR(t.m.DIST_TRIB_INFLOW(8), 1.0, 1e-12);
    EXPECT_NEAR(t.m.DIST_TRIB_INFLOW(9), 2.0, 1e-12);
    EXPECT_NEAR(t.m.CELL_VOLUME_SOURCE(2, 9), 2.002, 1e-12);
    EXPECT_NEAR(t.total_volume_source(), 5.0 + 5e-3, 1e-12);
}

TEST(LateralSources, WithdrawalLayersAddUpToTheWithdrawal) {
    test::SmallCounts c;
    c.withdrawals = 2;
    Weather t(c);
    t.m.EVAPORATION_ON(1) = 0;
    t.m.OUTFLOW_ITEMS_PRESENT = true;
    for (int K = 2; K <= test::CHANNEL_KB; ++K) t.set_temperature(K, 8, 26.0 - K);
    const int segment[] = {3, 6};  // the second lies above branch 2's first segment: drawn at 7
    const int branch[] = {1, 2};
    for (int j = 1; j <= 2; ++j) {
        t.m.QWD(j) = 1.5 * j;
        t.m.OUTFLOW_ITEM_SEGMENT(j) = segment[j - 1];
        t.m.OUTFLOW_ITEM_BRANCH(j) = branch[j - 1];
        t.m.OUTFLOW_ITEM_ELEVATION(j) = 96.5;
        t.m.OUTFLOW_ITEM_TOP_LAYER(j) = 2;
        t.m.OUTFLOW_ITEM_BOT_LAYER(j) = test::CHANNEL_KB;
    }
    surface_and_lateral_sources(t.m, *t.components);
    EXPECT_NEAR(t.segment_volume_source(3), -1.5, 1e-12);
    EXPECT_NEAR(t.segment_volume_source(7), -3.0, 1e-12);
    EXPECT_DOUBLE_EQ(t.segment_volume_source(6), 0.0);
}

TEST(LateralSources, InternalHeadVolumesMoveToTheJoinedSegmentOneStepLater) {
    // Branch 2's upstream head joins segment 4 of branch 1, branch 1's downstream head joins
    // segment 9 of branch 2; the volumes of the last step leave and enter at the rate of this one.
    Weather t;
    t.m.EVAPORATION_ON(1) = 0;
    t.m.DLT = 60.0;
    t.m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    t.m.BRANCH_UP_HEAD_BRANCH(2) = 1;
    t.m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
    t.m.BRANCH_DN_INTERNAL_HEAD(1) = 1;
    t.m.BRANCH_DN_HEAD_BRANCH(1) = 2;
    t.m.BRANCH_DOWN_JOIN_SEGMENT(1) = 9;
    t.m.BRANCH_DOWN_JOIN_WORK(1) = 9;
    for (int K = 2; K <= test::CHANNEL_KB; ++K) {
        t.m.UP_HEAD_FLOW(K, 2) = 120.0;
        t.m.DOWN_HEAD_FLOW(K, 1) = 30.0;
    }
    surface_and_lateral_sources(t.m, *t.components);
    for (int K = 2; K <= test::CHANNEL_KB; ++K) {
        EXPECT_DOUBLE_EQ(t.m.CELL_VOLUME_SOURCE(K, 4), -2.0) << K;
        EXPECT_DOUBLE_EQ(t.m.CELL_VOLUME_SOURCE(K, 9), 0.5) << K;
    }

    // Joined end to end, the branches exchange nothing here.
    Weather e;
    e.m.EVAPORATION_ON(1) = 0;
    e.m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    e.m.BRANCH_UP_HEAD_BRANCH(2) = 1;
    e.m.BRANCH_UP_JOIN_SEGMENT(2) = 5;
    e.m.BRANCH_DOWN_JOIN_SEGMENT(1) = 7;
    e.m.BRANCH_DN_INTERNAL_HEAD(1) = 1;
    e.m.BRANCH_DN_HEAD_BRANCH(1) = 2;
    for (int K = 2; K <= test::CHANNEL_KB; ++K) {
        e.m.UP_HEAD_FLOW(K, 2) = 120.0;
        e.m.DOWN_HEAD_FLOW(K, 1) = 30.0;
    }
    surface_and_lateral_sources(e.m, *e.components);
    EXPECT_DOUBLE_EQ(e.total_volume_source(), 0.0);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(LateralSources, HeadVolumesReachAJoinedSegmentInAnotherWaterBody) {
    // Branch 2 forms water body 2; its upstream head joins segment 4 of branch 1 in water body 1,
    // its downstream head segment 3. Over identical layers the coupling moves the whole volume.
    test::SmallCounts c;
    c.water_bodies = 2;
    Weather t(c);
    t.m.WB_FIRST_BRANCH(1) = t.m.WB_LAST_BRANCH(1) = 1;
    t.m.WB_FIRST_BRANCH(2) = t.m.WB_LAST_BRANCH(2) = 2;
    t.m.EVAPORATION_ON(1) = 0;
    t.m.DLT = 60.0;
    t.m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    t.m.BRANCH_UP_HEAD_BRANCH(2) = 1;
    t.m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
    t.m.BRANCH_DN_INTERNAL_HEAD(2) = 1;
    t.m.BRANCH_DN_HEAD_BRANCH(2) = 1;
    t.m.BRANCH_DOWN_JOIN_SEGMENT(2) = 3;
    t.m.BRANCH_DOWN_JOIN_WORK(2) = 3;
    for (int K = 2; K <= test::CHANNEL_KB; ++K) {
        t.m.UP_HEAD_FLOW(K, 2) = 120.0;
        t.m.DOWN_HEAD_FLOW(K, 2) = 30.0;
    }
    surface_and_lateral_sources(t.m, *t.components);
    EXPECT_NEAR(t.segment_volume_source(4), -6 * 2.0, 1e-12);
    EXPECT_NEAR(t.segment_volume_source(3), 6 * 0.5, 1e-12);
    EXPECT_NEAR(t.total_volume_source(), -9.0, 1e-12);
}

}  // namespace
}  // namespace kx
