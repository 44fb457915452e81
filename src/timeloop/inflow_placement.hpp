// Inflow placement: every inflow item (a tributary, or the delivering end of a pump, pipe,
// spillway or gate in this pass) enters one segment. Each pass this decides into which layers of
// that segment the item's water goes and in which shares: at the depth of matching density
// (filling each layer up to half its volume), between two given elevations, or over the whole
// water column in proportion to the cell areas. The water is added to the cells' volume sources,
// and the layer range and shares are kept for the heat and constituent budgets.
#pragma once


#include "common/array.hpp"

namespace kx {

struct Model;

// Layer range that a half-volume fill gave.
struct FillRange {
    int top = 0;
    int bottom = 0;
};

// Places an inflow volume `volume` [m3] into column I from layer `start` (the uppermost layer at
// least as dense as the inflow): the layer and those above it up to KT each take at most half
// their volume, then the layers below the range down to KB, and whatever is still left is added
// to KT. The shares go into fraction(K, item) (cleared by the caller); returns the range.
FillRange fill_by_half_volumes(const Model& m, int I, int start, int KT, double volume,
                               Array<double, 2>& fraction, int item);


// Places inflow item j in its segment (the branch's first segment when the item's segment lies
// above it): sets INFLOW_LAYER_FRACTION, INFLOW_ITEM_TOP_LAYER and INFLOW_ITEM_BOTTOM_LAYER and
// adds the item's flow to CELL_VOLUME_SOURCE. CURRENT_WB, CURRENT_BRANCH and
// CURRENT_SURFACE_LAYER are those of the item's branch; CURRENT_SEGMENT is left at the segment.
void place_inflow_item(Model& m, int j);

// Places every inflow item in use this pass whose branch is CURRENT_BRANCH.
void place_branch_inflow_items(Model& m);

// Adds the items' flows, by their layer shares, to JUNCTION_LATERAL_FLOW of the cells they enter;
// once per pass, after all water bodies are placed.
void inflow_junction_lateral_flow(Model& m);

}  // namespace kx
