#include "structures/gate_spillway_flows.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "timeloop/structure_flows_fixture.hpp"

namespace kx {
namespace {

using test::Channel;

// One gate and one spillway from segment 3 (branch 1) to segment 8 (branch 2), both with the
// crest at 98 m; the bottom of both columns lies at 95 m, the surfaces at HU and HD.
struct TwoStructures : Channel {
    TwoStructures() : Channel(counts()) {
        m.SPILLWAY_UPSTREAM_SEG(1) = 3;
        m.SPILLWAY_DOWNSTREAM_SEG(1) = 8;
        m.SPILLWAY_UP_BRANCH(1) = 1;
        m.SPILLWAY_DOWN_BRANCH(1) = 2;
        m.SPILLWAY_UP_WB(1) = m.SPILLWAY_DOWN_WB(1) = 1;
        m.SPILLWAY_IS_LATERAL(1) = 1;
        m.SPILLWAY_CREST_ELEV(1) = 98.0;
        m.SPILLWAY_FREE_COEF(1) = 10.0;
        m.SPILLWAY_FREE_EXP(1) = 1.5;
        m.SPILLWAY_SUBM_COEF(1) = 5.0;
        m.SPILLWAY_SUBM_EXP(1) = 0.5;

        m.GATE_UPSTREAM_SEGMENT(1) = 3;
        m.GATE_DOWNSTREAM_SEGMENT(1) = 8;
        m.GATE_UP_BRANCH(1) = 1;
        m.GATE_DOWN_BRANCH(1) = 2;
        m.GATE_UP_WB(1) = m.GATE_DOWN_WB(1) = 1;
        m.GATE_IS_LATERAL(1) = 1;
        m.GATE_CREST_ELEV(1) = 98.0;
        m.GATE_FREE_COEF(1) = 3.0;
        m.GATE_FREE_HEAD_EXP(1) = 0.5;
        m.GATE_FREE_OPEN_EXP(1) = 1.0;
        m.GATE_SUBM_COEF(1) = 2.0;
        m.GATE_SUBM_HEAD_EXP(1) = 0.5;
        m.GATE_SUBM_OPEN_EXP(1) = 1.0;
        m.GATE_FREE_WEIR_COEF(1) = 10.0;
        m.GATE_FREE_WEIR_EXP(1) = 1.5;
        m.GATE_SUBM_WEIR_COEF(1) = 5.0;
        m.GATE_SUBM_WEIR_EXP(1) = 0.5;
        m.GATE_OPENING(1) = 0.5;
    }
    static test::SmallCounts counts() {
        test::SmallCounts c;
        c.gates = 1;
        c.spillways = 1;
        return c;
    }
    void heads(double HU, double HD) {
        m.Z(3) = 100.0 - HU;
        m.Z(8) = 100.0 - HD;
    }
};

TEST(SpillwayFlows, FreeSubmergedReverseAndDryByTheFormulas) {
    // Free: 10 h^1.5 with h the head over the crest, or over the tailwater when that is above the
    // crest. Submerged when (HD - 95) / (HU + V^2 / 2g - 95) > 0.67: 5 (HU - HD)^0.5.
    struct Case {
        double HU, HD, V;
        double flow;
        const char* what;
    } cases[] = {
        {100.0, 96.0, 0.0, 10.0 * std::pow(2.0, 1.5), "free, tailwater below the crest"},
        {100.0, 98.2, 0.0, 10.0 * std::pow(1.8, 1.5),
         "free, tailwater above the crest, ratio 0.64"},
        {100.0, 99.5, 0.0, 5.0 * std::sqrt(0.5), "submerged, ratio 0.9"},
        {99.5, 100.0, 0.0, -5.0 * std::sqrt(0.5), "submerged reverse flow"},
        {100.0, 98.5, 0.0, 5.0 * std::sqrt(1.5), "submerged, ratio 0.7"},
        {100.0, 98.5, 3.0, 10.0 * std::pow(1.5, 1.5),
         "the velocity head makes it free, ratio 0.641"},
        {97.5, 97.0, 0.0, 0.0, "both heads below the crest"},
        {98.0, 97.0, 0.0, 0.0, "upstream head at the crest: processed, zero head"},
        {97.0, 99.0, 0.0, -5.0 * std::sqrt(2.0),
         "tailwater above the headwater: submerged reverse"},
    };
    for (const Case& c : cases) {
        TwoStructures t;
        t.heads(c.HU, c.HD);
        t.m.HORIZONTAL_VELOCITY(2, 3) = c.V;
        spillway_flows(t.m);
        EXPECT_NEAR(t.m.SPILLWAY_FLOW(1), c.flow, 1e-12) << c.what;
    }
}

TEST(SpillwayFlows, OutOfTheModelIsFreeAgainstOneMetreBelowDatum) {
    TwoStructures t;
    t.heads(100.0, 99.9);
    t.m.SPILLWAY_DOWNSTREAM_SEG(1) = 0;
    spillway_flows(t.m);
    EXPECT_NEAR(t.m.SPILLWAY_FLOW(1), 10.0 * std::pow(2.0, 1.5), 1e-12);
    // A crest below that level measures the free head from the -1 m tailwater.
    t.m.SPILLWAY_CREST_ELEV(1) = -3.0;
    spillway_flows(t.m);
    EXPECT_NEAR(t.m.SPILLWAY_FLOW(1), 10.0 * std::pow(101.0, 1.5), 1e-9);
}

TEST(SpillwayFlows, EndOfBranchStructureSeesTheFaceLevels) {
    // At the end of a sloping branch the upstream head is half a segment lower; delivering to the
    // first segment of a sloping branch the downstream head is half a segment higher.
    TwoStructures t;
    t.heads(100.0, 96.0);
    t.m.SPILLWAY_IS_LATERAL(1) = 0;
    t.m.BRANCH_SLOPE_SINE(1) = 0.01;  // 0.5 m over half a segment
    spillway_flows(t.m);
    EXPECT_NEAR(t.m.SPILLWAY_FLOW(1), 10.0 * std::pow(1.5, 1.5), 1e-12);

    t.m.SPILLWAY_IS_LATERAL(1) = 1;
    t.m.SPILLWAY_DOWNSTREAM_SEG(1) = 7;  // first segment of branch 2
    t.m.Z(7) = 100.0 - 98.0;
    t.m.BRANCH_SLOPE_SINE(2) = 0.004;  // tailwater raised by 0.2 m to 98.2
    spillway_flows(t.m);
    EXPECT_NEAR(t.m.SPILLWAY_FLOW(1), 10.0 * std::pow(1.8, 1.5), 1e-12);
}

TEST(GateFlows, OrificeWeirAndClosedGateByTheFormulas) {
    // Orifice: free 3 h^0.5 G, submerged 2 (HU - HD)^0.5 G; weir when G >= 0.8 (HU - 98):
    // free 10 h^1.5, submerged 5 (HU - HD)^0.5.
    struct Case {
        double HU, HD, G;
        double flow;
        const char* what;
    } cases[] = {
        {100.0, 96.0, 0.5, 3.0 * std::sqrt(2.0) * 0.5, "free orifice"},
        {100.0, 99.5, 0.5, 2.0 * std::sqrt(0.5) * 0.5, "submerged orifice"},
        {99.5, 100.0, 0.5, -2.0 * std::sqrt(0.5) * 0.5, "submerged orifice, reverse"},
        {100.0, 96.0, 1.6, 10.0 * std::pow(2.0, 1.5), "opening exactly 0.8 of the head: free weir"},
        {100.0, 96.0, 1.59, 3.0 * std::sqrt(2.0) * 1.59, "opening just below: orifice"},
        {100.0, 99.5, 2.0, 5.0 * std::sqrt(0.5), "submerged weir"},
        {100.0, 96.0, 0.0, 0.0, "closed gate"},
        {98.0, 98.0, 0.5, 0.0, "both heads at the crest"},
    };
    for (const Case& c : cases) {
        TwoStructures t;
        t.heads(c.HU, c.HD);
        t.m.GATE_OPENING(1) = c.G;
        gate_flows(t.m);
        EXPECT_NEAR(t.m.GATE_FLOW(1), c.flow, 1e-12) << c.what;
    }
}

TEST(GateFlows, WithoutSubmergedFormulaTheSeventhValueIsTheHeadDatum) {
    TwoStructures t;
    t.heads(100.0, 99.5);  // would be submerged with a submerged coefficient
    t.m.GATE_SUBM_COEF(1) = 0.0;
    t.m.GATE_SUBM_OPEN_EXP(1) = 97.0;
    gate_flows(t.m);
    EXPECT_NEAR(t.m.GATE_FLOW(1), 3.0 * std::sqrt(3.0) * 0.5, 1e-12);

    // With no weir coefficient the gate never flows as a weir, whatever its opening; and a gate
    // discharging out of the model measures from the crest.
    t.m.GATE_SUBM_OPEN_EXP(1) = 0.0;
    t.m.GATE_FREE_WEIR_COEF(1) = 0.0;
    t.m.GATE_OPENING(1) = 5.0;
    t.m.GATE_DOWNSTREAM_SEGMENT(1) = 0;
    gate_flows(t.m);
    EXPECT_NEAR(t.m.GATE_FLOW(1), 3.0 * std::sqrt(2.0) * 5.0, 1e-12);
}

TEST(GateAndSpillwayFlows, AHeadAtTheCrestOpensTheSpillwayButNotTheGateAndEqualHeadsGiveNoFlow) {
    // A spillway is processed when a head is at or above its crest, a gate only when a head is
    // strictly above it. With the crest at 98 and the bottoms at 95, a tailwater of 97.5 under a
    // headwater of 98 is submerged (ratio 2.5 / 3): the spillway passes 5 (0.5)^0.5, the gate
    // nothing. Equal heads above the crest are submerged (ratio 1) and carry exactly +0, which an
    // output file writes without a minus sign.
    struct Case {
        double HU, HD, G;
        double spillway, gate;
        const char* what;
    } cases[] = {
        {98.0, 97.5, 0.5, 5.0 * std::sqrt(0.5), 0.0, "headwater at the crest"},
        {97.9, 98.0, 0.5, -5.0 * std::sqrt(0.1), 0.0, "tailwater at the crest"},
        {98.0, 97.0, 0.5, 0.0, 0.0, "headwater at the crest, free (ratio 2 / 3): a head of +0"},
        {99.5, 99.5, 0.5, 0.0, 0.0, "equal heads, orifice"},
        {99.5, 99.5, 2.0, 0.0, 0.0, "equal heads, weir"},
    };
    for (const Case& c : cases) {
        TwoStructures t;
        t.heads(c.HU, c.HD);
        t.m.GATE_OPENING(1) = c.G;
        spillway_flows(t.m);
        gate_flows(t.m);
        EXPECT_NEAR(t.m.SPILLWAY_FLOW(1), c.spillway, 1e-12) << c.what;
        EXPECT_NEAR(t.m.GATE_FLOW(1), c.gate, 1e-12) << c.what;
        if (c.spillway == 0.0) {
            EXPECT_FALSE(std::signbit(t.m.SPILLWAY_FLOW(1))) << c.what;
        }
        if (c.gate == 0.0) {
            EXPECT_FALSE(std::signbit(t.m.GATE_FLOW(1))) << c.what;
        }
    }
}

}  // namespace
}  // namespace kx
