// Head boundaries: what each kind of branch end writes into the boundary columns and into the
// branch's inflow values.
#include "hydro/head_boundaries.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "init/init_model.hpp"
#include "structures/water_body_coupling_test_model.hpp"
#include "structures/water_density.hpp"

namespace kx::test {
namespace {

constexpr double SENTINEL = -77.0;  // marks a cell that must stay untouched
constexpr int C1 = 1;               // dissolved solids
constexpr int C2 = 2;               // the generic constituent
constexpr int C3 = 3;               // not active

// One water body of two branches, segments 2..5 and 7..10, surface layer 3, every column down to
// layer 6; fresh water with suspended solids; constituents 1 and 2 are computed. Branch 1 is
// the current branch unless a test selects branch 2.
struct HeadCase {
    // p owns the model and m only refers to it. Members are initialised in the order they are
    // declared, so p has to stay ahead of m.
    std::unique_ptr<Model> p = small_model();
    Model& m = *p;
    WaterBodyCoupling coupling;

    HeadCase() {
        coupling.allocate(m);
        m.KT(1) = 3;
        m.FRESH_WATER(1) = 1;
        m.SUSPENDED_SOLIDS_ON = true;
        m.ACTIVE_CONSTITUENT_COUNT = 2;
        m.ACTIVE_CONST_LIST(1) = C1;
        // C3 is left off this list, which is what makes it inactive: the tests use it to show that
        // code walking the list leaves other constituents alone.
        m.ACTIVE_CONST_LIST(2) = C2;
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
            m.SEGMENT_BOTTOM_LAYER(i) = 6;
            for (int k = 1; k <= m.LAYER_COUNT; ++k) {
                // The whole grid is marked, boundary columns included. Column 6 lies both just
                // past branch 1's last segment and just before branch 2's first, so tests of
                // either branch look at it.
                m.T2(k, i) = SENTINEL;
                m.TEMPERATURE(k, i) = SENTINEL;
                m.CELL_DENSITY(k, i) = SENTINEL;
                for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c) {
                    m.CONSTITUENT_CONC_OLD(k, i, c) = SENTINEL;
                    m.CONSTITUENT_CONC_NEW(k, i, c) = SENTINEL;
                    m.CONSTITUENT_CONC(k, i, c) = SENTINEL;
                }
            }
        }
        select(1);
    }

    // head_boundaries takes no branch argument, so the branch is chosen through these CURRENT_
    // values, which must be set before run(). They are copies: a test that changes KT or a
    // branch's segments afterwards has to call select() again.
    void select(int jb) {
        m.CURRENT_WB = 1;
        m.CURRENT_BRANCH = jb;
        m.CURRENT_SURFACE_LAYER = m.KT(1);
        m.CURRENT_FIRST_SEGMENT = m.BRANCH_UP_SEGMENT(jb);
        m.CURRENT_LAST_SEGMENT = m.BRANCH_DOWN_SEGMENT(jb);
    }

    // Segment i holds temperature 10 + k + i / 10 and concentrations c x 100 + k + i / 10 in both
    // levels (old and new temperature differ by 0.5).
    void fill_segment(int i) {
        // The values vary with layer, segment and constituent, so a copy from the wrong place
        // shows up: layer 3 of segment 5 gets TEMPERATURE 13.5, T2 14.0 and 203.5 for C2. Of the
        // concentration arrays only CONSTITUENT_CONC_OLD is filled; the other two keep SENTINEL at
        // the source, so a copy taken from them would fail the comparisons.
        for (int k = 1; k <= m.LAYER_COUNT; ++k) {
            m.TEMPERATURE(k, i) = 10.0 + k + i / 10.0;
            m.T2(k, i) = m.TEMPERATURE(k, i) + 0.5;
            for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c)
                m.CONSTITUENT_CONC_OLD(k, i, c) = 100.0 * c + k + i / 10.0;
        }
    }

    void run() { head_boundaries(m, coupling); }
};

