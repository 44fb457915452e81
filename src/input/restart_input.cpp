#include "input/restart_input.hpp"

#include <string>

#include "common/io_error.hpp"
#include "common/list_reader.hpp"
#include "state/constants.hpp"

namespace kx {

namespace {

const char* ordinal_suffix(std::size_t n) {
    if (n % 100 >= 11 && n % 100 <= 13) return "th";
    switch (n % 10) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

const std::string kForeign = "the restart file does not match the dimensions of this run";

// Refuses a record that the reader could not take exactly.
void check_record(const ListReadCount& c, int record, int unit, const std::string& file,
                  UnitTable& units) {
    const std::string name = "restart record " + std::to_string(record);
    if (c.end_of_file)
        throw IoError(IoErrorKind::EndOfFile, unit, file, units.record_number(unit) + 1, 0, 0, {},
                      name + " ends after " + std::to_string(c.values) + " of the " +
                          std::to_string(c.wanted) + " values that the dimensions call for; " +
                          kForeign);
    if (c.values_after > 0)
        throw InputError(file, name, c.last_record, "values", std::to_string(c.wanted),
                         "the " + std::to_string(c.wanted) + ordinal_suffix(c.wanted) +
                             " value, the last that the dimensions call for, is followed by " +
                             std::to_string(c.values_after) + " more on its line; " + kForeign);
}

}  // namespace

void check_restored_indices(const Model& m) {
    if (!m.RESTART_IN_ON) return;
    const std::string file = m.RESTART_IN_FILE.trimmed();
    auto refuse = [&](int record, const std::string& field, int value, int lo, int hi) {
        throw InputError(file, "restart record " + std::to_string(record), 0, field,
                         std::to_string(value),
                         "outside " + std::to_string(lo) + ".." + std::to_string(hi) +
                             "; the file is damaged or " + kForeign);
    };
    auto check = [&](int record, const std::string& field, int value, int lo, int hi) {
        if (value < lo || value > hi) refuse(record, field, value, lo, hi);
    };
    const int last_entry = m.MAX_DATE_ENTRIES > 1 ? m.MAX_DATE_ENTRIES : 1;
    check(2, "TIMESTEP_WINDOW_INDEX", m.TIMESTEP_WINDOW_INDEX, 1, last_entry);
    check(2, "TIME_SERIES_DATE_INDEX", m.TIME_SERIES_DATE_INDEX, 1, last_entry);
    check(2, "RESTART_DATE_INDEX", m.RESTART_DATE_INDEX, 1, last_entry);
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        std::string w = "(";
        w += std::to_string(jw);
        w += ")";
        check(2, "SNAPSHOT_DATE_INDEX" + w, m.SNAPSHOT_DATE_INDEX(jw), 1, last_entry);
        check(2, "VECTOR_PLOT_DATE_INDEX" + w, m.VECTOR_PLOT_DATE_INDEX(jw), 1, last_entry);
        check(2, "PROFILE_DATE_INDEX" + w, m.PROFILE_DATE_INDEX(jw), 1, last_entry);
        check(2, "CONTOUR_PLOT_DATE_INDEX" + w, m.CONTOUR_PLOT_DATE_INDEX(jw), 1, last_entry);
        check(2, "SPREADSHEET_DATE_INDEX" + w, m.SPREADSHEET_DATE_INDEX(jw), 1, last_entry);
        check(2, "SCREEN_DATE_INDEX" + w, m.SCREEN_DATE_INDEX(jw), 1, last_entry);
        check(2, "FLUX_OUTPUT_DATE_INDEX" + w, m.FLUX_OUTPUT_DATE_INDEX(jw), 1, last_entry);
        check(9, "KT" + w, m.KT(jw), 2, m.LAYER_COUNT - 1);
    }
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i)
        check(9, "SEGMENT_SURFACE_LAYER(" + std::to_string(i) + ")", m.SEGMENT_SURFACE_LAYER(i), 0,
              m.LAYER_COUNT);
}

void read_restart_file(Model& m, UnitTable& units) {
    if (!m.RESTART_IN_ON) return;

    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.VERT_PROFILE_USED(jw) = 0;
        m.LONG_PROFILE_USED(jw) = 0;
    }

    const int unit = RESTART_IN_UNIT;
    const std::string file = m.RESTART_IN_FILE.trimmed();
    units.open(unit, file, FileStatus::Old);
    ListReader list(units);
    visit_restart_records(m, [&](int record, auto&... items) {
        ListReadCount count;
        try {
            count = list.read_counted(unit, items...);
        } catch (const IoError& e) {
            // A value of the wrong kind is where a file of another grid usually shows first.
            if (e.kind() != IoErrorKind::Conversion) throw;
            throw IoError(e.kind(), e.unit(), e.file(), e.record(), e.first_column(),
                          e.last_column(), e.field(),
                          e.reason() + " in restart record " + std::to_string(record) +
                              "; the file is damaged or " + kForeign);
        }
        check_record(count, record, unit, file, units);
    });

    // Values after the last record mean a file of a larger grid whose record 12 happened to end
    // at the end of a line.
    std::string_view line;
    while (units.next_record(unit, line)) {
        if (line.find_first_not_of(" \t,") != std::string_view::npos)
            throw InputError(file, "after restart record 12", units.record_number(unit), "line",
                             std::string(line.substr(0, 24)),
                             "values follow the last record; " + kForeign);
    }
    units.close(unit);
}

}  // namespace kx
