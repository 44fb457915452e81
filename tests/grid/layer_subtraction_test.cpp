// Layer subtraction: the merge of the surface cells conserves every column, head segments leave
// the branch with their heat and mass, and a branch left too short ends the run.
#include "grid/layer_subtraction.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "grid/balances.hpp"
#include "grid/layer_subtraction_fixture.hpp"
#include "init/message_files.hpp"
#include "output/run_end.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

// Removes the surface layer of water body 1, with `active` cells counted before; returns the
// count after.
int remove_surface_layer(Model& m, UnitTable& units, int active = 100) {
    m.CURRENT_WB = 1;
    m.LAYER_REMOVE_DUE = true;
    layer_subtraction(m, units, active);
    return active;
}

// A lake of 5 segments, all with bottom layer 7, on a branch sloping by 0.001.
auto sloping_lake() {
    auto p = make_lake({.segments = 5, .bottom = {7, 7, 7, 7, 7}, .min_layers = 1});
    p->BRANCH_SLOPE(1) = 0.001;
    return p;
}

// Sets the temporal integrals of heat and mass to what the grid holds, so that the energy and
// mass balances start closed.
void close_balances(Model& m, UnitTable& units) {
    m.ENERGY_BALANCE_ON(1) = 1;
    m.MASS_BALANCE_ON(1) = 1;
    m.DLT = 0.0;
    compute_balances(m, units);
    m.BRANCH_HEAT_CONTENT(1) = m.ESBR(1);
    m.CMBRT(GENERIC_FIRST_INDEX, 1) = m.CMBRS(GENERIC_FIRST_INDEX, 1);
}

TEST(LayerSubtraction, merged_surface_cells_conserve_volume_heat_and_mass_of_every_column) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake();
    Model& m = *p;
    ASSERT_EQ(m.KT(1), 4);
    ASSERT_NEAR(m.Z(3), -0.3, 1e-12);
    lower_surface(m, 1.0);  // the surface now lies 0.7 m below the top of layer 4
    std::vector<ColumnSums> before(m.SEGMENT_COUNT + 1);
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) before[i] = column_sums(m, i);
    const double u_old_top = m.HORIZONTAL_VELOCITY(4, 3), u_below = m.HORIZONTAL_VELOCITY(5, 3);
    const double face_top = m.SURFACE_FACE_AREA_NEW(3), face_below = m.INTERFACE_AREA(5, 3);
    const int cells = 100;
    m.MIN_ACTIVE_CELLS = cells;
    const int active = remove_surface_layer(m, units, cells);

    EXPECT_EQ(m.KT(1), 5);
    EXPECT_EQ(m.CURRENT_SURFACE_LAYER, 5);
    EXPECT_FALSE(m.LAYER_REMOVE_DUE);  // the surface stands 0.3 m above the top of layer 5
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        // Round-off of a few additions of values near 1e5..1e7.
        const ColumnSums after = column_sums(m, i);
        EXPECT_NEAR(after.volume, before[i].volume, 1e-9 * before[i].volume) << "segment " << i;
        EXPECT_NEAR(after.heat, before[i].heat, 1e-12 * before[i].heat) << "segment " << i;
        EXPECT_NEAR(after.mass, before[i].mass, 1e-12 * before[i].mass) << "segment " << i;
        EXPECT_NEAR(m.Z(i), -0.3, 1e-12);
        EXPECT_NEAR(m.SURFACE_THICKNESS_NEW(i), 1.3, 1e-12);
        EXPECT_DOUBLE_EQ(m.SURFACE_CELL_VOLUME(i),
                         m.SURFACE_CELL_AREA_NEW(i) * m.SEGMENT_LENGTH(i));
    }
    // Velocity of the merged cell: face-area weighted mean of the two cells.
    EXPECT_DOUBLE_EQ(m.HORIZONTAL_VELOCITY(5, 3),
                     (u_below * face_below + u_old_top * face_top) / (face_top + face_below));
    EXPECT_DOUBLE_EQ(m.SURFACE_FACE_AREA_NEW(3),
                     0.5 * (m.SURFACE_CELL_AREA_NEW(3) + m.SURFACE_CELL_AREA_NEW(4)));
    // One cell per active segment leaves the count.
    EXPECT_EQ(active, cells - 4);
    EXPECT_EQ(m.MIN_ACTIVE_CELLS, cells - 4);
    units.close_all();
    EXPECT_EQ(dir.read("kx.wrn"), "");
}

