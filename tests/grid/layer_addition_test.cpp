// Layer test and layer addition: the thresholds of the first test and of the repeat, the
// low-water guard, the split of every surface cell with the conservation of water, heat, mass and
// epiphyton in every column, several layers in one pass, head-boundary fluxes, the bottoms of a
// sloping branch, segments added at the head of a branch, and searches over dry columns.
#include "grid/layer_addition.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/unit_table.hpp"
#include "grid/layer_addition_fixture.hpp"
#include "init/message_files.hpp"
#include "structures/water_density.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

constexpr int kSnapshotUnit = 60;

// Relative tolerance of a column sum before and after the split: a few additions of terms of the
// size of the sum.
constexpr double kRel = 1e-13;

void expect_same_content(const ColumnContent& before, const ColumnContent& after, int I) {
    EXPECT_NEAR(after.volume, before.volume, kRel * before.volume) << "water of column " << I;
    EXPECT_NEAR(after.heat, before.heat, kRel * before.heat) << "heat of column " << I;
    EXPECT_NEAR(after.mass1, before.mass1, kRel * before.mass1) << "mass 1 of column " << I;
    EXPECT_NEAR(after.mass2, before.mass2, kRel * std::abs(before.mass2))
        << "mass 2 of column " << I;
    EXPECT_NEAR(after.epiphyton, before.epiphyton, kRel * before.epiphyton)
        << "epiphyton of column " << I;
}

// Runs the layer test and the additions of water body 1 as the grid adjustment does.
void adjust(Model& m, UnitTable& units, int& cells) {
    layer_test(m, units, 1);
    layer_addition(m, units, cells);
}

struct Files {
    ScratchDir dir{ScratchDir::ChangeInto};
    UnitTable units;
    Files() { open_message_files(units); }
    void open_snapshot(Model& m) {
        m.SNAPSHOT_ON(1) = 1;
        m.SNAPSHOT_UNIT(1) = kSnapshotUnit;
        units.open(kSnapshotUnit, "snapshot.opt", FileStatus::Unknown);
    }
    std::string read(const char* name) {
        units.flush_all();
        return dir.read(name);
    }
};

