// Kinetic flux output.
#include "output/flux_output.hpp"

#include <cstdint>
#include <limits>

#include "common/io_error.hpp"
#include "common/number_format.hpp"
#include "common/record_reader.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"
#include "output/output_schedule.hpp"
#include "state/constants.hpp"

namespace kx {

namespace {

constexpr int kPageLines = 72;  // a page that would pass this many lines starts with the title

void write_text_report(Model& m, UnitTable& units, int w, int f) {
    const int u = m.FLUX_OUTPUT_UNIT(w);
    const int KT = m.KT(w);
    const int n = m.SNAPSHOT_SEG_COUNT(w);
    for (int p = 1; p <= n; ++p) {
        const int s = m.SNAPSHOT_SEGMENTS(p, w);
        for (int k = KT; k <= m.SEGMENT_BOTTOM_LAYER(s); ++k)  // kilograms per day
            fmt::format_exp(m.SNAPSHOT_CELL_TEXT(k, p).data(), 10, 3,
                            m.KINETIC_FLUX_SUMS(k, s, f) * 0.001);
    }

    if (m.FLUX_REPORT_NEW_PAGE) {
        write(units, u, "(/,(A72))", m.TITLE);
        m.FLUX_PAGE_LINES = m.LAYER_COUNT - KT + 14;
        m.FLUX_REPORT_NEW_PAGE = false;
    }
    // The count runs one table ahead: with LAYER_COUNT 20 and KT 2, the title and first table take
    // 32 lines, the second table brings 56 and a third would bring 80, so the flag is set for it.
    m.FLUX_PAGE_LINES += m.LAYER_COUNT - KT + 6;
    m.FLUX_REPORT_NEW_PAGE = m.FLUX_PAGE_LINES > kPageLines;

    Text<10> month;  // the month name and one blank
    for (std::size_t c = 0; c < 9; ++c) month[c] = m.MONTH_NAME[c];
    Text<62> label(" hours           ");
    const Text<45>& flux_label = m.KINETIC_FLUX_LABEL(f);
    for (std::size_t c = 0; c < 45; ++c) label[17 + c] = flux_label[c];
    // A JDAY of 45.75 prints as 45 days 18.00 hours.
    const int whole_days = static_cast<int>(m.JDAY);  // truncated toward zero
    write(units, u, "(/,3(A,I0),A,F0.2,A,/)", month, m.DAY_OF_MONTH, ", ", m.YEAR,
          "   Julian Date = ", whole_days, " days ", (m.JDAY - whole_days) * 24.0, label);
    // The three blanks match the 1X,I2 of the layer rows and I10 the width of 10 given to
    // format_exp, so that each segment number stands over its column.
    write(units, u, "(3X,2000I10)", column(m.SNAPSHOT_SEGMENTS, w, 1, n));
    for (int k = KT; k <= m.SNAPSHOT_MAX_LAYER(w); ++k)
        write(units, u, "(1X,I2,200A)", k, row(m.SNAPSHOT_CELL_TEXT, k, 1, n));
}

// One sequential unformatted record of the whole sum array.
void write_unformatted_record(Model& m, UnitTable& units, int w) {
    const int u = m.FLUX_OUTPUT_UNIT(w);
    const std::size_t bytes = m.KINETIC_FLUX_SUMS.size() * sizeof(double);
    // Checked before the first write, so that a failure leaves no partial record. The limit allows
    // 268435455 values of 8 bytes.
    if (bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw IoError(IoErrorKind::WriteFailure, u, units.file_name(u), units.record_number(u), 0,
                      0, {}, "the kinetic flux record is too long for its 4-byte length");
    const std::int32_t length = static_cast<std::int32_t>(bytes);
    units.write_bytes(u, &length, sizeof length);
    units.write_bytes(u, m.KINETIC_FLUX_SUMS.data(), bytes);
    units.write_bytes(u, &length, sizeof length);
}

}  // namespace

void write_kinetic_fluxes(Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    // Returning here leaves the sums and their time untouched, so they go on accumulating until
    // output is due.
    if (!(m.FLUX_OUTPUT_ON(w) && output_due(m, WaterBodyOutput::Flux, w))) return;
    const int KT = m.KT(w);

    // Once per call is enough: each flux fills the same cells, and those below a segment's bottom
    // stay blank in the table.
    for (int k = 1; k <= m.LAYER_COUNT; ++k)
        for (int p = 1; p <= m.SEGMENT_COUNT; ++p) m.SNAPSHOT_CELL_TEXT(k, p) = "";

    // Grams per day. A period of no time has no rate: zeros, not a division by zero.
    const double T = m.FLUX_SUM_TIME(w);
    const bool has_time = T != 0.0;
    for (int j = 1; j <= m.SELECTED_FLUX_COUNT(w); ++j) {
        const int f = m.SELECTED_FLUX_LIST(j, w);
        for (int jb = m.WB_FIRST_BRANCH(w); jb <= m.WB_LAST_BRANCH(w); ++jb) {
            m.CURRENT_BRANCH = jb;
            for (int i = m.BRANCH_UP_SEGMENT(jb); i <= m.BRANCH_DOWN_SEGMENT(jb); ++i) {
                m.CURRENT_SEGMENT = i;
                for (int k = KT; k <= m.SEGMENT_BOTTOM_LAYER(i); ++k) {
                    double& sum = m.KINETIC_FLUX_SUMS(k, i, f);
                    // For example, 500 g summed over 43200 s become 1000 g per day. The sum is
                    // overwritten in place, so the selection must name a flux only once, or it
                    // would be scaled twice.
                    sum = has_time ? sum * (1.0 / T) * SECONDS_PER_DAY : 0.0;
                }
            }
        }
        if (m.FLUX_OUTPUT_ASCII(w)) write_text_report(m, units, w, f);
    }
    // Waits until the selected fluxes are all rescaled, since one record holds them together.
    if (!m.FLUX_OUTPUT_ASCII(w) && m.SELECTED_FLUX_COUNT(w) > 0)
        write_unformatted_record(m, units, w);

    // Goes back to 0 together with the sums, or the next mean would be taken over too long a
    // period.
    m.FLUX_SUM_TIME(w) = 0.0;
    // Covers all fluxes and layers, starting at the branch's input upstream segment, and not just
    // the ranges rescaled above, so that no grams linger in cells that were inactive at this
    // output.
    for (int f = 1; f <= FLUX_COUNT; ++f)
        for (int jb = m.WB_FIRST_BRANCH(w); jb <= m.WB_LAST_BRANCH(w); ++jb) {
            m.CURRENT_BRANCH = jb;
            for (int i = m.BRANCH_INPUT_UP_SEGMENT(jb); i <= m.BRANCH_DOWN_SEGMENT(jb); ++i) {
                m.CURRENT_SEGMENT = i;
                for (int k = 1; k <= m.LAYER_COUNT; ++k) m.KINETIC_FLUX_SUMS(k, i, f) = 0.0;
            }
        }
}

}  // namespace kx
