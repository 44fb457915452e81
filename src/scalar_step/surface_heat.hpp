// Surface heat exchange, short-wave penetration and sediment heat: the first stages of the heat
// budget of a time step, run once per accepted step after the time-step control and before the
// ice cover and the temperature sources.
//
// Every term goes into the per-cell temperature source HEAT_SOURCE [m3 degC s-1] (a heat flux in
// W m-2 times its area, over WATER_VOL_HEAT_CAPACITY) and, times DLT, into the branch's running
// sums of the energy balance: SURFACE_HEAT_SUM (surface exchange and short-wave terms) and
// SOLAR_HEAT_SUM (sediment conduction).
#pragma once

namespace kx {

struct Model;
class SurfaceHeatExchange;

// Depths of the bottom and of the middle of every layer below the new water surface
// (DEPTH_TO_LAYER_BOTTOM, DEPTH_TO_LAYER_MIDDLE) for every column of every branch of every water
// body, the column beyond an upstream head included. The first stage of the heat and scalar
// step, once over the whole grid.
void layer_depths(Model& m);

// Per water body, before its branches, with CURRENT_WB set: the net short-wave radiation SRON
// (unless it comes from the meteorological file) and the long-wave radiation of the air
// ATMOS_LONGWAVE_RAD. Does nothing for a water body whose heat exchange is off.
void water_body_radiation(Model& m, SurfaceHeatExchange& heat);

// Per branch, with CURRENT_WB, CURRENT_SURFACE_LAYER (KT of the water body) and CURRENT_BRANCH
// set: for every segment of the branch the dynamic shading, then (open water only) the surface
// exchange and the short-wave radiation absorbed layer by layer down the column, then the heat
// exchanged with the sediment (ice-covered segments too). Does nothing for a water body whose
// heat exchange is off. Leaves CURRENT_SEGMENT one past the branch's last segment.
void surface_heat_exchange(Model& m, SurfaceHeatExchange& heat);

// Light extinction of cell (K, I) of water body JW [m-1]: the water's own extinction, plus, with
// constituents on, the particulate organic matter and zooplankton and, unless the extinction is
// read from a file, the algae and the inorganic suspended solids.
double cell_extinction(const Model& m, int JW, int K, int I);

}  // namespace kx