// Density of a fresh-water cell with suspended solids, as the boundary columns must hold it.
double density(double T, double D, double X) {
    // The flags have to agree with the fresh-water and suspended-solids settings made in HeadCase,
    // or the expected densities no longer match. Negative solids are not handled here: callers
    // pass 0 where they expect the clamped value.
    return water_density(T, D, X, true, false, true);
}

// Each mixed value is the sum of flow times value over the total flow of 2 + 6 = 8: temperature (2
// x 10 + 6 x 20) / 8 = 17.5, C1 (2 x 100 + 6 x 300) / 8 = 250, C2 (2 x 4 + 6 x 8) / 8 = 7.
TEST(HeadBoundaries, file_inflow_and_received_outlet_flow_are_mixed_by_flow) {
    HeadCase h;
    Model& m = h.m;
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_IN_FLOW_SERIES(1) = 2.0;
    m.BRANCH_IN_TEMP_SERIES(1) = 10.0;
    m.BRANCH_IN_CONC_SERIES(C1, 1) = 100.0;
    m.BRANCH_IN_CONC_SERIES(C2, 1) = 4.0;
    m.RECEIVED_INFLOW(1) = 6.0;
    m.RECEIVED_INFLOW_TEMP(1) = 20.0;
    m.RECEIVED_INFLOW_CONC(C1, 1) = 300.0;
    m.RECEIVED_INFLOW_CONC(C2, 1) = 8.0;
    m.CIN(C3, 1) = 5.0;
    h.run();

    EXPECT_DOUBLE_EQ(m.QIN(1), 8.0);
    EXPECT_DOUBLE_EQ(m.TIN(1), 17.5);
    EXPECT_DOUBLE_EQ(m.CIN(C1, 1), 250.0);
    EXPECT_DOUBLE_EQ(m.CIN(C2, 1), 7.0);
    EXPECT_EQ(m.CIN(C3, 1), 5.0);  // not active: untouched
    for (int k = 3; k <= 6; ++k) {
        EXPECT_DOUBLE_EQ(m.T2(k, 1), 17.5) << k;
        EXPECT_DOUBLE_EQ(m.TEMPERATURE(k, 1), 17.5) << k;
        EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC_OLD(k, 1, C1), 250.0) << k;
        EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC_OLD(k, 1, C2), 7.0) << k;
        EXPECT_EQ(m.CONSTITUENT_CONC_OLD(k, 1, C3), SENTINEL) << k;
        // A flow boundary fed from the file writes the old concentration level and leaves the new
        // one alone, unlike the joined and head boundaries tested below, which write both.
        EXPECT_EQ(m.CONSTITUENT_CONC_NEW(k, 1, C1), SENTINEL) << k;
    }
    EXPECT_EQ(m.T2(2, 1), SENTINEL);  // above the surface layer
    EXPECT_EQ(m.T2(7, 1), SENTINEL);  // below the first segment's bottom
}

TEST(HeadBoundaries, no_inflow_takes_the_file_values_and_keeps_cin) {
    // NaN belongs with zero and negative flow because it fails a "greater than zero" test. A check
    // written as "q <= 0" would let it through to the mixing, and QIN would become NaN instead of
    // 0.
    for (double q : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        HeadCase h;
        Model& m = h.m;
        m.BRANCH_UP_FLOW_BC(1) = 1;
        m.BRANCH_IN_FLOW_SERIES(1) = q;
        m.BRANCH_IN_TEMP_SERIES(1) = 6.0;
        m.BRANCH_IN_CONC_SERIES(C1, 1) = 40.0;
        m.QIN(1) = 9.0;
        m.CIN(C1, 1) = 123.0;
        h.run();
        EXPECT_EQ(m.QIN(1), 0.0) << q;
        EXPECT_EQ(m.TIN(1), 6.0) << q;
        // CIN and the column part ways here: the column takes the file's 40 while CIN keeps the
        // 123 it held before the call.
        EXPECT_EQ(m.CIN(C1, 1), 123.0) << q;
        for (int k = 3; k <= 6; ++k) {
            EXPECT_EQ(m.T2(k, 1), 6.0);
            EXPECT_EQ(m.TEMPERATURE(k, 1), 6.0);
            EXPECT_EQ(m.CONSTITUENT_CONC_OLD(k, 1, C1), 40.0);
        }
    }
}

