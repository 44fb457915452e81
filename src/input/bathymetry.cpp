#include "input/bathymetry.hpp"

#include <charconv>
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

// The text of a value as read, for a message.
std::string value_text(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Refuses the first value of a block that `ok` does not accept. The block's values stand ten to a
// record after its two header records, which follow record `base`; value j of the block is
// element first + j - 1 of the field.
// `second` is the field's second index, 0 for none.
template <typename A, typename Ok>
void check_block(const UnitTable& units, int unit, long base, const std::string& block,
                 const char* field, int second, const A& values, int first, int last, Ok ok,
                 const char* reason) {
    for (int i = first; i <= last; ++i) {
        if (ok(values(i))) continue;
        const long record = base + 2 + (i - first) / 10 + 1;
        throw InputError(units.file_name(unit), block, record,
                         std::string(field) + "(" + std::to_string(i) +
                             (second > 0 ? "," + std::to_string(second) : std::string()) + ")",
                         value_text(values(i)), reason);
    }
}

bool positive(double v) { return v > 0.0; }
bool not_negative(double v) { return v >= 0.0; }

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
        // Lengths and thicknesses divide the grid's areas and volumes, and a width below 0 gives
        // negative areas: no water body has them, and the run would end in NaN.
        long base = units.record_number(unit);
        reader.read(unit, kBlock, section(m.SEGMENT_LENGTH, U, D));
        check_block(units, unit, base, "segment lengths", "SEGMENT_LENGTH", 0, m.SEGMENT_LENGTH, U, D,
                    positive, "a segment length must be above 0");
        reader.read(unit, kBlock, section(m.ELWS, U, D));
        reader.read(unit, kBlock, section(m.SEGMENT_ORIENTATION, U, D));
        reader.read(unit, kBlock, section(m.SEGMENT_FRICTION, U, D));
        base = units.record_number(unit);
        reader.read(unit, kBlock, column(m.LAYER_THICKNESS, jw, 1, m.LAYER_COUNT));
        const auto thickness = [&](int k) { return m.LAYER_THICKNESS(k, jw); };
        check_block(units, unit, base, "layer thicknesses", "LAYER_THICKNESS", jw, thickness, 1,
                    m.LAYER_COUNT, positive, "a layer thickness must be above 0");
        for (m.CURRENT_SEGMENT = U; m.CURRENT_SEGMENT <= D; ++m.CURRENT_SEGMENT) {
            const int I = m.CURRENT_SEGMENT;
            base = units.record_number(unit);
            reader.read(unit, kBlock, column(m.CELL_WIDTH, I, 1, m.LAYER_COUNT));
            const auto width = [&](int k) { return m.CELL_WIDTH(k, I); };
            check_block(units, unit, base, "layer widths of segment " + std::to_string(I),
                        "CELL_WIDTH", I, width, 1, m.LAYER_COUNT,
                        not_negative, "a cell width must not be below 0");
        }
        units.close(unit);
    }
}

}  // namespace kx
