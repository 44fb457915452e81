/*
 * Ends a run normally or fatally. normal_end checks the working directory, writes the statistics,
 * deals with the message files, checks and closes the outputs, and shows its console line last, so
 * that a failure on the way throws before the console reports a normal termination. The three
 * fatal ends write their own report to the error file and share abnormal_termination, which
 * flushes and throws, so control does not return to their callers.
 */
#include "output/run_end.hpp"

#include <cstdio>
#include <string>

#include "common/io_error.hpp"
#include "common/platform.hpp"
#include "common/record_writer.hpp"
#include "state/constants.hpp"

namespace kx {

namespace {

// "hh:mm:ss on MM/DD/YY" of the wall clock.
std::string termination_time() {
    const LocalDateTime t = local_date_time();
    char buf[32];
    // The remainders keep ordinary clock fields to two digits, 20 characters in all. Adding 100 to
    // the year's remainder keeps a negative year from printing a minus sign: 2031 gives 31 and -1
    // gives 99.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d on %02d/%02d/%02d", t.hour % 100, t.minute % 100,
                  t.second % 100, t.month % 100, t.day % 100, ((t.year % 100) + 100) % 100);
    return buf;
}

// restart_positions.cpp finds the end of an earlier run by a snapshot record that starts with
// "Normal termination at " and counts the blank record before it as part of the report. The
// wording and the leading slash of the first format must stay in step with that code.
void write_run_statistics(Model& m, UnitTable& units, int u, const std::string& when) {
    write(units, u, "(/,A,/)", "Normal termination at " + when);
    write(units, u, "(A)", "Runtime statistics");
    write(units, u, "(2(A,I0))", "  Grid                 = ", m.SEGMENT_COUNT, " x ",
          m.LAYER_COUNT);
    // Two label and value pairs meet a format for one pair, so the format starts over and the
    // minimum goes on a line of its own.
    write(units, u, "(A,I0)", "  Maximum active cells = ", m.MAX_ACTIVE_CELLS,
          "  Minimum active cells = ", m.MIN_ACTIVE_CELLS);
    write(units, u, "(3(A,F0.1))", "  Segment lengths, m   = ", m.MIN_SEGMENT_LENGTH, "-",
          m.MAX_SEGMENT_LENGTH);
    write(units, u, "(3(A,F0.1))", "  Layer heights, m     = ", m.MIN_LAYER_HEIGHT, "-",
          m.MAX_LAYER_HEIGHT);
    write(units, u, "(A)", "  Timestep");
    write(units, u, "(A,I0)", "    Total iterations   = ", m.NIT);
    write(units, u, "(A,I0)", "    # of violations    = ", m.NV);
    // A run that ends before its first step has rejected nothing.
    const double violations = m.NIT > 0 ? 100.0 * m.NV / m.NIT : 0.0;
    write(units, u, "(A,F0.2)", "    % violations       = ", violations);
    // I0 needs an integer, so the average is cut toward zero: 59.9 prints as 59.
    write(units, u, "(A,I0,A)", "    Average timestep   = ", static_cast<long long>(m.DLTAV),
          " sec");
    // An elapsed time of 12.75 prints as 12 days 18.00 hours.
    const auto days = static_cast<long long>(m.ELTMJD);
    write(units, u, "(A,I0,A,F0.2,A)", "  Simulation time      = ", days, " days ",
          (m.ELTMJD - static_cast<double>(days)) * 24.0, " hours");
    write(units, u, "(A,F0.2,A)",
          "  Total cpu runtime    = ", (cpu_time() - m.START_CPU_TIME) / 60.0, " min");
}

// The common tail of both fatal ends.
[[noreturn]] void abnormal_termination(UnitTable& units, const char* what) {
    // The caller's report must be written by now, since this function only flushes it. The flushes
    // come before the throw, so the report and the console line do not depend on what the handler
    // does.
    write_console("(A)", ABNORMAL_TERMINATION_LINE);
    units.flush_all();
    console_flush();
    std::fflush(stderr);
    throw ModelFatalEnd(what);
}

}  // namespace

void write_warning_count(long count) {
    if (count <= 0) return;
    write_console("(1X,I0,A)", count,
                  count == 1 ? " warning written to the file kx.wrn" : " warnings written to the file kx.wrn");
    console_flush();
}

