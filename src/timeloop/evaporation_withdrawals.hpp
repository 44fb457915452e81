// Surface and lateral sources: after the structures and before the hydrodynamics, every pass
// completes the volume sources of the grid (CELL_VOLUME_SOURCE) branch by branch: evaporation
// from and precipitation onto the surface cells, the placed tributaries and structure inflow items,
// the distributed tributary, the lateral withdrawals, and the water that crossed an internal head
// in the previous step, taken from or given to the joined segment. The per-segment evaporation
// and distributed-tributary flows are also the water the heat and constituent budgets attach heat
// and mass to.
#pragma once

namespace kx {

struct Model;
struct Components;

// Evaporation from the surface cell of segment I of water body jw in this pass [m3 s-1], before
// the ice and sign tests: the wind function of the water body (built-in or its own) times the
// vapour-pressure difference between the surface and the dew point.
double raw_evaporation(const Model& m, int jw, int I);

// Steps 1 to 7 for every water body and branch, then the inflow items' share of the junction
// lateral flow.
void surface_and_lateral_sources(Model& m, Components& c);

}  // namespace kx
