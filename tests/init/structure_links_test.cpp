// Structure links and the per-branch structure arrays sized with the final number of structures
// per branch.
#include "init/structure_links.hpp"

#include <gtest/gtest.h>

#include "common/io_error.hpp"
#include "init/branch_structure_arrays.hpp"
#include "init/option_switches.hpp"
#include "init/state_reset.hpp"
#include "init_model.hpp"

namespace kx {
namespace {

using test::small_model;

// Two water bodies of one branch each: branch 1 holds segments 2..5, branch 2 segments 7..10.
std::unique_ptr<Model> two_water_bodies(test::SmallCounts c) {
    // The counts are passed by value: the structures the caller asked for are kept and only the
    // number of water bodies is overridden.
    c.water_bodies = 2;
    auto m = small_model(c);
    m->WB_FIRST_BRANCH(1) = 1;
    m->WB_LAST_BRANCH(1) = 1;
    m->WB_FIRST_BRANCH(2) = 2;
    m->WB_LAST_BRANCH(2) = 2;
    return m;
}

// Runs the phases that linking relies on, in their order. Words and segments must be set before
// the call. As it starts with the reset, it can be called again on the same model, also after a
// refusal.
void link(Model& m) {
    reset_start_values(m);
    set_option_switches(m);
    set_structure_links(m);
}

TEST(StructureLinks, EndGateRaisesTheStructuresPerBranch) {
    test::SmallCounts c;
    c.gates = 1;
    auto m = two_water_bodies(c);
    m->GATE_POSITION_WORD(1) = "    DOWN";
    // DOWN together with the last segment of a branch makes an end structure, which raises the
    // structures per branch from 2 to 3.
    m->GATE_UPSTREAM_SEGMENT(1) = 5;  // the downstream segment of branch 1
    // Segment 0 means that the gate delivers into no branch. This is accepted, and its downstream
    // branch and water body stay 0.
    m->GATE_DOWNSTREAM_SEGMENT(1) = 0;
    link(*m);
    EXPECT_EQ(m->MAX_STRUCT_PER_BRANCH, 3);
    EXPECT_EQ(m->GATE_UP_BRANCH(1), 1);
    EXPECT_EQ(m->GATE_UP_WB(1), 1);
    EXPECT_EQ(m->GATE_DOWN_BRANCH(1), 0);
    EXPECT_EQ(m->GATE_DOWN_WB(1), 0);
    // A two-ended structure draws and delivers its water as items.
    EXPECT_TRUE(m->INFLOW_ITEMS_PRESENT);
    EXPECT_TRUE(m->OUTFLOW_ITEMS_PRESENT);
}

TEST(StructureLinks, LateralOrInnerStructuresDoNotRaiseIt) {
    test::SmallCounts c;
    c.gates = 1;
    c.pipes = 1;
    auto m = two_water_bodies(c);
    // Each structure here meets only one of the two conditions: the gate sits on the last segment
    // but is lateral, the pipe is DOWN but sits at segment 4. So the maximum stays 2.
    m->GATE_POSITION_WORD(1) = " LATERAL";
    m->GATE_UPSTREAM_SEGMENT(1) = 5;
    // Segment 8 lies within 7..10, which gives branch 2 and from it water body 2.
    m->GATE_DOWNSTREAM_SEGMENT(1) = 8;
    m->PIPE_POSITION_WORD(1) = "    DOWN";
    m->PIPE_UPSTREAM_SEGMENT(1) = 4;  // inside its branch, not the last segment
    m->PIPE_DOWNSTREAM_SEGMENT(1) = 9;
    link(*m);
    EXPECT_EQ(m->MAX_STRUCT_PER_BRANCH, 2);
    EXPECT_EQ(m->GATE_DOWN_BRANCH(1), 2);
    EXPECT_EQ(m->GATE_DOWN_WB(1), 2);
    EXPECT_EQ(m->PIPE_UP_BRANCH(1), 1);
    EXPECT_EQ(m->PIPE_DOWN_BRANCH(1), 2);
    EXPECT_EQ(m->PIPE_DOWN_WB(1), 2);
}

// Every end structure counts, also when several sit at the ends of different branches.
TEST(StructureLinks, EachEndStructureAddsOne) {
    test::SmallCounts c;
    c.branches = 3;
    c.segments = 16;
    c.spillways = 1;
    c.pumps = 1;
    c.pipes = 1;
    auto m = small_model(c);  // branches at 2..5, 7..10, 12..15
    m->SPILLWAY_POSITION_WORD(1) = "    DOWN";
    m->SPILLWAY_UPSTREAM_SEG(1) = 5;
    m->SPILLWAY_DOWNSTREAM_SEG(1) = 7;
    m->PUMP_POSITION_WORD(1) = "    DOWN";
    m->PUMP_UPSTREAM_SEGMENT(1) = 10;
    m->PIPE_POSITION_WORD(1) = "    DOWN";
    m->PIPE_UPSTREAM_SEGMENT(1) = 15;
    link(*m);
    // The 2 at the start plus three end structures give 5, although each branch has just one of
    // them. The sum runs over the whole model and is not the largest number at a single branch.
    EXPECT_EQ(m->MAX_STRUCT_PER_BRANCH, 5);
    EXPECT_EQ(m->SPILLWAY_DOWN_BRANCH(1), 2);
    EXPECT_EQ(m->PUMP_UP_BRANCH(1), 2);
    EXPECT_EQ(m->PIPE_UP_BRANCH(1), 3);
}

TEST(StructureLinks, NoStructuresKeepTheItemSwitchesOfTheCounts) {
    test::SmallCounts c;
    c.tribs = 1;
    auto m = small_model(c);
    link(*m);
    EXPECT_TRUE(m->INFLOW_ITEMS_PRESENT);
    EXPECT_FALSE(m->OUTFLOW_ITEMS_PRESENT);
    EXPECT_EQ(m->MAX_STRUCT_PER_BRANCH, 2);
}

TEST(StructureLinks, LinkTargetWaterBody) {
    auto m = two_water_bodies({});
    // The water body follows from the branch: branch 2 belongs to water body 2. The second model
    // leaves the branch unset and gets 0.
    m->LINK_TARGET_BRANCH = 2;
    link(*m);
    EXPECT_EQ(m->LINK_TARGET_WB, 2);
    auto unused = two_water_bodies({});
    link(*unused);
    EXPECT_EQ(unused->LINK_TARGET_WB, 0);
}

TEST(StructureLinks, StructureEndInNoBranchIsRefused) {
    test::SmallCounts c;
    c.pumps = 1;
    auto m = small_model(c);
    m->PUMP_UPSTREAM_SEGMENT(1) = 6;  // the boundary segment between the two branches
    EXPECT_THROW(link(*m), InputError);
    // The upstream end now lies in branch 1, so the second refusal can only come from the
    // downstream end, segment 11, which is behind the last segment of branch 2.
    m->PUMP_UPSTREAM_SEGMENT(1) = 3;
    m->PUMP_DOWNSTREAM_SEGMENT(1) = 11;
    EXPECT_THROW(link(*m), InputError);
}

// MAX_STRUCT_PER_BRANCH raised from 2 to 3: the card values of every branch keep their place
// element by element (the leading extent changes); the new slot starts empty.
TEST(BranchStructureArrays, CardValuesKeptElementByElement) {
    test::SmallCounts c;
    c.gates = 1;
    auto m = small_model(c);
    Model& s = *m;
    // Branch 2 counts one structure, yet the loop below fills both of its slots, so the test also
    // covers a slot beyond the count.
    s.BRANCH_STRUCT_COUNT(1) = 2;
    s.BRANCH_STRUCT_COUNT(2) = 1;
    const char* sinks[2][2] = {{"   POINT", "    LINE"}, {"   point", "        "}};
    for (int jb = 1; jb <= 2; ++jb) {
        for (int js = 1; js <= 2; ++js) {
            // The number names its place: slot 1 of branch 2 holds 201, so a value that ends up in
            // another slot or branch is recognised.
            s.STRUCT_ELEVATION(js, jb) = 100.0 * jb + js;
            s.STRUCT_WIDTH(js, jb) = 10.0 * jb + js;
            s.STRUCTURE_TOP_LAYER(js, jb) = 10 * jb + js;
            s.STRUCTURE_BOTTOM_LAYER(js, jb) = 20 * jb + js;
            s.STRUCT_SINK_WORD(js, jb) = sinks[jb - 1][js - 1];
            s.STRUCT_INTERP_WORD(js, jb) = js == 2 ? "      ON" : "     OFF";
        }
    }
    s.GATE_POSITION_WORD(1) = "    DOWN";
    s.GATE_UPSTREAM_SEGMENT(1) = 10;  // the end of branch 2
    link(s);
    // The arrays are sized after linking, because only then is the number of structures per branch
    // final. The gate at branch 2 adds a slot to branch 1 as well.
    size_branch_structure_arrays(s);

    // The loops below read slot 3, so the test stops here if that slot does not exist.
    ASSERT_EQ(s.MAX_STRUCT_PER_BRANCH, 3);
    for (auto extents : {s.STRUCT_ELEVATION.extents(), s.STRUCT_WIDTH.extents()}) {
        EXPECT_EQ(extents[0], 3);
        EXPECT_EQ(extents[1], 2);
    }
    EXPECT_EQ(s.STRUCTURE_TOP_LAYER.extent(1), 3);
    EXPECT_EQ(s.STRUCT_SINK_WORD.extent(1), 3);
    EXPECT_EQ(s.STRUCT_INTERP.extent(1), 3);
    EXPECT_EQ(s.STRUCT_INTERP_WORD.extent(1), 3);
    for (int jb = 1; jb <= 2; ++jb) {
        for (int js = 1; js <= 3; ++js) {
            // Slots beyond the count of their branch are expected empty even if they held a card
            // value: slot 2 of branch 2 was set to 202 and must now be 0.
            const bool given = js <= s.BRANCH_STRUCT_COUNT(jb);
            SCOPED_TRACE(testing::Message() << "slot " << js << " of branch " << jb);
            EXPECT_EQ(s.STRUCT_ELEVATION(js, jb), given ? 100.0 * jb + js : 0.0);
            EXPECT_EQ(s.STRUCT_WIDTH(js, jb), given ? 10.0 * jb + js : 0.0);
            EXPECT_EQ(s.STRUCTURE_TOP_LAYER(js, jb), given ? 10 * jb + js : 0);
            EXPECT_EQ(s.STRUCTURE_BOTTOM_LAYER(js, jb), given ? 20 * jb + js : 0);
            EXPECT_EQ(s.STRUCT_SINK_WORD(js, jb),
                      given ? Text<8>(sinks[jb - 1][js - 1]) : Text<8>());
            // The switch does not depend on the count: slot 2 is on in both branches, although
            // branch 2 has only one structure.
            EXPECT_EQ(s.STRUCT_INTERP(js, jb), js == 2);
            // Only the exact word "   POINT" makes a point sink ("   point" and blank do not).
            EXPECT_EQ(s.STRUCT_POINT_SINK(js, jb), jb == 1 && js == 1);
            EXPECT_EQ(s.QSTR(js, jb), 0.0);
        }
    }
    EXPECT_EQ(s.QSTR.extent(1), 3);
    EXPECT_EQ(s.STRUCT_LAYER_OUTFLOW.size(), static_cast<std::size_t>(s.LAYER_COUNT));
}

TEST(BranchStructureArrays, NoBranchesGiveEmptyArrays) {
    test::SmallCounts c;
    c.branches = 0;
    auto m = small_model(c);
    // Called without linking: with no branches the arrays must end up with no elements at all, and
    // sizing them must not fail.
    size_branch_structure_arrays(*m);
    EXPECT_EQ(m->STRUCT_ELEVATION.size(), 0u);
    EXPECT_EQ(m->STRUCT_SINK_WORD.size(), 0u);
}

}  // namespace
}  // namespace kx
