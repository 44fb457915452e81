// The cards of the control file after the dimension records: time control, water bodies and
// branches; outlet and two-ended structures, internal weirs, withdrawals and tributaries; output
// control; constituents and kinetic coefficients; file names. Five phases of the input stage, run
// in this order right after start-up has read the title and the dimension records and allocated
// the state; each reads on from where the one before it stopped, on the open control file
// (unit 10), and the last one closes it.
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

// Constituent names and words, derived-constituent and kinetic-flux words, initial concentrations,
// inflow constituent words, light extinction and the kinetic coefficients of every process.
void read_constituent_cards(Model& m, UnitTable& units);
// The names of every other file of the run, stored as read (72 characters, blank-padded; the file
// opened is the name without its trailing blanks); then closes the control file.
void read_file_names(Model& m, UnitTable& units);

// The first three phases in order.
void read_control_cards_to_output_control(Model& m, UnitTable& units);
// All five phases in order: the whole control file, closed at its end.
void read_control_file(Model& m, UnitTable& units);

// The card tables of the five phases, in file order (for tests and for messages).
std::span<const CardSpec> time_and_branch_cards();
std::span<const CardSpec> structure_cards();
std::span<const CardSpec> output_control_cards();
std::span<const CardSpec> constituent_cards();
std::span<const CardSpec> file_name_cards();

}  // namespace kx
