// One time-varying input file of the run and its read plan: the unit it is open on and, for each
// record of one date, the record layout and the list of places its day and values go to.
//
// Every input series file starts with three header lines; its data records start with the day
// (columns 1-8) and hold 8-column real fields. A one-line record holds the day and its values on
// one line; a wrapped record holds the day and up to 9 values on its first line and 9 more on
// each continuation line in columns 9-80 (columns 1-8 of a continuation line are ignored). A head
// concentration file holds a group of wrapped records per date, one per constituent; every
// record's day goes to the same place, so the day of the group's last record counts.
//
// The plan is built once, when the file is opened: the layouts are parsed then and the item lists
// point into the reader's next-record copies, so reading a date later costs no allocation and no
// text comparison.
#pragma once

#include <string_view>
#include <vector>

#include "common/layout.hpp"
#include "common/record_reader.hpp"
#include "common/unit_table.hpp"

namespace kx {

// Record layouts of the input series files.
inline constexpr std::string_view kSeriesHeaderLayout = "(//)";  // the three header lines
inline constexpr std::string_view kOneLineLayout = "(F8.0,999F8.0)";
inline constexpr std::string_view kWrappedLayout = "(F8.0,9F8.0,:,/,(8X,9F8.0))";
inline constexpr std::string_view kShadeLineLayout = "(8X,29F8.0)";

enum class RecordShape { OneLine, Wrapped };

class InputSeriesFile {
  public:
    // Opens the existing file `name` on `unit` and passes over its three header lines. Throws
    // IoError when the file is missing or has fewer than three lines.
    void open(UnitTable& units, RecordReader& reader, int unit, std::string_view name);

    // Starts the next record of the plan: its day is read into `day`.
    void begin_record(RecordShape shape, double& day);
    // Appends `count` consecutive values starting at `first` to the record being planned.
    void add_values(double* first, int count);
    void add_value(double& x) { add_values(&x, 1); }

    // Reads the records of one date in the order planned (throws IoError at the end of the file
    // and on a field that does not convert).
    void read(RecordReader& reader) const {
        for (const Record& r : records_)
            reader.execute(unit_, *r.layout, r.items.data(), r.items.size(), true);
    }

    bool is_open() const { return unit_ != 0; }
    // The file is open and has records to read (a head concentration file whose only active
    // constituent has no record is open but never read).
    bool reads() const { return unit_ != 0 && !records_.empty(); }
    int unit() const { return unit_; }
    int record_count() const { return static_cast<int>(records_.size()); }  // records per date
    int value_count(int record) const;  // values of the record (1-based), the day not counted
    // The lines of the last record of a date: the line of its day and its continuation lines.
    int lines_of_last_record() const;

  private:
    struct Record {
        const Layout* layout = nullptr;
        std::vector<ReadItem> items;  // the day first, then the values
    };
    int unit_ = 0;
    std::vector<Record> records_;
};

// Interpolation in time between the record in effect (day `prev_day`) and the next record
// (day `next_day`): the weight of the record in effect at `jday`. Two records on the same day
// give 0, so the later record holds and nothing is divided by zero.
inline double series_weight(double prev_day, double next_day, double jday) {
    const double span = next_day - prev_day;
    return span != 0.0 ? (next_day - jday) / span : 0.0;
}

// The interpolated value for weight r: r x previous + (1 - r) x next.
inline double series_value(double r, double prev, double next) {
    return r * prev + (1.0 - r) * next;
}

// A direction in radians interpolated along the shorter arc: when the two records lie more than
// half a turn apart, a full turn is added to the smaller one first (so the result may exceed a
// full turn). `pi` is the run's circle constant.
inline double series_direction(double r, double prev, double next, double pi) {
    const double d = prev - next;
    if (d > pi || -d > pi) {
        if (prev < next)
            prev += 2.0 * pi;
        else
            next += 2.0 * pi;
    }
    return series_value(r, prev, next);
}

}  // namespace kx
