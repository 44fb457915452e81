// Outflow files: on the outflow-file schedule, for every segment of the outflow-file list, what
// leaves the water there: the total flow, its flow-weighted temperature and its flow-weighted
// constituents and derived constituents, each in a file of its own ("qwo_", "two_", "cwo_",
// "dwo_" and the segment). Two kinds of outflow count at a listed segment: the withdrawals and
// structure draw-offs at the segment whose water leaves the system, and the outlets of every
// branch whose downstream segment it is. Oxygen drawn through a spillway or gate with gas
// transfer is reported as it is below the structure, with its percent saturation in place of the
// 17th derived constituent.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// When OUTFLOW_FILES_ON, the list is not empty and the schedule is due: the flow-weighted sums
// of every listed segment (OUTFLOW_FILE_FLOW, _TEMP, _CONC, _DERIVED) and one record to each of
// its files. Sets ALTITUDE_PRESSURE_RATIO for the oxygen drawn through a structure.
void write_outflow_files(Model& m, UnitTable& units);

}  // namespace kx
