// Bathymetry files, read right after the control file is closed: for every water body the
// lengths, initial water-surface elevations, orientations and bottom friction of its segments,
// the nominal thickness of each of its layers and the width of every layer of every segment.
// The grid geometry is built from them; the output units are numbered right after.
#pragma once

#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// First and last segment of a water body's bathymetry: from the upstream boundary segment of its
// first branch to the downstream boundary segment of its last branch.
struct SegmentRange {
    int first = 0;
    int last = 0;
};
SegmentRange bathymetry_segment_range(const Model& m, int jw);

// Reads BATHYMETRY_FILE(j) on BATHYMETRY_UNIT(j) for every water body j in turn: one title
// record, then SEGMENT_LENGTH, ELWS, SEGMENT_ORIENTATION and SEGMENT_FRICTION over the water
// body's segment range, LAYER_THICKNESS of its layers and CELL_WIDTH of each of its segments,
// every block after two header records of its own, ten 8-column values per record from column 1.
// Values outside the segment range are left as they are. CURRENT_WB and CURRENT_SEGMENT are the
// loop indices. Throws IoError for a missing file, a value that does not convert or a file that
// ends early; InputError when the water body's branches or segments lie outside the grid, or for
// a segment length or layer thickness that is not above 0 or a width below 0.
void read_bathymetry(Model& m, UnitTable& units, RecordReader& reader);

}  // namespace kx