TEST(LayerAddition, rising_surface_adds_a_layer_and_splits_every_surface_cell) {
    Files f;
    auto p = make_channel();  // KT = 4, Z = -0.5
    Model& m = *p;
    ASSERT_EQ(m.KT(1), 4);
    set_surface(m, 104.9);  // Z = -0.9: the surface stands 0.9 of H(3) above the top of layer 4
    f.open_snapshot(m);
    m.JDAY = 12.5;
    m.NIT = 7;

    std::vector<ColumnContent> before(9);
    std::vector<double> old_area(9), old_T(9), old_C(9), old_rate(9), old_U(9);
    const int JC = m.ACTIVE_CONST_LIST(2);
    for (int I = 1; I <= 8; ++I) {
        before[I] = column_content(m, I);
        old_area[I] = m.SURFACE_CELL_AREA_NEW(I);
        old_T[I] = m.T2(4, I);
        old_C[I] = m.CONSTITUENT_CONC_NEW(4, I, JC);
        old_rate[I] = m.CONSTITUENT_KIN_RATE(4, I, JC);
        old_U[I] = m.HORIZONTAL_VELOCITY(4, I);
    }
    const double end_viscosity_up = m.VERTICAL_VISCOSITY(3, 1);
    const double end_viscosity_dn = m.VERTICAL_VISCOSITY(3, 7);
    int cells = m.MAX_ACTIVE_CELLS;
    const int cells_before = cells;

    adjust(m, f.units, cells);

    EXPECT_EQ(m.KT(1), 3);
    EXPECT_EQ(m.CURRENT_SURFACE_LAYER, 3);
    EXPECT_FALSE(m.LAYER_ADD_DUE) << "Z = 0.1 after the addition is not below -0.8 x H(2)";
    EXPECT_FALSE(m.LAYER_REMOVE_DUE);
    for (int I = 1; I <= 8; ++I) {
        SCOPED_TRACE(I);
        EXPECT_NEAR(m.Z(I), 0.1, 1e-12);
        EXPECT_NEAR(m.SURFACE_THICKNESS_NEW(I), 0.9, 1e-12);
        EXPECT_DOUBLE_EQ(m.SURFACE_CELL_AREA_NEW(I), old_area[I] - m.CELL_AREA(4, I));
        EXPECT_NEAR(m.SURFACE_CELL_AREA_NEW(I), 0.9 * m.CELL_WIDTH(3, I), 1e-12);
        EXPECT_DOUBLE_EQ(m.SURFACE_CELL_VOLUME(I),
                         m.SURFACE_CELL_AREA_NEW(I) * m.SEGMENT_LENGTH(I));
        EXPECT_NEAR(m.SURFACE_CELL_AUX(I), m.CELL_WIDTH(3, I), 1e-12);
        EXPECT_EQ(m.T2(3, I), old_T[I]);
        EXPECT_EQ(m.CONSTITUENT_CONC_NEW(3, I, JC), old_C[I]);
        EXPECT_EQ(m.CONSTITUENT_KIN_RATE(3, I, JC), old_rate[I]);
        EXPECT_NEAR(m.DEPTH_TO_LAYER_BOTTOM(3, I), 0.9, 1e-12);
        EXPECT_NEAR(m.DEPTH_TO_LAYER_MIDDLE(3, I), 0.45, 1e-12);
        EXPECT_NEAR(m.DEPTH_TO_LAYER_BOTTOM(4, I), 1.9, 1e-12);
        EXPECT_NEAR(m.DEPTH_TO_LAYER_MIDDLE(4, I), 1.4, 1e-12);
        EXPECT_NEAR(m.DEPTH_TO_LAYER_BOTTOM(8, I), 5.9, 1e-12);
        EXPECT_NEAR(m.DEPTH_TO_LAYER_MIDDLE(8, I), 5.4, 1e-12);
        m.CURRENT_WB = 1;
        EXPECT_DOUBLE_EQ(m.CELL_DENSITY(3, I),
                         water_density(m, old_T[I], m.DISSOLVED_SOLIDS_CONC(3, I), 0.0));
        expect_same_content(before[I], column_content(m, I), I);
    }
    for (int I = 1; I <= 7; ++I) {
        EXPECT_EQ(m.HORIZONTAL_VELOCITY(3, I), old_U[I]) << I;
        EXPECT_DOUBLE_EQ(m.SURFACE_FACE_AREA_NEW(I),
                         (m.SURFACE_CELL_AREA_NEW(I) + m.SURFACE_CELL_AREA_NEW(I + 1)) / 2.0);
    }
    for (int I = 2; I <= 6; ++I) {
        EXPECT_EQ(m.HORIZ_DIFFUSIVITY(3, I), 1.5) << I;
        EXPECT_EQ(m.VERTICAL_VISCOSITY(3, I), 1.4e-6) << I;
        EXPECT_EQ(m.SAVED_HYDRO_FIELD_6(3, I), 1.4e-6) << I;
    }
    EXPECT_EQ(m.VERTICAL_VISCOSITY(3, 1), end_viscosity_up) << "no head boundary upstream";
    EXPECT_EQ(m.VERTICAL_VISCOSITY(3, 7), end_viscosity_dn) << "no head boundary downstream";

    // The vertical velocity at the bottom of the new surface cell closes the continuity of the
    // full cell below (vertical velocity positive downwards: what leaves through the faces of the
    // cell and is not supplied by its area share of the old surface cell's volume source comes
    // in from above).
    for (int I = 2; I <= 7; ++I) {
        const double A1 = m.CELL_AREA(4, I);
        const double inflow_from_below =
            m.VERTICAL_VELOCITY(4, I) * m.CELL_BOTTOM_WIDTH(4, I) * m.SEGMENT_LENGTH(I);
        const double side_outflow = m.INTERFACE_AREA(4, I) * m.HORIZONTAL_VELOCITY(4, I) -
                                    m.INTERFACE_AREA(4, I - 1) * m.HORIZONTAL_VELOCITY(4, I - 1);
        const double source = m.CELL_VOLUME_SOURCE(4, I) * A1 / (A1 + m.SURFACE_CELL_AREA_NEW(I));
        const double outflow_up =
            m.VERTICAL_VELOCITY(3, I) * m.CELL_BOTTOM_WIDTH(3, I) * m.SEGMENT_LENGTH(I);
        EXPECT_NEAR(outflow_up, inflow_from_below + side_outflow - source, 1e-12) << I;
    }

    // One active cell per active segment and addition.
    EXPECT_EQ(cells, cells_before + 6);
    EXPECT_EQ(m.MAX_ACTIVE_CELLS, cells);
    for (int I = 2; I <= 7; ++I) EXPECT_FALSE(m.SEGMENT_ONE_LAYER(I));

    EXPECT_EQ(f.read("snapshot.opt"),
              "\n *************   Add layer 3 at Julian day = 12.500    NIT = 7*************\n");
    EXPECT_EQ(f.read("kx.wrn"), "");
    EXPECT_FALSE(m.KEEP_WARNINGS);
}

// The surface of every active column stands `rise` m above the top of layer 5 (negative Z); the
// first test asks for more than 0.85 of the layer above, the repeat for more than 0.8, and layer
// 2 is the highest surface layer.
struct RiseCase {
    double rise;
    int KT;
    double Z;
};

// The old surface cell's epiphyton is shared by the new surface cell and the cell below it in
// proportion to their colonised perimeters, so both carry the same biomass per square metre of
// colonised surface and the epiphyton of the column is kept; segment 4's new second layer is its
// bottom layer, whose whole width is colonised.
TEST(LayerAddition, split_epiphyton_keeps_the_biomass_per_colonised_area_and_the_mass) {
    Files f;
    auto p = make_channel({.bottom = {7, 7, 7, 4, 7, 6, 7, 7}, .min_layers = 1});
    Model& m = *p;
    ASSERT_EQ(m.KT(1), 4);
    set_surface(m, 104.9);
    f.open_snapshot(m);
    std::vector<double> mass(9);
    for (int I = 2; I <= 7; ++I)
        mass[I] = m.EPI_CONCENTRATION(4, I, 1) * m.SURFACE_CELL_AREA_NEW(I);
    int cells = m.MAX_ACTIVE_CELLS;
    adjust(m, f.units, cells);
    ASSERT_EQ(m.KT(1), 3);
    ASSERT_EQ(m.SEGMENT_BOTTOM_LAYER(4), 4);
    for (int I = 2; I <= 7; ++I) {
        SCOPED_TRACE(testing::Message() << "segment " << I);
        EXPECT_NEAR(m.EPI_BIOMASS(3, I, 1), m.EPI_BIOMASS(4, I, 1), 1e-12 * m.EPI_BIOMASS(4, I, 1));
        const double after = m.EPI_CONCENTRATION(3, I, 1) * m.SURFACE_CELL_AREA_NEW(I) +
                             m.EPI_CONCENTRATION(4, I, 1) * m.CELL_AREA(4, I);
        EXPECT_NEAR(after, mass[I], 1e-12 * mass[I]);
    }
}

