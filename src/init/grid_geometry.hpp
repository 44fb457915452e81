// Grid geometry: the set-up phase that turns the bathymetry of every water body into the complete
// grid. Layer elevations (flat water bodies, or spread over the junctions of sloped branches from
// the reference branch), the surface layer of every water body and segment and the water-surface
// deviation, bottom layers, the first active segment and the joined branches of every branch,
// segment-centre distances, then the widths beyond the active column and at the boundary
// segments, cell and face areas, the surface cell, volumes, depths, active cells, fetches and the
// pressure-gradient factor. Runs once, after the run banner and before the initial conditions;
// a restarted run keeps Z, KT and SEGMENT_SURFACE_LAYER from the restart file and derives
// everything else anew.
#pragma once

#include "state/model.hpp"

namespace kx {

// The whole phase: the steps below in order.
void compute_grid_geometry(Model& m);

// Its steps, in the order the phase runs them.
void set_layer_elevations(Model& m);  // elevations of every layer top, layer-thickness range
void set_surface_and_bottom_layers(
    Model& m);  // surface layers, deviations, bottom layers, ELKT, link bottom
void set_up_branches(
    Model& m);  // first active segments, items, head branches, face bottoms, distances
void set_widths_areas_volumes(Model& m);  // widths, areas, surface cells, faces, volumes, depths
void set_grid_totals(Model& m);  // new level, working joins, active cells, fetches, factors

// The first branch, counting from 1 over all branches, whose segments US..DS hold `segment`.
// Throws InputError when no branch holds it: a join segment must lie inside some branch.
int branch_holding_segment(const Model& m, int segment, const char* what, int branch);

}  // namespace kx
