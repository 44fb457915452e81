#include "output/output_files.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "common/io_error.hpp"
#include "common/record_reader.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"
#include "init/schedules.hpp"
#include "input/restart_input.hpp"
#include "output/time_series_output.hpp"

namespace kx {

namespace {

// Columns of OUTPUT_UNIT_TABLE.
constexpr int SNAPSHOT_FILE_KIND = 1;
constexpr int PROFILE_FILE_KIND = 2;
constexpr int VECTOR_PLOT_FILE_KIND = 3;
constexpr int CONTOUR_PLOT_FILE_KIND = 4;
constexpr int SPREADSHEET_FILE_KIND = 5;
constexpr int FLUX_FILE_KIND = 6;

// The columns of every time-series file before the constituents (each written after two blanks).
constexpr std::string_view kTimeSeriesColumns[] = {"    JDAY", "     DLT", "    ELWS", "      T2",
                                                   "       Q", "    SRON", "      ET", "   DEPTH",
                                                   "   WIDTH", "   SHADE"};

// A short name with its leading blanks moved to its end ("     PO4" gives "PO4     ").
Text<8> left_adjusted(const Text<8>& name) {
    const std::string_view v = name.view();
    const std::size_t first = v.find_first_not_of(' ');
    return first == std::string_view::npos ? Text<8>() : Text<8>(v.substr(first));
}

FileForm flux_form(const Model& m, int jw) {
    return m.FLUX_OUTPUT_BINARY(jw) ? FileForm::Unformatted : FileForm::Formatted;
}

bool flux_file_on(const Model& m, int jw) {
    return m.FLUX_OUTPUT_ASCII(jw) || m.FLUX_OUTPUT_BINARY(jw);
}

// ---------------------------------------------------------------------------------------------
// Headers of a new run

void write_time_series_header(Model& m, UnitTable& units, int j) {
    const int u = m.TIME_SERIES_UNIT(j);
    write(units, u, "(A)", m.TITLE);
    // The water body whose values the records report, a boundary segment's included.
    const int jw = time_series_water_body(m, m.TIME_SERIES_SEGMENT(j));
    const int derived = jw > 0 ? m.DERIVED_SELECTED_COUNT(jw) : 0;
    std::vector<std::string_view> columns(std::begin(kTimeSeriesColumns),
                                          std::end(kTimeSeriesColumns));
    if (m.ICE_CALC_ANY) columns.emplace_back("   ICETH");
    for (int c = 1; c <= m.ACTIVE_CONSTITUENT_COUNT; ++c)
        columns.push_back(m.CONSTITUENT_SHORT_NAME(m.ACTIVE_CONST_LIST(c)).view());
    for (int k = 1; k <= derived; ++k)
        columns.push_back(m.DERIVED_SHORT_NAME(m.DERIVED_SELECTED(k, jw)).view());
    for (int e = 1; e <= m.EPIPHYTON_GROUP_COUNT; ++e) columns.emplace_back("     EPI");
    write(units, u, "(1000(2X,A))",
          elements(static_cast<int>(columns.size()), [&](int k) { return columns[k - 1]; }));
}

void write_printer_record(Model& m, UnitTable& units, int jw) {
    const std::string esc(m.ESCAPE_CHAR.view());
    const int u = m.SNAPSHOT_UNIT(jw);
    if (m.PRINTER_II) {
        write(units, u, "('+',A)",
              esc + "E" + esc + "(s16.66H" + esc + "(10U" + esc + "&a8L" + esc + "&l7E");
    } else if (m.PRINTER_III) {
        write(units, u, "('+',A)",
              esc + "E" + esc + "&l6.0C" + esc + "(s0p16.67h8.5v0s0b0T" + esc + "(10U" + esc +
                  "&a8L" + esc + "&l7E");
    } else if (m.PRINTER_IV) {
        write(units, u, "(A)",
              esc + "E" + esc + "&l6.0c7E" + esc + "(s0p16.67h8.5v0s0b0T" + esc + "(10U" + esc +
                  "&a8L");
    }
}

// Profile times of the run on the water body's profile schedule, from the start day to the end
// day, counted from its first window; leaves PROFILE_DATE_INDEX at 1.
void count_profile_times(Model& m, int jw) {
    const std::size_t slots = static_cast<std::size_t>(m.PROFILE_DATES.extent(1));
    const ProfileTimeCount c =
        profile_time_count(m.START_DAY, m.END_DAY, {&m.PROFILE_DATES(1, jw), slots},
                           {&m.PROFILE_FREQ(1, jw), slots}, MAX_PROFILE_TIMES);
    const std::string field = "PROFILE_FREQ(" + std::to_string(c.window) + "," + std::to_string(jw) + ")";
    const double freq = m.PROFILE_FREQ(c.window, jw);
    if (c.stalled)
        throw InputError("kx_con.npt", "profile intervals", 0, field, std::to_string(freq),
                         "the profile interval of water body " + std::to_string(jw) +
                             " must be above 0 (the profile times would never reach the end day)");
    if (c.count > MAX_PROFILE_TIMES)
        throw InputError("kx_con.npt", "profile intervals", 0, field, std::to_string(freq),
                         "the profile interval of water body " + std::to_string(jw) +
                             " gives more profile times than the profile header can count (" +
                             std::to_string(MAX_PROFILE_TIMES) + ")");
    m.PROFILE_TOTAL_COUNT = static_cast<int>(c.count);
    m.PROFILE_DATE_INDEX(jw) = 1;
}

void write_profile_header(Model& m, UnitTable& units, int jw) {
    count_profile_times(m, jw);
    const int u = m.PROFILE_UNIT(jw);
    const int n_seg = m.PROFILE_SEGMENT_COUNT(jw);
    const int n_derived = m.DERIVED_SELECTED_COUNT(jw);
    const int C = m.CONSTITUENT_COUNT;
    const int D = DERIVED_COUNT;
    const int KT = m.KT(jw);

    write(units, u, "(A)", m.TITLE);
    write(units, u, "(8I8,L2)", m.LAYER_COUNT, n_seg, m.PROFILE_TOTAL_COUNT, C, D,
          m.ACTIVE_CONSTITUENT_COUNT + n_derived + 1, m.PROFILE_DATE_INDEX(jw), KT,
          m.CONSTITUENTS_ON);
    write(units, u, "(10I8)", column(m.PROFILE_SEGMENTS, jw, 1, n_seg));
    // The print words as their last three characters: " ON" or "OFF".
    write(units, u, "(20(1X,A))", " ON",
          elements(C, [&](int c) { return m.CONSTITUENT_WB_WORD(c, jw).view().substr(5, 3); }),
          elements(D, [&](int d) { return m.DERIVED_WB_WORD(d, jw).view().substr(5, 3); }));
    Text<26> temperature_name("Temperature, " + m.DEGREES_C_TEXT.str());
    write(units, u, "(A)", temperature_name,
          elements(C, [&](int c) { return m.CONSTITUENT_NAME(c).view().substr(0, 26); }),
          m.DERIVED_NAME);
    // Position of each written quantity in the name list above.
    write(units, u, "(20I4)", 1,
          elements(m.ACTIVE_CONSTITUENT_COUNT, [&](int c) { return m.ACTIVE_CONST_LIST(c) + 1; }),
          elements(n_derived, [&](int k) { return m.DERIVED_SELECTED(k, jw) + C + 1; }));
    write(units, u, "(20I4)", elements(n_seg, [&](int i) {
              return m.SEGMENT_BOTTOM_LAYER(m.PROFILE_SEGMENTS(i, jw));
          }));
    write(units, u, "(10F8.2)", m.LAYER_THICKNESS);

    // The initial profiles.
    for (int i = 1; i <= n_seg; ++i) {
        const int s = m.PROFILE_SEGMENTS(i, jw);
        const int KB = m.SEGMENT_BOTTOM_LAYER(s);
        write(units, u, "(A8,I4,/,(8F10.2))", "TEMP    ", KB - KT + 1,
              column(m.TEMPERATURE, s, KT, KB));
    }
    for (int jc = 1; jc <= m.ACTIVE_CONSTITUENT_COUNT; ++jc) {
        const int c = m.ACTIVE_CONST_LIST(jc);
        if (!m.CONSTITUENT_PRINT_ON(c, jw)) continue;
        const Text<8> name = left_adjusted(m.CONSTITUENT_SHORT_NAME(c));
        const double mult = m.CONSTITUENT_OUTPUT_MULT(c);
        for (int i = 1; i <= n_seg; ++i) {
            const int s = m.PROFILE_SEGMENTS(i, jw);
            const int KB = m.SEGMENT_BOTTOM_LAYER(s);
            write(units, u, "(A,I4,/,(8(F10.2)))", name, KB - KT + 1,
                  elements(KB - KT + 1,
                           [&](int k) { return m.CONSTITUENT_CONC(KT + k - 1, s, c) * mult; }));
        }
    }
    for (int k = 1; k <= n_derived; ++k) {
        const int d = m.DERIVED_SELECTED(k, jw);
        const Text<8> name = left_adjusted(m.DERIVED_SHORT_NAME(d));
        const double mult = m.DERIVED_OUTPUT_MULT(d);
        for (int i = 1; i <= n_seg; ++i) {
            const int s = m.PROFILE_SEGMENTS(i, jw);
            const int KB = m.SEGMENT_BOTTOM_LAYER(s);
            write(units, u, "(A,I4,/,(8(F10.2)))", name, KB - KT + 1,
                  elements(KB - KT + 1,
                           [&](int kk) { return m.DERIVED_VALUES(KT + kk - 1, s, d) * mult; }));
        }
    }
}

void write_spreadsheet_header(Model& m, UnitTable& units, int jw) {
    const int n = m.SPREADSHEET_SEG_COUNT(jw);
    for (int i = 1; i <= n; ++i) {
        const std::string number = std::to_string(m.SPREADSHEET_SEGMENTS(i, jw));
        m.SPREADSHEET_SEG_NAME(i) = "Seg_" + number.substr(0, 4);
    }
    write(units, m.SPREADSHEET_UNIT(jw), "(A,27X,A,5X,A,1000(1X,'Elevation',2X,A7))", "Constituent",
          "Julian_day", "Depth", section(m.SPREADSHEET_SEG_NAME, 1, n));
}

void write_block_plot_header(Model& m, UnitTable& units, int jw) {
    const int u = m.CONTOUR_PLOT_UNIT(jw);
    write(units, u, "(A)", m.TITLE);
    write(units, u, "(8(I8,2X))", m.BRANCH_COUNT);
    write(units, u, "(8(I8,2X))", m.SEGMENT_COUNT, m.LAYER_COUNT);
    for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
        m.CURRENT_BRANCH = jb;
        const int IU = m.BRANCH_INPUT_UP_SEGMENT(jb);
        const int ID = m.BRANCH_DOWN_SEGMENT(jb);
        write(units, u, "(9(I8,2X))", IU, ID);
        write(units, u, "(9(I8,2X))", section(m.SEGMENT_BOTTOM_LAYER, IU, ID));
    }
    write(units, u, "(8(E13.6,2X))", m.SEGMENT_LENGTH);
    write(units, u, "(8(E13.6,2X))", m.LAYER_THICKNESS);
    write(units, u, "(8(I8,2X))", m.ACTIVE_CONSTITUENT_COUNT);
    write(units, u, "(A)", elements(m.ACTIVE_CONSTITUENT_COUNT, [&](int c) {
              return m.CONSTITUENT_LABEL(m.ACTIVE_CONST_LIST(c)).view();
          }));
}

void write_velocity_plot_header(Model& m, UnitTable& units, int jw) {
    const int u = m.VECTOR_PLOT_UNIT(jw);
    write_list(units, u, m.TITLE);
    write_list(units, u, m.LAYER_THICKNESS, m.SEGMENT_BOTTOM_LAYER, m.BRANCH_INPUT_UP_SEGMENT,
               m.BRANCH_DOWN_SEGMENT, m.SEGMENT_LENGTH);
}

// ---------------------------------------------------------------------------------------------
// Positioning after a restart

// The day of a record written at the restart point, as the records print it (3 decimals): the
// records of a file of an earlier run up to this day stay, those after it are written again.
double restart_day_as_printed(const Model& m) {
    return std::round(m.JDAY * 1000.0) / 1000.0;
}

// A day read back from a record lies after the restart point (the text of a day rounds to
// 3 decimals; the tolerance covers the last bit of the conversion).
bool after_restart_point(const Model& m, double day) {
    return day > restart_day_as_printed(m) + 1.0e-7;
}

// Moves the spreadsheet file before its first line after the restart point (the day stands in
// columns 39-48); at the end of the file when there is none. The header line, whose day field
// does not convert, is passed over.
void position_spreadsheet(Model& m, UnitTable& units, RecordReader& reader, int jw) {
    const int u = m.SPREADSHEET_UNIT(jw);
    units.rewind(u);
    double D = 0;
    while (!after_restart_point(m, D)) {
        const ReadStatus st = reader.try_read(u, "(38X,F10.0)", D);
        if (st == ReadStatus::EndOfFile) return;
    }
    units.backspace(u);
}

// Moves the profile file before the first profile of a day after the restart point; the
// profiles up to it stay. When the earlier run wrote none after it, the file stays at its end
// and the restarted run's profiles follow the last one.
void position_profile(Model& m, UnitTable& units, RecordReader& reader, int jw) {
    const int u = m.PROFILE_UNIT(jw);
    units.rewind(u);
    Array<Text<72>, 1> title(11);
    Array<int, 1> counts(8);
    Array<int, 1> segments(m.PROFILE_SEGMENT_COUNT(jw));
    const int n_names = 1 + m.CONSTITUENT_COUNT + DERIVED_COUNT;
    Array<Text<3>, 1> words(n_names);
    Array<Text<43>, 1> names(n_names);
    reader.read(u, "(A)", title);
    reader.read(u, "(8I8)", counts);
    reader.read(u, "(10I8)", segments);
    reader.read(u, "(20(1X,A))", words);
    reader.read(u, "(A)", names);

    // A profile begins with its date record, the only kind of record that holds a comma.
    Text<72> record;
    double day = 0;
    do {
        do {
            if (reader.try_read(u, "(A72)", record) == ReadStatus::EndOfFile) return;
        } while (record.view().find(',') == std::string_view::npos);
        units.backspace(u);
        reader.read(u, "(F8.0)", day);
    } while (!after_restart_point(m, day));
    units.backspace(u);
}

// Moves a time-series file before its first record after the restart point; at the end of the
// file when there is none.
void position_time_series(Model& m, UnitTable& units, RecordReader& reader, int j) {
    const int u = m.TIME_SERIES_UNIT(j);
    units.rewind(u);
    Array<Text<72>, 1> title(11);
    reader.read(u, "(A72)", title);
    double day = 0;
    reader.read(u, "(/,F10.3)", day);  // the column header is passed over
    while (!after_restart_point(m, day)) {
        if (reader.try_read(u, "(F10.0)", day) == ReadStatus::EndOfFile) return;
    }
    units.backspace(u);
}

// Brings a file of the earlier run back to where it stood at the restart point, before it is
// reopened for appending. With the length that the restart file recorded for it, the file is cut
// to that length, which drops whatever the earlier run wrote after the restart file (its later
// records, the report of its end, a record cut short when it was stopped); returns true. Without
// one, or when the file is shorter (not the file the length was taken of), only a last record
// without its newline is removed from a text file, so that the next record is not joined to it;
// returns false, and the caller positions the file by the days of its records.
bool cut_to_restart_point(const std::string& name, double length, bool text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(name, ec)) return false;
    const auto size = fs::file_size(name, ec);
    if (ec) return false;
    auto cut = [&](std::uintmax_t at) {
        fs::resize_file(name, at, ec);
        if (ec)
            throw IoError(IoErrorKind::WriteFailure, 0, name, 0, 0, 0, {},
                          "cannot cut the file back to the restart point: " + ec.message());
    };
    if (length >= 0 && static_cast<double>(size) >= length) {
        if (static_cast<double>(size) > length) cut(static_cast<std::uintmax_t>(length));
        return true;
    }
    if (!text || size == 0) return false;
    std::ifstream in(name, std::ios::binary);
    std::uintmax_t end = size;  // search [0, end) backwards for the last newline
    char chunk[4096];
    bool last_byte = true;
    while (end > 0) {
        const std::uintmax_t from = end > sizeof chunk ? end - sizeof chunk : 0;
        in.seekg(static_cast<std::streamoff>(from));
        in.read(chunk, static_cast<std::streamsize>(end - from));
        if (!in) return false;
        for (std::uintmax_t i = end - from; i > 0; --i) {
            if (chunk[i - 1] != '\n') {
                last_byte = false;
                continue;
            }
            if (last_byte) return false;  // the file ends with a whole record
            in.close();
            cut(from + i);
            return false;
        }
        end = from;
    }
    in.close();
    cut(0);  // a single record without its newline
    return false;
}

