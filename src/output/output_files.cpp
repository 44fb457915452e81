#include "output/output_files.hpp"

#include <limits>
#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "common/record_reader.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"

namespace kx {

namespace {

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
    const int jw = water_body_of_segment(m, m.TIME_SERIES_SEGMENT(j));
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
// day; leaves PROFILE_DATE_INDEX at 1.
void count_profile_times(Model& m, int jw) {
    m.PROFILE_TOTAL_COUNT = 0;
    const int last_slot = m.PROFILE_DATES.extent(1);
    double X = m.START_DAY;
    while (X <= m.END_DAY) {
        // The count is written as an integer: an interval so short that it does not fit is refused.
        if (m.PROFILE_TOTAL_COUNT == std::numeric_limits<int>::max())
            throw InputError("kx_con.npt", "profile output", 0, "PROFILE_FREQ",
                             std::to_string(m.PROFILE_FREQ(m.PROFILE_DATE_INDEX(jw), jw)),
                             "the profile interval of water body " + std::to_string(jw) +
                                 " gives more profile times than can be counted");
        ++m.PROFILE_TOTAL_COUNT;
        const int i = m.PROFILE_DATE_INDEX(jw);
        const double freq = m.PROFILE_FREQ(i, jw);
        if (!(freq > 0))
            throw InputError("kx_con.npt", "profile output", 0, "PROFILE_FREQ",
                             std::to_string(freq),
                             "the profile interval of water body " + std::to_string(jw) +
                                 " must be above 0 (the profile times would never reach the "
                                 "end day)");
        X += freq;
        if (i + 1 <= last_slot && X >= m.PROFILE_DATES(i + 1, jw)) m.PROFILE_DATE_INDEX(jw) = i + 1;
    }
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

// Moves the spreadsheet file before its first line of the restart day or later (the day stands in
// columns 39-48); at the end of the file when there is none. The header line, whose day field
// does not convert, is passed over.
void position_spreadsheet(Model& m, UnitTable& units, RecordReader& reader, int jw) {
    const int u = m.SPREADSHEET_UNIT(jw);
    units.rewind(u);
    double D = 0;
    while (D < m.JDAY) {
        const ReadStatus st = reader.try_read(u, "(38X,F10.0)", D);
        if (st == ReadStatus::EndOfFile) return;
    }
    units.backspace(u);
}

// Moves the profile file before the first profile of a day after the restart day; the profiles
// of the restart day itself stay. When the earlier run wrote none after the restart day, the file
// stays at its end and the restarted run's profiles follow the last one.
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
    } while (!(day > m.JDAY));
    units.backspace(u);
}

// Moves a time-series file before its first record of the restart day or later; at the end of
// the file when there is none.
void position_time_series(Model& m, UnitTable& units, RecordReader& reader, int j) {
    const int u = m.TIME_SERIES_UNIT(j);
    units.rewind(u);
    Array<Text<72>, 1> title(11);
    reader.read(u, "(A72)", title);
    double day = 0;
    reader.read(u, "(/,F10.3)", day);  // the column header is passed over
    while (day < m.JDAY) {
        if (reader.try_read(u, "(F10.0)", day) == ReadStatus::EndOfFile) return;
    }
    units.backspace(u);
}

// ---------------------------------------------------------------------------------------------

void open_time_series_files(Model& m, UnitTable& units, RecordReader& reader) {
    if (!m.TIME_SERIES_ON) return;
    // The prefix is taken once from the name as given; each built name is kept as the base.
    const std::string given = m.TIME_SERIES_FILE_BASE.trimmed();
    for (int j = 1; j <= m.TIME_SERIES_POINT_COUNT; ++j) {
        const std::string name = time_series_file_name(given, j);
        m.TIME_SERIES_FILE_BASE = name;
        if (m.RESTART_IN_ON) {
            units.open(m.TIME_SERIES_UNIT(j), name, FileStatus::Append);
            position_time_series(m, units, reader, j);
        } else {
            units.open(m.TIME_SERIES_UNIT(j), name, FileStatus::Unknown);
            write_time_series_header(m, units, j);
        }
    }
}

void open_outflow_files(Model& m, UnitTable& units) {
    if (!m.OUTFLOW_FILES_ON) return;
    for (int n = 1; n <= m.OUTFLOW_FILE_SEG_COUNT; ++n) {
        const int s = m.OUTFLOW_FILE_SEGMENT(n);
        m.CURRENT_SEGMENT = s;
        units.open(m.OUTFLOW_FILE_UNIT(n, 1), outflow_file_name("qwo_", s), FileStatus::Unknown);
        write(units, m.OUTFLOW_FILE_UNIT(n, 1), "(A,I0,//,A)", "Flow file for segment ", s,
              "    JDAY     QWD");
        units.open(m.OUTFLOW_FILE_UNIT(n, 2), outflow_file_name("two_", s), FileStatus::Unknown);
        write(units, m.OUTFLOW_FILE_UNIT(n, 2), "(A,I0,//,A)", "Temperature file for segment ", s,
              "    JDAY       T");
        if (m.CONSTITUENTS_ON) {
            const int u = m.OUTFLOW_FILE_UNIT(n, 3);
            units.open(u, outflow_file_name("cwo_", s), FileStatus::Unknown);
            write(units, u, "(A,I0,//,(100A))", "Concentration file for segment ", s, "    JDAY",
                  elements(m.ACTIVE_CONSTITUENT_COUNT, [&](int c) {
                      return m.CONSTITUENT_SHORT_NAME(m.ACTIVE_CONST_LIST(c)).view();
                  }));
        }
        if (m.DERIVED_CALC_ON) {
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

void reopen_restart_files(Model& m, UnitTable& units, RecordReader& reader) {
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (m.SNAPSHOT_ON(jw))
            units.open(m.SNAPSHOT_UNIT(jw), m.SNAPSHOT_FILE(jw).trimmed(), FileStatus::Append);
        if (m.VECTOR_PLOT_ON(jw))
            units.open(m.VECTOR_PLOT_UNIT(jw), m.VECTOR_PLOT_FILE(jw).trimmed(),
                       FileStatus::Append);
        if (m.SPREADSHEET_ON(jw))
            units.open(m.SPREADSHEET_UNIT(jw), m.SPREADSHEET_FILE(jw).trimmed(),
                       FileStatus::Append);
        if (m.CONTOUR_PLOT_ON(jw))
            units.open(m.CONTOUR_PLOT_UNIT(jw), m.CONTOUR_PLOT_FILE(jw).trimmed(),
                       FileStatus::Append);
        if (flux_file_on(m, jw))
            units.open(m.FLUX_OUTPUT_UNIT(jw), m.FLUX_OUTPUT_FILE(jw).trimmed(), FileStatus::Append,
                       flux_form(m, jw));
        if (m.SPREADSHEET_ON(jw)) position_spreadsheet(m, units, reader, jw);
    }
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (!m.PROFILE_ON(jw)) continue;
        units.open(m.PROFILE_UNIT(jw), m.PROFILE_FILE(jw).trimmed(), FileStatus::Append);
        position_profile(m, units, reader, jw);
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

void open_output_files(Model& m, UnitTable& units) {
    RecordReader reader(units);
    if (m.RESTART_IN_ON) {
        reopen_restart_files(m, units, reader);
        open_time_series_files(m, units, reader);
    } else {
        open_time_series_files(m, units, reader);
        open_new_run_files(m, units);
    }
    open_outflow_files(m, units);
}

}  // namespace kx
