#include "output/output_files.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "common/io_error.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"
#include "init/schedules.hpp"
#include "input/restart_input.hpp"
#include "output/restart_positions.hpp"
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
// day, counted from its first window whatever PROFILE_DATE_INDEX holds.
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

// Profile times of the whole run, counted afresh into the header of a reopened profile file, so
// that the file of a run continued from a restart file has the header of the uninterrupted run.
// The count field is columns 17-24 of the header's 12th record; the record keeps its length.
void rewrite_profile_count(Model& m, int jw, const std::string& name) {
    count_profile_times(m, jw);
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

// ---------------------------------------------------------------------------------------------

void open_time_series_files(Model& m, UnitTable& units) {
    if (!m.TIME_SERIES_ON) return;
    // The prefix is taken once from the name as given; each built name is kept as the base.
    const std::string given = m.TIME_SERIES_FILE_BASE.trimmed();
    for (int j = 1; j <= m.TIME_SERIES_POINT_COUNT; ++j) {
        const std::string name = time_series_file_name(given, j);
        m.TIME_SERIES_FILE_BASE = name;
        units.open(m.TIME_SERIES_UNIT(j), name, FileStatus::Unknown);
        write_time_series_header(m, units, j);
    }
}

// Creates outflow file f of listed segment n with its header.
void create_outflow_file(Model& m, UnitTable& units, int n, int f) {
    const int s = m.OUTFLOW_FILE_SEGMENT(n);
    const int u = m.OUTFLOW_FILE_UNIT(n, f);
    units.open(u, outflow_file_name_of(m, n, f), FileStatus::Unknown);
    switch (f) {
        case 1:
            write(units, u, "(A,I0,//,A)", "Flow file for segment ", s, "    JDAY     QWD");
            break;
        case 2:
            write(units, u, "(A,I0,//,A)", "Temperature file for segment ", s, "    JDAY       T");
            break;
        case 3:
            write(units, u, "(A,I0,//,(100A))", "Concentration file for segment ", s, "    JDAY",
                  elements(m.ACTIVE_CONSTITUENT_COUNT, [&](int c) {
                      return m.CONSTITUENT_SHORT_NAME(m.ACTIVE_CONST_LIST(c)).view();
                  }));
            break;
        default: {
            const int jw = water_body_of_segment(m, s);
            const int derived = jw > 0 ? m.DERIVED_SELECTED_COUNT(jw) : 0;
            write(units, u, "(A,I0,//,(100A))", "Derived constituent file for segment ", s,
                  "    JDAY", elements(derived, [&](int k) {
                      return m.DERIVED_SHORT_NAME(m.DERIVED_SELECTED(k, jw)).view();
                  }));
        }
    }
}

void open_outflow_files(Model& m, UnitTable& units) {
    if (!m.OUTFLOW_FILES_ON) return;
    for (int n = 1; n <= m.OUTFLOW_FILE_SEG_COUNT; ++n) {
        m.CURRENT_SEGMENT = m.OUTFLOW_FILE_SEGMENT(n);
        for (int f = 1; f <= 4; ++f)
            if (outflow_file_on(m, f)) create_outflow_file(m, units, n, f);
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

// ---------------------------------------------------------------------------------------------
// Reopening after a restart

// A file of the earlier run that the restarted run continues, and where it is to end.
struct ReopenedFile {
    std::string name;
    int unit = 0;
    FileForm form = FileForm::Formatted;
    int profile_wb = 0;    // a profile file: its water body, whose header count is brought up
    int outflow_n = 0;     // an outflow file: its listed segment and file, created afresh when
    int outflow_f = 0;     // the earlier run left none
    bool exists = false;
    std::uintmax_t size = 0;
    std::uintmax_t keep = 0;  // the length it is cut to
};

std::string number_text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string read_whole_file(const std::string& name, int unit) {
    std::ifstream in(name, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw IoError(IoErrorKind::OpenFailure, unit, name, 0, 0, 0, {},
                      "cannot read the file of the earlier run");
    return content;
}

// Decides where a file of the earlier run ends for the restarted run, reading it only. The
// length recorded in record 13 (`recorded`, below 0 when there is none: a file of the 12
// records, or a file that was not open when it was written) is taken when it ends a whole record
// within the file and, for a file whose records carry days, lies between the last record before
// the restart point and the first after it; any other length means that the restart file, or
// the file since, is not what the earlier run left, and the restart is refused. Without a
// length the file ends after its last record of a day up to the restart point.
ReopenedFile plan_reopened_file(const Model& m, const std::string& name, int unit, FileForm form,
                                OutputKind kind, int header_records, bool has_length,
                                double recorded, const std::string& item) {
    namespace fs = std::filesystem;
    ReopenedFile f;
    f.name = name;
    f.unit = unit;
    f.form = form;
    std::error_code ec;
    f.exists = fs::exists(name, ec);
    if (!f.exists && (kind == OutputKind::TimeSeries || kind == OutputKind::Profile))
        throw IoError(IoErrorKind::MissingFile, unit, name, 0, 0, 0, {},
                      "the earlier run's file is not there; a restarted run continues the "
                      "profile and time-series files of the run it continues");
    std::string content;
    if (f.exists) {
        content = read_whole_file(name, unit);
        f.size = content.size();
        // Every file is cut only when all can be: one that cannot be written stops the restart
        // before any is changed.
        if (std::FILE* fp = std::fopen(name.c_str(), "r+b"))
            std::fclose(fp);
        else
            throw IoError(IoErrorKind::OpenFailure, unit, name, 0, 0, 0, {},
                          std::string("cannot open the file of the earlier run for writing: ") +
                              std::strerror(errno));
    }
    const RestartExtent extent = restart_extent(content, kind, m.JDAY, header_records, name, unit);
    if (!has_length || recorded == -1.0) {
        f.keep = extent.most;
        return f;
    }
    const bool unformatted = kind == OutputKind::FluxUnformatted;
    std::string why;
    if (!(recorded >= 0) || recorded != std::floor(recorded))
        why = "is not a length in bytes";
    else if (recorded > static_cast<double>(f.size))
        why = "lies beyond the end of " + name + " (" + std::to_string(f.size) + " bytes)";
    else if (!ends_after_record(content, static_cast<std::uintmax_t>(recorded), unformatted))
        why = "does not end a record of " + name;
    else if (extent.dated && (recorded < static_cast<double>(extent.least) ||
                              recorded > static_cast<double>(extent.most)))
        why = "does not agree with the days of " + name + ", whose records up to the restart day " +
              number_text(m.JDAY) + " end between byte " + std::to_string(extent.least) +
              " and byte " + std::to_string(extent.most);
    if (!why.empty())
        throw InputError(m.RESTART_IN_FILE.trimmed(), "restart record 13", 0, item,
                         number_text(recorded),
                         "the recorded length " + why +
                             "; the restart file is damaged or the file was rewritten since");
    f.keep = static_cast<std::uintmax_t>(recorded);
    return f;
}

// Records of a profile file's header, before its first profile.
int profile_header_records(const Model& m, int jw) {
    const int names = 1 + m.CONSTITUENT_COUNT + DERIVED_COUNT;
    const int segments = m.PROFILE_SEGMENT_COUNT(jw);
    return 11 + 1 + (segments > 0 ? (segments + 9) / 10 : 1) + (names + 19) / 20 + names;
}

void reopen_restart_files(Model& m, UnitTable& units, const RestartContinuation* c) {
    const bool lengths = c && c->present;
    std::vector<ReopenedFile> files;
    auto item = [](const char* array, int i, int j) {
        std::string t = array;
        t += '(';
        t += std::to_string(i);
        if (j > 0) {
            t += ',';
            t += std::to_string(j);
        }
        t += ')';
        return t;
    };
    // A file of water body jw of the given kind (a column of OUTPUT_UNIT_TABLE); false when
    // the water body does not write it.
    auto plan = [&](int jw, int kind, bool on, const Text<72>& file, FileForm form, OutputKind k,
                    int header_records = 0) {
        if (!on) return false;
        const double length = lengths ? c->OUTPUT_FILE_LENGTH(kind, jw) : -1.0;
        files.push_back(plan_reopened_file(m, file.trimmed(), m.OUTPUT_UNIT_TABLE(jw, kind), form,
                                           k, header_records, lengths, length,
                                           item("OUTPUT_FILE_LENGTH", kind, jw)));
        return true;
    };
    constexpr FileForm text = FileForm::Formatted;
    // First every file is read and its end decided; nothing is changed until all are.
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        plan(jw, SNAPSHOT_FILE_KIND, m.SNAPSHOT_ON(jw), m.SNAPSHOT_FILE(jw), text,
             OutputKind::Snapshot);
        plan(jw, VECTOR_PLOT_FILE_KIND, m.VECTOR_PLOT_ON(jw), m.VECTOR_PLOT_FILE(jw), text,
             OutputKind::VectorPlot);
        plan(jw, SPREADSHEET_FILE_KIND, m.SPREADSHEET_ON(jw), m.SPREADSHEET_FILE(jw), text,
             OutputKind::Spreadsheet);
        plan(jw, CONTOUR_PLOT_FILE_KIND, m.CONTOUR_PLOT_ON(jw), m.CONTOUR_PLOT_FILE(jw), text,
             OutputKind::ContourPlot);
        plan(jw, FLUX_FILE_KIND, flux_file_on(m, jw), m.FLUX_OUTPUT_FILE(jw), flux_form(m, jw),
             m.FLUX_OUTPUT_BINARY(jw) ? OutputKind::FluxUnformatted : OutputKind::FluxText);
    }
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (plan(jw, PROFILE_FILE_KIND, m.PROFILE_ON(jw), m.PROFILE_FILE(jw), text,
                 OutputKind::Profile, profile_header_records(m, jw)))
            files.back().profile_wb = jw;
    }
    if (m.TIME_SERIES_ON) {
        const std::string given = m.TIME_SERIES_FILE_BASE.trimmed();
        for (int j = 1; j <= m.TIME_SERIES_POINT_COUNT; ++j) {
            const std::string name = time_series_file_name(given, j);
            m.TIME_SERIES_FILE_BASE = name;
            const double length = lengths ? c->TIME_SERIES_FILE_LENGTH(j) : -1.0;
            files.push_back(plan_reopened_file(m, name, m.TIME_SERIES_UNIT(j),
                                               FileForm::Formatted, OutputKind::TimeSeries, 0,
                                               lengths, length,
                                               item("TIME_SERIES_FILE_LENGTH", j, 0)));
        }
    }
    if (m.OUTFLOW_FILES_ON) {
        for (int n = 1; n <= m.OUTFLOW_FILE_SEG_COUNT; ++n) {
            m.CURRENT_SEGMENT = m.OUTFLOW_FILE_SEGMENT(n);
            for (int f = 1; f <= 4; ++f) {
                if (!outflow_file_on(m, f)) continue;
                const double length = lengths ? c->OUTFLOW_FILE_LENGTH(n, f) : -1.0;
                files.push_back(plan_reopened_file(
                    m, outflow_file_name_of(m, n, f), m.OUTFLOW_FILE_UNIT(n, f),
                    FileForm::Formatted, OutputKind::Outflow, 0, lengths, length,
                    item("OUTFLOW_FILE_LENGTH", n, f)));
                files.back().outflow_n = n;
                files.back().outflow_f = f;
            }
        }
    }

    // Then each file is cut back to where it stood at the restart point and opened for
    // appending; an outflow file that the earlier run did not leave starts with its header.
    for (const ReopenedFile& f : files) {
        if (!f.exists || f.keep >= f.size) continue;
        std::error_code ec;
        std::filesystem::resize_file(f.name, f.keep, ec);
        if (ec)
            throw IoError(IoErrorKind::WriteFailure, f.unit, f.name, 0, 0, 0, {},
                          "cannot cut the file back to the restart point: " + ec.message());
    }
    for (const ReopenedFile& f : files) {
        if (f.outflow_n > 0 && (!f.exists || f.keep == 0)) {
            create_outflow_file(m, units, f.outflow_n, f.outflow_f);
            continue;
        }
        if (f.profile_wb > 0 && f.exists) rewrite_profile_count(m, f.profile_wb, f.name);
        units.open(f.unit, f.name, FileStatus::Append, f.form);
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

bool outflow_file_on(const Model& m, int f) {
    return f <= 2 || (f == 3 && m.CONSTITUENTS_ON) || (f == 4 && m.DERIVED_CALC_ON);
}

std::string outflow_file_name_of(const Model& m, int n, int f) {
    static constexpr std::string_view prefixes[] = {"qwo_", "two_", "cwo_", "dwo_"};
    return outflow_file_name(prefixes[f - 1], m.OUTFLOW_FILE_SEGMENT(n));
}

bool flux_file_on(const Model& m, int jw) {
    return m.FLUX_OUTPUT_ASCII(jw) || m.FLUX_OUTPUT_BINARY(jw);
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
    if (m.RESTART_IN_ON) {
        reopen_restart_files(m, units, continuation);
    } else {
        open_time_series_files(m, units);
        open_new_run_files(m, units);
        open_outflow_files(m, units);
    }
}

}  // namespace kx