// A branch with a head at both ends: the flows, heat and mass that crossed the heads in the
// removed layer join the new surface layer's; the removed cell's external sources join the merged
// cell's and its kinetic rate, now outside the water, is cleared; the water body records the
// largest surface deviation that is left.
TEST(LayerSubtraction, removed_layer_hands_its_head_flows_sources_and_rates_to_the_new_surface_layer) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake();
    Model& m = *p;
    const int JC = GENERIC_FIRST_INDEX;
    m.BRANCH_UP_FLOW_BC(1) = 0;
    m.BRANCH_DN_FLOW_BC(1) = 0;
    m.BRANCH_UP_HEAD_BC(1) = 1;
    m.BRANCH_DN_HEAD_BC(1) = 1;
    for (int k = 1; k <= LAKE_LAYERS; ++k) {
        m.UP_HEAD_FLUX_WORK(k, 1) = 1.0 + k;
        m.UP_HEAD_HEAT_FLUX(k, 1) = 10.0 + k;
        m.UP_HEAD_MASS_FLUX(k, JC, 1) = 100.0 + k;
        m.DOWN_HEAD_FLUX_WORK(k, 1) = -2.0 - k;
        m.DOWN_HEAD_HEAT_FLUX(k, 1) = -20.0 - k;
        m.DOWN_HEAD_MASS_FLUX(k, JC, 1) = -200.0 - k;
        for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
            m.CONSTITUENT_EXT_SOURCE(k, i, JC) = 0.5 * k + i;
            m.CONSTITUENT_KIN_RATE(k, i, JC) = 1e-3 * (k + i);
        }
    }
    lower_surface(m, 1.0);
    m.WB_MAX_DEVIATION(1) = 5.0;  // what an earlier step left
    std::vector<double> area_below(m.SEGMENT_COUNT + 1), area_top(m.SEGMENT_COUNT + 1);
    for (int i = 2; i <= 5; ++i) {
        area_below[i] = m.CELL_AREA(5, i);
        area_top[i] = m.SURFACE_CELL_AREA_NEW(i);
    }
    remove_surface_layer(m, units);
    ASSERT_EQ(m.KT(1), 5);

    EXPECT_DOUBLE_EQ(m.UP_HEAD_FLUX_WORK(5, 1), 5.0 + 6.0);
    EXPECT_DOUBLE_EQ(m.UP_HEAD_HEAT_FLUX(5, 1), 14.0 + 15.0);
    EXPECT_DOUBLE_EQ(m.UP_HEAD_MASS_FLUX(5, JC, 1), 104.0 + 105.0);
    EXPECT_DOUBLE_EQ(m.DOWN_HEAD_FLUX_WORK(5, 1), -6.0 - 7.0);
    EXPECT_DOUBLE_EQ(m.DOWN_HEAD_HEAT_FLUX(5, 1), -24.0 - 25.0);
    EXPECT_DOUBLE_EQ(m.DOWN_HEAD_MASS_FLUX(5, JC, 1), -204.0 - 205.0);
    EXPECT_DOUBLE_EQ(m.UP_HEAD_FLUX_WORK(6, 1), 7.0);  // the layers below keep their own
    for (int i = 2; i <= 5; ++i) {
        SCOPED_TRACE(testing::Message() << "segment " << i);
        EXPECT_DOUBLE_EQ(m.CONSTITUENT_EXT_SOURCE(5, i, JC), (2.0 + i) + (2.5 + i));
        EXPECT_EQ(m.CONSTITUENT_EXT_SOURCE(4, i, JC), 0.0);
        EXPECT_EQ(m.CONSTITUENT_KIN_RATE(4, i, JC), 0.0);
        // The merged rate weights the two cells by their areas.
        const double a = area_below[i] + area_top[i];
        EXPECT_NEAR(m.CONSTITUENT_KIN_RATE(5, i, JC),
                    (area_below[i] * 1e-3 * (5 + i) + area_top[i] * 1e-3 * (4 + i)) / a, 1e-18);
        EXPECT_EQ(m.CONSTITUENT_KIN_RATE(6, i, JC), 1e-3 * (6 + i));
    }
    EXPECT_NEAR(m.WB_MAX_DEVIATION(1), -0.3, 1e-12);
    units.close_all();
}

