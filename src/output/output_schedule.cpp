// The due test of the output schedules.
#include "output/output_schedule.hpp"

namespace kx {

// Ties each output kind to its date, interval, index and next-day arrays in the model and runs one
// shared due test on them. The water-body form of the test picks the arrays here and passes the
// column of one water body, while the whole-run form passes its lists directly. The result holds
// references, so moving an index or a next day through it changes the model itself. A true answer
// has already moved the schedule on, so the test must be asked once per output, with the writing
// done on that answer.
WaterBodySchedule water_body_schedule(Model& m, WaterBodyOutput kind) {
    switch (kind) {
        case WaterBodyOutput::Snapshot:
            return {m.SNAPSHOT_DATES, m.SNAPSHOT_FREQ, m.SNAPSHOT_DATE_COUNT, m.SNAPSHOT_DATE_INDEX,
                    m.NEXT_SNAPSHOT_DAY};
        case WaterBodyOutput::Profile:
            return {m.PROFILE_DATES, m.PROFILE_FREQ, m.PROFILE_DATE_COUNT, m.PROFILE_DATE_INDEX,
                    m.NEXT_PROFILE_DAY};
        case WaterBodyOutput::Spreadsheet:
            return {m.SPREADSHEET_DATES, m.SPREADSHEET_FREQ, m.SPREADSHEET_DATE_COUNT,
                    m.SPREADSHEET_DATE_INDEX, m.NEXT_SPREADSHEET_DAY};
        case WaterBodyOutput::VectorPlot:
            return {m.VECTOR_PLOT_DATES, m.VECTOR_PLOT_FREQ, m.VECTOR_PLOT_DATE_COUNT,
                    m.VECTOR_PLOT_DATE_INDEX, m.NEXT_VECTOR_PLOT_DAY};
        case WaterBodyOutput::ContourPlot:
            return {m.CONTOUR_PLOT_DATES, m.CONTOUR_PLOT_FREQ, m.CONTOUR_PLOT_DATE_COUNT,
                    m.CONTOUR_PLOT_DATE_INDEX, m.NEXT_CONTOUR_PLOT_DAY};
        case WaterBodyOutput::Screen:
            return {m.SCREEN_DATES, m.SCREEN_FREQ, m.SCREEN_DATE_COUNT, m.SCREEN_DATE_INDEX,
                    m.NEXT_SCREEN_DAY};
        case WaterBodyOutput::Flux:
            break;
    }
    return {m.FLUX_OUTPUT_DATES, m.FLUX_OUTPUT_FREQ, m.FLUX_OUTPUT_DATE_COUNT,
            m.FLUX_OUTPUT_DATE_INDEX, m.NEXT_FLUX_OUTPUT_DAY};
}

// With dates 10, 20 and intervals 3, 5, index 1 and next day 10, a JDAY of 10.2 is due and gives
// next day 13, not 13.2: intervals count from the scheduled day, so step lengths cause no drift.
bool schedule_due(double JDAY, const double* dates, const double* freqs, int slots, int& index,
                  double& next_day) {
    // The date after the current one; the last slot of the list has none.
    const bool next_date_reached = index >= 1 && index < slots && JDAY >= dates[index];
    if (!(JDAY >= next_day || next_date_reached)) return false;
    // A reached date drops what is left of the old interval. In the same example, next day 22 at
    // JDAY 20.1 becomes 20, then 25 with the new interval.
    if (next_date_reached) {
        ++index;
        next_day = dates[index - 1];
    }
    if (index >= 1 && index <= slots) next_day += freqs[index - 1];
    return true;
}

// The test walks plain pointers from slot 1 of column w, which relies on the date slots of one
// water body lying next to each other in memory.
bool output_due(Model& m, WaterBodyOutput kind, int w) {
    WaterBodySchedule s = water_body_schedule(m, kind);
    return schedule_due(m.JDAY, &s.dates(1, w), &s.freqs(1, w), s.dates.extent(1), s.index(w),
                        s.next_day(w));
}

bool output_due(Model& m, RunOutput kind) {
    switch (kind) {
        case RunOutput::TimeSeries:
            return schedule_due(m.JDAY, m.TIME_SERIES_DATES.data(), m.TIME_SERIES_FREQ.data(),
                                m.TIME_SERIES_DATES.extent(1), m.TIME_SERIES_DATE_INDEX,
                                m.NEXT_TIME_SERIES_DAY);
        case RunOutput::OutflowFiles:
            return schedule_due(m.JDAY, m.OUTFLOW_FILE_DATES.data(), m.OUTFLOW_FILE_FREQ.data(),
                                m.OUTFLOW_FILE_DATES.extent(1), m.OUTFLOW_FILE_DATE_INDEX,
                                m.NEXT_OUTFLOW_FILE_DAY);
        case RunOutput::Restart:
            break;
    }
    return schedule_due(m.JDAY, m.RESTART_DATES.data(), m.RESTART_FREQ.data(),
                        m.RESTART_DATES.extent(1), m.RESTART_DATE_INDEX, m.NEXT_RESTART_DAY);
}

}  // namespace kx
