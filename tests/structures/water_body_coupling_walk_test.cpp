// The overlap walk on hand-made columns, the boundary velocities and the head profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "structures/water_body_coupling_test_model.hpp"

namespace kx {
namespace {

// Records every call of the walk as text, "inside K m h", "span K", "whole K m h",
// "stop K m h", "exhausted K m h".
struct RecordingRule {
    std::vector<std::string> events;
    bool stop_result = true;
    void add(const char* what, int K, int m, double h) {
        std::ostringstream s;
        s << what << ' ' << K << ' ' << m << ' ' << h;
        events.push_back(s.str());
    }
    void inside(int K, int m, double h) { add("inside", K, m, h); }
    void begin_span(int K) { events.push_back("span " + std::to_string(K)); }
    void whole(int K, int m, double h) { add("whole", K, m, h); }
    bool stop(int K, int m, double h) {
        add("stop", K, m, h);
        return stop_result;
    }
    void exhausted(int K, int m, double h) { add("exhausted", K, m, h); }
};

// Layer tops from layer 2 down, 1-based, layer 1 unused.
Array<double, 1> column(std::initializer_list<double> tops) {
    Array<double, 1> e(8);
    int K = 2;
    for (double t : tops) e(K++) = t;
    return e;
}

using Events = std::vector<std::string>;

TEST(OverlapWalk, PairsLayersByTheirOverlapHeights) {
    const Array<double, 1> thick = column({10, 8.5, 7, 5.5});   // outer: 1.5 m layers 2..4
    const Array<double, 1> thin = column({10, 9, 8, 7, 6, 5});  // inner: 1 m layers 2..6
    struct Case {
        const char* name;
        const Array<double, 1>& outer;
        int Kb_o;
        const Array<double, 1>& inner;
        int Kb_i, M;
        Events expected;
    };
    const Case cases[] = {
        {"thick outer over thin inner, scan may take the bottom layer",
         thick,
         4,
         thin,
         5,
         5,
         {"span 2", "whole 2 2 1", "stop 2 3 0.5", "span 3", "whole 3 3 0.5", "whole 3 4 1",
          "stop 3 5 0", "span 4", "whole 4 5 1", "exhausted 4 6 0.5"}},
        {"the bottom layer is never taken whole",
         thick,
         4,
         thin,
         5,
         4,
         {"span 2", "whole 2 2 1", "stop 2 3 0.5", "span 3", "whole 3 3 0.5", "whole 3 4 1",
          "exhausted 3 5 0"}},
        {"thin outer within thick inner; equal bottoms advance once",
         thin,
         6,
         thick,
         4,
         4,
         {"inside 2 2 1", "span 3", "whole 3 2 0.5", "stop 3 3 0.5", "inside 4 3 1", "inside 5 4 1",
          "span 6", "whole 6 4 0.5", "exhausted 6 5 0.5"}},
        {"the walk ends when an equal bottom passes the inner bottom",
         thin,
         7,
         thin,
         4,
         4,
         {"inside 2 2 1", "inside 3 3 1", "inside 4 4 1"}},
    };
    for (const Case& c : cases) {
        RecordingRule r;
        overlap_walk(c.outer, 2, c.Kb_o, c.inner, 2, c.Kb_i, c.M, 10.0, r);
        EXPECT_EQ(r.events, c.expected) << c.name;
    }
}

TEST(OverlapWalk, AStopThatEndsTheWalkLeavesLowerLayersUnvisited) {
    const Array<double, 1> thick = column({10, 8.5, 7, 5.5});
    const Array<double, 1> thin = column({10, 9, 8, 7, 6, 5});
    RecordingRule r;
    r.stop_result = false;
    overlap_walk(thick, 2, 4, thin, 2, 5, 5, 10.0, r);
    EXPECT_EQ(r.events, (Events{"span 2", "whole 2 2 1", "stop 2 3 0.5"}));
}

TEST(OverlapWalk, ANaNElevationIsASpanningCaseAndEndsTheScan) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Array<double, 1> outer = column({10, 9, 8});
    const Array<double, 1> inner = column({10, nan, 8, 7});
    RecordingRule r;
    overlap_walk(outer, 2, 3, inner, 2, 4, 4, 10.0, r);
    EXPECT_EQ(r.events, (Events{"span 2", "stop 2 2 1", "span 3", "stop 3 2 1"}));
}

// ---------------------------------------------------------------------------------------------
// Boundary velocities: branch 2's upstream end draws from segment 4 of water body 1, which comes
// earlier in the pass: its velocities are those of the step, its surface face has its new area
// (95 m2). The boundary face takes its areas at the end of the step too.

struct VelocityCase : test::CouplingCase {
    VelocityCase() {
        m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
        select_branch(2);
        const double u[] = {0, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
        for (int K = 1; K <= 8; ++K) {
            m.HORIZONTAL_VELOCITY(K, 4) = u[K - 1];
            m.INTERFACE_AREA(K, 4) = 100.0;
            m.INTERFACE_AREA(K, 6) = 150.0;
            m.HORIZONTAL_VELOCITY(K, 6) = -9.0;  // previous values
        }
        m.SURFACE_FACE_AREA_OLD(4) = 90.0;
        m.SURFACE_FACE_AREA_NEW(4) = 95.0;
        m.SURFACE_FACE_AREA_OLD(6) = 120.0;
        m.SURFACE_FACE_AREA_NEW(6) = 125.0;
    }
    // Flow through the boundary face, layers 2..Kb [m3 s-1].
    double flow_into_boundary(int Kb) const {
        double q = m.HORIZONTAL_VELOCITY(2, 6) * m.SURFACE_FACE_AREA_NEW(6);
        for (int K = 3; K <= Kb; ++K) q += m.HORIZONTAL_VELOCITY(K, 6) * m.INTERFACE_AREA(K, 6);
        return q;
    }
    // Flow through the connected face, layers 2..Kb [m3 s-1].
    double connected_flow(int Kb) const {
        double q = 0.2 * 95.0;
        for (int K = 3; K <= Kb; ++K) q += m.HORIZONTAL_VELOCITY(K, 4) * 100.0;
        return q;
    }
};

TEST(CoupledUpstreamHeadVelocities, IdenticalLayersScaleByTheFaceAreas) {
    VelocityCase c;
    c.coupling.coupled_upstream_head_velocities(c.m);
    EXPECT_EQ(c.m.OTHER_BRANCH, 1);
    EXPECT_DOUBLE_EQ(c.m.HORIZONTAL_VELOCITY(2, 6), 0.2 * 95.0 / 125.0);
    for (int K = 3; K <= 5; ++K) {
        EXPECT_DOUBLE_EQ(c.m.HORIZONTAL_VELOCITY(K, 6),
                         c.m.HORIZONTAL_VELOCITY(K, 4) * 100.0 / 150.0)
            << K;
    }
    EXPECT_EQ(c.m.HORIZONTAL_VELOCITY(6, 6), -9.0) << "below the boundary column";
    EXPECT_NEAR(c.flow_into_boundary(5), c.connected_flow(5), 1e-12);
}

// Layer by layer the connected flows are shared by overlap height; whatever the two layerings,
// the boundary face carries exactly the connected face's flow, and boundary layers below the
// connected column carry nothing.
TEST(CoupledUpstreamHeadVelocities, TheBoundaryFaceCarriesTheConnectedFlowWhateverTheLayers) {
    struct Case {
        const char* name;
        double th_o;  // boundary layers [m]
        int kb_o;
        double th_i;  // connected layers [m]
        int kb_i;
        std::vector<double> flows;  // expected flow of boundary layers 2..kb_o [m3 s-1]
    };
    const double q2 = 0.2 * 95.0;  // connected surface flow
    const Case cases[] = {
        // Layer 2: the surface flow and half of layer 3; layer 3: the other half of layer 3 and
        // all of layer 4; layer 4 reaches the connected bottom layer: layer 5 whole and both
        // halves of layer 6, as the boundary's bottom layer.
        {"thick boundary layers over thin connected ones",
         1.5,
         4,
         1.0,
         6,
         {q2 + 15.0, 15.0 + 40.0, 50.0 + 30.0 + 30.0}},
        // Layer 2 takes 0.75 of the surface layer's flow, layer 3 the rest of it and half of
        // the bottom layer 3, layer 4 the other half; layer 5 lies below the connected bottom.
        {"the rest of the connected bottom layer goes to the next layer",
         0.75,
         5,
         1.0,
         3,
         {0.75 * q2, 0.25 * q2 + 15.0, 15.0, 0.0}},
        // The connected bottom lies above the bottom of layer 2, which takes its flow once.
        {"a connected bottom reached deep gives its flow once", 1.5, 3, 1.0, 2, {q2, 0.0}},
        // The connected layer reaches 2 m below the boundary column: its flow below goes to the
        // boundary's bottom layer, which carries it all.
        {"a connected column below the boundary bottom gives the rest to the bottom layer",
         1.0,
         2,
         3.0,
         2,
         {q2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        VelocityCase c;
        c.layers(2, k.th_o, k.kb_o);
        c.layers(1, k.th_i, k.kb_i);
        c.coupling.coupled_upstream_head_velocities(c.m);
        for (int K = 2; K <= k.kb_o; ++K) {
            const double area = K == 2 ? 125.0 : 150.0;
            EXPECT_NEAR(c.m.HORIZONTAL_VELOCITY(K, 6) * area,
                        k.flows[static_cast<std::size_t>(K - 2)], 1e-12)
                << K;
        }
        EXPECT_NEAR(c.flow_into_boundary(k.kb_o), c.connected_flow(k.kb_i), 1e-12);
    }
}

// Branch 1's upstream end draws from segment 9 of water body 2, which comes later in the pass:
// the connected velocities are those of the start of the step, with the old surface face area.
TEST(CoupledUpstreamHeadVelocities, AConnectedWaterBodyLaterInThePassGivesItsStartOfStepFlow) {
    test::CouplingCase c;
    c.m.BRANCH_UP_JOIN_SEGMENT(1) = 9;
    c.select_branch(1);
    for (int K = 1; K <= 8; ++K) {
        c.m.HORIZONTAL_VELOCITY(K, 9) = 0.1 * K;
        c.m.INTERFACE_AREA(K, 9) = 100.0;
        c.m.INTERFACE_AREA(K, 1) = 150.0;
    }
    c.m.SURFACE_FACE_AREA_OLD(9) = 80.0;
    c.m.SURFACE_FACE_AREA_NEW(9) = 85.0;
    c.m.SURFACE_FACE_AREA_NEW(1) = 125.0;
    c.coupling.coupled_upstream_head_velocities(c.m);
    EXPECT_EQ(c.m.OTHER_BRANCH, 2);
    EXPECT_DOUBLE_EQ(c.m.HORIZONTAL_VELOCITY(2, 1), 0.2 * 80.0 / 125.0);
    EXPECT_DOUBLE_EQ(c.m.HORIZONTAL_VELOCITY(3, 1), 0.3 * 100.0 / 150.0);
}

// ---------------------------------------------------------------------------------------------
// Head profiles: branch 2's boundary columns filled from segment 4 of water body 1.

struct ProfileCase : test::CouplingCase {
    static constexpr double PREVIOUS = -99.0;
    ProfileCase() {
        two_active_constituents();
        m.BRANCH_UP_JOIN_SEGMENT(2) = 4;
        m.BRANCH_DOWN_JOIN_WORK(2) = 4;
        select_branch(2);
        for (int K = 1; K <= 8; ++K) {
            m.T2(K, 4) = 24.0 - 4.0 * K;  // 16, 12, 8, 4 in layers 2..5
            m.TEMPERATURE(K, 4) = 25.0 - 4.0 * K;
            for (int c = 1; c <= 3; ++c) m.CONSTITUENT_CONC_OLD(K, 4, c) = 10.0 * c + K;
            m.CELL_WIDTH(K, 4) = 10.0;
            for (int col : {6, 10}) {
                m.T2(K, col) = PREVIOUS;
                m.TEMPERATURE(K, col) = PREVIOUS;
                for (int c = 1; c <= 3; ++c) {
                    m.CONSTITUENT_CONC_OLD(K, col, c) = PREVIOUS;
                    m.CONSTITUENT_CONC_NEW(K, col, c) = PREVIOUS;
                    m.CONSTITUENT_CONC(K, col, c) = PREVIOUS;
                }
            }
        }
        m.SURFACE_CELL_AREA_OLD(4) = 10.0;
    }
    void run(bool upstream) {
        if (upstream) {
            coupling.coupled_upstream_head_profiles(m);
        } else {
            coupling.coupled_downstream_head_profiles(m);
        }
    }
    // Every written boundary cell carries one concentration in its three planes; the inactive
    // constituent is never written.
    void expect_consistent(int col) const {
        for (int K = 1; K <= 8; ++K) {
            for (int c : {1, 3}) {
                EXPECT_EQ(m.CONSTITUENT_CONC_NEW(K, col, c), m.CONSTITUENT_CONC_OLD(K, col, c));
                EXPECT_EQ(m.CONSTITUENT_CONC(K, col, c), m.CONSTITUENT_CONC_OLD(K, col, c));
            }
            EXPECT_EQ(m.CONSTITUENT_CONC_OLD(K, col, 2), PREVIOUS);
        }
    }
};

TEST(CoupledHeadProfiles, IdenticalLayersCopyTheConnectedColumnExactly) {
    for (bool upstream : {true, false}) {
        ProfileCase c;
        c.run(upstream);
        const int col = upstream ? 6 : 10;
        EXPECT_EQ(c.m.OTHER_BRANCH, 1);
        for (int K = 2; K <= 5; ++K) {
            EXPECT_EQ(c.m.T2(K, col), c.m.T2(K, 4)) << K;
            EXPECT_EQ(c.m.TEMPERATURE(K, col), c.m.TEMPERATURE(K, 4)) << K;
            EXPECT_EQ(c.m.CONSTITUENT_CONC_OLD(K, col, 1), c.m.CONSTITUENT_CONC_OLD(K, 4, 1));
            EXPECT_EQ(c.m.CONSTITUENT_CONC_OLD(K, col, 3), c.m.CONSTITUENT_CONC_OLD(K, 4, 3));
        }
        EXPECT_EQ(c.m.T2(6, col), ProfileCase::PREVIOUS);
        c.expect_consistent(col);
    }
}

TEST(CoupledHeadProfiles, SlopedBranchFacesAreMatchedAtTheFace) {
    // Branch 2 falls 1 m per segment: at its first segment's upstream face its layer tops lie
    // 0.5 m above the centre values, which are set 0.5 m low, so the faces line up exactly.
    ProfileCase c;
    c.m.BRANCH_SLOPE_SINE(2) = 0.001;
    for (int i = 6; i <= 10; ++i)
        for (int K = 1; K <= 8; ++K) c.m.LAYER_TOP_ELEVATION(K, i) -= 0.5;
    c.run(true);
    for (int K = 2; K <= 5; ++K) EXPECT_EQ(c.m.T2(K, 6), c.m.T2(K, 4)) << K;
}

TEST(CoupledHeadProfiles, ThickBoundaryLayersAverageByOverlapVolume) {
    // Boundary: 1.5 m layers 2..5; connected: 1 m layers 2..5 (bottom 6 m), widths 10, 20, 40, 5.
    for (bool upstream : {true, false}) {
        ProfileCase c;
        c.layers(2, 1.5, 5);
        const double width[] = {0, 10, 20, 40, 5, 0, 0, 0};
        for (int K = 1; K <= 8; ++K) c.m.CELL_WIDTH(K, 4) = width[K - 1];
        c.m.SURFACE_CELL_AREA_OLD(4) = 12.0;
        c.run(upstream);
        const int col = upstream ? 6 : 10;
        // Layer 2: the connected surface cell (area 12) and the upper half of layer 3.
        EXPECT_DOUBLE_EQ(c.m.T2(2, col), (12.0 * 16.0 + 0.5 * 20.0 * 12.0) / (12.0 + 10.0));
        // Layer 3: the lower half of layer 3 and all of layer 4.
        EXPECT_DOUBLE_EQ(c.m.T2(3, col), (10.0 * 12.0 + 40.0 * 8.0) / 50.0);
        EXPECT_DOUBLE_EQ(c.m.TEMPERATURE(3, col), (10.0 * 13.0 + 40.0 * 9.0) / 50.0);
        EXPECT_DOUBLE_EQ(c.m.CONSTITUENT_CONC_OLD(3, col, 3), (10.0 * 33.0 + 40.0 * 34.0) / 50.0);
        // Layer 4 reaches below the connected column: upstream it takes the mean of the whole
        // layers (layer 5 alone); downstream it is not written.
        if (upstream) {
            EXPECT_DOUBLE_EQ(c.m.T2(4, col), 4.0);
            EXPECT_DOUBLE_EQ(c.m.CONSTITUENT_CONC_OLD(4, col, 1), 15.0);
        } else {
            EXPECT_EQ(c.m.T2(4, col), ProfileCase::PREVIOUS);
        }
        EXPECT_EQ(c.m.T2(5, col), ProfileCase::PREVIOUS);
        c.expect_consistent(col);
    }
}

TEST(CoupledHeadProfiles, ThinBoundaryLayersKeepTheProfileWhereTheyLieWithinOneLayer) {
    // Boundary: 1 m layers 2..5; connected: 1.5 m layers 2..4 (bottom 5.5 m).
    ProfileCase c;
    c.layers(1, 1.5, 4);
    for (int K = 2; K <= 4; ++K) c.m.T2(K, 4) = 30.0 - 5.0 * K;  // 20, 15, 10
    c.run(true);
    EXPECT_EQ(c.m.T2(2, 6), 20.0);                                     // within layer 2
    EXPECT_DOUBLE_EQ(c.m.T2(3, 6), (5.0 * 20.0 + 5.0 * 15.0) / 10.0);  // half and half
    EXPECT_EQ(c.m.T2(4, 6), 15.0);                                     // within layer 3
    EXPECT_EQ(c.m.T2(5, 6), 10.0);                                     // within layer 4
}

TEST(CoupledHeadProfiles, NoVolumeCopiesUpstreamAndStopsDownstream) {
    // Connected cells without width: the upstream entry copies the stopping layer, the
    // downstream entry leaves the layer and those below as they were.
    for (bool upstream : {true, false}) {
        ProfileCase c;
        c.layers(2, 1.5, 5);
        for (int K = 1; K <= 8; ++K) c.m.CELL_WIDTH(K, 4) = 0.0;
        c.m.SURFACE_CELL_AREA_OLD(4) = 0.0;
        c.run(upstream);
        const int col = upstream ? 6 : 10;
        if (upstream) {
            EXPECT_EQ(c.m.T2(2, col), c.m.T2(3, 4));
            EXPECT_EQ(c.m.T2(3, col), c.m.T2(5, 4));
        } else {
            EXPECT_EQ(c.m.T2(2, col), ProfileCase::PREVIOUS);
            EXPECT_EQ(c.m.T2(3, col), ProfileCase::PREVIOUS);
        }
        c.expect_consistent(col);
    }
}

}  // namespace
}  // namespace kx
