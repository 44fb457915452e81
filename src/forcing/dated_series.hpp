// DatedSeries: one time-varying input file in use, with the day of the record in effect, the day
// of the next record, and the values the file fills.
//
// Every value the file fills is a triple: the current value that the model reads, the copy of
// the record in effect (kept where the value is interpolated in time), and the next-record copy
// that reading the file fills. When the run reaches the next record's day, the next copies
// become current and the following record is read; in between, the current values may be
// interpolated linearly in time between the record in effect and the next one.
//
// The read plan (what the file's records hold, see InputSeriesFile) and the list of values the
// file fills are built once, when the file is opened, so advancing and interpolating allocate
// nothing. Both point into arrays allocated before the file is opened, and the plan points into
// this object, so a DatedSeries stays where it was built.
#pragma once

#include <string_view>
#include <vector>

#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "forcing/input_series_file.hpp"

namespace kx {

// How a value follows the records between their days.
enum class SeriesInterpolation {
    Step,       // the record in effect holds until the next one
    Linear,     // linear in time between the record in effect and the next one
    Direction,  // linear, along the shorter arc between two directions in radians
};

class DatedSeries {
  public:
    DatedSeries() = default;
    DatedSeries(const DatedSeries&) = delete;
    DatedSeries& operator=(const DatedSeries&) = delete;

    // ---- Opening and planning ----
    // Opens the existing file `name` on `unit` and passes over its header lines.
    void open(UnitTable& units, RecordReader& reader, int unit, std::string_view name) {
        file_.open(units, reader, unit, name);
    }
    // Starts the next record of a date: its day is read into `next_day`.
    void begin_record(RecordShape shape) { file_.begin_record(shape, next_day); }
    // Appends `count` consecutive values to the record being planned; they are read into `next`.
    void read_values(double* next, int count) { file_.add_values(next, count); }
    // Adds `count` consecutive values that the file fills: the current values take the next
    // copies, and `prev` (may be null for a Step value) the copy of the record in effect.
    void fill(double* current, double* prev, const double* next, int count,
              SeriesInterpolation how);
    // Both of the above: values read into `next` that fill `current`.
    void read_and_fill(double* current, double* prev, double* next, int count,
                       SeriesInterpolation how) {
        read_values(next, count);
        fill(current, prev, next, count, how);
    }
    // Every read of a record multiplies the next copy `value` by `factor` afterwards.
    void scale_after_read(double* value, double factor) {
        scaled_ = value;
        scale_ = factor;
    }

    // ---- Reading ----
    // Reads the first record; its day is also the day of the record in effect.
    void read_first(RecordReader& reader) {
        if (!reads()) return;
        read(reader);
        prev_day = next_day;
    }
    // Reads the record after the one in effect into the next copies.
    void read_next(RecordReader& reader) {
        if (reads()) read(reader);
    }
    // For as long as the next record's day is at or before `jday` (a day that is not a number
    // ends the loop): the next record becomes the record in effect, its values current, then
    // `then()` runs and the following record is read.
    template <typename Then>
    void advance(RecordReader& reader, double jday, Then&& then) {
        if (!reads()) return;
        while (next_day <= jday) {
            prev_day = next_day;
            make_next_current();
            then();
            read(reader);
        }
    }
    void advance(RecordReader& reader, double jday) {
        advance(reader, jday, [] {});
    }
    // The current values of every Linear and Direction value at `jday`.
    void interpolate(double jday) const;

    bool is_open() const { return file_.is_open(); }
    bool reads() const { return file_.reads(); }
    const InputSeriesFile& file() const { return file_; }

    double prev_day = 0.0;  // day of the record in effect [day]
    double next_day = 0.0;  // day of the next record [day]

  private:
    struct Values {
        double* current;
        double* prev;
        const double* next;
        int count;
        SeriesInterpolation how;
    };

    void read(RecordReader& reader) {
        file_.read(reader);
        if (scaled_) *scaled_ *= scale_;
    }
    void make_next_current();

    InputSeriesFile file_;
    std::vector<Values> values_;
    double* scaled_ = nullptr;
    double scale_ = 1.0;
};

// The files of one kind, one per item (water body, tributary or branch), indexed 1..n.
class DatedSeriesList {
  public:
    void resize(int n) {
        list_ = std::vector<DatedSeries>(static_cast<std::size_t>(n > 0 ? n : 0));
    }
    DatedSeries& operator()(int i) { return list_[static_cast<std::size_t>(i - 1)]; }
    const DatedSeries& operator()(int i) const { return list_[static_cast<std::size_t>(i - 1)]; }
    int size() const { return static_cast<int>(list_.size()); }

  private:
    std::vector<DatedSeries> list_;
};

}  // namespace kx