// Profile times of the whole run, counted afresh into the header of a reopened profile file, so
// that the file of a run continued from a restart file has the header of the uninterrupted run.
// The count field is columns 17-24 of the header's 12th record; the record keeps its length.
void rewrite_profile_count(Model& m, int jw, const std::string& name) {
    const int index = m.PROFILE_DATE_INDEX(jw);
    m.PROFILE_DATE_INDEX(jw) = 1;
    count_profile_times(m, jw);
    m.PROFILE_DATE_INDEX(jw) = index;
    std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
    std::string line;
    for (int k = 1; k <= 11 && std::getline(f, line); ++k) {
    }
    const std::streampos at = f.tellg();
    if (!std::getline(f, line) || line.size() < 24) return;
    char field[16];
    std::snprintf(field, sizeof field, "%8d", m.PROFILE_TOTAL_COUNT);
    const std::string text = std::string(field).size() == 8 ? field : "********";
    f.seekp(at + static_cast<std::streamoff>(16));
    f.write(text.data(), 8);
    if (!f)
        throw IoError(IoErrorKind::WriteFailure, m.PROFILE_UNIT(jw), name, 12, 17, 24, {},
                      "cannot bring the profile count of the header up to date");
}

// The recorded length of a file, -1 when the restart file recorded none.
double recorded_length(const RestartContinuation* c, const Array<double, 2>& lengths, int i,
                       int j) {
    return c && c->present && i <= lengths.extent(1) && j <= lengths.extent(2) ? lengths(i, j)
                                                                               : -1.0;
}

