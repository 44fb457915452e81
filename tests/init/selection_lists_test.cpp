// Constituent selection lists: each list holds its own choice in increasing order.
#include "init/selection_lists.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "init/state_reset.hpp"
#include "init_model.hpp"

namespace kx {
namespace {

using test::small_model;

// Reads the first count entries of one column, counted from 1, in stored order, so a comparison
// also checks that the list increases. A count of 0 gives an empty vector, and entries behind the
// count are not looked at.
std::vector<int> column(const Array<int, 2>& list, int count, int col) {
    std::vector<int> v;
    for (int n = 1; n <= count; ++n) v.push_back(list(n, col));
    return v;
}

// Branch 1 selects {2, 5} and branch 2 selects {7} for every kind of inflow: each branch reads
// its own constituents, never the other branch's.
TEST(SelectionLists, EachBranchKeepsItsOwnList) {
    test::SmallCounts c;
    c.tribs = 2;
    auto m = small_model(c);
    Model& s = *m;
    s.CONSTITUENTS_ON = true;
    // The three word arrays are indexed by constituent and branch and get the same choice, so one
    // pair of expected lists serves them all. Tributaries are set separately, with lists of
    // different lengths.
    for (auto* words : {&s.BRANCH_IN_CONST_WORD, &s.DIST_TRIB_CONST_WORD, &s.PRECIP_CONST_WORD}) {
        (*words)(2, 1) = "      ON";
        (*words)(5, 1) = "      ON";
        (*words)(7, 2) = "      ON";
    }
    s.TRIB_CONST_WORD(3, 1) = "      ON";
    s.TRIB_CONST_WORD(1, 2) = "      ON";
    s.TRIB_CONST_WORD(4, 2) = "      ON";
    // The words are set before the reset and must survive it, because the lists are built from
    // them only afterwards.
    reset_start_values(s);
    build_selection_lists(s);
    const std::vector<int> one{2, 5}, two{7};
    EXPECT_EQ(column(s.BRANCH_IN_CONST_LIST, s.BRANCH_IN_CONST_COUNT(1), 1), one);
    EXPECT_EQ(column(s.BRANCH_IN_CONST_LIST, s.BRANCH_IN_CONST_COUNT(2), 2), two);
    EXPECT_EQ(column(s.DIST_TRIB_CONST_LIST, s.DIST_TRIB_CONST_COUNT(1), 1), one);
    EXPECT_EQ(column(s.DIST_TRIB_CONST_LIST, s.DIST_TRIB_CONST_COUNT(2), 2), two);
    EXPECT_EQ(column(s.PRECIP_CONST_LIST, s.PRECIP_CONST_COUNT(1), 1), one);
    EXPECT_EQ(column(s.PRECIP_CONST_LIST, s.PRECIP_CONST_COUNT(2), 2), two);
    EXPECT_EQ(column(s.TRIB_CONST_LIST, s.TRIB_CONST_COUNT(1), 1), std::vector<int>{3});
    EXPECT_EQ(column(s.TRIB_CONST_LIST, s.TRIB_CONST_COUNT(2), 2), (std::vector<int>{1, 4}));
    EXPECT_EQ(s.ACTIVE_CONSTITUENT_COUNT, 0);  // an inflow word does not compute the constituent
}

TEST(SelectionLists, ActiveDerivedAndFluxLists) {
    auto m = small_model();
    Model& s = *m;
    s.CONSTITUENTS_ON = true;
    // Only ON right-justified in the eight columns selects a constituent. Words 1, 3 and 5 have
    // that form; word 4 starts in the first column and word 6 in the second, so neither counts,
    // and the active list becomes 1, 3, 5.
    const char* words[] = {"      ON", "     OFF", "      ON", "ON      ",
                           "      ON", " ON     ", "        "};
    for (int jc = 1; jc <= 7; ++jc) s.CONST_ACTIVE_WORD(jc) = words[jc - 1];
    s.DERIVED_WB_WORD(4, 1) = "      ON";
    s.DERIVED_WB_WORD(20, 1) = "      ON";
    // With every flux chosen the list is as long as it can get, and entry n must hold flux n.
    for (int jf = 1; jf <= FLUX_COUNT; ++jf) s.FLUX_WB_WORD(jf, 1) = "      ON";
    reset_start_values(s);
    build_selection_lists(s);
    std::vector<int> active;
    for (int n = 1; n <= s.ACTIVE_CONSTITUENT_COUNT; ++n) active.push_back(s.ACTIVE_CONST_LIST(n));
    EXPECT_EQ(active, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(column(s.DERIVED_SELECTED, s.DERIVED_SELECTED_COUNT(1), 1),
              (std::vector<int>{4, 20}));
    // This stops the test when the count is wrong, since the loop below reads FLUX_COUNT entries
    // whatever the count says.
    ASSERT_EQ(s.SELECTED_FLUX_COUNT(1), FLUX_COUNT);
    for (int jf = 1; jf <= FLUX_COUNT; ++jf) EXPECT_EQ(s.SELECTED_FLUX_LIST(jf, 1), jf);
    EXPECT_EQ(s.CURRENT_WB, s.WB_COUNT);  // the loop over water bodies leaves its last index
}

TEST(SelectionLists, ConstituentsOffLeavesEveryListEmpty) {
    auto m = small_model();
    Model& s = *m;
    // The words of all branches and water bodies are switched on, but CONSTITUENTS_ON is not set
    // here. The counts of 0 show that this switch overrules the words.
    for (auto& w : s.CONST_ACTIVE_WORD) w = "      ON";
    for (auto& w : s.BRANCH_IN_CONST_WORD) w = "      ON";
    for (auto& w : s.DERIVED_WB_WORD) w = "      ON";
    for (auto& w : s.FLUX_WB_WORD) w = "      ON";
    reset_start_values(s);
    build_selection_lists(s);
    EXPECT_EQ(s.ACTIVE_CONSTITUENT_COUNT, 0);
    EXPECT_EQ(s.BRANCH_IN_CONST_COUNT(1), 0);
    EXPECT_EQ(s.DERIVED_SELECTED_COUNT(1), 0);
    EXPECT_EQ(s.SELECTED_FLUX_COUNT(1), 0);
}

}  // namespace
}  // namespace kx
