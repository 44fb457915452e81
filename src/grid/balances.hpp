// Volume, energy and mass balances: once per accepted step, after the grid adjustment, the
// change of what each branch holds (spatial integral) is set against what its boundary fluxes
// and sources brought in or took out (temporal integral), per branch and per water body. The
// snapshot prints them and the restart file carries them; the volume balance warns once per run
// when a branch's two volume changes drift more than 1000 m3 apart.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// Largest difference of the spatial and temporal volume change of a branch that passes
// without a warning [m3].
inline constexpr double VOLUME_WARNING_LIMIT = 1000.0;

// Per water body, only where its balance is switched on: the volume balance (VOLSBR, VOLTBR,
// VOLSR, VOLTR, WB_VOLUME_PCT_ERROR), the energy balance (ESBR, ETBR, ESR, ETR) and the mass
// balance of every active constituent (CMBRS, and the step's kinetic and external sources added
// to CMBRT). The first volume drift of the run writes four lines to "kx.wrn", sets
// KEEP_WARNINGS and clears VOLUME_WARNING_ALLOWED.
void compute_balances(Model& m, UnitTable& units);

}  // namespace kx
