// Warning and error files: "kx.err" on its unit, then "kx.wrn", opened at the start of the initial
// state and kept open for the whole run. Both are written afresh: a file left by an earlier run is
// overwritten from its first record, a missing one is created. The time loop, the hydrodynamics,
// the layer adjustment and the run end write into them.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

inline constexpr const char* ERROR_FILE_NAME = "kx.err";
inline constexpr const char* WARNING_FILE_NAME = "kx.wrn";

// Throws IoError (open failure, with the unit and the file) when a file cannot be created.
void open_message_files(UnitTable& units);

// Writes the warnings found before "kx.wrn" was open (INPUT_WARNINGS, one record each) into it,
// counts them in WARNING_COUNT, keeps the file at the normal end when there is one, and empties
// the list.
void write_input_warnings(Model& m, UnitTable& units);

}  // namespace kx
