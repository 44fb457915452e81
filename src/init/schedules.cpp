// Clock and output schedules.
#include "init/schedules.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>

#include "output/output_schedule.hpp"

namespace kx {

namespace {

// The seven schedules of a water body, in the order the lists are filled.
std::array<WaterBodySchedule, WATER_BODY_OUTPUT_COUNT> water_body_schedules(Model& m) {
    using K = WaterBodyOutput;
    return {{water_body_schedule(m, K::Snapshot), water_body_schedule(m, K::Profile),
             water_body_schedule(m, K::Spreadsheet), water_body_schedule(m, K::VectorPlot),
             water_body_schedule(m, K::ContourPlot), water_body_schedule(m, K::Screen),
             water_body_schedule(m, K::Flux)}};
}

// A date before the start day becomes the start day; a later date, an equal one and one that is
// not a number stay as they are. Every entry of the list, not only the given ones.
void raise_to_start(double* dates, int n, double start) {
    for (int j = 0; j < n; ++j)
        if (start > dates[j]) dates[j] = start;
}

// Entries count + 1 to the end of the list (the spare slot past MAX_DATE_ENTRIES included)
// := fill. A count at the capacity fills only the spare slot.
void fill_past_count(double* dates, int n, int count, double fill) {
    for (int j = (count > 0 ? count : 0); j < n; ++j) dates[j] = fill;
}

// The power of two just above a positive normal x: x lies in [top / 2, top), where every double
// is a multiple of the same spacing top * 2^-53.
double binade_top(double x) {
    int e = 0;
    std::frexp(x, &e);
    return std::ldexp(1.0, e);
}

}  // namespace

ProfileTimeCount profile_time_count(double start, double end, std::span<const double> dates,
                                    std::span<const double> freqs, long long limit) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    ProfileTimeCount r;
    if (!(start <= end)) return r;
    const int windows = static_cast<int>(freqs.size());
    const auto next_date = [&](int i) {
        return i < static_cast<int>(dates.size()) ? dates[static_cast<std::size_t>(i)] : inf;
    };
    double X = start;
    long long n = 1;  // X = start is the first time
    int i = 1;
    // The step before: its increment and the power of two its start and end lay under (0: none
    // or not the same).
    double previous_step = 0;
    double previous_top = 0;
    while (i <= windows) {
        r.window = i;
        if (n > limit) {
            r.count = limit + 1;
            return r;
        }
        const double F = freqs[static_cast<std::size_t>(i - 1)];
        const double Y = X + F;
        if (!(F > 0) || !(Y > X)) {
            r.count = n;
            r.stalled = true;
            return r;
        }
        // One step, as the schedule takes it.
        const double step = Y - X;  // exact where it is used: X and Y under one power of two
        const double top = X > DBL_MIN ? binade_top(X) : 0;
        const bool same_top = top > 0 && binade_top(Y) == top;
        // Under one power of two a rounded sum x + F is x + s for a fixed s: always when F is no
        // tie between two multiples of the spacing, and after the first step when it is (ties
        // go to the even multiple). Two equal steps under one power of two show that s.
        const bool steady = same_top && previous_top == top && step == previous_step;
        previous_step = step;
        previous_top = same_top ? top : 0;
        X = Y;
        if (X >= next_date(i)) {
            ++i;
            previous_top = 0;
            if (!(X <= end)) break;
            ++n;
            continue;
        }
        if (!(X <= end)) break;
        ++n;
        if (!steady) continue;
        // The steps to come that stay under the power of two with room for the sum, before the
        // next window's date and at or before the end day: all of them are X + k s, exactly
        // (k s is a multiple of the spacing below the power of two, so it is a double).
        double k = std::floor((top - X - F) / step) - 2;
        k = std::min(k, std::floor((next_date(i) - X) / step) - 2);
        k = std::min(k, std::floor((end - X) / step) - 2);
        k = std::min(k, static_cast<double>(limit - n));
        if (k >= 1) {
            X += k * step;
            n += static_cast<long long>(k);
        }
    }
    r.count = n > limit ? limit + 1 : n;
    return r;
}

