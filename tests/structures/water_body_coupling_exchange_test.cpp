// Head flows, head transport and junction momentum across two water bodies whose layers do not
// line up.
#include <gtest/gtest.h>

#include <cmath>

#include "state/constants.hpp"
#include "structures/water_body_coupling_test_model.hpp"

namespace kx {
namespace {

// Branch 2 (water body 2) has both heads linked to segment 4 of water body 1; its head flows in
// layers 2..4 are 30, 60 and 90 m3 over the step of 10 s.
struct HeadCase : test::CouplingCase {
    HeadCase() {
        m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
        m.BRANCH_DOWN_JOIN_WORK(2) = 4;
        select_branch(2);
        for (int K = 2; K <= 4; ++K) {
            m.UP_HEAD_FLOW(K, 2) = 30.0 * (K - 1);
            m.DOWN_HEAD_FLOW(K, 2) = 30.0 * (K - 1);
        }
        for (int K = 1; K <= 8; ++K) m.CELL_VOLUME_SOURCE(K, 4) = 1.0;
    }
    void flows(bool upstream) {
        if (upstream) {
            coupling.coupled_upstream_head_flows(m);
        } else {
            coupling.coupled_downstream_head_flows(m);
        }
    }
    void transport(bool upstream, const View<double, 2>& field, const View<double, 2>& source) {
        if (upstream) {
            coupling.coupled_upstream_head_transport(m, field, source);
        } else {
            coupling.coupled_downstream_head_transport(m, field, source);
        }
    }
    const Array<double, 2>& transfer(bool upstream) const {
        return upstream ? coupling.UP_HEAD_TRANSFER_FLOW : coupling.DOWN_HEAD_TRANSFER_FLOW;
    }
};

TEST(CoupledHeadFlows, IdenticalLayersPassEachLayersFlowToItsMatch) {
    for (bool upstream : {true, false}) {
        HeadCase c;
        c.flows(upstream);
        EXPECT_EQ(c.m.OTHER_BRANCH, 1);
        const double sign = upstream ? -1.0 : 1.0;
        for (int K = 2; K <= 4; ++K) {
            const double q = 3.0 * (K - 1);
            EXPECT_DOUBLE_EQ(c.transfer(upstream)(K, 4), q) << K;
            EXPECT_DOUBLE_EQ(c.m.CELL_VOLUME_SOURCE(K, 4), 1.0 + sign * q) << K;
        }
        EXPECT_EQ(c.m.CELL_VOLUME_SOURCE(1, 4), 1.0);
    }
}

TEST(CoupledHeadFlows, ThinConnectedLayersShareTheFlowByOverlapAndConserveWater) {
    // Branch 2: 1.5 m layers 2..4 (bottom 5.5 m); segment 4: 1 m layers 2..6 (bottom 5 m).
    for (bool upstream : {true, false}) {
        HeadCase c;
        c.layers(2, 1.5, 4);
        c.layers(1, 1.0, 6);
        c.flows(upstream);
        // Flows of the branch layers: 3, 6, 9 m3/s over 1.5 m each.
        const double expected[] = {2.0, 1.0 + 2.0, 4.0, 6.0, 3.0};
        double total = 0;
        for (int K = 2; K <= 6; ++K) {
            EXPECT_DOUBLE_EQ(c.transfer(upstream)(K, 4), expected[K - 2]) << K;
            total += c.transfer(upstream)(K, 4);
        }
        EXPECT_NEAR(total, 3.0 + 6.0 + 9.0, 1e-12);
        double source = 0;
        for (int K = 1; K <= 8; ++K) source += c.m.CELL_VOLUME_SOURCE(K, 4) - 1.0;
        EXPECT_NEAR(source, (upstream ? -1.0 : 1.0) * 18.0, 1e-12);
    }
}

TEST(CoupledHeadFlows, ThickConnectedLayersGatherBranchLayersWithTheSurfaceThickness) {
    // Branch 2: 1 m layers 2..5 whose surface layer is 0.8 m thick this step; segment 4: 2 m
    // layers 2..3.
    HeadCase c;
    c.layers(2, 1.0, 5);
    c.layers(1, 2.0, 3);
    c.m.SURFACE_THICKNESS_OLD(7) = 0.8;
    c.m.UP_HEAD_FLOW(5, 2) = 120.0;
    c.flows(true);
    // Layer 2 (10 m to 8 m): all of branch layer 2 by the surface thickness, all of layer 3.
    EXPECT_DOUBLE_EQ(c.coupling.UP_HEAD_TRANSFER_FLOW(2, 4), 1.0 / 0.8 * 3.0 + 6.0);
    EXPECT_DOUBLE_EQ(c.coupling.UP_HEAD_TRANSFER_FLOW(3, 4), 9.0 + 12.0);
}

TEST(CoupledHeadTransport, CarriesTheMappedFlowTimesTheUpwindValue) {
    // Branch 2: 1.5 m layers 2..4; segment 4: 1 m layers 2..7, one deeper than the branch, so
    // that both walks end at layer 6 and layer 7 keeps an earlier step's transfer flow.
    for (bool upstream : {true, false}) {
        HeadCase c;
        c.layers(2, 1.5, 4);
        c.layers(1, 1.0, 7);
        c.coupling.UP_HEAD_TRANSFER_FLOW(7, 4) = 99.0;
        c.coupling.DOWN_HEAD_TRANSFER_FLOW(7, 4) = 99.0;
        for (int K = 1; K <= 8; ++K) c.m.CELL_WIDTH(K, upstream ? 7 : 9) = 10.0;
        const int upwind = upstream ? 6 : 9;  // flows out of segment 4 come from the boundary
        const int other = upstream ? 7 : 10;
        for (int K = 2; K <= 5; ++K) {
            c.m.TEMPERATURE(K, upwind) = 30.0 - 5.0 * K;  // 20, 15, 10, 5
            c.m.TEMPERATURE(K, other) = -50.0;
        }
        c.m.CELL_WIDTH(5, upstream ? 7 : 9) = 0.0;  // below the bottom
        c.flows(upstream);
        c.transport(upstream, c.m.TEMPERATURE, c.m.HEAT_SOURCE.view());
        const double sign = upstream ? -1.0 : 1.0;
        const double value[] = {20.0, (5.0 * 20.0 + 5.0 * 15.0) / 10.0, 15.0, 10.0, 10.0};
        for (int K = 2; K <= 6; ++K) {
            EXPECT_DOUBLE_EQ(c.m.HEAT_SOURCE(K, 4),
                             sign * c.transfer(upstream)(K, 4) * value[K - 2])
                << K;
        }
        EXPECT_EQ(c.transfer(upstream)(7, 4), 99.0);
        EXPECT_EQ(c.m.HEAT_SOURCE(7, 4), 0.0);
    }
}

TEST(CoupledHeadTransport, AUniformConcentrationCarriesFlowTimesConcentration) {
    // Mass crosses with the water: the sources of segment 4 add up to the head flow times the
    // concentration, whatever the layering.
    for (bool upstream : {true, false}) {
        HeadCase c;
        c.layers(2, 1.5, 4);
        c.layers(1, 1.0, 6);
        for (int K = 1; K <= 8; ++K) {
            c.m.CELL_WIDTH(K, 7) = 10.0 + K;
            c.m.CELL_WIDTH(K, 9) = 10.0 + K;
            for (int i = 6; i <= 10; ++i) c.m.CONSTITUENT_CONC(K, i, 2) = 4.0;
        }
        c.m.SURFACE_CELL_AREA_OLD(7) = 17.0;
        c.m.SURFACE_CELL_AREA_OLD(9) = 17.0;
        c.flows(upstream);
        c.transport(upstream, c.m.CONSTITUENT_CONC.slab(2), c.m.CONSTITUENT_EXT_SOURCE.slab(2));
        double mass = 0;
        for (int K = 1; K <= 8; ++K) {
            mass += c.m.CONSTITUENT_EXT_SOURCE(K, 4, 2);
            EXPECT_EQ(c.m.CONSTITUENT_EXT_SOURCE(K, 4, 1), 0.0);  // other planes untouched
            EXPECT_EQ(c.m.CONSTITUENT_EXT_SOURCE(K, 4, 3), 0.0);
            EXPECT_EQ(c.m.HEAT_SOURCE(K, 4), 0.0);
        }
        EXPECT_NEAR(mass, (upstream ? -1.0 : 1.0) * 18.0 * 4.0, 1e-12);
    }
}

TEST(CoupledHeadTransport, TheFirstConnectedLayerWeighsTheBranchSurfaceCell) {
    // Branch 2: 1 m layers 2..5; segment 4: 2 m layers 2..3, the first spanning branch layers
    // 2 and 3.
    HeadCase c;
    c.layers(2, 1.0, 5);
    c.layers(1, 2.0, 3);
    for (int K = 1; K <= 8; ++K) c.m.CELL_WIDTH(K, 7) = 10.0;
    c.m.SURFACE_CELL_AREA_OLD(7) = 30.0;
    c.m.TEMPERATURE(2, 6) = 20.0;
    c.m.TEMPERATURE(3, 6) = 10.0;
    c.flows(true);
    c.transport(true, c.m.TEMPERATURE, c.m.HEAT_SOURCE.view());
    // Whole layer 2 weighs 30 (the surface cell), whole layer 3 weighs 1 m x 10.
    const double value = (30.0 * 20.0 + 10.0 * 10.0) / 40.0;
    EXPECT_DOUBLE_EQ(c.m.HEAT_SOURCE(2, 4), -c.coupling.UP_HEAD_TRANSFER_FLOW(2, 4) * value);
}

TEST(CoupledHeadTransport, AReversedFlowTakesItsValueFromTheBranchSide) {
    struct Case {
        bool upstream;
        int boundary, end;  // boundary column and the branch's end segment
    };
    for (const Case& k : {Case{true, 6, 7}, Case{false, 10, 9}}) {
        HeadCase c;
        for (int K = 2; K <= 4; ++K) {
            c.m.UP_HEAD_FLOW(K, 2) = -30.0;
            c.m.DOWN_HEAD_FLOW(K, 2) = -30.0;
            c.m.TEMPERATURE(K, k.boundary) = 100.0;
            c.m.TEMPERATURE(K, k.end) = 7.0;
        }
        c.flows(k.upstream);
        c.transport(k.upstream, c.m.TEMPERATURE, c.m.HEAT_SOURCE.view());
        // Upstream the connected segment gains -(-3 x value); downstream it loses 3 x value.
        // A reversed upstream head flow takes the first segment's value, a reversed downstream
        // one the boundary column's.
        const double value = k.upstream ? 7.0 : 100.0;
        for (int K = 2; K <= 4; ++K) {
            EXPECT_DOUBLE_EQ(c.m.HEAT_SOURCE(K, 4), (k.upstream ? 3.0 : -3.0) * value) << K;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Junction momentum: branch 2 of water body 2 joins segment 3 of water body 1.

struct JunctionCase : test::CouplingCase {
    JunctionCase() {
        m.CURRENT_WB = 1;
        m.CURRENT_BRANCH = 1;
        m.CURRENT_SEGMENT = 3;
        m.CURRENT_SURFACE_LAYER = 2;
        m.OTHER_BRANCH = 2;
        m.JUNCTION_ANGLE = PI / 3.0;
        for (int K = 2; K <= 4; ++K) {
            m.UP_HEAD_FLOW(K, 2) = 30.0 * (K - 1);  // 3, 6, 9 m3/s
            m.DOWN_HEAD_FLOW(K, 2) = 30.0 * (K - 1);
        }
        for (int K = 1; K <= 8; ++K) {
            for (int fc : {6, 9}) {
                m.INTERFACE_AREA(K, fc) = 150.0;
                m.HORIZONTAL_VELOCITY(K, fc) = 0.1 * (K - 1);
            }
            m.INTERFACE_AREA(K, 3) = 100.0;
            m.JUNCTION_X_MOMENTUM(K, 3) = 1.0;
            m.JUNCTION_LATERAL_FLOW(K, 3) = 1.0;
        }
        m.SURFACE_FACE_AREA_OLD(6) = 120.0;
        m.SURFACE_FACE_AREA_OLD(9) = 120.0;
        m.SURFACE_FACE_AREA_OLD(3) = 80.0;
    }
    void run(bool upstream_end) {
        if (upstream_end) {
            coupling.coupled_junction_momentum_upstream_end(m);
        } else {
            coupling.coupled_junction_momentum_downstream_end(m);
        }
    }
};

TEST(CoupledJunctionMomentum, IdenticalLayersBringEachLayersMomentum) {
    const double cs = std::cos(PI / 3.0), sn = std::sin(PI / 3.0);
    for (bool upstream_end : {true, false}) {
        JunctionCase c;
        c.run(upstream_end);
        EXPECT_EQ(c.m.OTHER_BRANCH, 2);
        for (int K = 2; K <= 4; ++K) {
            const double F = 3.0 * (K - 1);
            const double au = (K == 2 ? 120.0 : 150.0) * 0.1 * (K - 1);
            const double a = K == 2 ? 80.0 : 100.0;
            EXPECT_DOUBLE_EQ(c.m.JUNCTION_X_MOMENTUM(K, 3), 1.0 + F * (au / a) * cs / 1000.0) << K;
            EXPECT_DOUBLE_EQ(c.m.JUNCTION_LATERAL_FLOW(K, 3), 1.0 + F * sn) << K;
        }
        EXPECT_DOUBLE_EQ(c.m.JUNCTION_LATERAL_FLOW(5, 3), 1.0);  // no head flow in layer 5
    }
}

TEST(CoupledJunctionMomentum, LayersOfTheJunctionGatherTheJoiningLayersTheyOverlap) {
    // Segment 3: 1 m layers 2..5 (bottom 6 m); branch 2: 1.5 m layers 2..4 (bottom 5.5 m).
    const double cs = std::cos(PI / 3.0), sn = std::sin(PI / 3.0);
    JunctionCase c;
    c.layers(2, 1.5, 4);
    c.run(true);
    struct Row {
        int K;
        double flow, au_over_a;  // overlapped head flow [m3 s-1], area x velocity / face area
    };
    const Row rows[] = {
        {2, 3.0 * 1.0 / 1.5, 120.0 * 0.1 / 80.0},  // within the joining surface layer
        // the rest of the surface layer (its area-velocity) and half of layer 3 (flow only)
        {3, 0.5 / 1.5 * 3.0 + 0.5 / 1.5 * 6.0, (0.5 / 1.5 * 120.0 * 0.1) / 100.0},
        {4, 6.0 / 1.5, 150.0 * 0.2 / 100.0},
        {5, 9.0 / 1.5, 150.0 * 0.3 / 100.0},
    };
    for (const Row& r : rows) {
        EXPECT_DOUBLE_EQ(c.m.JUNCTION_X_MOMENTUM(r.K, 3), 1.0 + r.flow * r.au_over_a * cs / 1000.0)
            << r.K;
        EXPECT_DOUBLE_EQ(c.m.JUNCTION_LATERAL_FLOW(r.K, 3), 1.0 + r.flow * sn) << r.K;
    }
}

TEST(CoupledJunctionMomentum, AStoppingLayerOfZeroThicknessGivesNothing) {
    JunctionCase c;
    c.layers(2, 1.5, 4);
    c.m.LAYER_THICKNESS(3, 2) = 0.0;
    c.run(true);
    EXPECT_EQ(c.m.JUNCTION_X_MOMENTUM(3, 3), 1.0);
    EXPECT_EQ(c.m.JUNCTION_LATERAL_FLOW(3, 3), 1.0);
    EXPECT_GT(c.m.JUNCTION_LATERAL_FLOW(2, 3), 1.0);
}

TEST(CoupledJunctionMomentum, TheScanStopsAtTheBottomOfTheSegmentAfterTheJoiningEnd) {
    // Segment 3: one 4 m layer; branch 2: 1 m layers 2..5, the segment after its first one
    // reaching only layer 3: layer 2 is taken whole and layer 3 stops the scan with all the
    // height left (3 m of a 1 m layer); the layers below add nothing.
    const double sn = std::sin(PI / 3.0);
    JunctionCase c;
    c.layers(1, 4.0, 2);
    c.m.SEGMENT_BOTTOM_LAYER(8) = 3;
    c.run(true);
    EXPECT_DOUBLE_EQ(c.m.JUNCTION_LATERAL_FLOW(2, 3),
                     1.0 + (1.0 / 1.0 * 3.0 + 3.0 / 1.0 * 6.0) * sn);
}

}  // namespace
}  // namespace kx