// The merged cell holds the epiphyton of both cells, spread over its colonised perimeter: its two
// walls and the part of its width at the surface not covered by the layer below (the whole width
// where the merged cell is the column's bottom cell).
TEST(LayerSubtraction, merged_epiphyton_keeps_the_mass_over_the_colonised_perimeter) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake({.segments = 4, .bottom = {7, 5, 7, 6}, .min_layers = 1});
    Model& m = *p;
    lower_surface(m, 1.0);
    std::vector<double> mass(7);
    for (int i = 2; i <= 5; ++i)
        mass[i] = m.EPI_CONCENTRATION(4, i, 1) * m.SURFACE_CELL_AREA_NEW(i) +
                  m.EPI_CONCENTRATION(5, i, 1) * m.CELL_AREA(5, i);
    remove_surface_layer(m, units);
    ASSERT_EQ(m.KT(1), 5);
    for (int i = 2; i <= 5; ++i) {
        SCOPED_TRACE(testing::Message() << "segment " << i);
        const double a = m.SURFACE_CELL_AREA_NEW(i), h = m.SURFACE_THICKNESS_NEW(i);
        EXPECT_NEAR(m.EPI_CONCENTRATION(5, i, 1) * a, mass[i], 1e-12 * mass[i]);
        const double below = m.SEGMENT_BOTTOM_LAYER(i) == 5 ? 0.0 : m.CELL_WIDTH(6, i);
        const double top = m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(i), i);  // width at the surface
        const double perimeter = 2.0 * h + top - below;
        EXPECT_NEAR(m.EPI_BIOMASS(5, i, 1) * perimeter, mass[i], 1e-12 * mass[i]);
    }
    units.close_all();
}

