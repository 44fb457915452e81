// Layer test and layer addition: the part of the grid adjustment that follows a rising water
// surface. After the heat and constituents of an accepted step have been transported, each water
// body in turn is tested: its lowest water surface decides whether a layer is added above the
// surface layer KT, whether the surface layer is to be removed (layer_subtraction) or neither.
// Adding a layer moves KT up by one: every old surface cell is split into a thin new surface cell
// and a full cell below it, and the geometry, velocities, eddy coefficients, head-boundary fluxes,
// epiphyton and kinetic rates of the new top layer are taken from the layer below. On a sloping
// branch, bottoms that a subtraction lowered are raised back one layer; on every branch,
// segments upstream of the first active segment that now hold enough layers become active again
// with the state of the old first segment, and their heat and mass enter the balances.
//
// What these entries change is never undone: the step is already accepted.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

class WaterQualityKinetics;

// Scans the active segments (BRANCH_UP_SEGMENT..BRANCH_DOWN_SEGMENT of every branch) of water
// body CURRENT_WB for the largest surface deviation Z, the lowest water surface, and stores it in
// WB_MAX_DEVIATION (which starts at -1000). With `record_segment` the first segment holding it,
// in order branch by branch and upstream to downstream, goes into WB_MAX_DEV_SEGMENT. Returns the
// branch of that first segment (0 when no segment has a deviation above -1000).
int scan_max_deviation(Model& m, bool record_segment);

// Layer test of water body `jw`: sets CURRENT_WB and CURRENT_SURFACE_LAYER, scans the deviations
// and sets LAYER_ADD_DUE (the lowest surface stands more than 0.85 of the layer above KT over the
// top of KT, and KT is not 2) and LAYER_REMOVE_DUE (it lies more than 0.6 of H(KT) below that
// top). The low-water guard cancels the removal, and sets KEEP_WARNINGS, when KT is the layer
// just above the grid's last layer and the lowest surface lies in a single-layer segment of a
// branch of positive slope; a "Low water in segment " line goes to "kx.wrn" when that surface
// lies more than 0.99 of H(KT) down.
void layer_test(Model& m, UnitTable& units, int jw);

// Adds layers to water body CURRENT_WB, one at a time, while LAYER_ADD_DUE holds; after each
// addition the deviations are scanned again and the repeat asks for a surface more than 0.8 of
// the layer above KT over the top of KT. `active_cell_count` is the grid's count of active cells,
// raised by one per active segment of every branch and addition; MAX_ACTIVE_CELLS follows it.
//
// When constituents are computed and `kinetics` is given, the temperature multipliers and
// process rates of each branch are computed again after the new layer is set up and once more
// after the head segments are added.
//
// Writes "Raising bottom layer at segment " lines to "kx.wrn" (they do not set KEEP_WARNINGS)
// and, when SNAPSHOT_ON holds for the water body, the grid-change notes to its snapshot file.
void layer_addition(Model& m, UnitTable& units, int& active_cell_count,
                    WaterQualityKinetics* kinetics = nullptr);

}  // namespace kx
