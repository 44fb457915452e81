// Constituent sources and transport: every active constituent is carried into and out of each
// branch by the same waters as heat (tributaries and structure inflows, the distributed
// tributary, withdrawals and draw-offs, precipitation, the flow boundaries and the head
// boundaries, including the mass an internal head takes out of its joined segment), added to its
// plane of CONSTITUENT_EXT_SOURCE; then, once every branch of every water body has its sources,
// every active constituent of every branch is advected, diffused and given its kinetic rate.
//
// Part of the scalar step, only when constituents are computed: each branch's sources follow its
// kinetics dispatch; the transport reuses the implicit vertical coefficients of the temperature
// transport of the same step.
#pragma once

namespace kx {

struct Model;
class TransportSolver;
class WaterBodyCoupling;

// The external sources of every active constituent of the current branch (CURRENT_WB,
// CURRENT_BRANCH), in the order of ACTIVE_CONST_LIST (CURRENT_CONSTITUENT set to each). Inflows
// carry their own concentrations, water drawn out leaves at the concentration of its cell;
// evaporation takes no mass. A head into another water body is carried across by `coupling`.
// Writes UP_HEAD_MASS_FLUX and DOWN_HEAD_MASS_FLUX of a branch with head boundaries.
void constituent_sources(Model& m, WaterBodyCoupling& coupling);

// The transport of every active constituent of every branch of every water body, from
// CONSTITUENT_CONC_OLD to CONSTITUENT_CONC_NEW with CONSTITUENT_EXT_SOURCE as the source and
// CONSTITUENT_KIN_RATE as the rate, with the vertical coefficients of the temperature pass.
void constituent_transport(Model& m, TransportSolver& transport);

}  // namespace kx