// ---------------------------------------------------------------------------------------------

void open_time_series_files(Model& m, UnitTable& units, RecordReader& reader,
                            const RestartContinuation* c) {
    if (!m.TIME_SERIES_ON) return;
    // The prefix is taken once from the name as given; each built name is kept as the base.
    const std::string given = m.TIME_SERIES_FILE_BASE.trimmed();
    for (int j = 1; j <= m.TIME_SERIES_POINT_COUNT; ++j) {
        const std::string name = time_series_file_name(given, j);
        m.TIME_SERIES_FILE_BASE = name;
        if (m.RESTART_IN_ON) {
            const double length =
                c && c->present && j <= c->TIME_SERIES_FILE_LENGTH.extent(1)
                    ? c->TIME_SERIES_FILE_LENGTH(j)
                    : -1.0;
            const bool at_length = cut_to_restart_point(name, length, true);
            units.open(m.TIME_SERIES_UNIT(j), name, FileStatus::Append);
            if (!at_length) position_time_series(m, units, reader, j);
        } else {
            units.open(m.TIME_SERIES_UNIT(j), name, FileStatus::Unknown);
            write_time_series_header(m, units, j);
        }
    }
}

// A restarted run continues an outflow file of the earlier run that the restart file recorded
// a length for, cut back to that length; any other outflow file starts afresh with its header.
bool continue_outflow_file(Model& m, UnitTable& units, const RestartContinuation* c, int n,
                           int f, const std::string& name) {
    if (!m.RESTART_IN_ON) return false;
    const double length = recorded_length(c, c ? c->OUTFLOW_FILE_LENGTH : Array<double, 2>(), n, f);
    if (length < 0 || !cut_to_restart_point(name, length, true)) return false;
    units.open(m.OUTFLOW_FILE_UNIT(n, f), name, FileStatus::Append);
    return true;
}

