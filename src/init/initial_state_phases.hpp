// The first phases of the initial state, in the order of the start-up: after the restart input
// and before the grid geometry. The driver calls prepare_initial_state and then the geometry.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// Message files and reset, option switches, flux labels with rate units and branch angles, clock
// and schedules, structure links, per-branch structure arrays, selection lists, run banner.
void prepare_initial_state(Model& m, UnitTable& units);

}  // namespace kx
