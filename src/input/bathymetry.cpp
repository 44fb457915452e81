#include "input/bathymetry.hpp"

#include <string>

#include "common/io_error.hpp"

namespace kx {

namespace {

constexpr const char* kBlock = "(//(10F8.0))";  // two header records, then ten values per record

// A water body whose branches or boundary segments lie outside the grid would have its values
// written outside the arrays.
// The branch and segment numbers come from the control file, so the message names it.
void check_range(const Model& m, int jw) {
    const auto refuse = [&](const char* field, int value, const char* reason) {
        throw InputError("kx_con.npt", "segment range of water body " + std::to_string(jw), 0,
                         field, std::to_string(value), reason);
    };
    const int first_branch = m.WB_FIRST_BRANCH(jw);
    const int last_branch = m.WB_LAST_BRANCH(jw);
    if (first_branch < 1 || first_branch > m.BRANCH_COUNT)
        refuse("WB_FIRST_BRANCH", first_branch, "not a branch of the grid");
    if (last_branch < 1 || last_branch > m.BRANCH_COUNT)
        refuse("WB_LAST_BRANCH", last_branch, "not a branch of the grid");
    const SegmentRange r = bathymetry_segment_range(m, jw);
    if (r.first < 1)
        refuse("BRANCH_INPUT_UP_SEGMENT", m.BRANCH_INPUT_UP_SEGMENT(first_branch),
               "the upstream boundary segment lies outside the grid");
    if (r.last > m.SEGMENT_COUNT)
        refuse("BRANCH_DOWN_SEGMENT", m.BRANCH_DOWN_SEGMENT(last_branch),
               "the downstream boundary segment lies outside the grid");
}

}  // namespace

SegmentRange bathymetry_segment_range(const Model& m, int jw) {
    return {m.BRANCH_INPUT_UP_SEGMENT(m.WB_FIRST_BRANCH(jw)) - 1,
            m.BRANCH_DOWN_SEGMENT(m.WB_LAST_BRANCH(jw)) + 1};
}

void read_bathymetry(Model& m, UnitTable& units, RecordReader& reader) {
    for (m.CURRENT_WB = 1; m.CURRENT_WB <= m.WB_COUNT; ++m.CURRENT_WB) {
        const int jw = m.CURRENT_WB;
        const int unit = m.BATHYMETRY_UNIT(jw);
        check_range(m, jw);
        const SegmentRange r = bathymetry_segment_range(m, jw);
        const int U = r.first;
        const int D = r.last;

        units.open(unit, m.BATHYMETRY_FILE(jw).trimmed(), FileStatus::Old);
        reader.read(unit, "(A8)");  // the title record, whatever it holds
        reader.read(unit, kBlock, section(m.SEGMENT_LENGTH, U, D));
        reader.read(unit, kBlock, section(m.ELWS, U, D));
        reader.read(unit, kBlock, section(m.SEGMENT_ORIENTATION, U, D));
        reader.read(unit, kBlock, section(m.SEGMENT_FRICTION, U, D));
        reader.read(unit, kBlock, column(m.LAYER_THICKNESS, jw, 1, m.LAYER_COUNT));
        for (m.CURRENT_SEGMENT = U; m.CURRENT_SEGMENT <= D; ++m.CURRENT_SEGMENT)
            reader.read(unit, kBlock, column(m.CELL_WIDTH, m.CURRENT_SEGMENT, 1, m.LAYER_COUNT));
        units.close(unit);
    }
}

}  // namespace kx
