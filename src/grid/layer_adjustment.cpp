// Layer and segment adjustment.
#include "grid/layer_adjustment.hpp"

#include "grid/balances.hpp"
#include "grid/branch_connections.hpp"
#include "grid/layer_addition.hpp"
#include "grid/layer_subtraction.hpp"

namespace kx {

void LayerAdjustment::take_set_up_count(const Model& m) {
    if (counting_) return;
    ACTIVE_CELL_COUNT = m.MAX_ACTIVE_CELLS;
    counting_ = true;
}

void LayerAdjustment::adjust_layers(Model& m, UnitTable& units, WaterQualityKinetics* kinetics) {
    take_set_up_count(m);
    for (int JW = 1; JW <= m.WB_COUNT; ++JW) {
        // The test sets LAYER_ADD_DUE and LAYER_REMOVE_DUE; the two exclude each other, and
        // each of the two changes repeats while its own repeat test holds.
        layer_test(m, units, JW);
        if (m.LAYER_ADD_DUE) layer_addition(m, units, ACTIVE_CELL_COUNT, kinetics);
        if (m.LAYER_REMOVE_DUE) layer_subtraction(m, units, ACTIVE_CELL_COUNT);
    }
    update_branch_connections(m);
    compute_balances(m, units);
}

}  // namespace kx
