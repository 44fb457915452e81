// Warning and error files: "kx.err" on its unit, then "kx.wrn", opened at the start of the initial
// state and kept open for the whole run. Both are written afresh: a file left by an earlier run is
// overwritten from its first record, a missing one is created. The time loop, the hydrodynamics,
// the layer adjustment and the run end write into them.
#pragma once

#include "common/unit_table.hpp"

namespace kx {

inline constexpr const char* ERROR_FILE_NAME = "kx.err";
inline constexpr const char* WARNING_FILE_NAME = "kx.wrn";

// Throws IoError (open failure, with the unit and the file) when a file cannot be created.
void open_message_files(UnitTable& units);

}  // namespace kx