TEST(HeadBoundaries, link_outflow_copies_the_first_segment_and_keeps_the_inflow) {
    HeadCase h;
    Model& m = h.m;
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_UP_LINK_OUTFLOW(1) = 1;
    // A file inflow is supplied although the link draws water out, to show that it is ignored: QIN
    // stays at 1.5 rather than becoming 5.
    m.BRANCH_IN_FLOW_SERIES(1) = 5.0;
    m.QIN(1) = 1.5;
    m.TIN(1) = 3.0;
    h.fill_segment(2);
    h.run();
    EXPECT_EQ(m.QIN(1), 1.5);
    EXPECT_EQ(m.TIN(1), 3.0);
    for (int k = 3; k <= 6; ++k) {
        // Each time level is copied from its own counterpart. The 0.5 degree offset made by
        // fill_segment would reveal one level being used for both.
        EXPECT_EQ(m.T2(k, 1), m.T2(k, 2));
        EXPECT_EQ(m.TEMPERATURE(k, 1), m.TEMPERATURE(k, 2));
        EXPECT_EQ(m.CONSTITUENT_CONC_OLD(k, 1, C2), m.CONSTITUENT_CONC_OLD(k, 2, C2));
    }
}

TEST(HeadBoundaries, surface_below_the_first_segment_sets_nothing_from_files) {
    HeadCase h;
    Model& m = h.m;
    m.BRANCH_UP_FLOW_BC(1) = 1;
    // With the bottom at layer 2 and the surface at layer 3, the first segment has no layer to
    // receive inflow, so QIN and TIN keep their earlier values as well as the column.
    m.SEGMENT_BOTTOM_LAYER(2) = 2;  // the first segment ends above KT = 3
    m.BRANCH_IN_FLOW_SERIES(1) = 5.0;
    m.BRANCH_IN_TEMP_SERIES(1) = 12.0;
    m.QIN(1) = 1.5;
    m.TIN(1) = 3.0;
    h.run();
    EXPECT_EQ(m.QIN(1), 1.5);
    EXPECT_EQ(m.TIN(1), 3.0);
    EXPECT_EQ(m.T2(3, 1), SENTINEL);
}

TEST(HeadBoundaries, outlet_fed_end_fills_the_column_to_the_last_segment_bottom) {
    HeadCase h;
    Model& m = h.m;
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_UP_FROM_BRANCH(1) = 1;
    m.BRANCH_UP_FED_BY_OUTLETS(1) = 1;
    // The two depths differ so that the test can tell which one ends the fill. Stopping at the
    // first segment's bottom would leave layers 5 and 6 at SENTINEL.
    m.SEGMENT_BOTTOM_LAYER(2) = 4;  // first segment shallower than the last (6)
    m.RECEIVED_INFLOW(1) = 3.0;
    m.RECEIVED_INFLOW_TEMP(1) = 14.0;
    m.RECEIVED_INFLOW_CONC(C1, 1) = 70.0;
    m.RECEIVED_INFLOW_CONC(C2, 1) = 90.0;
    h.run();
    EXPECT_EQ(m.QIN(1), 3.0);
    EXPECT_EQ(m.TIN(1), 14.0);
    EXPECT_EQ(m.CIN(C1, 1), 70.0);
    EXPECT_EQ(m.CIN(C2, 1), 90.0);  // every active constituent, the last one too
    for (int k = 3; k <= 6; ++k) {
        EXPECT_EQ(m.T2(k, 1), 14.0) << k;
        EXPECT_EQ(m.TEMPERATURE(k, 1), 14.0) << k;
        EXPECT_EQ(m.CONSTITUENT_CONC_OLD(k, 1, C1), 70.0) << k;
        EXPECT_EQ(m.CONSTITUENT_CONC_OLD(k, 1, C2), 90.0) << k;
    }
    EXPECT_EQ(m.T2(7, 1), SENTINEL);
}

