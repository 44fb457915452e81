// Layer and segment adjustment.
#include "grid/layer_adjustment.hpp"

#include "grid/balances.hpp"
#include "grid/branch_connections.hpp"
#include "grid/layer_subtraction.hpp"

namespace kx {

void LayerAdjustment::adjust_layers(Model& m, UnitTable& units) {
    if (!counting_) {
        ACTIVE_CELL_COUNT = m.MAX_ACTIVE_CELLS;
        counting_ = true;
    }
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        m.CURRENT_WB = JW;
        m.CURRENT_SURFACE_LAYER = m.KT(JW);
        // The layer test (layer_test) and the layer addition (layer_addition) come here, from
        // src/grid/layer_addition.hpp: the test sets LAYER_ADD_DUE and LAYER_REMOVE_DUE, and
        // the additions run while they are due; the two exclude each other.
        if (m.LAYER_REMOVE_DUE) layer_subtraction(m, units, ACTIVE_CELL_COUNT);
    }
    update_branch_connections(m);
    compute_balances(m, units);
}

}  // namespace kx
