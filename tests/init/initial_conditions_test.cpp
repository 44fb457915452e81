// Initial conditions: uniform values on the worked grid with the heat and mass sums checked by
// hand, epiphyton and sediment per cell, viscosity and diffusivity ranges, densities; the
// vertical and longitudinal profile files (block order, nine values per record, a shallow
// segment taking the top of the profile, a file that ends early); a restarted run.
#include "init/initial_conditions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "init/grid_geometry.hpp"
#include "init/grid_geometry_fixture.hpp"
#include "structures/water_density.hpp"
#include "support/scratch_dir.hpp"
#include "transport/transport_solver.hpp"

namespace kx {
namespace {

using test::make_grid_model;
using test::make_worked_grid;
using test::set_widths;

// One block of a profile file: two header records, then nine 8-column values per record after
// 8 ignored columns.
std::string profile_block(const std::vector<double>& v) {
    std::string s = "header one\nheader two\n";
    for (std::size_t j = 0; j < v.size(); j += 9) {
        s += "IGNORED ";
        for (std::size_t n = j; n < v.size() && n < j + 9; ++n) {
            char field[16];
            std::snprintf(field, sizeof field, "%8.3f", v[n]);
            s += field;
        }
        s += "\n";
    }
    return s;
}

struct Phase {
    UnitTable units;
    RecordReader reader{units};
    TransportSolver transport;
    void run(Model& m) {
        transport.allocate(m);
        set_initial_conditions(m, transport, units, reader);
    }
};

// Worked grid (surface 105.4, KT 3, surface cells 1.4 m thick with areas 12, 12, 14.8 m2) with a
// uniform temperature of 10, one active constituent of 5 g/m3, sediment 100 g/m2 and epiphyton
// 10 g/m2.
std::unique_ptr<Model> uniform_worked_grid(double elws = 105.4, int min_layers = 2) {
    test::GridCounts c;
    c.generic = 1;
    c.epiphyton = 1;
    auto p = make_grid_model(c);
    Model& m = *p;
    auto w = make_worked_grid();  // copy the worked bathymetry into the larger model
    m.WB_FIRST_BRANCH(1) = m.WB_LAST_BRANCH(1) = m.WB_DOWNSTREAM_BRANCH(1) = 1;
    m.WB_BOTTOM_ELEVATION(1) = 100;
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = 4;
    for (int k = 1; k <= 6; ++k) m.LAYER_THICKNESS(k, 1) = w->LAYER_THICKNESS(k, 1);
    m.BRANCH_MIN_LAYERS(1) = min_layers;
    for (int i = 1; i <= 5; ++i) {
        m.SEGMENT_LENGTH(i) = w->SEGMENT_LENGTH(i);
        m.ELWS(i) = elws;
        for (int k = 1; k <= 6; ++k) m.CELL_WIDTH(k, i) = w->CELL_WIDTH(k, i);
    }
    compute_grid_geometry(m);

    m.TEMP_UNIFORM_IC(1) = 1;
    m.INITIAL_TEMP(1) = 10;
    m.ENERGY_BALANCE_ON(1) = 1;
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 1;
    m.CONST_UNIFORM_IC(1, 1) = 1;
    m.INITIAL_CONC(1, 1) = 5;
    m.CONST_UNIFORM_IC(2, 1) = 1;  // not in the active list
    m.INITIAL_CONC(2, 1) = 5;
    m.SEDIMENT_CALC_ON(1) = 1;
    m.SED_UNIFORM_IC(1) = 1;
    m.INITIAL_SEDIMENT(1) = 100;
    m.SEDIMENT_INITIAL_FACTOR(1) = 1;
    m.EPIPHYTON_CALC_ON(1, 1) = 1;
    m.EPI_UNIFORM_IC(1, 1) = 1;
    m.INITIAL_EPIPHYTON(1, 1) = 10;
    m.ICE_CALC_ON(1) = 1;
    m.INITIAL_ICE_THICKNESS(1) = 0.3;
    m.HORIZ_EDDY_DIFFUSIVITY(1) = 1.0;
    return p;
}

TEST(InitialConditions, uniform_values_fill_the_active_cells) {
    auto p = uniform_worked_grid();
    Model& m = *p;
    Phase phase;
    phase.run(m);

    for (int i = 2; i <= 4; ++i)
        for (int k = 1; k <= 6; ++k) {
            const bool active = k >= 3 && k <= m.SEGMENT_BOTTOM_LAYER(i);
            EXPECT_DOUBLE_EQ(m.TEMPERATURE(k, i), active ? 10 : 0) << k << "," << i;
            EXPECT_DOUBLE_EQ(m.T2(k, i), active ? 10 : 0);
            EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC(k, i, 1), active ? 5 : 0);
            EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC_NEW(k, i, 1), m.CONSTITUENT_CONC(k, i, 1));
            EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC_OLD(k, i, 1), m.CONSTITUENT_CONC(k, i, 1));
            EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC(k, i, 2), 0) << "not active: stays 0";
        }
    // Heat: seg 2 12x1000x10 + 1000x10x12; seg 3 12x1200x10 + 1200x10x(12 + 8);
    // seg 4 14.8x1400x10 + 1400x10x(16 + 8)
    EXPECT_NEAR(m.BRANCH_HEAT_CONTENT(1), 1167200.0, 1e-6);
    EXPECT_NEAR(m.CMBRT(1, 1), 1167200.0 / 10 * 5, 1e-6);
    EXPECT_DOUBLE_EQ(m.CMBRT(2, 1), 0);

    // Ice over the active segments
    for (int i = 2; i <= 4; ++i) {
        EXPECT_DOUBLE_EQ(m.ICETH(i), 0.3);
        EXPECT_TRUE(m.SEGMENT_ICE_COVERED(i));
    }
    EXPECT_DOUBLE_EQ(m.ICETH(1), 0);

    // Viscosity on the faces above each face bottom, diffusivity down to it
    auto& V = m.VERTICAL_VISCOSITY;
    EXPECT_DOUBLE_EQ(V(3, 2), 1.4e-6);
    EXPECT_DOUBLE_EQ(V(4, 2), 0);
    EXPECT_DOUBLE_EQ(V(3, 3), 1.4e-6);
    EXPECT_DOUBLE_EQ(V(4, 3), 1.4e-6);
    EXPECT_DOUBLE_EQ(V(5, 3), 0);
    EXPECT_DOUBLE_EQ(V(3, 4), 0) << "flow boundary downstream: no face at DS";
    EXPECT_DOUBLE_EQ(V(3, 1), 0);
    auto& D = m.HORIZ_DIFFUSIVITY;
    EXPECT_DOUBLE_EQ(D(3, 2), 1.0);
    EXPECT_DOUBLE_EQ(D(4, 2), 1.0);
    EXPECT_DOUBLE_EQ(D(5, 2), 0);
    EXPECT_DOUBLE_EQ(D(5, 3), 1.0);
    EXPECT_DOUBLE_EQ(D(3, 4), 0);

    // Densities of fresh water at 10 degC with 5 g/m3 of dissolved solids
    EXPECT_DOUBLE_EQ(m.CELL_DENSITY(3, 2), water_density(10, 5, 0, true, false, false));
    EXPECT_DOUBLE_EQ(m.CELL_DENSITY(2, 2), 0) << "above the surface layer";
}