TEST(HeadBoundaries, end_to_end_join_in_the_same_water_body_copies_the_joined_segment) {
    HeadCase h;
    Model& m = h.m;
    // Branch 2 (7..10) continues branch 1 (2..5): its upstream end draws from segment 5.
    m.BRANCH_UP_FLOW_BC(2) = 1;
    m.BRANCH_UP_FROM_BRANCH(2) = 1;
    m.BRANCH_UP_JOIN_SEGMENT(2) = 5;
    m.BRANCH_UP_HEAD_BRANCH(2) = 1;
    m.QIN(2) = 2.25;
    h.fill_segment(5);
    h.select(2);
    h.run();
    EXPECT_EQ(m.QIN(2), 2.25);  // set by the water-surface equation, not here
    // The branch's single inflow temperature and concentrations come from the surface layer of the
    // joined segment, here T2(3, 5) = 10 + 3 + 0.5 + 0.5 = 14.0.
    EXPECT_EQ(m.TIN(2), m.T2(3, 5));
    EXPECT_EQ(m.CIN(C2, 2), m.CONSTITUENT_CONC_OLD(3, 5, C2));
    for (int k = 3; k <= 6; ++k) {
        EXPECT_EQ(m.T2(k, 6), m.T2(k, 5));
        // Both temperature levels take the source's T2, so layer 3 must hold 14.0 in each; the
        // source's own TEMPERATURE of 13.5 would be wrong here.
        EXPECT_EQ(m.TEMPERATURE(k, 6), m.T2(k, 5));
        for (int c : {C1, C2}) {
            EXPECT_EQ(m.CONSTITUENT_CONC_OLD(k, 6, c), m.CONSTITUENT_CONC_OLD(k, 5, c));
            // The old level of the source goes into all three concentration arrays, not level by
            // level.
            EXPECT_EQ(m.CONSTITUENT_CONC_NEW(k, 6, c), m.CONSTITUENT_CONC_OLD(k, 5, c));
            EXPECT_EQ(m.CONSTITUENT_CONC(k, 6, c), m.CONSTITUENT_CONC_OLD(k, 5, c));
        }
    }
}

TEST(HeadBoundaries, downstream_flow_boundary_copies_the_old_level_or_the_structure_inflow) {
    for (bool struct_inflow : {false, true}) {
        HeadCase h;
        Model& m = h.m;
        m.BRANCH_DN_FLOW_BC(1) = 1;
        m.BRANCH_STRUCT_INFLOW(1) = struct_inflow;
        m.STRUCT_INFLOW_TEMP(1) = 8.0;
        m.STRUCT_INFLOW_CONC(C2, 1) = 0.5;
        h.fill_segment(5);
        h.run();
        for (int k = 3; k <= 6; ++k) {
            // Without structure inflow both temperature levels take the last segment's
            // TEMPERATURE, 13.5 in layer 3, and not its T2 of 14.0. With structure inflow the
            // column is uniform at 8.0.
            const double T = struct_inflow ? 8.0 : m.TEMPERATURE(k, 5);
            const double C = struct_inflow ? 0.5 : m.CONSTITUENT_CONC_OLD(k, 5, C2);
            EXPECT_EQ(m.T2(k, 6), T) << struct_inflow;
            EXPECT_EQ(m.TEMPERATURE(k, 6), T) << struct_inflow;
            EXPECT_EQ(m.CONSTITUENT_CONC_OLD(k, 6, C2), C) << struct_inflow;
        }
        EXPECT_EQ(m.T2(7, 6), SENTINEL);
    }
}