void normal_end(Model& m, UnitTable& units) {
    // Output files written into a working directory that was removed during the run are lost:
    // that is no normal end.
    if (const std::string problem = working_directory_problem(); !problem.empty())
        throw IoError(IoErrorKind::WriteFailure, 0, ".", 0, 0, 0, {},
                      problem + ": the output files written there are lost");
    // Taken once, so that every snapshot file shows the same time.
    const std::string when = termination_time();
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (m.SNAPSHOT_ON(jw)) write_run_statistics(m, units, m.SNAPSHOT_UNIT(jw), when);
    }
    // Everything is written: an output whose file was removed during the run has lost it, and
    // that is no normal end. The message files that the normal end removes do not count.
    units.close(ERROR_FILE_UNIT, CloseMode::Delete);
    if (!m.KEEP_WARNINGS) units.close(WARNING_FILE_UNIT, CloseMode::Delete);
    // The flush comes before the check, and the check before the output units are closed below.
    units.flush_all();
    units.check_outputs_in_place();
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        if (m.SNAPSHOT_ON(jw)) units.close(m.SNAPSHOT_UNIT(jw));
        if (m.VECTOR_PLOT_ON(jw)) units.close(m.VECTOR_PLOT_UNIT(jw));
        if (m.PROFILE_ON(jw)) units.close(m.PROFILE_UNIT(jw));
        if (m.SPREADSHEET_ON(jw)) units.close(m.SPREADSHEET_UNIT(jw));
        if (m.CONTOUR_PLOT_ON(jw)) units.close(m.CONTOUR_PLOT_UNIT(jw));
    }
    if (m.TIME_SERIES_ON) {
        for (int j = 1; j <= m.TIME_SERIES_POINT_COUNT; ++j) units.close(m.TIME_SERIES_UNIT(j));
    }
    units.close(WARNING_FILE_UNIT);  // kept: it holds warnings
    write_console("(/,A)", "                           Normal termination");
    // The flux and outflow files stay open to the end of the process: flush what they hold.
    units.flush_all();
    console_flush();
}

void fatal_end_unstable_surface(Model& m, UnitTable& units) {
    const int u = ERROR_FILE_UNIT;
    const int jw = m.CURRENT_WB;
    const int jb = m.CURRENT_BRANCH;
    write(units, u, "(A,F0.3,/,A,I0)", "Unstable water surface elevation on day ", m.JDAY,
          ", negative surface layer thickness using minimum timestep at iteration ", m.NIT);
    write(units, u, "(A)",
          "Segment, Water surface elevation, m  Bottom elevation, m  Elevation difference, m");
    for (int i = m.BRANCH_UP_SEGMENT(jb); i <= m.BRANCH_DOWN_SEGMENT(jb); ++i) {
        m.CURRENT_SEGMENT = i;
        // A positive Z puts the surface below the top of layer KT: a top at 100.0 with Z 0.5 and a
        // slope cosine of 1 gives 99.5.
        const double E = m.LAYER_TOP_ELEVATION(m.KT(jw), i) - m.Z(i) * m.BRANCH_SLOPE_COSINE(jb);
        const double B = m.LAYER_TOP_ELEVATION(m.SEGMENT_BOTTOM_LAYER(i), i);
        write(units, u, "(T6,I3,T21,F8.3,T47,F8.3,T69,F8.3)", i, E, B, E - B);
    }
    abnormal_termination(units, "unstable water surface elevation at the minimum time step");
}

void fatal_end_too_few_segments(Model& m, UnitTable& units) {
    const int u = ERROR_FILE_UNIT;
    write(units, u, "(A,I0,/,A,F0.2,A,I0)", "Fatal error - insufficient segments in branch ",
          m.CURRENT_BRANCH, "Julian day = ", m.JDAY,
          " water surface layer = ", m.CURRENT_SURFACE_LAYER);
    const int s = m.WB_MAX_DEV_SEGMENT(m.CURRENT_WB);
    write(units, u, "(2(A,I0))", "Minimum water surface located at segment ", s,
          " with a bottom layer at ", m.SEGMENT_BOTTOM_LAYER(s));
    abnormal_termination(units, "insufficient segments in a branch");
}

void fatal_end_bad_state(Model& m, UnitTable& units, const char* quantity, int segment, int layer,
                         double value) {
    const int u = ERROR_FILE_UNIT;
    write(units, u, "(3A,G13.6,A,F0.3,A,I0)", "Fatal error - ", quantity, " = ", value,
          " on Julian day = ", m.JDAY, " at iteration ", m.NIT);
    // Segment 0 means that the value belongs to no cell, so the location line is left out; the
    // layer is not tested.
    if (segment > 0) write(units, u, "(2(A,I0))", "Segment ", segment, ", layer ", layer);
    abnormal_termination(units, "the state is not finite or the time step no longer moves the clock");
}

}  // namespace kx