void open_outflow_files(Model& m, UnitTable& units, const RestartContinuation* c) {
    if (!m.OUTFLOW_FILES_ON) return;
    for (int n = 1; n <= m.OUTFLOW_FILE_SEG_COUNT; ++n) {
        const int s = m.OUTFLOW_FILE_SEGMENT(n);
        m.CURRENT_SEGMENT = s;
        if (!continue_outflow_file(m, units, c, n, 1, outflow_file_name("qwo_", s))) {
            units.open(m.OUTFLOW_FILE_UNIT(n, 1), outflow_file_name("qwo_", s),
                       FileStatus::Unknown);
            write(units, m.OUTFLOW_FILE_UNIT(n, 1), "(A,I0,//,A)", "Flow file for segment ", s,
                  "    JDAY     QWD");
        }
        if (!continue_outflow_file(m, units, c, n, 2, outflow_file_name("two_", s))) {
            units.open(m.OUTFLOW_FILE_UNIT(n, 2), outflow_file_name("two_", s),
                       FileStatus::Unknown);
            write(units, m.OUTFLOW_FILE_UNIT(n, 2), "(A,I0,//,A)", "Temperature file for segment ",
                  s, "    JDAY       T");
        }
        if (m.CONSTITUENTS_ON && !continue_outflow_file(m, units, c, n, 3, outflow_file_name("cwo_", s))) {
            const int u = m.OUTFLOW_FILE_UNIT(n, 3);
            units.open(u, outflow_file_name("cwo_", s), FileStatus::Unknown);
            write(units, u, "(A,I0,//,(100A))", "Concentration file for segment ", s, "    JDAY",
                  elements(m.ACTIVE_CONSTITUENT_COUNT, [&](int c) {
                      return m.CONSTITUENT_SHORT_NAME(m.ACTIVE_CONST_LIST(c)).view();
                  }));
        }
        if (m.DERIVED_CALC_ON && !continue_outflow_file(m, units, c, n, 4, outflow_file_name("dwo_", s))) {
            const int u = m.OUTFLOW_FILE_UNIT(n, 4);
            const int jw = water_body_of_segment(m, s);
            const int derived = jw > 0 ? m.DERIVED_SELECTED_COUNT(jw) : 0;
            units.open(u, outflow_file_name("dwo_", s), FileStatus::Unknown);
            write(units, u, "(A,I0,//,(100A))", "Derived constituent file for segment ", s,
                  "    JDAY", elements(derived, [&](int k) {
                      return m.DERIVED_SHORT_NAME(m.DERIVED_SELECTED(k, jw)).view();
                  }));
        }
    }
}