// Sediment per area becomes per volume: over the 1.4 m surface cell and the 2 m layers below.
// Epiphyton: surface (B(2) - B(4) + 2 x 1.4) x 10 / 12, bottom (2 x 2 + B(4)) x 10 / A(4);
// interior (B(4) - B(5) + 2 x 2) x 10 / A(4) and bottom (2 x 2 + B(5)) x 10 / A(5) at segment 3.
TEST(InitialConditions, sediment_and_epiphyton_per_cell) {
    auto p = uniform_worked_grid();
    Model& m = *p;
    Phase phase;
    phase.run(m);
    EXPECT_NEAR(m.SEDIMENT(3, 2), 100 / 1.4, 1e-12);
    EXPECT_DOUBLE_EQ(m.SEDIMENT(4, 2), 50);
    EXPECT_DOUBLE_EQ(m.SEDIMENT(5, 3), 50);
    auto& E = m.EPI_CONCENTRATION;
    EXPECT_NEAR(E(3, 2, 1), (10 - 6 + 2.8) * 10 / 12, 1e-12);
    EXPECT_NEAR(E(4, 2, 1), (4 + 6) * 10 / 12.0, 1e-12);
    EXPECT_NEAR(E(4, 3, 1), (6 - 4 + 4) * 10 / 12.0, 1e-12);
    EXPECT_NEAR(E(5, 3, 1), (4 + 4) * 10 / 8.0, 1e-12);
    EXPECT_DOUBLE_EQ(m.EPI_BIOMASS(4, 3, 1), 10);

    // A factor scales every sediment value of the water body; 0 clears them.
    auto q = uniform_worked_grid();
    q->SEDIMENT_INITIAL_FACTOR(1) = 0.5;
    Phase second;
    second.run(*q);
    EXPECT_NEAR(q->SEDIMENT(3, 2), 50 / 1.4, 1e-12);
    auto r = uniform_worked_grid();
    r->SEDIMENT_INITIAL_FACTOR(1) = 0;
    Phase third;
    third.run(*r);
    EXPECT_DOUBLE_EQ(r->SEDIMENT(4, 2), 0);
}