// The share itself: the old cell's epiphyton over the colonised perimeters of the two cells,
// the new surface cell's side walls and exposed width step (Bs - B1 + 2 h) and the cell below's
// (B1 - B2 + 2 H1), or its whole width when it is the bottom layer (B1 + 2 H1): segment 4 has its
// bottom in the new second layer, segment 3 does not.
TEST(LayerAddition, split_epiphyton_is_shared_over_the_colonised_perimeters) {
    Files f;
    auto p = make_channel({.bottom = {7, 7, 7, 4, 7, 6, 7, 7}, .min_layers = 1});
    Model& m = *p;
    set_surface(m, 104.9);
    std::vector<double> mass(9);
    for (int I = 3; I <= 4; ++I) mass[I] = m.EPI_CONCENTRATION(4, I, 1) * m.SURFACE_CELL_AREA_NEW(I);
    int cells = m.MAX_ACTIVE_CELLS;
    adjust(m, f.units, cells);
    ASSERT_EQ(m.KT(1), 3);
    for (int I = 3; I <= 4; ++I) {
        const double Bs = m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I), B1 = m.CELL_WIDTH(4, I);
        const double B2 = m.CELL_WIDTH(5, I), h = m.SURFACE_THICKNESS_NEW(I), H1 = 1.0;
        const double P0 = Bs - B1 + 2.0 * h;
        const double P1 = m.SEGMENT_BOTTOM_LAYER(I) == 4 ? B1 + 2.0 * H1 : B1 - B2 + 2.0 * H1;
        EXPECT_NEAR(m.EPI_BIOMASS(3, I, 1), mass[I] / (P0 + P1), 1e-12 * mass[I]) << I;
        EXPECT_NEAR(m.EPI_BIOMASS(4, I, 1), mass[I] / (P0 + P1), 1e-12 * mass[I]) << I;
    }
}

// Solids below zero (an undershoot of the transport) count as none in the density of the new
// surface cell.
TEST(LayerAddition, negative_solids_count_as_none_in_the_new_surface_density) {
    Files f;
    auto p = make_channel();
    Model& m = *p;
    set_surface(m, 104.9);
    f.open_snapshot(m);
    for (int I = 1; I <= 8; ++I)
        for (int k = 1; k <= 8; ++k) {
            m.DISSOLVED_SOLIDS_CONC(k, I) = -2.0;
            m.TOTAL_SUSPENDED_SOLIDS(k, I) = -1.0;
        }
    int cells = m.MAX_ACTIVE_CELLS;
    adjust(m, f.units, cells);
    ASSERT_EQ(m.KT(1), 3);
    m.CURRENT_WB = 1;
    for (int I = 2; I <= 7; ++I)
        EXPECT_DOUBLE_EQ(m.CELL_DENSITY(3, I), water_density(m, m.T2(3, I), 0.0, 0.0)) << I;
}

TEST(LayerAddition, repeats_while_the_surface_stays_high_and_never_passes_layer_two) {
    const RiseCase cases[] = {
        {0.82, 5, -0.82},  // the repeat factor alone does not start an addition
        {0.86, 4, 0.14},   // one layer
        {1.79, 4, -0.79},  // the repeat needs more than 0.8
        {1.82, 3, 0.18},   // 0.82 after the first addition repeats
        {2.90, 2, 0.10},   // three layers in one pass
        {3.90, 2, -0.90},  // KT = 2 ends the repeats however high the water stands
    };
    for (const RiseCase& c : cases) {
        SCOPED_TRACE(c.rise);
        Files f;
        ChannelSpec s;
        s.elws = 103.5;  // KT = 5
        auto p = make_channel(s);
        Model& m = *p;
        ASSERT_EQ(m.KT(1), 5);
        set_surface(m, 103.0 + c.rise);
        std::vector<ColumnContent> before(9);
        for (int I = 1; I <= 8; ++I) before[I] = column_content(m, I);
        int cells = m.MAX_ACTIVE_CELLS;
        const int cells_before = cells;

        adjust(m, f.units, cells);

        EXPECT_EQ(m.KT(1), c.KT);
        EXPECT_FALSE(m.LAYER_ADD_DUE);
        EXPECT_EQ(cells, cells_before + 6 * (5 - c.KT));
        for (int I = 1; I <= 8; ++I) {
            EXPECT_NEAR(m.Z(I), c.Z, 1e-12) << I;
            EXPECT_NEAR(m.SURFACE_THICKNESS_NEW(I), 1.0 - c.Z, 1e-12) << I;
            expect_same_content(before[I], column_content(m, I), I);
            for (int K = c.KT; K < 5; ++K) EXPECT_EQ(m.T2(K, I), m.T2(5, I)) << K << "," << I;
        }
    }
}

