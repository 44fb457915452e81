// Kinetic source and sink terms of the generic constituents, the suspended-solids groups and the
// inorganic nutrients (PO4, NH4, NO3, dissolved and particulate silica, iron): members of
// WaterQualityKinetics, defined in nutrient_kinetics.cpp. This header holds the companion
// function that the ammonium and nitrate terms share.
#pragma once

namespace kx {

// Ammonium preference of a group's nitrogen uptake [-], 0 (all nitrate) to 1 (all ammonium), from
// the ammonium and nitrate concentrations [g m-3] and the group's preference half-saturation
// [g m-3]. Formula 1 is the share of ammonium in the available nitrogen; formula 2 the
// half-saturation form. Any other formula number returns `previous`, the preference last
// computed.
double ammonium_preference(int formula, double nh4, double no3, double half_sat, double previous);

}  // namespace kx