TEST(HeadBoundaries, internal_head_copies_the_joined_segment_and_recomputes_the_density) {
    HeadCase h;
    Model& m = h.m;
    // Branch 2's upstream end is an internal head on segment 3 of branch 1.
    m.BRANCH_UP_HEAD_BC(2) = 1;
    m.BRANCH_UP_INTERNAL_HEAD(2) = 1;
    m.BRANCH_UP_JOIN_SEGMENT(2) = 3;
    m.BRANCH_UP_HEAD_BRANCH(2) = 1;
    h.fill_segment(3);
    m.CONSTITUENT_CONC_OLD(4, 3, C1) = -20.0;  // a negative dissolved-solids value enters as 0
    // The suspended solids belong to the boundary column itself, not to the joined segment. The -1
    // in layer 5 must count as 0 in the density, just as the negative dissolved solids in layer 4
    // do.
    for (int k = 1; k <= m.LAYER_COUNT; ++k) m.TOTAL_SUSPENDED_SOLIDS(k, 6) = k == 5 ? -1.0 : 30.0;
    h.select(2);
    h.run();
    for (int k = 3; k <= 6; ++k) {
        // An internal head fills both levels from the source's TEMPERATURE, whereas the end-to-end
        // join above uses T2.
        EXPECT_EQ(m.T2(k, 6), m.TEMPERATURE(k, 3));
        EXPECT_EQ(m.TEMPERATURE(k, 6), m.TEMPERATURE(k, 3));
        // The clamp applies to the density calculation alone: the copied concentration in layer 4
        // stays at -20.
        EXPECT_EQ(m.CONSTITUENT_CONC(k, 6, C1), m.CONSTITUENT_CONC_OLD(k, 3, C1));
        const double D = k == 4 ? 0.0 : m.CONSTITUENT_CONC_OLD(k, 3, C1);
        const double X = k == 5 ? 0.0 : 30.0;
        EXPECT_DOUBLE_EQ(m.CELL_DENSITY(k, 6), density(m.TEMPERATURE(k, 3), D, X)) << k;
    }
    EXPECT_EQ(m.CELL_DENSITY(7, 6), SENTINEL);
}

TEST(HeadBoundaries,
     downstream_internal_head_copies_to_its_column_bottom_and_densities_to_the_last_segment) {
    HeadCase h;
    Model& m = h.m;
    m.BRANCH_DN_HEAD_BC(1) = 1;
    m.BRANCH_DN_INTERNAL_HEAD(1) = 1;
    m.BRANCH_DOWN_JOIN_SEGMENT(1) = 8;
    m.BRANCH_DN_HEAD_BRANCH(1) = 2;
    m.SEGMENT_BOTTOM_LAYER(5) = 4;  // last segment
    m.SEGMENT_BOTTOM_LAYER(6) = 6;  // boundary column
    h.fill_segment(8);
    // These source densities are plain markers, distinct from anything the density formula is
    // asked for here. Layers 5 and 6 of the boundary column must end up with the copied 995 and
    // 996, while layers 3 and 4 are overwritten by the recalculation that follows the copy.
    for (int k = 1; k <= m.LAYER_COUNT; ++k) m.CELL_DENSITY(k, 8) = 990.0 + k;
    h.run();
    for (int k = 3; k <= 6; ++k) {
        EXPECT_EQ(m.TEMPERATURE(k, 6), m.TEMPERATURE(k, 8)) << k;
        EXPECT_EQ(m.CONSTITUENT_CONC_NEW(k, 6, C2), m.CONSTITUENT_CONC_OLD(k, 8, C2)) << k;
    }
    for (int k = 3; k <= 4; ++k)  // recomputed down to the last segment's bottom
        EXPECT_DOUBLE_EQ(m.CELL_DENSITY(k, 6),
                         density(m.TEMPERATURE(k, 8), m.CONSTITUENT_CONC_OLD(k, 8, C1), 0.0));
    for (int k = 5; k <= 6; ++k) EXPECT_EQ(m.CELL_DENSITY(k, 6), 990.0 + k);  // the copy
}