TEST(LayerAddition, head_boundary_fluxes_are_shared_by_face_area) {
    Files f;
    auto p = make_channel();
    Model& m = *p;
    m.BRANCH_UP_HEAD_BC(1) = 1;
    m.BRANCH_DN_HEAD_BC(1) = 1;
    const int JC = m.ACTIVE_CONST_LIST(2);
    m.UP_HEAD_FLUX_WORK(4, 1) = 6.0;
    m.UP_HEAD_HEAT_FLUX(4, 1) = 60.0;
    m.UP_HEAD_MASS_FLUX(4, JC, 1) = 600.0;
    m.DOWN_HEAD_FLUX_WORK(4, 1) = -3.0;
    m.DOWN_HEAD_HEAT_FLUX(4, 1) = -30.0;
    m.DOWN_HEAD_MASS_FLUX(4, JC, 1) = -300.0;
    m.UP_HEAD_FLUX_WORK(5, 1) = 1.25;  // layers below the old surface keep their values
    set_surface(m, 104.9);
    int cells = 0;

    adjust(m, f.units, cells);
    ASSERT_EQ(m.KT(1), 3);

    struct Split {
        double top, below, whole;
    };
    const double fu = m.SURFACE_FACE_AREA_NEW(1), eu = m.INTERFACE_AREA(4, 1);
    const double fd = m.SURFACE_FACE_AREA_NEW(7), ed = m.INTERFACE_AREA(4, 7);
    const Split up[] = {{m.UP_HEAD_FLUX_WORK(3, 1), m.UP_HEAD_FLUX_WORK(4, 1), 6.0},
                        {m.UP_HEAD_HEAT_FLUX(3, 1), m.UP_HEAD_HEAT_FLUX(4, 1), 60.0},
                        {m.UP_HEAD_MASS_FLUX(3, JC, 1), m.UP_HEAD_MASS_FLUX(4, JC, 1), 600.0}};
    const Split dn[] = {{m.DOWN_HEAD_FLUX_WORK(3, 1), m.DOWN_HEAD_FLUX_WORK(4, 1), -3.0},
                        {m.DOWN_HEAD_HEAT_FLUX(3, 1), m.DOWN_HEAD_HEAT_FLUX(4, 1), -30.0},
                        {m.DOWN_HEAD_MASS_FLUX(3, JC, 1), m.DOWN_HEAD_MASS_FLUX(4, JC, 1), -300.0}};
    for (const Split& s : up) {
        EXPECT_NEAR(s.top + s.below, s.whole, 1e-12 * std::abs(s.whole)) << "the flow is kept";
        EXPECT_NEAR(s.top, s.whole * fu / (eu + fu), 1e-12 * std::abs(s.whole));
    }
    for (const Split& s : dn) {
        EXPECT_NEAR(s.top + s.below, s.whole, 1e-12 * std::abs(s.whole));
        EXPECT_NEAR(s.top, s.whole * fd / (ed + fd), 1e-12 * std::abs(s.whole));
    }
    EXPECT_EQ(m.UP_HEAD_FLUX_WORK(5, 1), 1.25);
    // At a head boundary the end faces of the new layer get the new-face viscosity too.
    EXPECT_EQ(m.VERTICAL_VISCOSITY(3, 1), 1.4e-6);
    EXPECT_EQ(m.VERTICAL_VISCOSITY(3, 7), 1.4e-6);
}

