// Temperature sources and transport: the heat carried by every water that enters or leaves a
// branch (evaporation, precipitation, tributaries and structure inflows, the distributed
// tributary, withdrawals and structure draw-offs, the flow boundaries and the head boundaries,
// including the heat an internal head takes out of its joined segment), added to HEAT_SOURCE
// with the per-branch heat and volume sums of the energy balance; then, once every branch of
// every water body has its sources, the temperature transport of every branch.
//
// Part of the scalar step, which runs once per accepted step after the time-step control: the
// surface heat exchange and ice cover of a branch come first, the kinetics and constituents after.
#pragma once

namespace kx {

struct Model;
class TransportSolver;
class WaterBodyCoupling;

// Points the current indices at branch JB of water body JW: CURRENT_WB, CURRENT_SURFACE_LAYER
// (KT of the water body), CURRENT_BRANCH, CURRENT_FIRST_SEGMENT and CURRENT_LAST_SEGMENT (the
// branch's BRANCH_UP_SEGMENT and BRANCH_DOWN_SEGMENT).
void select_scalar_branch(Model& m, int JW, int JB);

// The heat sources of the current branch (CURRENT_WB, CURRENT_BRANCH): every inflow and outflow
// of the step adds its heat to HEAT_SOURCE of the cell it crosses and, times DLT, to its heat
// sum; the volume sums grow with the water. Inflows carry their own temperature, water drawn out
// leaves at the temperature of the cell it comes from. A head into another water body is
// carried across by `coupling`.
void temperature_sources(Model& m, WaterBodyCoupling& coupling);

// The temperature transport of every branch of every water body: TEMPERATURE to T2 with
// HEAT_SOURCE as the source and no kinetic rate. Builds the implicit vertical coefficients of
// every branch, which the constituent transport of the same step reuses.
void temperature_transport(Model& m, TransportSolver& transport);

}  // namespace kx
