// Spreadsheet output: at each spreadsheet time, one line per layer and quantity (temperature,
// each printed active constituent, each printed selected derived constituent) with the
// quantity's name, the day (columns 39-48, where a restarted run finds it again), the depth of
// the layer middle and, per spreadsheet segment, the elevation of the layer middle and the value.
// A cell below a segment's bottom shows the missing-value text "     m    ".
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// The spreadsheet lines of water body w at the current step (no switch or due test). Raises
// SPREADSHEET_MAX_LAYER(w) to the deepest bottom layer of the spreadsheet segments.
void write_spreadsheet(Model& m, UnitTable& units, int w);

}  // namespace kx