TEST(LayerAddition, head_segments_with_enough_layers_become_active_with_the_first_segment_state) {
    for (bool external_head : {false, true}) {
        SCOPED_TRACE(external_head);
        Files f;
        ChannelSpec s;
        s.elws = 103.5;                       // KT = 5
        s.bottom = {5, 5, 5, 7, 7, 7, 7, 7};  // segments 2 and 3 hold one layer: FS = 4
        auto p = make_channel(s);
        Model& m = *p;
        ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 4);
        if (external_head) {
            m.BRANCH_UP_EXTERNAL_HEAD(1) = 1;
            m.BRANCH_UP_HEAD_BC(1) = 1;
        }
        f.open_snapshot(m);
        m.JDAY = 3.25;
        m.NIT = 11;
        set_surface(m, 103.9);  // one addition: KT = 4, Z = 0.1, segments 2 and 3 hold 2 layers
        const double heat0 = m.BRANCH_HEAT_CONTENT(1) = 5.0e6;
        const double mass0 = m.CMBRT(m.ACTIVE_CONST_LIST(2), 1) = 7.0e5;
        m.EPI_CONCENTRATION(4, 2, 1) = 9.0;
        int cells = m.MAX_ACTIVE_CELLS;
        const int cells_before = cells;

        adjust(m, f.units, cells);

        ASSERT_EQ(m.KT(1), 4);
        EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
        EXPECT_EQ(m.CURRENT_FIRST_SEGMENT, 2);
        EXPECT_EQ(cells, cells_before + 6) << "segments 2..7, one cell each";
        const int JC = m.ACTIVE_CONST_LIST(2);
        for (int I = 1; I <= 3; ++I) {
            SCOPED_TRACE(I);
            EXPECT_EQ(m.Z(I), m.Z(4));
            EXPECT_EQ(m.SEGMENT_SURFACE_LAYER(I), m.SEGMENT_SURFACE_LAYER(4));
            EXPECT_NEAR(m.SURFACE_THICKNESS_NEW(I), 0.9, 1e-12);
            EXPECT_NEAR(m.SURFACE_CELL_AREA_NEW(I), 0.9 * m.CELL_WIDTH(4, I), 1e-12);
            EXPECT_NEAR(m.SURFACE_CELL_AUX(I), m.CELL_WIDTH(4, I), 1e-12);
            EXPECT_DOUBLE_EQ(m.SURFACE_FACE_AREA_NEW(I),
                             (m.SURFACE_CELL_AREA_NEW(I) + m.SURFACE_CELL_AREA_NEW(I + 1)) / 2.0);
            EXPECT_NEAR(m.DEPTH_TO_LAYER_BOTTOM(5, I), 1.9, 1e-12);
        }
        double heat_added = 0, mass_added = 0;
        for (int I = 2; I <= 3; ++I) {
            SCOPED_TRACE(I);
            EXPECT_FALSE(m.SEGMENT_ONE_LAYER(I));
            for (int K = 4; K <= 5; ++K) {
                EXPECT_EQ(m.T2(K, I), m.T2(K, 4));
                EXPECT_EQ(m.TEMPERATURE(K, I), m.T2(K, 4));
                EXPECT_EQ(m.CONSTITUENT_CONC_NEW(K, I, JC), m.CONSTITUENT_CONC_NEW(K, 4, JC));
                EXPECT_EQ(m.CONSTITUENT_CONC(K, I, JC), m.CONSTITUENT_CONC_NEW(K, 4, JC));
                if (I == 2 || K == 4) {  // below the bottom of C the old boundary face is closed
                    EXPECT_EQ(m.SAVED_HORIZ_VELOCITY(K, I), m.HORIZONTAL_VELOCITY(K, 4));
                }
                EXPECT_EQ(m.EPI_CONCENTRATION(K, I, 1), 0.01) << "whatever the first segment held";
                EXPECT_EQ(m.HORIZ_DIFFUSIVITY(K, I), 1.5);
            }
            EXPECT_EQ(m.VERTICAL_VISCOSITY(4, I), m.VERTICAL_VISCOSITY(4, 4));
            EXPECT_EQ(m.SAVED_HYDRO_FIELD_6(4, I), m.VERTICAL_VISCOSITY(4, 4));
            const ColumnContent c = column_content(m, I);
            heat_added += c.heat;
            mass_added += c.mass2;
        }
        // The heat and mass of the new segments enter the temporal integrals of the balances.
        EXPECT_NEAR(m.BRANCH_HEAT_CONTENT(1) - heat0, heat_added, 1e-9 * heat_added);
        EXPECT_NEAR(m.CMBRT(JC, 1) - mass0, mass_added, 1e-9 * std::abs(mass_added));
        // The old boundary face carries no flow below the new first segment's bottom.
        EXPECT_EQ(m.HORIZONTAL_VELOCITY(4, 3), m.HORIZONTAL_VELOCITY(4, 4));
        for (int K = 5; K <= 7; ++K) {
            EXPECT_EQ(m.HORIZONTAL_VELOCITY(K, 3), 0.0) << K;
            EXPECT_EQ(m.HORIZ_TRANSPORT_FLUX(K, 4), 0.0) << K;
        }
        if (external_head) {
            EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(1), m.SEGMENT_BOTTOM_LAYER(2));
            EXPECT_EQ(m.VERTICAL_VISCOSITY(4, 1), 1.4e-6);
        }
        EXPECT_EQ(f.read("snapshot.opt"),
                  "\n *************   Add layer 4 at Julian day = 3.250    NIT = 11*************\n"
                  "\n                  Add segments 2 through 3\n");
    }
}

// An added segment deeper than its downstream neighbour (segment 3, bottom 6, against 5): the
// face between them has no flow and no diffusion below layer 5, whatever the first segment holds.
TEST(LayerAddition, added_segments_leave_no_flow_below_the_bottom_of_a_face) {
    Files f;
    ChannelSpec s;
    s.elws = 103.5;                       // KT = 5
    s.bottom = {5, 5, 6, 5, 7, 7, 7, 7};  // segment 4 holds one layer: FS = 5
    auto p = make_channel(s);
    Model& m = *p;
    ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 5);
    ASSERT_EQ(m.INTERFACE_BOTTOM_LAYER(3), 5);
    for (int K = 4; K <= 7; ++K) m.HORIZONTAL_VELOCITY(K, 5) = 0.03;
    set_surface(m, 103.9);
    int cells = 0;
    adjust(m, f.units, cells);
    ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
    EXPECT_EQ(m.HORIZONTAL_VELOCITY(5, 3), m.HORIZONTAL_VELOCITY(5, 5));
    EXPECT_EQ(m.HORIZ_DIFFUSIVITY(5, 3), 1.5);
    EXPECT_EQ(m.HORIZONTAL_VELOCITY(6, 3), 0.0);
    EXPECT_EQ(m.SAVED_HORIZ_VELOCITY(6, 3), 0.0);
    EXPECT_EQ(m.HORIZ_DIFFUSIVITY(6, 3), 0.0);
}

