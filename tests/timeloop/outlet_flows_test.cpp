#include "timeloop/outlet_flows.hpp"

#include <gtest/gtest.h>

#include "timeloop/structure_flows_fixture.hpp"

namespace kx {
namespace {

using test::Channel;

// Three branches in one water body; branches 1 and 2 may feed branch 3 through their outlets.
struct Outlets : Channel {
    Outlets() : Channel(counts()) {
        m.ACTIVE_CONSTITUENT_COUNT = 1;
        m.ACTIVE_CONST_LIST(1) = 1;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
            for (int K = 2; K <= test::CHANNEL_KB; ++K) {
                set_temperature(K, I, 26.0 - K);  // warm on top, stably stratified
                m.CONSTITUENT_CONC(K, I, 1) = 10.0 * K;
            }
    }
    static test::SmallCounts counts() {
        test::SmallCounts c;
        c.branches = 3;
        c.segments = 17;
        return c;
    }
    void outlet(int jb, int JS, double Q, double elevation) {
        m.BRANCH_STRUCT_COUNT(jb) = std::max(m.BRANCH_STRUCT_COUNT(jb), JS);
        m.QSTR(JS, jb) = Q;
        m.STRUCT_ELEVATION(JS, jb) = elevation;
        m.STRUCTURE_TOP_LAYER(JS, jb) = 2;
        m.STRUCTURE_BOTTOM_LAYER(JS, jb) = test::CHANNEL_KB;
        m.STRUCT_POINT_SINK(JS, jb) = 1;
    }
    double qout_sum(int jb) const {
        double s = 0.0;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) s += m.QOUT(K, jb);
        return s;
    }
    // Flow-weighted temperature and concentration of branch jb's QOUT at segment I.
    std::pair<double, double> mixed(int jb, int I) const {
        double q = 0.0, t = 0.0, c = 0.0;
        for (int K = 1; K <= m.LAYER_COUNT; ++K) {
            q += m.QOUT(K, jb);
            t += m.QOUT(K, jb) * m.TEMPERATURE(K, I);
            c += m.QOUT(K, jb) * m.CONSTITUENT_CONC(K, I, 1);
        }
        return {t / q, c / q};
    }
};

TEST(OutletWithdrawalFlows, LayerFlowsAddUpAndTheOutflowIsFlowWeighted) {
    Outlets t;
    t.outlet(1, 1, 3.0, 98.5);
    t.outlet(1, 2, 1.5, 95.5);
    t.m.BRANCH_OUTFLOW_TEMP(2) = 7.0;  // branch 2 has no outlet: it keeps its last value
    outlet_withdrawal_flows(t.m, *t.components);
    EXPECT_NEAR(t.qout_sum(1), 4.5, 1e-12);
    EXPECT_NEAR(t.m.BRANCH_TOTAL_OUTFLOW(1), 4.5, 1e-12);
    const auto [T, C] = t.mixed(1, 5);
    EXPECT_NEAR(t.m.BRANCH_OUTFLOW_TEMP(1), T, 1e-12);
    EXPECT_NEAR(t.m.BRANCH_OUTFLOW_CONC(1, 1), C, 1e-12);
    EXPECT_GT(T, 19.0);  // the upper outlet carries more flow from the warm layers
    EXPECT_LT(T, 24.0);
    EXPECT_DOUBLE_EQ(t.qout_sum(2), 0.0);
    EXPECT_DOUBLE_EQ(t.m.BRANCH_TOTAL_OUTFLOW(2), 0.0);
    EXPECT_DOUBLE_EQ(t.m.BRANCH_OUTFLOW_TEMP(2), 7.0);
}

// Every branch of the water body gets its outflow, the last one (the dam's) too, and each from
// its own last segment.
TEST(OutletWithdrawalFlows, EveryBranchUpToTheLastGetsItsOutflow) {
    Outlets t;
    t.outlet(3, 1, 2.5, 97.0);
    t.outlet(1, 1, 1.0, 98.5);
    for (int K = 1; K <= t.m.LAYER_COUNT; ++K) t.m.QOUT(K, 3) = 9.0;  // last step's values
    outlet_withdrawal_flows(t.m, *t.components);
    EXPECT_NEAR(t.qout_sum(3), 2.5, 1e-12);
    EXPECT_NEAR(t.m.BRANCH_TOTAL_OUTFLOW(3), 2.5, 1e-12);
    EXPECT_NEAR(t.qout_sum(1), 1.0, 1e-12);
    const auto [T, C] = t.mixed(3, t.m.BRANCH_DOWN_SEGMENT(3));
    EXPECT_NEAR(t.m.BRANCH_OUTFLOW_TEMP(3), T, 1e-12);
    EXPECT_NEAR(t.m.BRANCH_OUTFLOW_CONC(1, 3), C, 1e-12);
}

TEST(OutletWithdrawalFlows, ZeroFlowLeavesTheLayersUntouched) {
    Outlets t;
    t.outlet(1, 1, 0.0, 98.5);
    t.m.BRANCH_OUTFLOW_TEMP(1) = 7.0;
    t.m.STRUCT_LAYER_OUTFLOW(3) = 0.25;
    outlet_withdrawal_flows(t.m, *t.components);
    EXPECT_DOUBLE_EQ(t.qout_sum(1), 0.0);
    EXPECT_DOUBLE_EQ(t.m.STRUCT_LAYER_OUTFLOW(3), 0.25);
    EXPECT_DOUBLE_EQ(t.m.BRANCH_OUTFLOW_TEMP(1), 7.0);
}

TEST(OutletWithdrawalFlows, TwoFeedingBranchesMixInFlowProportion) {
    Outlets t;
    t.outlet(1, 1, 3.0, 98.5);
    t.outlet(2, 1, 1.0, 95.5);
    for (int K = 2; K <= test::CHANNEL_KB; ++K) t.set_temperature(K, 10, 5.0);
    t.m.OUTFLOW_RECEIVING_BRANCH(1) = 3;
    t.m.OUTFLOW_RECEIVING_BRANCH(2) = 3;
    outlet_withdrawal_flows(t.m, *t.components);
    EXPECT_NEAR(t.m.RECEIVED_INFLOW(3), 4.0, 1e-12);
    const double T1 = t.m.BRANCH_OUTFLOW_TEMP(1);
    EXPECT_DOUBLE_EQ(t.m.BRANCH_OUTFLOW_TEMP(2), 5.0);
    EXPECT_NEAR(t.m.RECEIVED_INFLOW_TEMP(3), (3.0 * T1 + 1.0 * 5.0) / 4.0, 1e-12);
    EXPECT_NEAR(t.m.RECEIVED_INFLOW_CONC(1, 3),
                (3.0 * t.m.BRANCH_OUTFLOW_CONC(1, 1) + 1.0 * t.m.BRANCH_OUTFLOW_CONC(1, 2)) / 4.0,
                1e-12);
}

TEST(OutletWithdrawalFlows, LinkPassesThePreviousOutflowForwardAndReversesBackwards) {
    // The link from branch 1 to branch 2: with a positive flow the target's inflow takes the
    // source's outflow temperature of the previous pass.
    Outlets t;
    t.m.LINK_SOURCE_BRANCH = 1;
    t.m.LINK_TARGET_BRANCH = 2;
    t.m.LINK_TARGET_WB = 1;
    t.m.LINK_SOURCE_TOP_LAYER = 2;
    t.m.LINK_SOURCE_BOT_LAYER = 5;
    t.m.LINK_TARGET_TOP_LAYER = 4;
    t.m.LINK_TARGET_BOT_LAYER = 5;
    t.outlet(1, 1, 2.0, 97.5);
    t.m.BRANCH_OUTFLOW_TEMP(1) = 11.0;
    outlet_withdrawal_flows(t.m, *t.components);
    EXPECT_DOUBLE_EQ(t.m.TIN(2), 11.0);
    EXPECT_TRUE(t.m.BRANCH_UP_LINK_INFLOW(2));
    EXPECT_FALSE(t.m.BRANCH_UP_LINK_OUTFLOW(2));
    EXPECT_FALSE(t.m.BRANCH_STRUCT_INFLOW(1));

    // Backwards, the flow is spread evenly over the source layers 2..5 and comes in at the mean
    // temperature of the target's upstream layers 4..5 (22 and 21 degrees).
    t.m.QSTR(1, 1) = -2.0;
    outlet_withdrawal_flows(t.m, *t.components);
    for (int K = 2; K <= 5; ++K) EXPECT_DOUBLE_EQ(t.m.QOUT(K, 1), -0.5) << K;
    EXPECT_DOUBLE_EQ(t.m.QOUT(6, 1), 0.0);
    EXPECT_NEAR(t.m.BRANCH_TOTAL_OUTFLOW(1), -2.0, 1e-12);
    EXPECT_TRUE(t.m.BRANCH_STRUCT_INFLOW(1));
    EXPECT_TRUE(t.m.BRANCH_UP_LINK_OUTFLOW(2));
    EXPECT_FALSE(t.m.BRANCH_UP_LINK_INFLOW(2));
    EXPECT_EQ(t.m.BRANCH_UP_LINK_TOP_LAYER(2), 4);
    EXPECT_EQ(t.m.BRANCH_UP_LINK_BOT_LAYER(2), 5);
    EXPECT_NEAR(t.m.STRUCT_INFLOW_TEMP(1), 21.5, 1e-12);
    EXPECT_NEAR(t.m.TIN(2), 21.5, 1e-12);
    EXPECT_NEAR(t.m.STRUCT_INFLOW_CONC(1, 1), 45.0, 1e-12);
    // The branch's outflow values come from its QOUT alone: the mean of layers 2..5 of segment 5.
    EXPECT_NEAR(t.m.BRANCH_OUTFLOW_TEMP(1), 22.5, 1e-12);
}

}  // namespace
}  // namespace kx
