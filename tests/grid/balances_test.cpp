// Balances: a closed lake at rest balances exactly and warns of nothing; a volume drift beyond
// 1000 m3 writes one warning per run and keeps "kx.wrn".
#include "grid/balances.hpp"

#include <gtest/gtest.h>

#include "grid/layer_adjustment.hpp"
#include "grid/layer_subtraction_fixture.hpp"
#include "init/message_files.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

// Builds a small lake model, sets balance switches and flux terms by hand, runs the balance step
// and compares the resulting sums. The closed-lake test reaches that step through the layer
// adjustment; the others call compute_balances directly, so their hand-set inputs feed the
// formulas unchanged. Spatial sums describe what the cells hold or gained, temporal sums what the
// fluxes brought in, and the percent error compares the two. The scratch directory must be entered
// before the message files are opened, because "kx.wrn" is read back from there.
TEST(Balances, closed_lake_at_rest_balances_exactly_through_the_adjustment_phase) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake();
    Model& m = *p;
    m.VOLUME_BALANCE_ON(1) = 1;
    m.ENERGY_BALANCE_ON(1) = 1;
    m.MASS_BALANCE_ON(1) = 1;
    m.DLT = 60.0;
    m.WB_VOLUME_PCT_ERROR(1) = 7.0;
    LayerAdjustment adjustment;
    adjustment.adjust_layers(m, units);
    // The first pass only supplies the spatial heat and mass. Copying them into the temporal
    // integrals gives both sides the same starting point; without this the equalities after the 50
    // passes would compare against an unrelated start.
    m.BRANCH_HEAT_CONTENT(1) = m.ESBR(1);
    m.CMBRT(GENERIC_FIRST_INDEX, 1) = m.CMBRS(GENERIC_FIRST_INDEX, 1);
    for (int n = 0; n < 50; ++n) adjustment.adjust_layers(m, units);
    EXPECT_EQ(m.VOLSBR(1), 0.0);
    EXPECT_EQ(m.VOLTBR(1), 0.0);
    EXPECT_EQ(m.VOLSR(1), 0.0);
    EXPECT_EQ(m.WB_VOLUME_PCT_ERROR(1), 7.0);  // a zero spatial change keeps the last value
    EXPECT_EQ(m.ETBR(1), m.ESBR(1));
    EXPECT_EQ(m.ESR(1), m.ESBR(1));
    EXPECT_EQ(m.CMBRT(GENERIC_FIRST_INDEX, 1), m.CMBRS(GENERIC_FIRST_INDEX, 1));
    EXPECT_EQ(m.KT(1), 4);
    EXPECT_FALSE(m.KEEP_WARNINGS);
    units.close_all();
    EXPECT_EQ(dir.read("kx.wrn"), "");
}

TEST(Balances, energy_and_mass_integrals_follow_the_formulas) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake({.segments = 2, .bottom = {}});
    Model& m = *p;
    m.ENERGY_BALANCE_ON(1) = 1;
    m.MASS_BALANCE_ON(1) = 1;
    m.DLT = 10.0;
    m.BRANCH_HEAT_CONTENT(1) = 100.0;
    m.SURFACE_HEAT_SUM(1) = 5.0;
    m.EVAP_HEAT_SUM(1) = -2.0;
    m.CMBRT(GENERIC_FIRST_INDEX, 1) = 50.0;
    // A kinetic rate is per unit volume, so it is multiplied by the cell's length and area, while
    // the external source below enters as it is. Both are then multiplied by the 10 s step.
    m.CONSTITUENT_KIN_RATE(6, 3, GENERIC_FIRST_INDEX) = 0.001;
    m.CONSTITUENT_EXT_SOURCE(4, 2, GENERIC_FIRST_INDEX) = 3.0;
    compute_balances(m, units);
    double energy = 0.0;
    for (int i = 2; i <= 3; ++i) energy += column_sums(m, i).heat;
    EXPECT_NEAR(m.ESBR(1), energy, 1e-12 * energy);
    // 100 + 5 - 2 = 103: the heat sums are added without the factor DLT, unlike the mass rates.
    EXPECT_EQ(m.ETBR(1), 103.0);
    EXPECT_EQ(m.ETR(1), 103.0);
    const double mass = column_sums(m, 2).mass + column_sums(m, 3).mass;
    EXPECT_NEAR(m.CMBRS(GENERIC_FIRST_INDEX, 1), mass, 1e-12 * mass);
    EXPECT_NEAR(m.CMBRT(GENERIC_FIRST_INDEX, 1),
                50.0 + 10.0 * (m.SEGMENT_LENGTH(3) * 0.001 * m.CELL_AREA(6, 3) + 3.0), 1e-9);
}