// The channel at 103.5 m (bottoms 5, 5, 5, 7, ..., 7) whose branch has an internal upstream head
// joined to segment 8 of the head branch given, that segment's bottom layer set as given.
std::unique_ptr<Model> channel_with_internal_head(int head_branch, int joined_bottom) {
    ChannelSpec s;
    s.elws = 103.5;
    s.bottom = {5, 5, 5, 7, 7, 7, 7, 7};
    auto p = make_channel(s);
    Model& m = *p;
    m.BRANCH_UP_INTERNAL_HEAD(1) = 1;
    m.BRANCH_UP_HEAD_BC(1) = 1;
    m.BRANCH_UP_JOIN_SEGMENT(1) = 8;
    m.BRANCH_UP_HEAD_BRANCH(1) = head_branch;
    m.SEGMENT_BOTTOM_LAYER(8) = joined_bottom;
    return p;
}

// The new upstream boundary of a branch whose head is an internal head joined to segment 8: its
// bottom by the rule of the water body that holds the join (same water body: the smaller bottom;
// another: the first layer from KT down whose top is not above the top of the joined bottom
// layer; a dry joined column: the smaller bottom, without a layer elevation to compare).
struct JoinCase {
    bool same_water_body;
    int joined_bottom;
    int boundary_bottom;
};

TEST(LayerAddition, new_boundary_of_an_internal_head_takes_its_bottom_from_the_joined_segment) {
    const JoinCase cases[] = {
        {true, 4, 4}, {true, 6, 5}, {false, 4, 4}, {false, 6, 5}, {false, 0, 0}, {true, 0, 0},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.same_water_body << " " << c.joined_bottom);
        Files f;
        auto p = channel_with_internal_head(c.same_water_body ? 1 : 2, c.joined_bottom);
        Model& m = *p;
        set_surface(m, 103.9);
        int cells = 0;
        ASSERT_NO_THROW(adjust(m, f.units, cells));
        ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
        EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(1), c.boundary_bottom);
    }
}

// Head segments added below an upstream head: the new boundary face, between the new boundary
// column and the new first segment, starts with the floor viscosity at every interface of the
// boundary column, in both time levels; the first segment's own faces keep theirs.
TEST(LayerAddition, the_new_head_boundary_face_starts_with_the_floor_viscosity) {
    Files f;
    auto p = channel_with_internal_head(1, 6);
    Model& m = *p;
    ASSERT_GT(m.BRANCH_UP_SEGMENT(1), 2);
    for (int i = 1; i <= 8; ++i)
        for (int k = 1; k <= 8; ++k) m.SAVED_HYDRO_FIELD_6(k, i) = m.VERTICAL_VISCOSITY(k, i);
    set_surface(m, 103.9);
    int cells = 0;
    adjust(m, f.units, cells);
    ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
    const int KT = m.KT(1);
    for (int k = KT; k <= m.SEGMENT_BOTTOM_LAYER(1) - 1; ++k) {
        EXPECT_EQ(m.VERTICAL_VISCOSITY(k, 1), 1.4e-6) << k;
        EXPECT_EQ(m.SAVED_HYDRO_FIELD_6(k, 1), 1.4e-6) << k;
    }
    EXPECT_NE(m.SAVED_HYDRO_FIELD_6(KT + 1, 2), 1.4e-6);
}

