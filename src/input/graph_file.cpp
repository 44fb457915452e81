#include "input/graph_file.hpp"

#include <vector>

namespace kx {

namespace {

constexpr std::size_t kNameLength = 43;

// Reads one section of `count` records of the form name, value, two reals, word: the values
// after the name are `value` (a real, or the 9-character format) followed by dropped fields.
template <typename Value>
void read_section(RecordReader& reader, int unit, const char* layout, int count,
                  Array<Text<43>, 1>& names, Array<Value, 1>& values) {
    double dropped_real = 0;
    Text<8> dropped_word;
    std::vector<ReadItem> items;
    items.reserve(static_cast<std::size_t>(count) * 5);
    for (int k = 1; k <= count; ++k) {
        items.push_back(detail::make_read_item(names(k)));
        items.push_back(detail::make_read_item(values(k)));
        items.push_back(detail::make_read_item(dropped_real));
        items.push_back(detail::make_read_item(dropped_real));
        items.push_back(detail::make_read_item(dropped_word));
    }
    reader.execute(unit, parse_layout(layout), items.data(), items.size(), true);
}

}  // namespace

SplitName split_constituent_name(const Text<43>& name) {
    SplitName s;
    const std::string_view n = name.view();
    const std::size_t at = n.find(',');
    s.comma = at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;

    // The label: everything before the comma.
    if (s.comma > 1) s.label = n.substr(0, static_cast<std::size_t>(s.comma - 1));

    // The unit text starts two past the comma (past the blank that normally follows it) and runs
    // to the first blank, which it includes. A comma in one of the last two columns leaves it blank.
    const std::size_t from = static_cast<std::size_t>(s.comma + 2);  // 1-based position
    if (from <= kNameLength) {
        const std::string_view rest = n.substr(from - 1);
        const std::size_t blank = rest.find(' ');
        s.raw_unit = blank == std::string_view::npos ? rest : rest.substr(0, blank + 1);
    }

    const std::string_view u = s.raw_unit.view();
    if (u.substr(0, 2) == "mg") {
        s.unit = "g/m^3 ";
        s.mass_unit = "g   ";
    } else {
        s.unit = u.substr(0, 1);
        s.mass_unit = u.substr(0, 2) == "g/" ? u.substr(0, 1) : std::string_view{};
    }
    return s;
}

void read_name_file(Model& m, UnitTable& units, RecordReader& reader) {
    const int unit = m.GRAPH_FILE_UNIT;
    units.open(unit, GRAPH_FILE_NAME, FileStatus::Old);
    read_section(reader, unit, "(///(A43,2X,3F8.0,A8))", m.CONSTITUENT_COUNT, m.CONSTITUENT_NAME,
                 m.CONSTITUENT_OUTPUT_MULT);
    read_section(reader, unit, "(//(A43,1X,A9,2F8.0,A8))", HYDRO_FIELD_COUNT, m.HYDRO_FIELD_NAME,
                 m.HYDRO_FIELD_FORMAT);
    read_section(reader, unit, "(//(A43,2X,3F8.0,A8))", DERIVED_COUNT, m.DERIVED_NAME,
                 m.DERIVED_OUTPUT_MULT);
    units.close(unit);

    // The formats are written from their first non-blank character.
    for (int k = 1; k <= HYDRO_FIELD_COUNT; ++k) {
        const std::string f = m.HYDRO_FIELD_FORMAT(k).str();
        const std::size_t first = f.find_first_not_of(' ');
        m.HYDRO_FIELD_FORMAT(k) = first == std::string::npos ? std::string_view{} : std::string_view(f).substr(first);
    }

    for (m.CURRENT_CONSTITUENT = 1; m.CURRENT_CONSTITUENT <= m.CONSTITUENT_COUNT;
         ++m.CURRENT_CONSTITUENT) {
        const int jc = m.CURRENT_CONSTITUENT;
        const SplitName s = split_constituent_name(m.CONSTITUENT_NAME(jc));
        m.TEXT_POSITION = s.comma + 2;
        m.CONSTITUENT_LABEL(jc) = s.label;
        m.RAW_UNIT_TEXT(jc) = s.raw_unit;
        m.CONSTITUENT_UNIT(jc) = s.unit;
        m.CONSTITUENT_MASS_UNIT(jc) = s.mass_unit;
    }
}

}  // namespace kx
