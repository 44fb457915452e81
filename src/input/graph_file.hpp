// The name and print-control file "graph.npt", read once after the output units are numbered:
// the long names and output multipliers of the constituents and derived constituents, and the
// names and snapshot formats of the hydrodynamic fields. Each constituent's long name ("label,
// unit") is then split into the label, the unit text and the mass unit that the outputs show.
#pragma once

#include <string_view>

#include "common/record_reader.hpp"
#include "common/text.hpp"
#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

inline constexpr const char* GRAPH_FILE_NAME = "graph.npt";

// The parts of one long name.
struct SplitName {
    int comma = 0;           // position (1-43) of the first comma, 0 when there is none
    Text<19> label;          // the name before its first comma, blank without one or at position 1
    Text<6> raw_unit;        // the name from two past the comma up to and including the next blank
    Text<6> unit;            // the unit shown by the snapshot: "g/m^3 " for mg units, else the first character
    Text<4> mass_unit;       // "g   " for mg and g/ units, else blank
};
SplitName split_constituent_name(const Text<43>& name);

// Opens "graph.npt" on GRAPH_FILE_UNIT (it must exist) and reads its three sections: three
// header records and one record per constituent (name, multiplier), two header records and the
// 15 hydrodynamic fields (name, format), two header records and the 23 derived constituents
// (name, multiplier). The two reals and the word closing every record are converted and dropped.
// Then closes the file, left-justifies the field formats and fills CONSTITUENT_LABEL,
// RAW_UNIT_TEXT, CONSTITUENT_UNIT and CONSTITUENT_MASS_UNIT; CURRENT_CONSTITUENT is the loop index
// and TEXT_POSITION keeps the value of the last constituent. Throws IoError for a missing file, a
// value that does not convert or a file that ends early.
void read_name_file(Model& m, UnitTable& units, RecordReader& reader);

}  // namespace kx
