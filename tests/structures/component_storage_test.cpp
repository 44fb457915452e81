/*
 * Checks the array sizes and starting values that three structure and kinetics components get when
 * allocated from one small model. The fixture sets the counts, then allocates the model state;
 * each test allocates its own component from that model afterwards.
 */
#include <gtest/gtest.h>

#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"
#include "structures/culvert_solver.hpp"
#include "structures/pipe_flow.hpp"
#include "structures/water_body_coupling.hpp"

namespace kx {
namespace {

struct SmallModel : ::testing::Test {
    Model m;
    void SetUp() override {
        // Layers (5), segments (6), algal groups (3) and constituents (18) all differ, so an array
        // sized by the wrong one fails its check.
        m.WB_COUNT = 1;
        m.BRANCH_COUNT = 1;
        m.SEGMENT_COUNT = 6;
        m.LAYER_COUNT = 5;
        m.PIPE_COUNT = 2;
        m.ALGAL_GROUP_COUNT = 3;
        m.EPIPHYTON_GROUP_COUNT = 0;
        m.CONSTITUENT_COUNT = 18;
        m.MAX_DATE_ENTRIES = 1;
        m.allocate_state();
    }
};

TEST_F(SmallModel, CouplingArraysAreSizedByLayersSegmentsAndConstituents) {
    WaterBodyCoupling c;
    c.allocate(m);
    EXPECT_EQ(c.COUPLING_ELEV_A.size(), 5u);
    EXPECT_EQ(c.COUPLING_CONC_SUM.size(), 18u);
    EXPECT_EQ(c.UP_HEAD_TRANSFER_FLOW.extent(1), 5);
    EXPECT_EQ(c.DOWN_HEAD_TRANSFER_FLOW.extent(2), 6);
}

TEST_F(SmallModel, KineticsGroupArraysFollowTheirGroupCounts) {
    WaterQualityKinetics k;
    k.allocate(m);
    EXPECT_EQ(k.ALGAL_TEMP_MULT.extent(3), 3);
    EXPECT_EQ(k.EPI_TEMP_MULT.size(), 0u);  // no epiphyton groups: nothing to index
    // 30 equals 5 layers times 6 segments.
    EXPECT_EQ(k.ZOO_FOOD.size(), 30u);
}

TEST_F(SmallModel, PipesStartFromTheirFirstSolution) {
    CulvertSolver c;
    c.allocate(m);
    EXPECT_EQ(c.MATRIX.extent(1), CULVERT_MATRIX_SIZE);
    EXPECT_EQ(c.MATRIX.extent(2), CULVERT_MATRIX_SIZE);
    PipeFlow p;
    p.allocate(m);
    for (int j = 1; j <= 2; ++j) {
        // Both flags stay 1 until a culvert solution of that pipe clears them.
        EXPECT_EQ(p.PIPE_FIRST_SOLUTION(j), 1);
        EXPECT_EQ(p.PIPE_RESTART_PROFILE(j), 1);
        EXPECT_EQ(p.PIPE_MAX_VELOCITY(j), 0.01);
        // This value lives in the model, not in PipeFlow, so it is read after both allocations.
        EXPECT_EQ(m.PIPE_LAST_FLOW(j), 0.01);
    }
}

}  // namespace
}  // namespace kx
