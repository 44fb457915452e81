// ListReader: list-directed (free-format) reading of values from a unit of text records: the
// reading side of the list-directed writer of record_writer.hpp (the restart file).
//
// A read makes the next record current and fills its items in order, taking values separated by
// blanks, tabs, commas and record ends over as many records as the items need; whatever follows
// the last value it takes on its last record is left unread. Items are int, double and
// std::uint8_t logicals, scalars or whole arrays, views and `section`/`column`/`row` runs (in
// index order, first index fastest):
//
//     ListReader list(units);
//     list.read(11, m.NIT, m.NV, m.PROFILES_WRITTEN);
//
// Values: integers in decimal with an optional sign; reals in decimal or exponent form (E or D,
// either case), NaN, Inf and Infinity in any case, with an optional sign; logicals T or F in
// either case, optionally after a point and followed by any letters (".TRUE.", "F"). A value that
// does not convert throws IoError Conversion naming the unit, file, record, columns and value; a
// read that needs a record beyond the end of the file throws IoError EndOfFile, or, for
// `read_counted`, reports how many values it found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/array.hpp"
#include "common/record_reader.hpp"
#include "common/unit_table.hpp"

namespace kx {

// One item of a list read after type erasure: `count` elements `stride` bytes apart.
struct ListItem {
    enum Type : std::uint8_t { Int, Double, Logical };
    Type type = Int;
    char* first = nullptr;
    std::size_t count = 0;
    std::ptrdiff_t stride = 0;
};

// What a counted read found.
struct ListReadCount {
    std::size_t wanted = 0;         // values the items call for
    std::size_t values = 0;         // values taken into the items (less than wanted at the end of the file)
    std::size_t values_after = 0;   // values left unread on the last record the read took
    bool end_of_file = false;       // the file ended before every item was filled
    long first_record = 0;          // the first and last record the read took (0 when none)
    long last_record = 0;
};

namespace detail {

template <typename T>
constexpr ListItem::Type list_type() {
    if constexpr (std::is_same_v<T, int>)
        return ListItem::Int;
    else if constexpr (std::is_same_v<T, double>)
        return ListItem::Double;
    else {
        static_assert(std::is_same_v<T, std::uint8_t>, "list items are int, double or uint8_t logicals");
        return ListItem::Logical;
    }
}

template <typename T>
ListItem list_run(T* first, std::size_t count, std::ptrdiff_t stride) {
    ListItem it;
    it.type = list_type<T>();
    it.first = reinterpret_cast<char*>(first);
    it.count = first == nullptr ? 0 : count;
    it.stride = stride * static_cast<std::ptrdiff_t>(sizeof(T));
    return it;
}

inline ListItem make_list_item(int& x) { return list_run(&x, 1, 1); }
inline ListItem make_list_item(double& x) { return list_run(&x, 1, 1); }
inline ListItem make_list_item(std::uint8_t& x) { return list_run(&x, 1, 1); }
template <typename T, std::size_t R>
ListItem make_list_item(Array<T, R>& a) {
    return list_run(a.data(), a.size(), 1);
}
template <typename T, std::size_t R>
ListItem make_list_item(const View<T, R>& v) {
    return list_run(v.data(), v.size(), 1);
}
template <typename T>
ListItem make_list_item(const Section<T>& s) {
    return list_run(s.first, s.count > 0 ? static_cast<std::size_t>(s.count) : 0, s.stride);
}

}  // namespace detail

class ListReader {
  public:
    explicit ListReader(UnitTable& units) : units_(units) {}

    // One list-directed read; throws IoError at the end of the file or for a value that does
    // not convert.
    template <typename... Items>
    void read(int unit, Items&&... items) {
        const std::array<ListItem, sizeof...(Items)> list{detail::make_list_item(items)...};
        execute(unit, list.data(), list.size(), true);
    }

    // The same read, reporting instead of throwing at the end of the file, and counting the
    // values left on its last record, so that a caller can insist that a group of values fills
    // its records exactly. A value that does not convert still throws.
    template <typename... Items>
    ListReadCount read_counted(int unit, Items&&... items) {
        const std::array<ListItem, sizeof...(Items)> list{detail::make_list_item(items)...};
        return execute(unit, list.data(), list.size(), false);
    }

    // The read of an erased item list.
    ListReadCount execute(int unit, const ListItem* items, std::size_t n, bool throw_at_end);

  private:
    UnitTable& units_;
};

}  // namespace kx