TEST(LayerSubtraction, head_segment_leaves_the_branch_with_its_heat_and_mass) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    const int snapshot = 40;
    units.open(snapshot, "snp.opt", FileStatus::Unknown);
    // Segment 2 holds layers to 6 only: with KT at 5 it keeps two layers, fewer than three.
    auto p = make_lake({.segments = 4, .bottom = {6, 7, 7, 7}, .min_layers = 3});
    Model& m = *p;
    ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
    m.SNAPSHOT_ON(1) = 1;
    m.SNAPSHOT_UNIT(1) = snapshot;
    m.JDAY = 12.25;
    m.NIT = 345;
    lower_surface(m, 1.0);
    close_balances(m, units);
    const double heat_before = m.ESBR(1);
    const ColumnSums removed_before = column_sums(m, 2);
    m.MIN_ACTIVE_CELLS = 100;
    const int active = remove_surface_layer(m, units, 100);

    EXPECT_EQ(m.KT(1), 5);
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 3);
    EXPECT_EQ(m.CURRENT_FIRST_SEGMENT, 3);
    EXPECT_EQ(active, 100 - 3);
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(2),
              6);  // at a flow boundary the new boundary keeps its bottom
    // The removed segment's heat and mass left the temporal integrals: the balances stay closed.
    compute_balances(m, units);
    EXPECT_NEAR(m.ETBR(1), m.ESBR(1), 1e-12 * heat_before);
    EXPECT_NEAR(m.BRANCH_HEAT_CONTENT(1), heat_before - removed_before.heat, 1e-12 * heat_before);
    EXPECT_NEAR(m.CMBRT(GENERIC_FIRST_INDEX, 1), m.CMBRS(GENERIC_FIRST_INDEX, 1),
                1e-12 * m.CMBRS(GENERIC_FIRST_INDEX, 1));
    // The removed segment lost its state; the new boundary segment 2 carries the surface of 3.
    EXPECT_EQ(m.T2(5, 2), 0.0);
    EXPECT_EQ(m.CONSTITUENT_CONC_NEW(5, 2, GENERIC_FIRST_INDEX), 0.0);
    EXPECT_EQ(m.HORIZONTAL_VELOCITY(5, 1), 0.0);
    EXPECT_DOUBLE_EQ(m.Z(2), m.Z(3));  // flat branch: same elevation, same deviation
    EXPECT_DOUBLE_EQ(m.SEGMENT_RESTART_REAL(2), m.Z(3));
    EXPECT_EQ(m.SEGMENT_SURFACE_LAYER(2), m.SEGMENT_SURFACE_LAYER(3));
    // The wetted part of layer 4 above the full cell of layer 5.
    EXPECT_NEAR(m.SURFACE_CELL_AREA_NEW(2), 0.3 * m.CELL_WIDTH(4, 2) + m.CELL_AREA(5, 2), 1e-12);
    EXPECT_DOUBLE_EQ(m.SURFACE_FACE_AREA_NEW(2),
                     0.5 * (m.SURFACE_CELL_AREA_NEW(2) + m.SURFACE_CELL_AREA_NEW(3)));
    units.close_all();
    EXPECT_EQ(dir.read("snp.opt"),
              "\n *************Subtract layer 4 at Julian day = 12.250 NIT = 345\n"
              "\n                  Subtract segments 2 through 2\n");
}

// The new boundary of an upstream internal head joined to a column of another water body takes
// its bottom by elevation, and from a dry joined column (bottom layer 0), which has no layer
// elevation to compare, the smaller bottom: the same rule as the layer addition's.
TEST(LayerSubtraction, new_boundary_of_an_internal_head_takes_the_addition_s_bottom_rule) {
    for (const int joined_bottom : {7, 0}) {
        SCOPED_TRACE(joined_bottom);
        ScratchDir dir(ScratchDir::ChangeInto);
        UnitTable units;
        open_message_files(units);
        auto p = make_lake({.segments = 4, .bottom = {6, 7, 7, 7}, .min_layers = 3});
        Model& m = *p;
        m.BRANCH_UP_FLOW_BC(1) = 0;
        m.BRANCH_UP_HEAD_BC(1) = 1;
        m.BRANCH_UP_INTERNAL_HEAD(1) = 1;
        m.BRANCH_UP_HEAD_BRANCH(1) = 2;  // a branch of another water body
        m.BRANCH_UP_JOIN_SEGMENT(1) = 6;
        m.SEGMENT_BOTTOM_LAYER(6) = joined_bottom;
        lower_surface(m, 1.0);
        ASSERT_NO_THROW(remove_surface_layer(m, units));
        ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 3);
        // joined bottom 7 tops at the level of layer 7 of segment 3: the bottom of 3 holds
        EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(2), joined_bottom == 0 ? 0 : 7);
    }
}

TEST(LayerSubtraction, single_layer_head_segment_takes_its_own_heat_out_of_the_balance) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    // One layer is enough for this branch: segment 2, bottom at 4, is active with one layer.
    auto p = make_lake({.segments = 4, .bottom = {4, 7, 7, 7}, .min_layers = 1});
    Model& m = *p;
    ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
    ASSERT_TRUE(m.SEGMENT_ONE_LAYER(2));
    // A flag left on the boundary segment from when it was active counts for nothing.
    m.SEGMENT_ONE_LAYER(1) = 1;
    lower_surface(m, 1.0);
    close_balances(m, units);
    remove_surface_layer(m, units);
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 3);
    // Its heat and its mass leave the balances once.
    compute_balances(m, units);
    EXPECT_NEAR(m.ETBR(1), m.ESBR(1), 1e-12 * m.ESBR(1));
    EXPECT_NEAR(m.CMBRT(GENERIC_FIRST_INDEX, 1), m.CMBRS(GENERIC_FIRST_INDEX, 1),
                1e-12 * m.CMBRS(GENERIC_FIRST_INDEX, 1));
    // Its face fluxes are gone in every layer: a layer added later finds no flux through the new
    // boundary face.
    for (int K = 1; K <= LAKE_LAYERS; ++K) EXPECT_EQ(m.HORIZ_TRANSPORT_FLUX(K, 2), 0.0) << K;
}

