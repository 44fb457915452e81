// Output schedules: the due test that every scheduled output of the time loop shares (snapshot,
// profile, spreadsheet, both plot files, console line and kinetic fluxes per water body; the
// time-series files, the outflow files and the restart file for the whole run).
//
// A schedule is a list of dates, a list of intervals, an index into them and the next output
// day. At the end of a step the output is due when JDAY has reached the next output day or the
// date after the current one; reaching that date moves the index on and makes the date the next
// output day. A due output then moves its next day on by the interval of the current index.
//
// The lists hold one spare slot past MAX_DATE_ENTRIES (filled with END_DAY + 1 at set-up), so a
// list given to its capacity still has a next date to look at. The index never moves past the
// last slot of the list, and no date beyond it is read.
#pragma once

#include "state/model.hpp"

namespace kx {

// Per-water-body schedules, each with its DATES, FREQ, DATE_INDEX and NEXT_..._DAY arrays.
enum class WaterBodyOutput {
    Snapshot,
    Profile,
    Spreadsheet,
    VectorPlot,
    ContourPlot,
    Screen,
    Flux
};
inline constexpr int WATER_BODY_OUTPUT_COUNT = 7;

// The arrays of one kind of water-body output schedule: dates and intervals (date slot, water
// body), the date count, the index of the current date and the next output day of every water
// body.
struct WaterBodySchedule {
    Array<double, 2>& dates;
    Array<double, 2>& freqs;
    Array<int, 1>& count;
    Array<int, 1>& index;
    Array<double, 1>& next_day;
};
WaterBodySchedule water_body_schedule(Model& m, WaterBodyOutput kind);

// Whole-run schedules.
enum class RunOutput { TimeSeries, OutflowFiles, Restart };

// The due test of one schedule whose `slots` dates and intervals start at `dates` and `freqs`
// (entry i at [i - 1]). Returns true when due, with `index` and `next_day` moved as described
// above; leaves them unchanged otherwise.
bool schedule_due(double JDAY, const double* dates, const double* freqs, int slots, int& index,
                  double& next_day);

// The due test of water body w's schedule of the given kind.
bool output_due(Model& m, WaterBodyOutput kind, int w);

// The due test of a whole-run schedule.
bool output_due(Model& m, RunOutput kind);

}  // namespace kx