TEST(LayerAddition, sloping_branch_raises_a_lowered_bottom_with_a_warning) {
    for (double slope : {0.0, 0.002}) {
        SCOPED_TRACE(slope);
        Files f;
        ChannelSpec s;
        s.bottom = {7, 7, 6, 7, 7, 7, 7, 7};
        auto p = make_channel(s);
        Model& m = *p;
        m.BRANCH_SLOPE(1) = slope;
        // A subtraction had deepened segment 3 by one layer.
        m.SEGMENT_BOTTOM_LAYER(3) = 7;
        m.INTERFACE_BOTTOM_LAYER(2) = 7;
        m.INTERFACE_BOTTOM_LAYER(3) = 7;
        m.HORIZ_DIFFUSIVITY(7, 3) = 2.0;
        // Flows of the deepened cell and through its faces, from the steps it was in the column.
        for (int I = 2; I <= 3; ++I) {
            m.HORIZONTAL_VELOCITY(7, I) = 0.02;
            m.SAVED_HORIZ_VELOCITY(7, I) = 0.02;
            m.HORIZ_TRANSPORT_FLUX(7, I) = 0.5;
        }
        m.VERTICAL_VELOCITY(6, 3) = 1e-4;
        const double heat0 = m.BRANCH_HEAT_CONTENT(1) = 5.0e6;
        const double cell_heat = m.T2(7, 3) * m.CELL_VOLUME(7, 3);
        m.NIT = 42;
        m.JDAY = 12.5;
        set_surface(m, 104.9);
        int cells = 0;

        adjust(m, f.units, cells);

        ASSERT_EQ(m.KT(1), 3);
        if (slope == 0.0) {
            EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(3), 7) << "a flat branch keeps its bottoms";
            EXPECT_EQ(f.read("kx.wrn"), "");
        } else {
            EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(3), 6);
            EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(2), 6);
            EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(3), 6);
            EXPECT_EQ(m.HORIZ_DIFFUSIVITY(7, 3), 0.0);
            // The cell that left the column takes its heat out of the balance and leaves no flow
            // through its faces, nor through the column's new bottom face.
            EXPECT_NEAR(m.BRANCH_HEAT_CONTENT(1), heat0 - cell_heat, 1e-9 * heat0);
            for (int I = 2; I <= 3; ++I) {
                EXPECT_EQ(m.HORIZONTAL_VELOCITY(7, I), 0.0) << I;
                EXPECT_EQ(m.SAVED_HORIZ_VELOCITY(7, I), 0.0) << I;
                EXPECT_EQ(m.HORIZ_TRANSPORT_FLUX(7, I), 0.0) << I;
            }
            EXPECT_EQ(m.VERTICAL_VELOCITY(6, 3), 0.0);
            EXPECT_EQ(
                f.read("kx.wrn"),
                "Raising bottom layer at segment        3 on iteration       42 at Julian day "
                "12.500\n");
        }
        EXPECT_FALSE(m.KEEP_WARNINGS) << "the raising warning does not keep kx.wrn";
    }
}

// The raising reaches the boundary segments of a sloping branch too: bottoms that a subtraction
// lowered at the upstream boundary (segment 1) and the downstream boundary (segment 8) are raised
// back, each with its warning, in segment order.
TEST(LayerAddition, sloping_branch_raises_lowered_bottoms_of_its_boundary_segments) {
    Files f;
    ChannelSpec s;
    auto p = make_channel(s);
    Model& m = *p;
    m.BRANCH_SLOPE(1) = 0.002;
    for (const int I : {1, 8}) {
        m.SEGMENT_START_BOTTOM(I) = 6;  // as the set-up left it
        m.SEGMENT_BOTTOM_LAYER(I) = 7;  // lowered by a subtraction
    }
    m.INTERFACE_BOTTOM_LAYER(1) = 7;
    m.INTERFACE_BOTTOM_LAYER(7) = 7;
    m.NIT = 7;
    m.JDAY = 3.0;
    set_surface(m, 104.9);
    int cells = 0;
    adjust(m, f.units, cells);
    ASSERT_EQ(m.KT(1), 3);
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(1), 6);
    EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(8), 6);
    EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(1), 6);
    EXPECT_EQ(m.INTERFACE_BOTTOM_LAYER(7), 6);
    EXPECT_EQ(f.read("kx.wrn"),
              "Raising bottom layer at segment        1 on iteration        7 at Julian day 3.000\n"
              "Raising bottom layer at segment        8 on iteration        7 at Julian day 3.000\n");
}

// A column at or below the first active segment that still holds too few layers after the
// addition (segment 4 in the middle of the branch, or on a sloping branch the downstream boundary
// segment 8, the last of the grid) leaves the first segment where it is: the addition only adds
// segments, and the candidate one past segment 8 would lie outside the grid.
TEST(LayerAddition, shallow_column_downstream_of_the_first_segment_moves_nothing) {
    struct Case {
        double slope;
        int shallow;
    };
    for (const Case c : {Case{0.0, 4}, Case{0.002, 4}, Case{0.002, 8}}) {
        SCOPED_TRACE(testing::Message() << c.slope << " " << c.shallow);
        Files f;
        auto p = make_channel();
        Model& m = *p;
        m.BRANCH_SLOPE(1) = c.slope;
        m.SEGMENT_BOTTOM_LAYER(c.shallow) = 3;  // one layer short once KT is 3
        m.BRANCH_HEAT_CONTENT(1) = 1.0e6;
        set_surface(m, 104.9);
        int cells = 0;
        ASSERT_NO_THROW(adjust(m, f.units, cells));
        EXPECT_EQ(m.KT(1), 3);
        EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 2);
        EXPECT_EQ(m.BRANCH_HEAT_CONTENT(1), 1.0e6);
        EXPECT_EQ(cells, 6);
    }
}

TEST(LayerAddition, dry_head_column_stays_out_of_the_branch_and_inside_the_arrays) {
    for (double slope : {0.0, 0.002}) {
        SCOPED_TRACE(slope);
        Files f;
        ChannelSpec s;
        s.bottom = {0, 0, 7, 7, 7, 7, 7, 7};  // segment 2 (and its boundary copy) has no width
        auto p = make_channel(s);
        Model& m = *p;
        ASSERT_EQ(m.SEGMENT_BOTTOM_LAYER(2), 0);
        ASSERT_EQ(m.BRANCH_UP_SEGMENT(1), 3);
        m.BRANCH_SLOPE(1) = slope;
        set_surface(m, 104.9);
        int cells = 0;
        ASSERT_NO_THROW(adjust(m, f.units, cells));
        EXPECT_EQ(m.KT(1), 3);
        EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 3) << "a dry column never holds enough layers";
        EXPECT_EQ(m.SEGMENT_BOTTOM_LAYER(2), 0);
    }
}