void open_new_run_files(Model& m, UnitTable& units) {
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (m.SNAPSHOT_ON(jw))
            units.open(m.SNAPSHOT_UNIT(jw), m.SNAPSHOT_FILE(jw).trimmed(), FileStatus::Unknown);
        if (m.VECTOR_PLOT_ON(jw))
            units.open(m.VECTOR_PLOT_UNIT(jw), m.VECTOR_PLOT_FILE(jw).trimmed(),
                       FileStatus::Unknown);
        if (m.PROFILE_ON(jw))
            units.open(m.PROFILE_UNIT(jw), m.PROFILE_FILE(jw).trimmed(), FileStatus::Unknown);
        if (m.SPREADSHEET_ON(jw))
            units.open(m.SPREADSHEET_UNIT(jw), m.SPREADSHEET_FILE(jw).trimmed(),
                       FileStatus::Unknown);
        if (m.CONTOUR_PLOT_ON(jw))
            units.open(m.CONTOUR_PLOT_UNIT(jw), m.CONTOUR_PLOT_FILE(jw).trimmed(),
                       FileStatus::Unknown);
        if (flux_file_on(m, jw))
            units.open(m.FLUX_OUTPUT_UNIT(jw), m.FLUX_OUTPUT_FILE(jw).trimmed(),
                       FileStatus::Unknown, flux_form(m, jw));

        if (m.SNAPSHOT_ON(jw)) write_printer_record(m, units, jw);
        if (m.PROFILE_ON(jw)) write_profile_header(m, units, jw);
        if (m.SPREADSHEET_ON(jw)) write_spreadsheet_header(m, units, jw);
        if (m.CONTOUR_PLOT_ON(jw)) write_block_plot_header(m, units, jw);
        if (m.VECTOR_PLOT_ON(jw)) write_velocity_plot_header(m, units, jw);
    }
}