// A surface cell in a 2 m layer: the sediment of the surface cell is per the cell's own
// thickness (the layer less the deviation), that of the cells below per their layers.
TEST(InitialConditions, sediment_of_a_surface_cell_in_a_thick_layer_is_per_its_own_thickness) {
    auto p = uniform_worked_grid(103.9, 1);
    Model& m = *p;
    ASSERT_EQ(m.KT(1), 4);
    Phase phase;
    phase.run(m);
    for (int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(testing::Message() << "segment " << i);
        ASSERT_NEAR(m.SURFACE_THICKNESS_OLD(i), 1.9, 1e-12);
        EXPECT_NEAR(m.SEDIMENT(4, i), 100 / 1.9, 1e-12);
        for (int k = 5; k <= m.SEGMENT_BOTTOM_LAYER(i); ++k) EXPECT_DOUBLE_EQ(m.SEDIMENT(k, i), 50) << k;
    }
}

// A single-layer segment (bottom layer = KT): side walls of the surface cell and its whole
// bottom. Surface at 104.6 in layer 3 (top 105): -0.6 is not below -0.8 x H(3), so KT = 4,
// Z = -0.6, surface cell 2.6 m; segment 2 (bottom layer 4) has one layer.
TEST(InitialConditions, single_layer_segment_uses_its_whole_bottom) {
    auto p = uniform_worked_grid(104.6, 1);
    Model& m = *p;
    ASSERT_EQ(m.KT(1), 4);
    ASSERT_TRUE(m.SEGMENT_ONE_LAYER(2));
    Phase phase;
    phase.run(m);
    const double th = 2.6;
    const double area = 0.6 * 8 + 12;  // 0.6 m of layer 3 (width 8) + layer 4
    EXPECT_NEAR(m.SURFACE_CELL_AREA_OLD(2), area, 1e-12);
    EXPECT_NEAR(m.EPI_CONCENTRATION(4, 2, 1), (2 * th + 8) * 10 / area, 1e-12);
}

TEST(InitialConditions, nan_solids_count_as_zero_in_the_density) {
    auto p = uniform_worked_grid();
    Model& m = *p;
    m.INITIAL_CONC(1, 1) = std::numeric_limits<double>::quiet_NaN();
    Phase phase;
    phase.run(m);
    EXPECT_DOUBLE_EQ(m.CELL_DENSITY(3, 3), water_density(10, 0, 0, true, false, false));
}

// A deep column: 14 layers of 1 m over a bottom at 100 (top of layer 2 at 112), surface 112.5,
// so KT = 2. Segment 2 is wet down to layer 13 (12 active layers), segment 3 down to layer 7.
std::unique_ptr<Model> deep_column() {
    test::GridCounts c;
    c.segments = 4;
    c.layers = 14;
    c.generic = 1;
    auto p = make_grid_model(c);
    Model& m = *p;
    m.WB_FIRST_BRANCH(1) = m.WB_LAST_BRANCH(1) = m.WB_DOWNSTREAM_BRANCH(1) = 1;
    m.WB_BOTTOM_ELEVATION(1) = 100;
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = 3;
    m.BRANCH_MIN_LAYERS(1) = 1;
    for (int k = 1; k <= 14; ++k) m.LAYER_THICKNESS(k, 1) = 1;
    std::vector<double> deep(14, 3.0), shallow(14, 3.0);
    deep[0] = deep[13] = 0;
    shallow[0] = 0;
    for (int k = 8; k <= 14; ++k) shallow[k - 1] = 0;
    set_widths(m, 2, deep);
    set_widths(m, 3, shallow);
    for (int i = 1; i <= 4; ++i) m.SEGMENT_LENGTH(i) = 100, m.ELWS(i) = 112.5;
    compute_grid_geometry(m);
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 1;
    m.ACTIVE_CONST_LIST(2) = 2;
    m.VERT_PROFILE_FILE(1) = "vpr.npt";
    m.LONG_PROFILE_FILE(1) = "lpr.npt";
    m.VERT_PROFILE_UNIT(1) = 41;
    m.LONG_PROFILE_UNIT(1) = 42;
    return p;
}

std::vector<double> ramp(int n, double first) {
    std::vector<double> v;
    for (int j = 0; j < n; ++j) v.push_back(first + j);
    return v;
}

