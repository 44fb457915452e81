// Layer and segment adjustment: the grid follows the water surface after the heat and
// constituents of an accepted step have been transported. Per water body in order: the layer
// test with any additions of a surface layer, then the subtraction of surface layers and
// branch-head segments; after the last water body the branch connections and the volume,
// energy and mass balances. Runs once per accepted step, before the time advance.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

class WaterQualityKinetics;

class LayerAdjustment {
  public:
    // The whole phase for the accepted step. A branch left with too few segments ends the run
    // (ModelFatalEnd, "kx.err" written).
    // The kinetics, when given, refresh their rates after a layer is added.
    void adjust_layers(Model& m, UnitTable& units, WaterQualityKinetics* kinetics = nullptr);

    // Takes the count of the geometry set-up (MAX_ACTIVE_CELLS) as ACTIVE_CELL_COUNT, once;
    // the first adjustment does it when nothing has before. A restarted run takes it before it
    // restores the run's statistics of the cells.
    void take_set_up_count(const Model& m);

    // Active cells of the grid: starts at the count of the geometry set-up (MAX_ACTIVE_CELLS
    // before the first adjustment), raised by additions and lowered by subtractions.
    int ACTIVE_CELL_COUNT = 0;

  private:
    bool counting_ = false;  // ACTIVE_CELL_COUNT has taken the set-up count
};

}  // namespace kx
