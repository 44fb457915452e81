#include "timeloop/structure_flows.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "kinetics/rate_multipliers.hpp"
#include "timeloop/evaporation_withdrawals.hpp"
#include "timeloop/outlet_flows.hpp"
#include "timeloop/structure_flows_fixture.hpp"

namespace kx {
namespace {

using test::Channel;

// One structure of each kind; which ones exist is switched per test. Every structure joins
// segment 3 (branch 1) to segment 8 (branch 2) by default, drawing from the side at 97.5 m
// within layers 2..7.
struct Structures : Channel {
    StructureFlows flows;

    Structures() : Channel(counts()) {
        for (int j = 1; j <= 1; ++j) {
            m.PUMP_UPSTREAM_SEGMENT(j) = m.PIPE_UPSTREAM_SEGMENT(j) = m.SPILLWAY_UPSTREAM_SEG(j) =
                m.GATE_UPSTREAM_SEGMENT(j) = 3;
            m.PUMP_DOWNSTREAM_SEGMENT(j) = m.PIPE_DOWNSTREAM_SEGMENT(j) =
                m.SPILLWAY_DOWNSTREAM_SEG(j) = m.GATE_DOWNSTREAM_SEGMENT(j) = 8;
            m.PUMP_UP_BRANCH(j) = m.PIPE_UP_BRANCH(j) = m.SPILLWAY_UP_BRANCH(j) =
                m.GATE_UP_BRANCH(j) = 1;
            m.PUMP_DOWN_BRANCH(j) = m.PIPE_DOWN_BRANCH(j) = m.SPILLWAY_DOWN_BRANCH(j) =
                m.GATE_DOWN_BRANCH(j) = 2;
            m.PUMP_UP_WB(j) = m.PIPE_UP_WB(j) = m.SPILLWAY_UP_WB(j) = m.GATE_UP_WB(j) = 1;
            m.PUMP_DOWN_WB(j) = m.PIPE_DOWN_WB(j) = m.SPILLWAY_DOWN_WB(j) = m.GATE_DOWN_WB(j) = 1;
            m.PUMP_IS_LATERAL(j) = m.PIPE_IS_LATERAL(j) = m.SPILLWAY_IS_LATERAL(j) =
                m.GATE_IS_LATERAL(j) = 1;
            m.PUMP_INTAKE_ELEV(j) = m.PIPE_UP_INVERT_ELEV(j) = m.PIPE_DOWN_INVERT_ELEV(j) = 97.5;
            m.SPILLWAY_CREST_ELEV(j) = m.GATE_CREST_ELEV(j) = 97.5;
            m.PUMP_TOP_LAYER(j) = m.PIPE_UP_TOP_LAYER(j) = m.PIPE_DOWN_TOP_LAYER(j) =
                m.SPILLWAY_UP_TOP_LAYER(j) = m.SPILLWAY_DOWN_TOP_LAYER(j) = m.GATE_UP_TOP_LAYER(j) =
                    m.GATE_DOWN_TOP_LAYER(j) = 2;
            m.PUMP_BOT_LAYER(j) = m.PIPE_UP_BOT_LAYER(j) = m.PIPE_DOWN_BOT_LAYER(j) =
                m.SPILLWAY_UP_BOT_LAYER(j) = m.SPILLWAY_DOWN_BOT_LAYER(j) = m.GATE_UP_BOT_LAYER(j) =
                    m.GATE_DOWN_BOT_LAYER(j) = 7;
        }
        m.PIPE_DIAMETER(1) = 1.0;
        m.PIPE_LENGTH(1) = 30.0;
        m.PIPE_CARD_REAL5(1) = 0.013;  // Manning's n
        m.PIPE_CARD_REAL6(1) = 1.5;    // minor losses
        m.PUMP_START_DAY(1) = 10.0;
        m.PUMP_END_DAY(1) = 20.0;
        m.PUMP_ON_ELEV(1) = 99.5;
        m.PUMP_OFF_ELEV(1) = 99.0;
        m.PUMP_FLOW(1) = 2.0;
        m.JDAY = 15.0;
        m.SPILLWAY_FREE_COEF(1) = 4.0;
        m.SPILLWAY_FREE_EXP(1) = 1.5;
        m.GATE_FREE_COEF(1) = 3.0;
        m.GATE_FREE_HEAD_EXP(1) = 0.5;
        m.GATE_FREE_OPEN_EXP(1) = 1.0;
        m.GATE_OPENING(1) = 0.5;
        m.Z(3) = -0.5;  // headwater 100.5 m over tailwater 100 m: every structure flows from 3 to 8
        set_surface_cell(3);
        for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb)
            m.BRANCH_DN_FLOW_BC(jb) = m.BRANCH_UP_FLOW_BC(jb) = 1;
    }
    static test::SmallCounts counts() {
        test::SmallCounts c;
        c.pumps = c.pipes = c.spillways = c.gates = 1;
        return c;
    }
    // The gate alone, not lateral, from the last segment of branch 1 (5, its head 0.5 m up) to
    // the first segment of branch 2 (7).
    void gate_at_branch_end() {
        only(StructureFlows::GATE);
        m.GATE_UPSTREAM_SEGMENT(1) = 5;
        m.GATE_DOWNSTREAM_SEGMENT(1) = 7;
        m.GATE_IS_LATERAL(1) = 0;
        m.Z(3) = 0.0;
        m.Z(5) = -0.5;
        set_surface_cell(3);
        set_surface_cell(5);
    }
    void only(StructureFlows::Kind k) {
        m.PUMPS_PRESENT = k == StructureFlows::PUMP;
        m.PIPES_PRESENT = k == StructureFlows::PIPE;
        m.SPILLWAYS_PRESENT = k == StructureFlows::SPILLWAY;
        m.GATES_PRESENT = k == StructureFlows::GATE;
        m.INFLOW_ITEMS_PRESENT = m.OUTFLOW_ITEMS_PRESENT = true;
    }
    void run() {
        flows.prepare(m);
        flows.two_ended_structure_flows(m, *components, units);
    }
    // The flow each kind carries in the default set-up [m3 s-1].
    double expected_flow(StructureFlows::Kind k) const {
        switch (k) {
            case StructureFlows::PUMP:
                return 2.0;
            case StructureFlows::PIPE:
                return m.PIPE_FLOW(1);
            case StructureFlows::SPILLWAY:
                return 4.0 * std::pow(0.5, 1.5);
            case StructureFlows::GATE:
                return 3.0 * std::sqrt(0.5) * 0.5;
        }
        return 0.0;
    }
};

constexpr StructureFlows::Kind KINDS[] = {StructureFlows::PUMP, StructureFlows::PIPE,
                                          StructureFlows::SPILLWAY, StructureFlows::GATE};

TEST(TwoEndedStructures, SideDrawOffLayerFlowsAddUpToTheDeliveredFlow) {
    // Each kind drawing from the side of segment 3 and delivering into segment 8: the layer
    // withdrawals add up to the structure's flow, the delivered item carries that flow, and once
    // the inflow is placed the volume sources of the two ends cancel.
    for (auto k : KINDS) {
        Structures t;
        t.only(k);
        t.run();
        const double Q = t.expected_flow(k);
        ASSERT_GT(Q, 0.0) << k;
        ASSERT_EQ(t.m.OUTFLOW_ITEMS_IN_USE, 1) << k;
        ASSERT_EQ(t.m.INFLOW_ITEMS_IN_USE, 1) << k;
        EXPECT_NEAR(t.m.QWD(1), Q, 1e-12) << k;
        double drawn = 0.0;
        for (int K = t.m.OUTFLOW_ZONE_TOP(1); K <= t.m.OUTFLOW_ZONE_BOTTOM(1); ++K)
            drawn += t.m.QSW(K, 1);
        EXPECT_NEAR(drawn, Q, 1e-12) << k;
        EXPECT_NEAR(t.segment_volume_source(3), -Q, 1e-12) << k;
        EXPECT_NEAR(t.m.QTR(1), Q, 1e-12) << k;
        EXPECT_EQ(t.m.INFLOW_ITEM_SEGMENT(1), 8) << k;
        EXPECT_EQ(t.m.INFLOW_ITEM_BRANCH(1), 2) << k;
        EXPECT_DOUBLE_EQ(t.m.TTR(1), 20.0) << k;  // the temperature of the drawn water

        surface_and_lateral_sources(t.m, *t.components);
        EXPECT_NEAR(t.segment_volume_source(8), Q, 1e-12) << k;
        EXPECT_NEAR(t.total_volume_source(), 0.0, 1e-12) << k;
    }
}

TEST(TwoEndedStructures, ReverseFlowDrawsDownstreamAndDeliversUpstream) {
    // The tailwater above the headwater: the gate, spillway and pipe run backwards, drawing at
    // segment 8 and delivering into segment 3, with the reversed (positive) flow.
    for (auto k : {StructureFlows::PIPE, StructureFlows::SPILLWAY, StructureFlows::GATE}) {
        Structures t;
        t.only(k);
        t.m.Z(3) = 0.0;
        t.m.Z(8) = -0.5;  // headwater 100 m, tailwater 100.5 m
        t.set_surface_cell(3);
        t.set_surface_cell(8);
        t.m.SPILLWAY_SUBM_COEF(1) = 4.0;
        t.m.SPILLWAY_SUBM_EXP(1) = 0.5;
        t.m.GATE_SUBM_COEF(1) = 2.0;
        t.m.GATE_SUBM_HEAD_EXP(1) = 0.5;
        t.m.GATE_SUBM_OPEN_EXP(1) = 1.0;
        for (int K = 2; K <= test::CHANNEL_KB; ++K) t.set_temperature(K, 8, 12.0);
        t.run();
        const double q = k == StructureFlows::PIPE       ? -t.m.PIPE_FLOW(1)
                         : k == StructureFlows::SPILLWAY ? 4.0 * std::sqrt(0.5)
                                                         : 2.0 * std::sqrt(0.5) * 0.5;
        ASSERT_EQ(t.m.OUTFLOW_ITEMS_IN_USE, 1) << k;
        ASSERT_EQ(t.m.INFLOW_ITEMS_IN_USE, 1) << k;
        EXPECT_EQ(t.m.OUTFLOW_ITEM_SEGMENT(1), 8) << k;
        EXPECT_EQ(t.m.OUTFLOW_ITEM_BRANCH(1), 2) << k;
        EXPECT_EQ(t.m.INFLOW_ITEM_SEGMENT(1), 3) << k;
        EXPECT_EQ(t.m.INFLOW_ITEM_BRANCH(1), 1) << k;
        EXPECT_NEAR(t.m.QWD(1), q, 1e-12) << k;
        EXPECT_NEAR(t.m.QTR(1), q, 1e-12) << k;
        EXPECT_NEAR(t.segment_volume_source(8), -q, 1e-12) << k;
        EXPECT_DOUBLE_EQ(t.m.TTR(1), 12.0) << k;
        surface_and_lateral_sources(t.m, *t.components);
        EXPECT_NEAR(t.total_volume_source(), 0.0, 1e-12) << k;
    }
}

TEST(TwoEndedStructures, GateAtBranchEndFeedsTheReceivingBranch) {
    // A gate at the last segment of branch 1, not lateral, delivering to the first segment of
    // branch 2: it joins branch 1's outlets, its layer flows add up to its flow, and its water
    // reaches branch 2 as received inflow, mixed in flow proportion with what was there.
    Structures t;
    t.gate_at_branch_end();
    t.m.BRANCH_STRUCT_COUNT(1) = 1;  // one own outlet with its flow from the outflow file
    t.m.QSTR(1, 1) = 0.5;
    t.m.STRUCT_ELEVATION(1, 1) = 96.5;
    t.m.STRUCTURE_TOP_LAYER(1, 1) = 2;
    t.m.STRUCTURE_BOTTOM_LAYER(1, 1) = 7;
    t.m.STRUCT_POINT_SINK(1, 1) = 1;
    for (int K = 2; K <= test::CHANNEL_KB; ++K) t.set_temperature(K, 5, 10.0 + K);
    outlet_withdrawal_flows(t.m, *t.components);
    t.m.RECEIVED_INFLOW(2) = 1.0;  // water from elsewhere, at 30 degrees
    t.m.RECEIVED_INFLOW_TEMP(2) = 30.0;
    t.run();

    const double Q = 3.0 * std::sqrt(0.5) * 0.5;
    EXPECT_EQ(t.m.BRANCH_STRUCT_IN_USE(1), 2);
    EXPECT_DOUBLE_EQ(t.m.QSTR(2, 1), Q);
    EXPECT_EQ(t.m.OUTFLOW_ITEMS_IN_USE, 0);
    EXPECT_EQ(t.m.INFLOW_ITEMS_IN_USE, 0);
    double gate_layers = 0.0, gate_heat = 0.0, qout = 0.0;
    for (int K = 1; K <= t.m.LAYER_COUNT; ++K) {
        gate_layers += t.m.STRUCT_LAYER_OUTFLOW(K);
        gate_heat += t.m.STRUCT_LAYER_OUTFLOW(K) * t.m.TEMPERATURE(K, 5);
        qout += t.m.QOUT(K, 1);
    }
    EXPECT_NEAR(gate_layers, Q, 1e-12);
    EXPECT_NEAR(qout, Q + 0.5, 1e-12);
    EXPECT_NEAR(t.m.BRANCH_TOTAL_OUTFLOW(1), Q + 0.5, 1e-12);
    EXPECT_NEAR(t.m.RECEIVED_INFLOW(2), 1.0 + Q, 1e-12);
    EXPECT_NEAR(t.m.RECEIVED_INFLOW_TEMP(2), (30.0 + gate_heat) / (1.0 + Q), 1e-12);
    EXPECT_DOUBLE_EQ(t.total_volume_source(), 0.0);  // the outlet takes its water through QOUT
}

TEST(TwoEndedStructures, BranchOutflowWithAnAppendedGateCarriesTheFlowWeightedMass) {
    // The gate of the test above joins branch 1's own outlet: the branch's outflow concentration is
    // the mass of every layer's outflow over the total outflow, a profile that differs by layer.
    Structures t;
    t.gate_at_branch_end();
    t.m.BRANCH_STRUCT_COUNT(1) = 1;
    t.m.QSTR(1, 1) = 0.5;
    t.m.STRUCT_ELEVATION(1, 1) = 96.5;
    t.m.STRUCTURE_TOP_LAYER(1, 1) = 2;
    t.m.STRUCTURE_BOTTOM_LAYER(1, 1) = 7;
    t.m.STRUCT_POINT_SINK(1, 1) = 1;
    const int JC = t.m.DO_INDEX;
    t.m.ACTIVE_CONSTITUENT_COUNT = 1;
    t.m.ACTIVE_CONST_LIST(1) = JC;
    for (int K = 2; K <= test::CHANNEL_KB; ++K) {
        t.set_temperature(K, 5, 10.0 + K);
        t.m.CONSTITUENT_CONC(K, 5, JC) = 2.0 * K;
    }
    outlet_withdrawal_flows(t.m, *t.components);
    const double before = t.m.BRANCH_OUTFLOW_CONC(JC, 1);
    t.run();

    double mass = 0.0, total = 0.0;
    for (int K = 1; K <= t.m.LAYER_COUNT; ++K) {
        mass += t.m.QOUT(K, 1) * t.m.CONSTITUENT_CONC(K, 5, JC);
        total += t.m.QOUT(K, 1);
    }
    EXPECT_NEAR(total, 0.5 + 3.0 * std::sqrt(0.5) * 0.5, 1e-12);
    EXPECT_NEAR(t.m.BRANCH_OUTFLOW_CONC(JC, 1), mass / total, 1e-12);
    EXPECT_NE(t.m.BRANCH_OUTFLOW_CONC(JC, 1), before);  // the gate draws another profile
}

TEST(TwoEndedStructures, LateralGateToAReceivingBranchIsMergedWithoutAnInflowItem) {
    Structures t;
    t.only(StructureFlows::GATE);
    t.m.GATE_DOWNSTREAM_SEGMENT(1) = 7;
    t.run();
    const double Q = 3.0 * std::sqrt(0.5) * 0.5;
    EXPECT_EQ(t.m.OUTFLOW_ITEMS_IN_USE, 1);
    EXPECT_EQ(t.m.OUTFLOW_ITEM_TO_BRANCH(1), 1);
    EXPECT_EQ(t.m.INFLOW_ITEMS_IN_USE, 0);
    EXPECT_NEAR(t.m.RECEIVED_INFLOW(2), Q, 1e-12);
    EXPECT_NEAR(t.segment_volume_source(3), -Q, 1e-12);
}

TEST(TwoEndedStructures, OutletDeliveringIntoASegmentMakesAnInflowItem) {
    // At branch 1's end, delivering into segment 8 (not a branch head): an inflow item with the
    // branch's outflow temperature and the placement of the downstream card.
    Structures t;
    t.only(StructureFlows::PUMP);
    t.m.PUMP_UPSTREAM_SEGMENT(1) = 5;
    t.m.PUMP_IS_LATERAL(1) = 0;
    t.m.PUMP_PLACEMENT(1) = Text<8>(" SPECIFY");
    t.m.PUMP_INFLOW_TOP_ELEV(1) = 95.5;
    t.m.PUMP_INFLOW_BOT_ELEV(1) = 94.0;
    for (int K = 2; K <= test::CHANNEL_KB; ++K) t.set_temperature(K, 5, 10.0 + K);
    outlet_withdrawal_flows(t.m, *t.components);
    t.run();
    ASSERT_EQ(t.m.INFLOW_ITEMS_IN_USE, 1);
    EXPECT_DOUBLE_EQ(t.m.QTR(1), 2.0);
    EXPECT_TRUE(t.m.INFLOW_PLACE_SPECIFY(1));
    EXPECT_FALSE(t.m.INFLOW_PLACE_DENSITY(1));
    EXPECT_DOUBLE_EQ(t.m.INFLOW_ITEM_TOP_ELEV(1), 95.5);
    EXPECT_DOUBLE_EQ(t.m.TTR(1), t.m.BRANCH_OUTFLOW_TEMP(1));
    double heat = 0.0;
    for (int K = 1; K <= t.m.LAYER_COUNT; ++K) heat += t.m.QOUT(K, 1) * t.m.TEMPERATURE(K, 5);
    EXPECT_NEAR(t.m.BRANCH_OUTFLOW_TEMP(1), heat / 2.0, 1e-12);
}

TEST(TwoEndedStructures, PumpSwitchesAtItsElevationsAndDays) {
    // Surface at the intake 100 - Z; the pump runs inside [start, end) with its surface above the
    // switch-off level (99) and at or above the switch-on level (99.5).
    struct Case {
        double day, Z, flow;
        bool runs;
        const char* what;
    } cases[] = {
        {15.0, 0.0, 2.0, true, "surface above the switch-on level"},
        {15.0, 0.5, 2.0, true, "surface exactly at the switch-on level"},
        {15.0, 0.75, 2.0, false, "between the two levels"},
        {15.0, 1.0, 2.0, false, "at the switch-off level"},
        {15.0, 1.5, 2.0, false, "below the switch-off level"},
        {9.99, 0.0, 2.0, false, "before the first day"},
        {10.0, 0.0, 2.0, true, "on the first day"},
        {20.0, 0.0, 2.0, false, "on the last day"},
        {15.0, 0.0, 0.0, false, "no flow"},
    };
    for (const Case& c : cases) {
        Structures t;
        t.only(StructureFlows::PUMP);
        t.m.JDAY = c.day;
        t.m.Z(3) = c.Z;
        t.m.PUMP_FLOW(1) = c.flow;
        t.run();
        EXPECT_EQ(t.m.OUTFLOW_ITEMS_IN_USE, c.runs ? 1 : 0) << c.what;
        EXPECT_NEAR(t.segment_volume_source(3), c.runs ? -2.0 : 0.0, 1e-12) << c.what;
    }
    // A pump at its branch's end reads the level at the downstream face: half a segment lower.
    Structures t;
    t.only(StructureFlows::PUMP);
    t.m.PUMP_IS_LATERAL(1) = 0;
    t.m.BRANCH_SLOPE_SINE(1) = 0.008;  // 0.4 m: 99.6 becomes 99.2
    t.m.Z(3) = 0.4;
    EXPECT_FALSE(StructureFlows::pump_runs(t.m, 1));
    t.m.BRANCH_SLOPE_SINE(1) = 0.0;
    EXPECT_TRUE(StructureFlows::pump_runs(t.m, 1));
}

TEST(TwoEndedStructures, ZeroFlowsAndStructuresOutOfTheModel) {
    // A pipe at rest (closed) still makes a zero-flow draw-off and item; a spillway without flow
    // adds nothing; water leaving the model makes no inflow item.
    Structures t;
    t.only(StructureFlows::PIPE);
    t.m.PIPE_DIAMETER(1) = 0.0;
    const int DO = t.m.DO_INDEX;
    t.m.ACTIVE_CONSTITUENT_COUNT = 1;
    t.m.ACTIVE_CONST_LIST(1) = DO;
    for (int K = 2; K <= test::CHANNEL_KB; ++K) t.m.CONSTITUENT_CONC(K, 3, DO) = 8.5;
    t.run();
    EXPECT_EQ(t.m.OUTFLOW_ITEMS_IN_USE, 1);
    EXPECT_EQ(t.m.INFLOW_ITEMS_IN_USE, 1);
    EXPECT_DOUBLE_EQ(t.m.QTR(1), 0.0);
    EXPECT_DOUBLE_EQ(t.m.TTR(1), 20.0);
    EXPECT_DOUBLE_EQ(t.m.CTR(DO, 1), 8.5);  // the concentration of the cell it draws at

    Structures s;
    s.only(StructureFlows::SPILLWAY);
    s.m.SPILLWAY_CREST_ELEV(1) = 101.0;  // both heads below the crest
    s.run();
    EXPECT_EQ(s.m.OUTFLOW_ITEMS_IN_USE, 0);
    EXPECT_EQ(s.m.INFLOW_ITEMS_IN_USE, 0);

    Structures g;
    g.only(StructureFlows::GATE);
    g.m.GATE_DOWNSTREAM_SEGMENT(1) = 0;
    g.run();
    EXPECT_EQ(g.m.OUTFLOW_ITEMS_IN_USE, 1);
    EXPECT_EQ(g.m.INFLOW_ITEMS_IN_USE, 0);
    EXPECT_NEAR(g.total_volume_source(), -3.0 * std::sqrt(3.0) * 0.5, 1e-12);
}

TEST(TwoEndedStructures, GasFlagMarksTheSideDrawOffOfAGasGate) {
    for (bool gas : {true, false}) {
        Structures t;
        t.only(StructureFlows::GATE);
        t.m.ACTIVE_CONSTITUENT_COUNT = 1;
        t.m.ACTIVE_CONST_LIST(1) = t.m.DO_INDEX;
        t.m.DISSOLVED_OXYGEN_ON = true;
        t.m.GATE_GAS_WORD(1) = Text<8>(gas ? "      ON" : "     OFF");
        for (int K = 2; K <= test::CHANNEL_KB; ++K) t.m.CONSTITUENT_CONC(K, 3, t.m.DO_INDEX) = 8.0;
        t.run();
        EXPECT_EQ(t.m.GATE_ITEM_GAS(1, 1), gas ? 1 : 0);
        EXPECT_NEAR(t.m.ALTITUDE_PRESSURE_RATIO,
                    gas ? std::pow(1.0 - 2.257336343115124e-5 * 100.5, 5.25) : 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(t.m.CTR(t.m.DO_INDEX, 1), 8.0);
    }
}

TEST(TwoEndedStructures, OxygenLeavingThroughAGasGateAtTheBranchEndPassesTheGatesTransfer) {
    // A gate with its own head-based transfer (the spillway's card holds none) at branch 1's end:
    // the oxygen of the branch's outflow and of the water branch 2 receives moves toward
    // saturation by the deficit ratio R = 1 + 0.38 c1 c2 h (1 - 0.11 h) (1 + 0.046 T).
    Structures t;
    t.gate_at_branch_end();
    const int DO = t.m.DO_INDEX;
    t.m.ACTIVE_CONSTITUENT_COUNT = 1;
    t.m.ACTIVE_CONST_LIST(1) = DO;
    t.m.DISSOLVED_OXYGEN_ON = true;
    t.m.GATE_GAS_WORD(1) = Text<8>("      ON");
    t.m.GATE_GAS_EQUATION(1) = 3;
    t.m.GATE_GAS_COEF_1(1) = 1.0;
    t.m.GATE_GAS_COEF_2(1) = 1.0;
    t.m.GATE_GAS_COEF_3(1) = 2.0;  // a fall of 2 m
    for (int K = 2; K <= test::CHANNEL_KB; ++K) t.m.CONSTITUENT_CONC(K, 5, DO) = 4.0;
    outlet_withdrawal_flows(t.m, *t.components);
    t.run();

    const double P = std::pow(1.0 - 2.257336343115124e-5 * 100.5, 5.25);
    ASSERT_NEAR(t.m.ALTITUDE_PRESSURE_RATIO, P, 1e-15);
    const double Cs = oxygen_saturation(20.0, 0.0, P, false);
    const double R = 1.0 + 0.38 * 2.0 * (1.0 - 0.22) * (1.0 + 0.046 * 20.0);
    const double below = Cs - (Cs - 4.0) / R;
    EXPECT_GT(below, 4.0);
    EXPECT_NEAR(t.m.BRANCH_OUTFLOW_CONC(DO, 1), below, 1e-12);
    EXPECT_NEAR(t.m.RECEIVED_INFLOW_CONC(DO, 2), below, 1e-12);
}

TEST(TwoEndedStructures, PipeSolverStateIsSavedBeforeEveryPass) {
    Structures t;
    t.only(StructureFlows::PIPE);
    t.m.PIPE_LAST_FLOW(1) = 0.3;
    t.m.PIPE_SOLVER_SAVE(1) = 0.7;
    t.m.PIPE_NODE_TABLE_1(1, 1) = 1.0;
    t.m.PIPE_NODE_TABLE_2(2, 1) = 2.0;
    t.m.PIPE_NODE_TABLE_3(3, 1) = 3.0;
    t.m.PIPE_NODE_TABLE_4(4, 1) = 4.0;
    t.run();
    EXPECT_DOUBLE_EQ(t.m.SAVED_PIPE_LAST_FLOW(1), 0.3);
    EXPECT_DOUBLE_EQ(t.m.SAVED_PIPE_SOLVER_VALUE(1), 0.7);
    EXPECT_DOUBLE_EQ(t.m.SAVED_PIPE_NODE_TABLE_1(1, 1), 1.0);
    EXPECT_DOUBLE_EQ(t.m.SAVED_PIPE_NODE_TABLE_2(2, 1), 2.0);
    EXPECT_DOUBLE_EQ(t.m.SAVED_PIPE_NODE_TABLE_3(3, 1), 3.0);
    EXPECT_DOUBLE_EQ(t.m.SAVED_PIPE_NODE_TABLE_4(4, 1), 4.0);
}

}  // namespace
}  // namespace kx
