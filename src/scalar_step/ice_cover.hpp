// Ice cover: the ice thickness of every segment of a branch, advanced once per accepted step
// right after the branch's surface heat exchange and before its temperature sources. The ice
// exchanges heat with the surface cell through HEAT_SOURCE (summed, times DLT, in ICE_HEAT_SUM),
// switches the open-water surface exchange off where it lies and, with the detailed method,
// takes the wind stress off the segment.
//
// Two methods per water body: the detailed heat balance of the ice (ICE_DETAIL_ON), with an
// iterated ice-surface temperature, and a simple growth formula driven by the equilibrium
// temperature and the exchange coefficient of the last open-water step.
#pragma once

namespace kx {

struct Model;
class SurfaceHeatExchange;

// Per branch, with CURRENT_WB, CURRENT_SURFACE_LAYER (KT of the water body) and CURRENT_BRANCH
// set. Does nothing unless the water body computes ice, nor when its heat exchange is off (its
// ice state is then left as it is). Rebuilds SEGMENT_COLD_COLUMN and BRANCH_ICE_COVERED, then
// advances ICETH, SEGMENT_ICE_COVERED and WIND_ICE_FACTOR of every segment. Leaves
// CURRENT_SEGMENT one past the branch's last segment.
void ice_cover(Model& m, SurfaceHeatExchange& heat);

// Branch JB of water body JW after the temperature transport, under the same conditions as
// ice_cover: the surface cell of a segment covered by ice that the step has left below 0 deg C
// freezes its supercooling onto the ice, as the first ice forms from supercooled water, and is
// set to 0 deg C; the heat that the latent heat gives the water is summed in ICE_HEAT_SUM. Sets
// none of the CURRENT_ selectors.
void freeze_under_ice(Model& m, int JW, int JB);

}  // namespace kx
