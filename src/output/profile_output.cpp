// Profile output, the per-water-body pass of the machine-readable files and the console line.
#include "output/profile_output.hpp"

#include "common/record_reader.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"
#include "output/output_schedule.hpp"
#include "output/plot_output.hpp"
#include "output/spreadsheet_output.hpp"
#include "report/progress_line.hpp"

namespace kx {

namespace {

// A short name with its leading blanks moved to its end ("     PO4" gives "PO4     ").
Text<8> left_adjusted(const Text<8>& name) {
    // A name of blanks only has no first character to start from, and substr would throw on npos,
    // so it is answered with a default text instead.
    const std::string_view v = name.view();
    const std::size_t first = v.find_first_not_of(' ');
    return first == std::string_view::npos ? Text<8>() : Text<8>(v.substr(first));
}

// The first three characters of the month name after its leading blanks ("  January" gives
// "Jan").
Text<3> month_abbreviation(const Text<9>& month) {
    const std::string_view v = month.view();
    const std::size_t first = v.find_first_not_of(' ');
    return first == std::string_view::npos ? Text<3>() : Text<3>(v.substr(first));
}

}  // namespace

// Blocks are ordered by quantity first and profile segment second: all segments of the
// temperature, then all segments of the next quantity. Each block header carries its number of
// layers, since the segments differ in depth.
void write_profile(Model& m, UnitTable& units, int w) {
    const int u = m.PROFILE_UNIT(w);
    const int KT = m.KT(w);
    const int n_seg = m.PROFILE_SEGMENT_COUNT(w);
    // Counted up before the date record, because that record prints the number of the profile it
    // opens.
    m.PROFILES_WRITTEN(w) += 1;
    write(units, u, "(F8.3,1X,A3,I3,A,2I4,F8.4,I4)", m.JDAY, month_abbreviation(m.MONTH_NAME),
          m.DAY_OF_MONTH, ", ", m.YEAR, KT, m.Z(m.BRANCH_DOWN_SEGMENT(m.WB_FIRST_BRANCH(w))),
          m.PROFILES_WRITTEN(w));

    for (int i = 1; i <= n_seg; ++i) {
        const int s = m.PROFILE_SEGMENTS(i, w);
        const int KB = m.SEGMENT_BOTTOM_LAYER(s);
        // The label is padded to eight characters because A8 would set a shorter one to the right.
        // With KT 3 and KB 12 the header gives 10 and the values fill lines of 8 and 2.
        write(units, u, "(A8,I4,/,(8F10.2))", "TEMP    ", KB - KT + 1,
              column(m.TEMPERATURE, s, KT, KB));
    }
    for (int jc = 1; jc <= m.ACTIVE_CONSTITUENT_COUNT; ++jc) {
        const int c = m.ACTIVE_CONST_LIST(jc);
        if (!m.CONSTITUENT_PRINT_ON(c, w)) continue;
        const Text<8> name = left_adjusted(m.CONSTITUENT_SHORT_NAME(c));
        const double mult = m.CONSTITUENT_OUTPUT_MULT(c);
        for (int i = 1; i <= n_seg; ++i) {
            const int s = m.PROFILE_SEGMENTS(i, w);
            const int KB = m.SEGMENT_BOTTOM_LAYER(s);
            // The exponent form keeps small values readable: 0.002 would come out as 0.00 in the
            // F10.2 used for temperature.
            write(units, u, "(A8,I4,/,(8E10.3))", name, KB - KT + 1,
                  elements(KB - KT + 1,
                           [&](int k) { return m.CONSTITUENT_CONC(KT + k - 1, s, c) * mult; }));
        }
    }
    // With constituents off no derived block is written, even if the selection list of the water
    // body has entries.
    if (!m.CONSTITUENTS_ON) return;
    for (int jd = 1; jd <= m.DERIVED_SELECTED_COUNT(w); ++jd) {
        const int d = m.DERIVED_SELECTED(jd, w);
        const Text<8> name = left_adjusted(m.DERIVED_SHORT_NAME(d));
        const double mult = m.DERIVED_OUTPUT_MULT(d);
        for (int i = 1; i <= n_seg; ++i) {
            const int s = m.PROFILE_SEGMENTS(i, w);
            const int KB = m.SEGMENT_BOTTOM_LAYER(s);
            write(units, u, "(A8,I4,/,(8E10.3))", name, KB - KT + 1,
                  elements(KB - KT + 1,
                           [&](int k) { return m.DERIVED_VALUES(KT + k - 1, s, d) * mult; }));
        }
    }
}

// The caller sets CURRENT_WB first. The four outputs are independent, so one that is off or not
// due does not hold back the next. Each schedule moves on before its file is written, so a write
// that throws leaves that schedule already advanced.
void write_profile_outputs(Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    // Each due test runs only under its switch, so a schedule of an output that is off never
    // moves.
    if (m.PROFILE_ON(w) && output_due(m, WaterBodyOutput::Profile, w)) write_profile(m, units, w);
    if (m.SPREADSHEET_ON(w) && output_due(m, WaterBodyOutput::Spreadsheet, w))
        write_spreadsheet(m, units, w);
    if (m.VECTOR_PLOT_ON(w) && output_due(m, WaterBodyOutput::VectorPlot, w))
        write_velocity_plot(m, units, w);
    if (m.CONTOUR_PLOT_ON(w) && output_due(m, WaterBodyOutput::ContourPlot, w))
        write_block_plot(m, units, w);
}

void write_console_line(Model& m, RecordSink& console) {
    const int w = m.CURRENT_WB;
    // The switch is tested first here too, so the console schedule stands still while the screen
    // output is off.
    if (!(m.SCREEN_ON(w) && output_due(m, WaterBodyOutput::Screen, w))) return;
    // The progress line is handed only the model and the sink, not the water body or its layer, so
    // the layer is set in the model before the call.
    m.CURRENT_SURFACE_LAYER = m.KT(w);
    progress_line(m, console);
}

void write_console_line(Model& m) {
    ConsoleSink console;
    write_console_line(m, console);
}

}  // namespace kx
