// Gas transfer at spillways and gates: the dissolved oxygen of the water below a structure, from
// the structure's gas-transfer equation (a total-dissolved-gas form driven by the flow, or the
// head-based dam-reaeration form). Keeps no state.
#pragma once

namespace kx {

struct Model;

// kind 0 selects spillway `number`, any other kind gate `number`. `temperature` is that of the
// passing water [deg C]; `concentration` holds on entry the dissolved oxygen above the structure
// (read by the head-based form only) and receives the dissolved oxygen below it [g m-3]. Uses
// the structure's flow this step and ALTITUDE_PRESSURE_RATIO, which the caller sets.
void structure_gas_transfer(const Model& m, int kind, int number, double temperature,
                            double& concentration);

}  // namespace kx
