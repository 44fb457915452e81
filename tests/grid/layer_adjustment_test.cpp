// The adjustment phase: the layer test finds the falling surface, the subtraction removes the
// layer and a shallow head segment, and the balances computed after it stay closed.
#include "grid/layer_adjustment.hpp"

#include <gtest/gtest.h>

#include "grid/balances.hpp"
#include "grid/layer_subtraction_fixture.hpp"
#include "init/message_files.hpp"
#include "support/scratch_dir.hpp"

namespace kx::test {
namespace {

TEST(LayerAdjustment, falling_surface_removes_a_layer_and_a_head_segment_with_balances_closed) {
    ScratchDir dir(ScratchDir::ChangeInto);
    UnitTable units;
    open_message_files(units);
    auto p = make_lake({.segments = 4, .bottom = {6, 7, 7, 7}, .min_layers = 3});
    Model& m = *p;
    m.ENERGY_BALANCE_ON(1) = 1;
    m.MASS_BALANCE_ON(1) = 1;
    m.VOLUME_BALANCE_ON(1) = 1;
    LayerAdjustment adjustment;
    adjustment.adjust_layers(m, units);  // at rest: nothing changes
    ASSERT_EQ(m.KT(1), 4);
    const int cells = adjustment.ACTIVE_CELL_COUNT;
    EXPECT_EQ(cells, m.MAX_ACTIVE_CELLS);

    // The surface falls 1 m within the step; the integrals start from what the grid then holds.
    lower_surface(m, 1.0);
    compute_balances(m, units);
    m.BRANCH_HEAT_CONTENT(1) = m.ESBR(1);
    m.CMBRT(GENERIC_FIRST_INDEX, 1) = m.CMBRS(GENERIC_FIRST_INDEX, 1);
    adjustment.adjust_layers(m, units);
    EXPECT_EQ(m.KT(1), 5);
    EXPECT_EQ(m.BRANCH_UP_SEGMENT(1), 3);
    EXPECT_EQ(adjustment.ACTIVE_CELL_COUNT, cells - 3);
    EXPECT_NEAR(m.ETBR(1), m.ESBR(1), 1e-12 * m.ESBR(1));
    EXPECT_NEAR(m.CMBRT(GENERIC_FIRST_INDEX, 1), m.CMBRS(GENERIC_FIRST_INDEX, 1),
                1e-12 * m.CMBRS(GENERIC_FIRST_INDEX, 1));
    EXPECT_FALSE(m.KEEP_WARNINGS);
}

}  // namespace
}  // namespace kx::test
