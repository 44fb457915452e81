// The heat budget and scalar transport step: runs once per accepted step, after the time-step
// control and before the layer adjustment. In order: the layer depths below the new water
// surface; per water body and branch the surface heat exchange, short-wave penetration and
// sediment heat, the ice cover and the temperature sources; the temperature transport of every
// branch; and, when constituents are computed, per water body and branch the kinetics dispatch
// followed by that branch's constituent sources, the kinetic flux sums, the constituent transport
// of every branch and the derived constituents.
#pragma once

namespace kx {

struct Model;
class SurfaceHeatExchange;
class TransportSolver;
class WaterQualityKinetics;
class WaterBodyCoupling;

void scalar_step(Model& m, SurfaceHeatExchange& heat, TransportSolver& transport,
                 WaterQualityKinetics& kinetics, WaterBodyCoupling& coupling);

}  // namespace kx