// The layer test on a grid whose surface layer is KT: every active deviation 0.3 m except
// segment 5's. The guard keeps the layer just above the grid's last layer when the lowest
// surface lies in a single-layer segment of a branch of positive slope.
struct GuardCase {
    int KT;
    double z5;
    double slope;
    bool one_layer;
    bool remove;
    bool keep;
    const char* warning;
};

TEST(LayerTest, removal_test_and_low_water_guard) {
    const GuardCase cases[] = {
        {7, 0.995, 0.001, true, false, true,
         "Low water in segment 5 water surface deviation = 0.995 at day 12.500\n"},
        {7, 0.7, 0.001, true, false, true, ""},  // the guard holds without a line
        {7, 0.7, 0.0, true, true, false, ""},
        {7, 0.7, -0.001, true, true, false, ""},
        {7, 0.7, 0.001, false, true, false, ""},
        {6, 0.7, 0.001, true, true, false, ""},
        {7, 0.6, 0.001, true, false, false, ""},  // not more than 0.6 of H(KT): nothing to remove
        {7, 0.99, 0.001, true, false, true, ""},  // exactly 0.99 of H(KT): still no line
        {7, 0.992, 0.001, true, false, true,
         "Low water in segment 5 water surface deviation = 0.992 at day 12.500\n"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.KT << " " << c.z5 << " " << c.slope << " " << c.one_layer);
        Files f;
        auto p = make_channel();
        Model& m = *p;
        m.KT(1) = c.KT;
        for (int I = 1; I <= 8; ++I) m.Z(I) = 0.3;
        m.Z(5) = c.z5;
        m.SEGMENT_ONE_LAYER(5) = c.one_layer;
        m.BRANCH_SLOPE(1) = c.slope;
        m.JDAY = 12.5;
        layer_test(m, f.units, 1);
        EXPECT_EQ(m.CURRENT_WB, 1);
        EXPECT_EQ(m.CURRENT_SURFACE_LAYER, c.KT);
        EXPECT_EQ(m.WB_MAX_DEV_SEGMENT(1), 5);
        EXPECT_EQ(m.WB_MAX_DEVIATION(1), c.z5);
        EXPECT_FALSE(m.LAYER_ADD_DUE);
        EXPECT_EQ(m.LAYER_REMOVE_DUE, c.remove);
        EXPECT_EQ(m.KEEP_WARNINGS, c.keep);
        EXPECT_EQ(f.read("kx.wrn"), c.warning);
    }
}

TEST(LayerTest, lowest_surface_is_the_first_scanned_and_layer_two_never_adds) {
    Files f;
    auto p = make_channel();
    Model& m = *p;
    for (int I = 1; I <= 8; ++I) m.Z(I) = -0.95;
    m.Z(1) = 0.2;  // the boundary segment is not scanned
    m.Z(3) = -0.9;
    m.Z(6) = -0.9;
    layer_test(m, f.units, 1);
    EXPECT_EQ(m.WB_MAX_DEV_SEGMENT(1), 3) << "of equal deviations the first scanned is kept";
    EXPECT_EQ(m.WB_MAX_DEVIATION(1), -0.9);
    EXPECT_TRUE(m.LAYER_ADD_DUE);

    m.KT(1) = 2;
    for (int I = 1; I <= 8; ++I) m.Z(I) = -5.0;
    layer_test(m, f.units, 1);
    EXPECT_FALSE(m.LAYER_ADD_DUE);
    EXPECT_FALSE(m.LAYER_REMOVE_DUE);
}

// With layers of different thickness: a layer is added when the lowest surface stands more than
// 0.85 of the layer above KT over the top of KT (that layer is the one the new surface cell
// will have), and removed when it lies more than 0.6 of KT itself below that top.
TEST(LayerTest, addition_measures_against_the_layer_above_and_removal_against_the_surface_layer) {
    const struct {
        double above, surface, z;
        bool add, remove;
    } cases[] = {
        {2.0, 1.0, -1.6, false, false},  // above 0.85 x 1 but not above 0.85 x 2
        {2.0, 1.0, -1.75, true, false},
        {0.5, 1.0, -0.45, true, false},  // above 0.85 x 0.5
        {1.0, 0.5, 0.4, false, true},    // below 0.6 x 0.5
        {1.0, 2.0, 0.9, false, false},   // not below 0.6 x 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.above << " " << c.surface << " " << c.z);
        Files f;
        auto p = make_channel();
        Model& m = *p;
        const int KT = m.KT(1);
        m.LAYER_THICKNESS(KT - 1, 1) = c.above;
        m.LAYER_THICKNESS(KT, 1) = c.surface;
        for (int I = 1; I <= 8; ++I) m.Z(I) = c.z;
        layer_test(m, f.units, 1);
        EXPECT_EQ(m.LAYER_ADD_DUE, c.add);
        EXPECT_EQ(m.LAYER_REMOVE_DUE, c.remove);
    }
}

}  // namespace
}  // namespace kx::test
