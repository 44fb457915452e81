// Gate and spillway flows: once per time step, before the hydrodynamics, the flow through every
// gate and over every spillway from the water levels at its two ends, its crest and, for a gate,
// its opening. Power laws with the structure's own coefficients give the free and the submerged
// flow (and, for a gate opened above the water, the weir flow). The flow is positive from the
// upstream to the downstream segment and negative in reverse; a downstream segment of 0 means the
// water leaves the model.
#pragma once

namespace kx {

struct Model;

// Sets SPILLWAY_FLOW of every spillway from the current state; changes nothing else.
void spillway_flows(Model& m);

// Sets GATE_FLOW of every gate from the current state; changes nothing else.
void gate_flows(Model& m);

}  // namespace kx