TEST(Balances, volume_drift_beyond_1000_m3_warns_once_per_run) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake();
    Model& m = *p;
    m.VOLUME_BALANCE_ON(1) = 1;
    m.JDAY = 45.125;
    // Exactly 1000 m3 apart: no warning.
    m.BRANCH_STEP_VOLUME(1) = 1500.5;
    // The temporal side is 600.5 - 100 = 500.5 against a spatial 1500.5. These values are exact in
    // binary, so the difference is exactly 1000 and tests the limit itself.
    m.TRIB_VOLUME_SUM(1) = 600.5;
    m.VOLEV(1) = -100.0;
    compute_balances(m, units);
    EXPECT_EQ(m.VOLTBR(1), 500.5);
    EXPECT_TRUE(m.VOLUME_WARNING_ALLOWED);
    EXPECT_FALSE(m.KEEP_WARNINGS);
    EXPECT_DOUBLE_EQ(m.WB_VOLUME_PCT_ERROR(1), (500.5 - 1500.5) / 1500.5 * 100.0);
    // 0.25 m3 more: the warning, once.
    m.BRANCH_STEP_VOLUME(1) = 0.25;
    // The step volume is added to the running spatial sum, 1500.5 + 0.25 = 1500.75, while the
    // temporal side stays at 500.5, which gives an error of 1000.25.
    compute_balances(m, units);
    m.BRANCH_STEP_VOLUME(1) = 5000.0;
    // The error is now 6000.25, yet nothing more is written because the previous call cleared
    // VOLUME_WARNING_ALLOWED. The file therefore holds the figures of the second call.
    compute_balances(m, units);
    EXPECT_TRUE(m.KEEP_WARNINGS);
    EXPECT_FALSE(m.VOLUME_WARNING_ALLOWED);
    units.close_all();
    EXPECT_EQ(dir.read("kx.wrn"),
              "Computational warning at Julian day = 45.125\n"
              "spatial change  = 0.15007500E+04 m^3\n"
              "temporal change = 0.50050000E+03 m^3\n"
              "volume error    = 0.10002500E+04 m^3\n");
}

// The branch sums are running totals; the water body's totals are summed from them afresh every
// step, so a branch whose spatial change catches up with its temporal change shows no error.
TEST(Balances, water_body_totals_are_summed_afresh_every_step) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake();
    Model& m = *p;
    m.VOLUME_BALANCE_ON(1) = 1;
    m.TRIB_VOLUME_SUM(1) = 600.0;
    m.BRANCH_STEP_VOLUME(1) = 480.0;
    compute_balances(m, units);
    EXPECT_EQ(m.VOLSR(1), 480.0);
    EXPECT_EQ(m.VOLTR(1), 600.0);
    // (600 - 480) / 480 = 25 %: the error is relative to the spatial change.
    EXPECT_DOUBLE_EQ(m.WB_VOLUME_PCT_ERROR(1), 25.0);
    m.BRANCH_STEP_VOLUME(1) = 120.0;
    compute_balances(m, units);
    EXPECT_EQ(m.VOLSBR(1), 600.0);
    // Totals carried over from the previous call would give 480 + 600 = 1080 here, and 1200 for
    // the temporal side.
    EXPECT_EQ(m.VOLSR(1), 600.0);
    EXPECT_EQ(m.VOLTR(1), 600.0);
    EXPECT_EQ(m.WB_VOLUME_PCT_ERROR(1), 0.0);
    units.close_all();
}

TEST(Balances, switched_off_balances_leave_their_values) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake();
    Model& m = *p;
    // With the volume balance on, 5000 m3 against no inflow would pass the warning limit. The
    // distinct nonzero values below would reveal a reset as well as a recomputation.
    m.BRANCH_STEP_VOLUME(1) = 5000.0;
    m.ESBR(1) = 9.0;
    m.CMBRS(GENERIC_FIRST_INDEX, 1) = 8.0;
    m.WB_VOLUME_PCT_ERROR(1) = 2.0;
    compute_balances(m, units);
    EXPECT_EQ(m.VOLSBR(1), 0.0);
    EXPECT_EQ(m.VOLSR(1), 0.0);
    EXPECT_EQ(m.WB_VOLUME_PCT_ERROR(1), 2.0);
    EXPECT_EQ(m.ESBR(1), 9.0);
    EXPECT_EQ(m.CMBRS(GENERIC_FIRST_INDEX, 1), 8.0);
    EXPECT_TRUE(m.VOLUME_WARNING_ALLOWED);
}

}  // namespace
}  // namespace kx::test
