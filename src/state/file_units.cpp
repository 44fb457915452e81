/*
 * Numbers files from the shared counter NEXT_FILE_UNIT, so the order of the calls decides which
 * file gets which unit. allocate_file_units zeroes the counter, number_first_units starts it, and
 * number_output_units carries on from where it stands.
 */
#include "state/file_units.hpp"

#include "state/model.hpp"

namespace kx {

void FileUnits::allocate_file_units(const Dimensions& /*d*/) {
    GRAPH_FILE_UNIT = 0;
    NEXT_FILE_UNIT = 0;
    TIME_SERIES_UNIT.allocate(0);
    OUTFLOW_FILE_UNIT.allocate(0, OUTFLOW_FILES_PER_SEGMENT);
}

// The counter passes over the fixed unit of "culvert.wrn", so that a large model never puts two
// files on one unit.
int take_next_file_unit(Model& m) {
    // The counter may rest on 391 between calls: once 390 is handed out it holds 391, and the next
    // call returns 392 and leaves 393.
    if (m.NEXT_FILE_UNIT == CULVERT_WARNING_UNIT) ++m.NEXT_FILE_UNIT;
    return m.NEXT_FILE_UNIT++;
}

void number_first_units(Model& m) {
    m.NEXT_FILE_UNIT = FIRST_NUMBERED_UNIT;
    for (int j = 1; j <= m.WB_COUNT; ++j) {
        m.BATHYMETRY_UNIT(j) = take_next_file_unit(m);
        m.VERT_PROFILE_UNIT(j) = take_next_file_unit(m);
        m.LONG_PROFILE_UNIT(j) = take_next_file_unit(m);
    }
    m.GRAPH_FILE_UNIT = take_next_file_unit(m);
}

void number_output_units(Model& m) {
    // With two water bodies and no unit taken since the first numbering, the counter stands at 47
    // here: column 1 gets 47 and 48, column 2 gets 49 and 50.
    for (int k = 1; k <= OUTPUT_FILE_KINDS; ++k)
        for (int j = 1; j <= m.WB_COUNT; ++j) m.OUTPUT_UNIT_TABLE(j, k) = take_next_file_unit(m);

    m.TIME_SERIES_UNIT.allocate(m.TIME_SERIES_POINT_COUNT);
    for (int p = 1; p <= m.TIME_SERIES_POINT_COUNT; ++p) m.TIME_SERIES_UNIT(p) = take_next_file_unit(m);

    m.OUTFLOW_FILE_UNIT.allocate(m.OUTFLOW_FILE_SEG_COUNT, OUTFLOW_FILES_PER_SEGMENT);
    for (int s = 1; s <= m.OUTFLOW_FILE_SEG_COUNT; ++s)
        for (int f = 1; f <= OUTFLOW_FILES_PER_SEGMENT; ++f) m.OUTFLOW_FILE_UNIT(s, f) = take_next_file_unit(m);
}

}  // namespace kx
