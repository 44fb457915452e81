// Allocation of the cell arrays, the lists, the structure and item arrays and the group arrays:
// every array gets the extents of its dimension counts and starts at zero (texts blank).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "init/init_model.hpp"
#include "state/model.hpp"

namespace kx {
namespace {

// The counts these tests allocate unless they ask for others: 30 layers, 50 segments, three
// branches, no groups and no structures.
test::SmallCounts grid_counts() {
    // Counts not assigned below keep their SmallCounts defaults. The tests lean on this: with only
    // tributaries and withdrawals added, the gate, spillway, pipe, pump and weir arrays are
    // expected to be empty.
    test::SmallCounts c;
    // Layers, segments and branches all differ, so an array allocated with two of these dimensions
    // swapped fails its extent check.
    c.layers = 30;
    c.segments = 50;
    c.branches = 3;
    c.max_struct = 0;
    c.generic = c.solids = c.algae = c.epiphyton = c.bod = 0;
    return c;
}

// The rank is part of the returned type, so comparing a three-dimensional array with an A2 fails
// to compile instead of passing on its first two extents.
template <typename T, std::size_t R>
std::array<int, R> ext(const Array<T, R>& a) {
    return a.extents();
}

// An array without elements also passes, because std::all_of is true on an empty range. A zero
// check therefore says nothing about size, which needs its own extent or size() check.
template <typename T, std::size_t R>
bool all_zero(const Array<T, R>& a) {
    return std::all_of(a.begin(), a.end(), [](const T& x) { return x == T{}; });
}

// N and R are both deduced, so one helper serves texts of any length in arrays of any rank. Like
// all_zero, it is true for an empty array.
template <std::size_t N, std::size_t R>
bool all_blank(const Array<Text<N>, R>& a) {
    return std::all_of(a.begin(), a.end(), [](const Text<N>& t) { return t.blank(); });
}

using A2 = std::array<int, 2>;
using A3 = std::array<int, 3>;
using A4 = std::array<int, 4>;
using A1 = std::array<int, 1>;

// Generic, algal and CBOD group counts are nonzero here so that the per-group dimensions show up
// in the extents, next to the dimensions that stay fixed.
TEST(CellArrays, every_cell_of_the_grid_has_an_entry) {
    test::SmallCounts c = grid_counts();
    c.generic = 2;
    c.algae = 3;
    c.bod = 2;
    c.epiphyton = 2;
    auto m = test::allocated_model(c);
    const int C = m->CONSTITUENT_COUNT;
    // The sum is 22. The two epiphyton groups add nothing to it; their biomass has an array of its
    // own, EPI_BIOMASS. The assertion ends the test on a mismatch, since the extents checked
    // further down use C.
    ASSERT_EQ(C, 2 + 3 + 2 + 15);

    // A grid of 30 layers and 50 segments: 1500 entries, inactive cells included.
    EXPECT_EQ(m->CELL_WIDTH.size(), 1500u);
    // The parentheses around the braced value are required: the preprocessor does not treat braces
    // as grouping, so the comma in A2{30, 50} would otherwise split it into two macro arguments.
    EXPECT_EQ(ext(m->LAYER_TOP_ELEVATION), (A2{30, 50}));
    EXPECT_EQ(ext(m->INTERNAL_WEIR_CELL), (A2{30, 50}));
    EXPECT_EQ(ext(m->T2), (A2{30, 50}));
    EXPECT_EQ(ext(m->SEDIMENT), (A2{30, 50}));
    EXPECT_EQ(ext(m->HYDRO_FIELDS), (A3{30, 50, 15}));
    EXPECT_EQ(ext(m->VISC_DIAGONAL), (A1{30}));
    EXPECT_EQ(ext(m->WITHDRAWAL_LAYER_WEIGHT), (A1{30}));
    // The list holds pointers because an initializer list cannot hold references, and copying the
    // arrays would be wasteful. All five must share the same constituent dimension, so that one
    // constituent index addresses the same plane in each.
    for (const Array<double, 3>* a : {&m->CONSTITUENT_CONC, &m->CONSTITUENT_CONC_OLD,
                                      &m->CONSTITUENT_CONC_NEW, &m->CONSTITUENT_KIN_RATE,
                                      &m->CONSTITUENT_EXT_SOURCE}) {
        EXPECT_EQ(ext(*a), (A3{30, 50, C}));
    }
    // The last extents 79, 23 and 15 (HYDRO_FIELDS) do not come from the counts set above. They
    // must match the label, name and format lists checked in the Lists test, which have one entry
    // per plane.
    EXPECT_EQ(ext(m->KINETIC_FLUX), (A3{30, 50, 79}));
    EXPECT_EQ(ext(m->KINETIC_FLUX_SUMS), (A3{30, 50, 79}));
    EXPECT_EQ(ext(m->DERIVED_VALUES), (A3{30, 50, 23}));
    // Groups come third and process terms last: 3 algal groups with 6 terms each, then 2 epiphyton
    // groups with 5 terms each.
    EXPECT_EQ(ext(m->ALGAL_PROCESS_TERMS), (A4{30, 50, 3, 6}));
    EXPECT_EQ(ext(m->EPI_PROCESS_TERMS), (A4{30, 50, 2, 5}));
    EXPECT_EQ(ext(m->ZOO_PROCESS_TERMS), (A3{30, 50, 4}));
    EXPECT_EQ(ext(m->CBOD_DECAY_TERM), (A3{30, 50, 2}));
    EXPECT_EQ(ext(m->ALGAL_SILICA_LIMIT), (A3{30, 50, 3}));
    EXPECT_EQ(ext(m->EPIPHYTON_PHOSPHORUS_LIM), (A3{30, 50, 2}));
    EXPECT_EQ(ext(m->EPI_BIOMASS), (A3{30, 50, 2}));

    EXPECT_TRUE(all_zero(m->CELL_WIDTH));
    EXPECT_TRUE(all_zero(m->INTERNAL_WEIR_CELL));
    EXPECT_TRUE(all_zero(m->HYDRO_FIELDS));
    EXPECT_TRUE(all_zero(m->CONSTITUENT_CONC));
    EXPECT_TRUE(all_zero(m->KINETIC_FLUX_SUMS));
    EXPECT_TRUE(all_blank(m->SNAPSHOT_CELL_TEXT));
    EXPECT_TRUE(all_blank(m->EPIPHYTON_CELL_TEXT));
    EXPECT_EQ(ext(m->SNAPSHOT_CELL_TEXT), (A2{30, 50}));
}

// Biomass and concentration fall back to one group when the count is zero, so an index of group 1
// stays within their extents. The process-term and light-limit arrays have no such slot and must
// not be indexed without groups.
TEST(CellArrays, without_epiphyton_groups_the_biomass_keeps_one_slot) {
    auto m = test::allocated_model(grid_counts());
    EXPECT_EQ(ext(m->EPI_BIOMASS), (A3{30, 50, 1}));
    EXPECT_EQ(ext(m->EPI_CONCENTRATION), (A3{30, 50, 1}));
    // Only the total size is checked for empty arrays, which leaves open which of the extents is
    // zero.
    EXPECT_EQ(m->EPI_PROCESS_TERMS.size(), 0u);
    EXPECT_EQ(m->EPIPHYTON_LIGHT_LIMIT.size(), 0u);
    EXPECT_EQ(m->ALGAL_PROCESS_TERMS.size(), 0u);
    EXPECT_EQ(m->CBOD_DECAY_TERM.size(), 0u);
}

TEST(Lists, per_constituent_field_derived_and_flux_extents) {
    test::SmallCounts c = grid_counts();
    // One generic group makes C 1 + 15 = 16, which keeps it distinct from the fixed 15 of the
    // hydrodynamic field list.
    c.generic = 1;
    // This count becomes the second extent of the OUTFLOW_FILE arrays, giving C by 6 and 23 by 6.
    c.dates = 6;
    auto m = test::allocated_model(c);
    const int C = m->CONSTITUENT_COUNT;
    EXPECT_EQ(ext(m->CONSTITUENT_NAME), (A1{C}));
    EXPECT_EQ(ext(m->CONSTITUENT_OUTPUT_MULT), (A1{C}));
    EXPECT_EQ(ext(m->ACTIVE_CONST_LIST), (A1{C}));
    // Each branch has its own inflow, distributed-tributary and precipitation list.
    EXPECT_EQ(ext(m->BRANCH_IN_CONST_LIST), (A2{C, 3}));
    EXPECT_EQ(ext(m->DIST_TRIB_CONST_LIST), (A2{C, 3}));
    EXPECT_EQ(ext(m->PRECIP_CONST_LIST), (A2{C, 3}));
    EXPECT_EQ(ext(m->HYDRO_FIELD_FORMAT), (A1{15}));
    EXPECT_EQ(ext(m->DERIVED_NAME), (A1{23}));
    EXPECT_EQ(ext(m->OUTFLOW_DERIVED_VALUE), (A1{23}));
    EXPECT_EQ(ext(m->KINETIC_FLUX_LABEL), (A1{79}));
    EXPECT_EQ(ext(m->OUTFLOW_FILE_CONC), (A2{C, 6}));
    EXPECT_EQ(ext(m->OUTFLOW_FILE_DERIVED), (A2{23, 6}));
    EXPECT_TRUE(all_blank(m->CONSTITUENT_NAME));
    EXPECT_TRUE(all_blank(m->KINETIC_FLUX_LABEL));
    EXPECT_TRUE(all_zero(m->BRANCH_IN_CONST_LIST));
}

// Two tributaries against three withdrawals: the unequal counts reveal an inflow array sized by
// the outflow items, or the reverse.
TEST(StructureArrays, no_structures_leave_only_tributary_and_withdrawal_items) {
    test::SmallCounts c = grid_counts();
    c.tribs = 2;
    c.withdrawals = 3;
    auto m = test::allocated_model(c);
    EXPECT_EQ(m->GATE_FLOW.size(), 0u);
    EXPECT_EQ(m->SPILLWAY_FLOW.size(), 0u);
    EXPECT_EQ(m->PIPE_LAST_FLOW.size(), 0u);
    EXPECT_EQ(m->PIPE_NODE_TABLE_1.size(), 0u);
    EXPECT_EQ(m->PUMP_RUNNING.size(), 0u);
    EXPECT_EQ(m->INTERNAL_WEIR_SEGMENT.size(), 0u);
    EXPECT_EQ(ext(m->INFLOW_ITEM_SEGMENT), (A1{2}));
    EXPECT_EQ(ext(m->QTR), (A1{2}));
    EXPECT_EQ(ext(m->QWD), (A1{3}));
    EXPECT_EQ(ext(m->QSW), (A2{30, 3}));
    // With every group count zero, the constituent count is just the base 15, hence 15 rows, with
    // one column per tributary.
    EXPECT_EQ(ext(m->TRIB_CONST_WORD), (A2{15, 2}));
    EXPECT_EQ(ext(m->WITHDRAWAL_INTERP), (A1{3}));
}

// Gates, spillways, pipes and pumps each add an entry to both item lists: 2 + 1 + 1 + 3 = 7. The
// two internal weirs size their own arrays but add no items, otherwise the lists would hold 10
// entries instead of 8.
TEST(StructureArrays, structures_size_their_arrays_and_the_item_lists) {
    test::SmallCounts c = grid_counts();
    c.tribs = 1;
    c.withdrawals = 1;
    c.gates = 2;
    c.spillways = 1;
    c.pipes = 1;
    c.pumps = 3;
    c.weirs = 2;
    c.algae = 1;
    auto m = test::allocated_model(c);
    const int C = m->CONSTITUENT_COUNT;
    EXPECT_EQ(ext(m->GATE_OPENING), (A1{2}));
    EXPECT_EQ(ext(m->GATE_GAS_WORD), (A1{2}));
    EXPECT_EQ(ext(m->SPILLWAY_CREST_ELEV), (A1{1}));
    EXPECT_EQ(ext(m->PUMP_IS_LATERAL), (A1{3}));
    EXPECT_EQ(ext(m->INTERNAL_WEIR_BOT_LAYER), (A1{2}));
    // One pipe: each node table (and its saved copy) has 19 rows for it.
    for (const Array<double, 2>* t :
         {&m->PIPE_NODE_TABLE_1, &m->PIPE_NODE_TABLE_2, &m->PIPE_NODE_TABLE_3,
          &m->PIPE_NODE_TABLE_4, &m->SAVED_PIPE_NODE_TABLE_1, &m->SAVED_PIPE_NODE_TABLE_2,
          &m->SAVED_PIPE_NODE_TABLE_3, &m->SAVED_PIPE_NODE_TABLE_4}) {
        EXPECT_EQ(ext(*t), (A2{19, 1}));
    }
    // Inflow items: 1 tributary + 7 structures; outflow items: 1 withdrawal + 7 structures.
    EXPECT_EQ(ext(m->INFLOW_LAYER_FRACTION), (A2{30, 8}));
    // Inflow concentrations cover the structure items as well as the tributary, so water arriving
    // through a structure has its own column.
    EXPECT_EQ(ext(m->CTR), (A2{C, 8}));
    EXPECT_EQ(ext(m->INFLOW_ITEM_PLACEMENT), (A1{8}));
    EXPECT_EQ(ext(m->QSW), (A2{30, 8}));
    EXPECT_EQ(ext(m->OUTFLOW_ZONE_BOTTOM), (A1{8}));
    // Rows run over the 8 items and columns over the gates; the spillway array below has the same
    // rows and a single column.
    EXPECT_EQ(ext(m->GATE_ITEM_GAS), (A2{8, 2}));
    EXPECT_EQ(ext(m->SPILLWAY_ITEM_GAS), (A2{8, 1}));
    EXPECT_TRUE(all_zero(m->CTR));
    EXPECT_TRUE(all_zero(m->INFLOW_ITEM_SEGMENT));
    EXPECT_TRUE(all_zero(m->GATE_ITEM_GAS));
    EXPECT_TRUE(all_blank(m->PIPE_POSITION_WORD));
    EXPECT_TRUE(all_blank(m->TRIB_CONC_FILE));
}

// The four group counts all differ, so a coefficient array sized by the wrong group's count is
// caught.
TEST(GroupArrays, group_coefficients_follow_their_group_counts) {
    test::SmallCounts c = grid_counts();
    c.generic = 3;
    c.solids = 2;
    c.algae = 4;
    c.bod = 5;
    auto m = test::allocated_model(c);
    EXPECT_EQ(ext(m->ALGAL_GROWTH_RATE), (A1{4}));
    EXPECT_EQ(ext(m->ALGAL_NH4_PREF_FORMULA), (A1{4}));
    EXPECT_EQ(ext(m->ALGAL_LIMIT_OUTPUT), (A1{4}));
    // Sized by the algal groups, not by a zooplankton count.
    EXPECT_EQ(ext(m->ZOO_ALGAL_PREFERENCE), (A1{4}));
    EXPECT_EQ(ext(m->CBOD_C_RATIO), (A1{5}));
    EXPECT_EQ(ext(m->GENERIC_SETTLING), (A1{3}));
    EXPECT_EQ(ext(m->SOLIDS_SETTLING), (A1{2}));
    // No epiphyton groups: every epiphyton coefficient still has one entry.
    EXPECT_EQ(ext(m->EPI_GROWTH_RATE), (A1{1}));
    EXPECT_EQ(ext(m->EPI_NH4_PREF_FORMULA), (A1{1}));
    EXPECT_EQ(ext(m->TIME_SERIES_EPI_TEXT), (A1{1}));
    EXPECT_TRUE(all_zero(m->ALGAL_GROWTH_RATE));
    EXPECT_TRUE(all_blank(m->TIME_SERIES_EPI_TEXT));

    // A second model with every group count zero: these coefficient arrays shrink to nothing,
    // unlike the epiphyton ones above, which keep one entry.
    auto none = test::allocated_model(grid_counts());
    EXPECT_EQ(none->ALGAL_GROWTH_RATE.size(), 0u);
    EXPECT_EQ(none->CBOD_DECAY_RATE.size(), 0u);
    EXPECT_EQ(none->GENERIC_TEMP_COEFF.size(), 0u);
    EXPECT_EQ(none->SOLIDS_SETTLING.size(), 0u);
}

}  // namespace
}  // namespace kx
