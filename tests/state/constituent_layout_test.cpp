// The constituent position chain and the derived counts set with it.
#include <gtest/gtest.h>

#include "state/constituent_layout.hpp"

namespace kx {
namespace {

// The braces of a case fill this by position, and BOD comes last here although its block precedes
// the algae in the position chain: {2, 1, 3, 1} puts BOD at 15 and the algae at 16 to 18.
struct GroupCounts {
    int generic, solids, algae, bod;
};

// One-based positions in the order of the chain, also filled by position, so two swapped numbers
// in a case still compile and show up only as a failed comparison. A group of n members has last =
// first + n - 1, and the next position is last + 1 even when n is 0.
struct ExpectedPositions {
    int generic_last, solids_first, solids_last, po4, nh4, no3, dsi, pbsi, fe, ldom, rdom, lpom,
        rpom, bod_first, bod_last, algae_first, algae_last, do_, tic, alkalinity, zooplankton,
        constituents;
};

// Sets just the four group counts on a default Dimensions; derive_counts then fills the positions
// and totals in place. The counts have to be set before that call, because the positions are
// computed from them.
Dimensions with_groups(const GroupCounts& g) {
    Dimensions d;
    d.GENERIC_COUNT = g.generic;
    d.SOLIDS_GROUP_COUNT = g.solids;
    d.ALGAL_GROUP_COUNT = g.algae;
    d.BOD_GROUP_COUNT = g.bod;
    derive_counts(d);
    return d;
}

TEST(ConstituentLayout, position_chain_of_the_worked_examples) {
    const struct {
        GroupCounts groups;
        ExpectedPositions want;
    } cases[] = {
        // No groups at all: fifteen single constituents, every group empty (last = first - 1).
        {{0, 0, 0, 0}, {1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 11, 12, 11, 12, 13, 14, 15, 15}},
        // Generics at 2 and 3, solids at 4, BOD at 15, algae at 16 to 18.
        {{2, 1, 3, 1}, {3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 16, 18, 19, 20, 21, 22, 22}},
        // Only BOD groups: they follow RPOM directly and the empty algal group follows them.
        {{0, 0, 0, 4}, {1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 15, 16, 17, 18, 19, 19}},
    };
    for (const auto& c : cases) {
        const Dimensions d = with_groups(c.groups);
        const ExpectedPositions& w = c.want;
        SCOPED_TRACE(testing::Message() << "groups " << c.groups.generic << " " << c.groups.solids
                                        << " " << c.groups.algae << " " << c.groups.bod);
        EXPECT_EQ(d.GENERIC_LAST_INDEX, w.generic_last);
        EXPECT_EQ(d.SOLIDS_FIRST_INDEX, w.solids_first);
        EXPECT_EQ(d.SOLIDS_LAST_INDEX, w.solids_last);
        EXPECT_EQ(d.PO4_INDEX, w.po4);
        EXPECT_EQ(d.NH4_INDEX, w.nh4);
        EXPECT_EQ(d.NO3_INDEX, w.no3);
        EXPECT_EQ(d.DSI_INDEX, w.dsi);
        EXPECT_EQ(d.PBSI_INDEX, w.pbsi);
        EXPECT_EQ(d.FE_INDEX, w.fe);
        EXPECT_EQ(d.LDOM_INDEX, w.ldom);
        EXPECT_EQ(d.RDOM_INDEX, w.rdom);
        EXPECT_EQ(d.LPOM_INDEX, w.lpom);
        EXPECT_EQ(d.RPOM_INDEX, w.rpom);
        EXPECT_EQ(d.BOD_FIRST_INDEX, w.bod_first);
        EXPECT_EQ(d.BOD_LAST_INDEX, w.bod_last);
        EXPECT_EQ(d.ALGAE_FIRST_INDEX, w.algae_first);
        EXPECT_EQ(d.ALGAE_LAST_INDEX, w.algae_last);
        EXPECT_EQ(d.DO_INDEX, w.do_);
        EXPECT_EQ(d.TIC_INDEX, w.tic);
        EXPECT_EQ(d.ALKALINITY_INDEX, w.alkalinity);
        EXPECT_EQ(d.ZOOPLANKTON_INDEX, w.zooplankton);
        EXPECT_EQ(d.CONSTITUENT_COUNT, w.constituents);
    }
}

TEST(ConstituentLayout, zooplankton_is_always_the_last_constituent) {
    // The counts shift against each other so that groups on both sides of the chain run empty: g =
    // 0 gives {0, 0, 3, 1} and 19 constituents, g = 3 gives {3, 6, 0, 4} and 28.
    for (int g = 0; g <= 3; ++g) {
        const Dimensions d = with_groups({g, 2 * g, 3 - g, g + 1});
        EXPECT_EQ(d.ZOOPLANKTON_INDEX, d.CONSTITUENT_COUNT);
        EXPECT_EQ(d.CONSTITUENT_COUNT, g + 2 * g + (3 - g) + (g + 1) + 15);
    }
}

TEST(ConstituentLayout, item_totals_and_epiphyton_slots) {
    Dimensions none;
    derive_counts(none);
    EXPECT_EQ(none.INFLOW_ITEM_COUNT, 0);
    EXPECT_EQ(none.OUTFLOW_ITEM_COUNT, 0);
    EXPECT_EQ(none.EPIPHYTON_SLOT_COUNT, 1);  // one slot even without epiphyton groups

    // Tributaries and withdrawals differ (2 and 5), while the ten gates, spillways, pipes and
    // pumps count on both sides, which gives 12 inflow and 15 outflow items.
    Dimensions d;
    d.TRIB_COUNT = 2;
    d.WITHDRAWAL_COUNT = 5;
    d.GATE_COUNT = 1;
    d.SPILLWAY_COUNT = 2;
    d.PIPE_COUNT = 3;
    d.PUMP_COUNT = 4;
    d.EPIPHYTON_GROUP_COUNT = 3;
    derive_counts(d);
    EXPECT_EQ(d.INFLOW_ITEM_COUNT, 2 + 1 + 2 + 3 + 4);
    EXPECT_EQ(d.OUTFLOW_ITEM_COUNT, 5 + 1 + 2 + 3 + 4);
    EXPECT_EQ(d.EPIPHYTON_SLOT_COUNT, 3);

    // Without structures the items are the tributaries and the withdrawals alone.
    Dimensions tw;
    tw.TRIB_COUNT = 3;
    tw.WITHDRAWAL_COUNT = 2;
    derive_counts(tw);
    EXPECT_EQ(tw.INFLOW_ITEM_COUNT, 3);
    EXPECT_EQ(tw.OUTFLOW_ITEM_COUNT, 2);
}

}  // namespace
}  // namespace kx