// The vertical file holds blocks for layers KT = 2 .. 13 (12 values: a record of 9, one of 3):
// temperature, then constituent 1. The longitudinal file holds constituent 2 per segment
// (12 then 6 values), then the sediment per segment.
TEST(InitialConditions, profile_files_in_block_order) {
    auto p = deep_column();
    Model& m = *p;
    ASSERT_EQ(m.KT(1), 2);
    ASSERT_EQ(m.SPREADSHEET_MAX_LAYER(1), 13);
    ASSERT_EQ(m.SEGMENT_BOTTOM_LAYER(3), 7);
    m.VERT_PROFILE_USED(1) = 1;
    m.TEMP_VERT_IC(1) = 1;
    m.CONST_VERT_IC(1, 1) = 1;
    m.LONG_PROFILE_USED(1) = 1;
    m.CONST_LONG_IC(2, 1) = 1;
    m.SEDIMENT_CALC_ON(1) = 1;
    m.SED_LONG_IC(1) = 1;
    m.SEDIMENT_INITIAL_FACTOR(1) = 1;

    test::ScratchDir dir(test::ScratchDir::ChangeInto);
    dir.write("vpr.npt", "vertical profiles\n" + profile_block(ramp(12, 4.0)) +
                             profile_block(ramp(12, 100.0)));
    dir.write("lpr.npt", "longitudinal profiles\n" + profile_block(ramp(12, 20.0)) +
                             profile_block(ramp(6, 40.0)) + profile_block(ramp(12, 2.0)) +
                             profile_block(ramp(6, 60.0)));
    Phase phase;
    phase.run(m);

    for (int k = 2; k <= 13; ++k) {
        EXPECT_DOUBLE_EQ(m.TEMPERATURE(k, 2), 4.0 + (k - 2)) << k;
        EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC(k, 2, 1), 100.0 + (k - 2)) << k;
        EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC(k, 2, 2), 20.0 + (k - 2)) << k;
    }
    // The shallow segment takes only the top of the vertical profile
    for (int k = 2; k <= 7; ++k) {
        EXPECT_DOUBLE_EQ(m.TEMPERATURE(k, 3), 4.0 + (k - 2)) << k;
        EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC(k, 3, 2), 40.0 + (k - 2)) << k;
    }
    EXPECT_DOUBLE_EQ(m.TEMPERATURE(8, 3), 0);
    // Sediment blocks follow the constituent blocks; per volume: the surface cell is
    // H(2) - Z = 1.5 m thick, the layers below 1 m
    EXPECT_DOUBLE_EQ(m.SEDIMENT(2, 2), 2.0 / 1.5);
    EXPECT_DOUBLE_EQ(m.SEDIMENT(13, 2), 13.0);
    EXPECT_DOUBLE_EQ(m.SEDIMENT(7, 3), 65.0);
    EXPECT_FALSE(phase.units.is_open(41)) << "profile files are closed after the water body";
    EXPECT_FALSE(phase.units.is_open(42));
}

TEST(InitialConditions, profile_file_that_ends_early_stops_the_run) {
    auto p = deep_column();
    Model& m = *p;
    m.LONG_PROFILE_USED(1) = 1;
    m.TEMP_LONG_IC(1) = 1;
    test::ScratchDir dir(test::ScratchDir::ChangeInto);
    // Segment 2 needs 12 values; the file stops after the first record of 9
    std::string block = profile_block(ramp(12, 1.0));
    block = block.substr(0, block.rfind("IGNORED"));
    dir.write("lpr.npt", "title\n" + block);
    Phase phase;
    try {
        phase.run(m);
        FAIL() << "expected an end-of-file error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
        EXPECT_EQ(e.unit(), 42);
    }

    auto q = deep_column();
    q->VERT_PROFILE_USED(1) = 1;
    q->TEMP_VERT_IC(1) = 1;
    Phase missing;
    EXPECT_THROW(missing.run(*q), IoError) << "no vertical-profile file in the directory";
}

// A restarted run keeps its restored state, reads no profile file, recomputes densities and
// rebuilds the epiphyton concentrations from the restored biomass.
TEST(InitialConditions, restart_keeps_the_state_and_rebuilds_epiphyton) {
    auto p = uniform_worked_grid();
    Model& m = *p;
    m.RESTART_IN_ON = true;
    for (int k = 3; k <= 4; ++k) {
        m.TEMPERATURE(k, 2) = 7;
        m.EPI_BIOMASS(k, 2, 1) = 10;
    }
    Phase phase;
    phase.run(m);
    EXPECT_DOUBLE_EQ(m.TEMPERATURE(3, 2), 7) << "kept";
    EXPECT_DOUBLE_EQ(m.CONSTITUENT_CONC(3, 2, 1), 0) << "no initial value at a restart";
    EXPECT_DOUBLE_EQ(m.BRANCH_HEAT_CONTENT(1), 0);
    EXPECT_DOUBLE_EQ(m.CELL_DENSITY(3, 2), water_density(7, 0, 0, true, false, false));
    EXPECT_NEAR(m.EPI_CONCENTRATION(3, 2, 1), (10 - 6 + 2.8) * 10 / 12, 1e-12);
    EXPECT_DOUBLE_EQ(m.HORIZ_DIFFUSIVITY(3, 2), 1.0);
}

}  // namespace
}  // namespace kx
