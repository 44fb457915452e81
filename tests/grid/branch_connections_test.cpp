// Branch connections: a downstream join into a removed head segment moves to the new first
// segment and stays there when the segments come back.
#include "grid/branch_connections.hpp"

#include <gtest/gtest.h>

#include "init/init_model.hpp"

namespace kx::test {
namespace {

TEST(BranchConnections, join_into_a_removed_head_segment_moves_to_the_new_first_segment) {
    auto p = small_model({.branches = 2, .segments = 14});
    Model& m = *p;
    set_branch(m, 1, 2, 6);
    set_branch(m, 2, 9, 12);
    m.BRANCH_DOWN_JOIN_SEGMENT(2) = 3;  // branch 2 ends at segment 3 of branch 1
    m.BRANCH_DOWN_JOIN_WORK(2) = 3;
    m.BRANCH_DOWN_JOIN_SEGMENT(1) = 0;

    update_branch_connections(m);
    EXPECT_EQ(m.BRANCH_DOWN_JOIN_WORK(2), 3);
    EXPECT_EQ(m.OTHER_BRANCH, 1);

    m.BRANCH_UP_SEGMENT(1) = 4;  // segments 2 and 3 removed from branch 1's head
    update_branch_connections(m);
    EXPECT_EQ(m.BRANCH_DOWN_JOIN_WORK(2), 4);

    m.BRANCH_UP_SEGMENT(1) = 2;  // added back: the join stays moved
    update_branch_connections(m);
    EXPECT_EQ(m.BRANCH_DOWN_JOIN_WORK(2), 4);

    m.BRANCH_DOWN_JOIN_SEGMENT(2) = 13;  // in no branch: left alone
    m.BRANCH_UP_SEGMENT(1) = 6;
    update_branch_connections(m);
    EXPECT_EQ(m.BRANCH_DOWN_JOIN_WORK(2), 4);
}

// Every branch's join is followed, the first branch's too: branch 1 ends in branch 2 here.
TEST(BranchConnections, the_first_branch_joining_a_later_one_is_followed_too) {
    auto p = small_model({.branches = 2, .segments = 14});
    Model& m = *p;
    set_branch(m, 1, 2, 6);
    set_branch(m, 2, 9, 12);
    m.BRANCH_DOWN_JOIN_SEGMENT(1) = 10;
    m.BRANCH_DOWN_JOIN_WORK(1) = 10;
    m.BRANCH_DOWN_JOIN_SEGMENT(2) = 0;
    m.BRANCH_UP_SEGMENT(2) = 11;  // segments 9 and 10 removed from branch 2's head
    update_branch_connections(m);
    EXPECT_EQ(m.BRANCH_DOWN_JOIN_WORK(1), 11);
    EXPECT_EQ(m.OTHER_BRANCH, 2);
}

}  // namespace
}  // namespace kx::test