void set_clock_and_schedules(Model& m) {
    auto schedules = water_body_schedules(m);
    const int n = m.MAX_DATE_ENTRIES + 1;  // entries of every list, the spare slot included

    if (!m.RESTART_IN_ON) {
        m.JDAY = m.START_DAY;
        m.DAY_OF_YEAR = static_cast<int>(m.START_DAY);  // truncated towards zero
        m.ELAPSED_SECONDS = m.START_DAY * SECONDS_PER_DAY;
        m.FLUX_SUM_TIME.fill(0.0);
        m.NIT = 0;
        m.NV = 0;
        m.DLT = m.WINDOW_MAX_DLT(1);
        m.PREVIOUS_DLT = m.DLT;
        m.MINDLT = m.DLT;
        m.TIMESTEP_WINDOW_INDEX = 1;
        m.RESTART_DATE_INDEX = 1;
        m.TIME_SERIES_DATE_INDEX = 1;
        for (auto& s : schedules) s.index.fill(1);
        m.OUTFLOW_FILE_DATE_INDEX = 1;

        for (int w = 1; w <= m.WB_COUNT; ++w) {
            for (auto& s : schedules) {
                raise_to_start(&s.dates(1, w), n, m.START_DAY);
                s.next_day(w) = s.dates(s.index(w), w);
            }
        }
        // The outflow files keep their first date as given.
        raise_to_start(m.TIME_SERIES_DATES.data(), n, m.START_DAY);
        raise_to_start(m.RESTART_DATES.data(), n, m.START_DAY);
        m.NEXT_TIME_SERIES_DAY = m.TIME_SERIES_DATES(1);
        m.NEXT_OUTFLOW_FILE_DAY = m.OUTFLOW_FILE_DATES(1);
        m.NEXT_RESTART_DAY = m.RESTART_DATES(1);
    } else {
        // The restart file carries neither the day of the year nor the outflow-file schedule:
        // the day of the year is the whole part of the restored day, and the outflow files start
        // their schedule at its first entry as in a new run.
        m.DAY_OF_YEAR = static_cast<int>(m.JDAY);
        m.OUTFLOW_FILE_DATE_INDEX = 1;
        m.NEXT_OUTFLOW_FILE_DAY = m.OUTFLOW_FILE_DATES(1);
    }

    // Both kinds of run. The next output days were taken above, before the filling, so the
    // filling never changes one.
    const double fill = m.END_DAY + 1.0;
    fill_past_count(m.TIME_SERIES_DATES.data(), n, m.TIME_SERIES_DATE_COUNT, fill);
    fill_past_count(m.OUTFLOW_FILE_DATES.data(), n, m.OUTFLOW_FILE_DATE_COUNT, fill);
    fill_past_count(m.RESTART_DATES.data(), n, m.RESTART_DATE_COUNT, fill);
    fill_past_count(m.WINDOW_START_DAY.data(), n, m.TIMESTEP_WINDOW_COUNT, fill);
    m.CURRENT_WB = 1;
    for (int w = 1; w <= m.WB_COUNT; ++w) {
        m.CURRENT_WB = w;
        for (auto& s : schedules) fill_past_count(&s.dates(1, w), n, s.count(w), fill);
    }

    m.NEXT_INPUT_UPDATE_DAY = m.JDAY;
    m.WHOLE_DAY_COUNT = m.DAY_OF_YEAR + 1;
    m.STABLE_DLT_LIMIT =
        m.WINDOW_MAX_DLT(m.TIMESTEP_WINDOW_INDEX) / m.WINDOW_DLT_FRACTION(m.TIMESTEP_WINDOW_INDEX);
}

}  // namespace kx