TEST(LayerSubtraction, branch_left_with_too_few_segments_is_a_fatal_end) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    // Segments 2 and 3 of the three end at layer 5: only segment 4 would stay active.
    auto p = make_lake({.segments = 3, .bottom = {5, 5, 7}});
    Model& m = *p;
    ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
    m.JDAY = 101.256;
    lower_surface(m, 1.0);
    m.WB_MAX_DEV_SEGMENT(1) = 3;
    testing::internal::CaptureStdout();
    EXPECT_THROW(remove_surface_layer(m, units), ModelFatalEnd);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Abnormal termination - see the file kx.err for more information\n");
    EXPECT_EQ(dir.read("kx.err"),
              "Fatal error - insufficient segments in branch 1\n"
              "Julian day = 101.26 water surface layer = 5\n"
              "Minimum water surface located at segment 3 with a bottom layer at 5\n");
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 2);  // nothing further is done
}

// The downstream boundary segment, just past the branch's end, is deepened with the branch's own
// segments: it takes the removed layer's values, and the face into it reaches the new surface
// layer; the face beyond the boundary is left alone.
TEST(LayerSubtraction, sloping_branch_lowers_the_boundary_segment_past_its_end) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = sloping_lake();
    Model& m = *p;
    m.SEGMENT_BOTTOM_LAYER(7) = 4;
    m.INTERFACE_BOTTOM_LAYER(6) = 4;
    m.INTERFACE_BOTTOM_LAYER(7) = 3;
    m.WB_MAX_DEV_SEGMENT(1) = 3;
    m.NIT = 12;
    m.JDAY = 4.25;
    lower_surface(m, 1.0);
    remove_surface_layer(m, units);
    ASSERT_EQ(m.KT(1), 5);
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(7), 5);
    EXPECT_DOUBLE_EQ(m.T2(5, 7), m.T2(4, 7));
    EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC_NEW(5, 7, GENERIC_FIRST_INDEX),
                     m.CONSTITUENT_CONC_NEW(4, 7, GENERIC_FIRST_INDEX));
    EXPECT_EQ(m.HORIZ_DIFFUSIVITY(5, 7), 1.0);
    EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(6), 5);
    EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(7), 3);
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
    units.close_all();
    EXPECT_EQ(dir.read("kx.wrn"),
              "Lowering segment        7 on iteration       12 at Julian day 4.250\n");
}

TEST(LayerSubtraction, sloping_branch_lowers_shallow_bottoms_except_at_the_lowest_surface) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = sloping_lake();
    Model& m = *p;
    // Bottoms above the new surface layer 5 at segments 2 (the lowest surface) and 4.
    m.SEGMENT_BOTTOM_LAYER(2) = 4;
    m.SEGMENT_BOTTOM_LAYER(4) = 4;
    m.SEGMENT_ONE_LAYER(2) = 1;
    m.SEGMENT_ONE_LAYER(4) = 1;
    m.WB_MAX_DEV_SEGMENT(1) = 2;
    m.NIT = 77;
    m.JDAY = 3.5;
    lower_surface(m, 1.0);
    close_balances(m, units);
    remove_surface_layer(m, units);
    // The lowered segment stays with its heat and mass, the removed one leaves with its own.
    compute_balances(m, units);
    EXPECT_NEAR(m.ETBR(1), m.ESBR(1), 1e-12 * m.ESBR(1));
    EXPECT_NEAR(m.CMBRT(GENERIC_FIRST_INDEX, 1), m.CMBRS(GENERIC_FIRST_INDEX, 1),
                1e-12 * m.CMBRS(GENERIC_FIRST_INDEX, 1));
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(2), 4);
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(4), 5);
    EXPECT_DOUBLE_EQ(m.T2(5, 4), m.T2(4, 4));
    EXPECT_EQ(m.HORIZ_DIFFUSIVITY(5, 4), 1.0);
    EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(4), 5);
    EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(3), 5);
    // The segment left too shallow at the head leaves the branch.
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 3);
    units.close_all();
    EXPECT_EQ(dir.read("kx.wrn"),
              "Lowering segment        4 on iteration       77 at Julian day 3.500\n");
    EXPECT_FALSE(m.KEEP_WARNINGS);
}

