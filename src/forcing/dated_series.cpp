// DatedSeries: the values an input file fills, made current and interpolated in time.
#include "forcing/dated_series.hpp"

#include "state/constants.hpp"

namespace kx {

void DatedSeries::fill(double* current, double* prev, const double* next, int count,
                       SeriesInterpolation how) {
    if (count <= 0) return;
    values_.push_back(Values{current, prev, next, count, how});
}

// Must run before the following record is read, because that read overwrites the next copies taken
// here.
void DatedSeries::make_next_current() {
    for (const Values& v : values_) {
        for (int i = 0; i < v.count; ++i) {
            v.current[i] = v.next[i];
            if (v.prev) v.prev[i] = v.next[i];
        }
    }
}

void DatedSeries::interpolate(double jday) const {
    // The weight belongs to the record in effect: with days 10 and 20 and jday 12.5, r is 0.75, so
    // a Linear value is 0.75 prev + 0.25 next.
    const double r = series_weight(prev_day, next_day, jday);
    for (const Values& v : values_) {
        // A Step value may have a null prev, so it has to be skipped before prev is read.
        if (v.how == SeriesInterpolation::Step) continue;
        for (int i = 0; i < v.count; ++i)
            v.current[i] = v.how == SeriesInterpolation::Direction
                               ? series_direction(r, v.prev[i], v.next[i], PI)
                               : series_value(r, v.prev[i], v.next[i]);
    }
}

}  // namespace kx