TEST(HeadBoundaries, external_head_density_uses_the_solids_held_before_the_profile) {
    HeadCase h;
    Model& m = h.m;
    m.BRANCH_UP_HEAD_BC(1) = 1;
    m.BRANCH_UP_EXTERNAL_HEAD(1) = 1;
    for (int k = 1; k <= m.LAYER_COUNT; ++k) {
        m.UP_HEAD_TEMP_PROFILE(k, 1) = 20.0 - k;
        // The profile is indexed by layer, constituent and branch, while the concentration arrays
        // take layer, segment and constituent.
        m.UP_HEAD_CONC_PROFILE(k, C1, 1) = 1000.0;
        m.UP_HEAD_CONC_PROFILE(k, C2, 1) = 2.0 * k;
        // The 400 differs from the profile's 1000 to expose the order of steps: the density is
        // taken from the solids already in the column, and the profile replaces them afterwards.
        // Layer 4 starts at -5 and so enters the density as 0.
        m.CONSTITUENT_CONC(k, 1, C1) = k == 4 ? -5.0 : 400.0;  // before the profile
        m.TOTAL_SUSPENDED_SOLIDS(k, 1) = 12.0;
    }
    h.run();
    for (int k = 3; k <= 6; ++k) {
        const double D = k == 4 ? 0.0 : 400.0;
        EXPECT_DOUBLE_EQ(m.CELL_DENSITY(k, 1), density(20.0 - k, D, 12.0)) << k;
        EXPECT_EQ(m.T2(k, 1), 20.0 - k);
        EXPECT_EQ(m.TEMPERATURE(k, 1), 20.0 - k);
        // The profile lands in all three concentration arrays, so the check runs over pointers to
        // them.
        for (auto* level :
             {&m.CONSTITUENT_CONC_OLD, &m.CONSTITUENT_CONC_NEW, &m.CONSTITUENT_CONC}) {
            EXPECT_EQ((*level)(k, 1, C1), 1000.0);
            EXPECT_EQ((*level)(k, 1, C2), 2.0 * k);
        }
    }
}

TEST(HeadBoundaries, internal_head_in_another_water_body_is_filled_by_the_coupling) {
    CouplingCase cc;
    Model& m = cc.m;
    m.FRESH_WATER(1) = 1;
    cc.two_active_constituents();
    // Branch 1's upstream end is an internal head on segment 8 of water body 2; the layers of the
    // two water bodies line up, so the column takes segment 8's values layer by layer.
    m.BRANCH_UP_HEAD_BC(1) = 1;
    m.BRANCH_UP_INTERNAL_HEAD(1) = 1;
    m.BRANCH_UP_JOIN_SEGMENT(1) = 8;
    m.BRANCH_UP_HEAD_BRANCH(1) = 2;
    for (int k = 1; k <= m.LAYER_COUNT; ++k) {
        m.TEMPERATURE(k, 8) = 5.0 + k;
        m.T2(k, 8) = 5.0 + k;
        m.CONSTITUENT_CONC_OLD(k, 8, 1) = 50.0 * k;
        m.CONSTITUENT_CONC(k, 8, 1) = 50.0 * k;
        // Only the density of the boundary column is marked, so a match below shows that it was
        // recalculated after the column was filled.
        m.CELL_DENSITY(k, 1) = SENTINEL;
    }
    cc.select_branch(1);
    head_boundaries(m, cc.coupling);
    // The values are linear in the layer number, so a shift by one layer would show: layer 4 must
    // hold 9 C and 200 of constituent 1.
    for (int k = 2; k <= 5; ++k) {
        EXPECT_DOUBLE_EQ(m.TEMPERATURE(k, 1), 5.0 + k) << k;
        EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC_OLD(k, 1, 1), 50.0 * k) << k;
        // water_density is called directly because this model's flags differ from those fixed in
        // density(): the last one is false here.
        EXPECT_DOUBLE_EQ(m.CELL_DENSITY(k, 1),
                         water_density(5.0 + k, 50.0 * k, 0.0, true, false, false))
            << k;
    }
}

}  // namespace
}  // namespace kx::test
