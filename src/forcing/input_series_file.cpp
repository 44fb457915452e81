// Opening an input series file and building its read plan.
#include "forcing/input_series_file.hpp"

#include <stdexcept>

namespace kx {

void InputSeriesFile::open(UnitTable& units, RecordReader& reader, int unit,
                           std::string_view name) {
    units.open(unit, name, FileStatus::Old);
    unit_ = unit;
    records_.clear();
    reader.read(unit, kSeriesHeaderLayout);
}

void InputSeriesFile::begin_record(RecordShape shape, double& day) {
    Record r;
    r.layout = &parse_layout(shape == RecordShape::OneLine ? kOneLineLayout : kWrappedLayout);
    // The day is item 0 of every record; add_values and value_count rely on that position.
    r.items.push_back(detail::make_read_item(day));
    records_.push_back(std::move(r));
}

void InputSeriesFile::add_values(double* first, int count) {
    if (records_.empty()) throw std::logic_error("input series record planned without a day");
    if (count <= 0) return;
    std::vector<ReadItem>& items = records_.back().items;
    // A run that continues the previous one is merged into it: one item per contiguous run.
    ReadItem& last = items.back();
    // The size test keeps values out of the day's item even when they follow it in memory. A run
    // of 3 at x and then 2 at x + 3 become one item of 5.
    if (items.size() > 1 && last.stride == static_cast<std::ptrdiff_t>(sizeof(double)) &&
        reinterpret_cast<double*>(last.first) + last.count == first) {
        last.count += count;
        return;
    }
    items.push_back(detail::make_read_item(Section<double>{first, count, 1}));
}

int InputSeriesFile::value_count(int record) const {
    const Record& r = records_.at(static_cast<std::size_t>(record - 1));
    int n = 0;
    for (std::size_t i = 1; i < r.items.size(); ++i) n += r.items[i].count;
    return n;
}

int InputSeriesFile::lines_of_last_record() const {
    if (records_.empty()) return 0;
    const Record& r = records_.back();
    const int n = value_count(record_count());
    // Layouts are compared by address, so this relies on parse_layout returning the same object
    // for the same text.
    const bool wrapped = r.layout == &parse_layout(kWrappedLayout);
    // The division rounds up: 20 values leave 11 after the first line, and 1 + 19 / 9 gives 3
    // lines.
    return wrapped && n > 9 ? 1 + (n - 9 + 8) / 9 : 1;
}

}  // namespace kx