void reopen_restart_files(Model& m, UnitTable& units, RecordReader& reader,
                          const RestartContinuation* c) {
    static const Array<double, 2> none;
    const Array<double, 2>& lengths = c ? c->OUTPUT_FILE_LENGTH : none;
    // Cuts the file of the given kind back to the restart point and opens it for appending;
    // true when it was cut to its recorded length.
    auto reopen = [&](int jw, int kind, const Text<72>& file, FileForm form) {
        const std::string name = file.trimmed();
        const bool at_length = cut_to_restart_point(name, recorded_length(c, lengths, kind, jw),
                                                    form == FileForm::Formatted);
        units.open(m.OUTPUT_UNIT_TABLE(jw, kind), name, FileStatus::Append, form);
        return at_length;
    };
    constexpr FileForm text = FileForm::Formatted;
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (m.SNAPSHOT_ON(jw)) reopen(jw, SNAPSHOT_FILE_KIND, m.SNAPSHOT_FILE(jw), text);
        if (m.VECTOR_PLOT_ON(jw)) reopen(jw, VECTOR_PLOT_FILE_KIND, m.VECTOR_PLOT_FILE(jw), text);
        const bool spreadsheet_at_length =
            m.SPREADSHEET_ON(jw) &&
            reopen(jw, SPREADSHEET_FILE_KIND, m.SPREADSHEET_FILE(jw), text);
        if (m.CONTOUR_PLOT_ON(jw))
            reopen(jw, CONTOUR_PLOT_FILE_KIND, m.CONTOUR_PLOT_FILE(jw), text);
        if (flux_file_on(m, jw))
            reopen(jw, FLUX_FILE_KIND, m.FLUX_OUTPUT_FILE(jw), flux_form(m, jw));
        if (m.SPREADSHEET_ON(jw) && !spreadsheet_at_length)
            position_spreadsheet(m, units, reader, jw);
    }
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (!m.PROFILE_ON(jw)) continue;
        const std::string name = m.PROFILE_FILE(jw).trimmed();
        const bool at_length = cut_to_restart_point(
            name, recorded_length(c, lengths, PROFILE_FILE_KIND, jw), true);
        if (std::filesystem::exists(name)) rewrite_profile_count(m, jw, name);
        units.open(m.PROFILE_UNIT(jw), name, FileStatus::Append);
        if (!at_length) position_profile(m, units, reader, jw);
    }
}

}  // namespace

std::string time_series_file_name(std::string_view base, int j) {
    const std::size_t dot = base.find('.');
    const std::string_view prefix =
        dot == std::string_view::npos ? std::string_view() : base.substr(0, dot);
    return std::string(prefix) + "_" + std::to_string(j) + ".opt";
}

std::string outflow_file_name(std::string_view prefix, int segment) {
    return std::string(prefix) + std::to_string(segment) + ".opt";
}

int water_body_of_segment(const Model& m, int segment) {
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        if (m.BRANCH_INPUT_UP_SEGMENT(m.WB_FIRST_BRANCH(jw)) <= segment &&
            segment <= m.BRANCH_DOWN_SEGMENT(m.WB_LAST_BRANCH(jw)))
            return jw;
    }
    return 0;
}

void open_output_files(Model& m, UnitTable& units, const RestartContinuation* continuation) {
    RecordReader reader(units);
    if (m.RESTART_IN_ON) {
        reopen_restart_files(m, units, reader, continuation);
        open_time_series_files(m, units, reader, continuation);
    } else {
        open_time_series_files(m, units, reader, nullptr);
        open_new_run_files(m, units);
    }
    open_outflow_files(m, units, continuation);
}

}  // namespace kx