// On a branch whose layer tops rise upstream (here by 0.5 m from segment 3 to segment 2), the
// new boundary segment of a removed head segment takes the water-surface elevation of the new
// first segment, so its deviation differs from that segment's by the rise; the deviation kept
// for a restart is the first segment's own. Its surface cell holds the wetted part of its
// surface layer and the full cells down to the branch's surface layer.
TEST(LayerSubtraction, new_boundary_segment_of_a_sloping_branch_takes_the_first_segments_level) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake({.segments = 4, .bottom = {6, 7, 7, 7}, .min_layers = 3});
    Model& m = *p;
    for (int K = 1; K <= LAKE_LAYERS; ++K) m.LAYER_TOP_ELEVATION(K, 2) += 0.5;
    lower_surface(m, 1.0);
    remove_surface_layer(m, units);
    ASSERT_EQ(m.KT(1), 5);
    ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 3);
    const int KT = 5, B = 2, C = 3;
    const double E = m.LAYER_TOP_ELEVATION(KT, C) - m.Z(C);  // level of segment 3
    EXPECT_NEAR(m.Z(B), m.LAYER_TOP_ELEVATION(KT, B) - E, 1e-12);
    EXPECT_NEAR(m.Z(B), m.Z(C) + 0.5, 1e-12);
    EXPECT_EQ(m.SEGMENT_RESTART_REAL(B), m.Z(C));
    const int KW = m.SEGMENT_SURFACE_LAYER(C);
    EXPECT_EQ(m.SEGMENT_SURFACE_LAYER(B), KW);
    const double thickness = m.LAYER_THICKNESS(KT, 1) - m.Z(B);
    EXPECT_NEAR(m.SURFACE_THICKNESS_NEW(B), thickness, 1e-12);
    double area = (m.LAYER_TOP_ELEVATION(KT, B) - m.Z(B) - m.LAYER_TOP_ELEVATION(KW + 1, B)) *
                  m.CELL_WIDTH(KW, B);
    for (int K = KW + 1; K <= KT; ++K) area += m.CELL_AREA(K, B);
    EXPECT_NEAR(m.SURFACE_CELL_AREA_NEW(B), area, 1e-12 * area);
    EXPECT_NEAR(m.SURFACE_CELL_AUX(B), area / thickness, 1e-12 * area / thickness);
}

// After the merge every face of the branch, the boundary faces included, has the mean of the
// two surface cells beside it as its new surface face area.
TEST(LayerSubtraction, every_face_takes_the_mean_of_its_merged_surface_cells) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake();
    Model& m = *p;
    lower_surface(m, 1.0);
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.SURFACE_FACE_AREA_NEW(i) = -1.0;  // stale
    remove_surface_layer(m, units);
    ASSERT_EQ(m.KT(1), 5);
    ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
    const int FS = 2, LS = m.BRANCH_DOWN_SEGMENT(1);
    for (int i = FS - 1; i <= LS; ++i)
        EXPECT_DOUBLE_EQ(m.SURFACE_FACE_AREA_NEW(i),
                         0.5 * (m.SURFACE_CELL_AREA_NEW(i) + m.SURFACE_CELL_AREA_NEW(i + 1)))
            << "face " << i;
}

}  // namespace
}  // namespace kx::test
