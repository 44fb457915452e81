// The files that the output phase is about to open, checked before any of them is created or cut:
// no two outputs of the run on one file, no output on a file that an open unit (an input of
// the time loop, the message files) holds, and none on a file that the set-up read and closed
// (the control file, a bathymetry file, "graph.npt", the restart file continued from). A duplicated record in a file-name card, which moves
// every later name by one record, thus stops the run before it writes, instead of letting two
// outputs splice their records into one file.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// Throws IoError OpenFailure naming both units and both files (and where their names were read)
// for the first output that shares its file with an earlier output or with an open unit, or
// that would overwrite a file the run has read.
void check_output_file_claims(const Model& m, const UnitTable& units);

}  // namespace kx
