// Clock and output schedules: the set-up phase that starts the model clock and prepares the date
// lists of every output kind and of the time-step windows. A new run starts every schedule at the
// start day; a restarted run keeps the clock, the date indices and the next output days that the
// restart file restored. Both then fill every date list past its count with END_DAY + 1, so that
// the due tests, which look at the date after the current one, never meet a date that the
// control file did not give.
//
// It also counts the profile times of a schedule, for the profile header and for the check of the
// profile intervals as they are read.
#pragma once

#include <span>

#include "state/model.hpp"

namespace kx {

void set_clock_and_schedules(Model& m);

// The most profile times a profile header can count: its count field has 8 columns.
inline constexpr long long MAX_PROFILE_TIMES = 99'999'999;

// What the count of the profile times found.
struct ProfileTimeCount {
    long long count = 0;   // the profile times, or `limit` + 1 when there are more than `limit`
    int window = 1;        // the window whose interval was in force when the count ended
    bool stalled = false;  // that interval is not positive or no longer moves the day
};

// The profile times of a run from `start` to `end`: X = start, then X + freqs[i] again and again
// while X <= end, where window i (from 1, freqs[i - 1]) moves on by one each time a sum reaches
// the date of the next window (dates[i], none past the end of `dates`); the sums are rounded one
// by one, as the output schedule adds its interval. A window past the end of `freqs` ends the
// count there (the times of the windows given so far). The count is exact and computed without
// visiting every time: within a power of two of the day the rounded sums grow by a constant
// step, so each such stretch is counted at once, and any interval is counted in a few thousand
// operations.
ProfileTimeCount profile_time_count(double start, double end, std::span<const double> dates,
                                    std::span<const double> freqs, long long limit);

}  // namespace kx
