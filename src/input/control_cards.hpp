// The first cards of the control file after the dimension records: time control, water bodies and
// branches; outlet and two-ended structures, internal weirs, withdrawals and tributaries; output
// control. Three phases of the input stage, run in this order right after start-up has read the
// title and the dimension records and allocated the state; each reads on from where the one
// before it stopped, on the open control file (unit 10).
#pragma once

#include <span>

#include "common/unit_table.hpp"
#include "input/card_table.hpp"
#include "state/model.hpp"

namespace kx {

// Time control, time-step windows, and the per-water-body and per-branch cards up to the
// vertical eddy-viscosity card.
void read_time_and_branch_cards(Model& m, UnitTable& units);
// Outlet structures per branch, pipes, spillways, gates, pumps, internal weirs, withdrawals,
// tributaries, distributed tributaries, the outflow link and the printer card.
void read_structure_cards(Model& m, UnitTable& units);
// Hydrodynamic print words, the seven per-water-body output blocks, time series, outflow files,
// restart control and the constituent-control card.
void read_output_control(Model& m, UnitTable& units);

// The three phases in order.
void read_control_cards_to_output_control(Model& m, UnitTable& units);

// The card tables of the three phases, in file order (for tests and for messages).
std::span<const CardSpec> time_and_branch_cards();
std::span<const CardSpec> structure_cards();
std::span<const CardSpec> output_control_cards();

}  // namespace kx
