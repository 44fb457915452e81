// RecordReader: one read of a list of items from a unit of fixed-column records, driven by a
// record layout. Every input file of the run is read through it.
//
// A read makes the next record current, takes the descriptors in order (`/` next record, `nX`
// skip, `Tn` column, `:` stop when no items remain, data descriptors fill the next item and stop
// the read when none remains), reverts to the last group directly inside the outer parentheses
// on a new record while items remain, and discards the rest of its last record.
//
// Items are scalars (int, double, Text<N>, std::string whose current length is its width) or
// sections of kx::Array / kx::View, taken in index order (first index fastest):
//
//     reader.read(10, "(//8X,4I8)", m.WB_COUNT, m.BRANCH_COUNT, m.SEGMENT_COUNT, m.LAYER_COUNT);
//     reader.read(10, "(//(:8X,9F8.0))", section(m.DATES, 1, n));
//     reader.read(10, "(///(8X,A72))", m.TITLE);              // a whole array
//     reader.read(21, "(//(8X,9F8.0))", column(m.PROFILE, w, 1, m.LAYER_COUNT));
//
// Numeric fields: blanks are ignored wherever they stand; a field of only blanks, a sign or a
// point reads 0; without a written point the last d digits of an F field are the fraction; the
// exponent may be E, D (either case) or a bare signed integer; a comma ends the field early.
// A field that does not convert, and a read that needs a record beyond the end of the file,
// throw IoError naming the unit, file, record, columns and field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/array.hpp"
#include "common/layout.hpp"
#include "common/text.hpp"
#include "common/unit_table.hpp"

namespace kx {

// One item of a read list after type erasure: `count` elements of one kind, `stride` bytes apart.
struct ReadItem {
    enum Type : std::uint8_t { Int, Double, Chars };
    Type type = Int;
    char* first = nullptr;      // first element (for Chars: its first character)
    int count = 0;              // elements
    std::ptrdiff_t stride = 0;  // bytes from one element to the next
    int length = 0;             // Chars: characters of each element
};

// A run of array elements: count elements starting at `first`, `stride` elements apart.
template <typename T>
struct Section {
    T* first;
    int count;
    std::ptrdiff_t stride;
};

// Elements lo..hi of a 1-D array or view (none when hi < lo).
template <typename A>
auto section(A&& a, int lo, int hi) {
    using T = std::remove_reference_t<decltype(a(1))>;
    if (hi < lo) return Section<T>{nullptr, 0, 1};
    (void)a(hi);  // bounds of both ends, when checked
    return Section<T>{&a(lo), hi - lo + 1, 1};
}

// Elements lo..hi of column j of a 2-D array or view: a(lo..hi, j).
template <typename A>
auto column(A&& a, int j, int lo, int hi) {
    using T = std::remove_reference_t<decltype(a(1, 1))>;
    if (hi < lo) return Section<T>{nullptr, 0, 1};
    (void)a(hi, j);
    return Section<T>{&a(lo, j), hi - lo + 1, 1};
}

// Elements lo..hi of row i of a 2-D array or view: a(i, lo..hi).
template <typename A>
auto row(A&& a, int i, int lo, int hi) {
    using T = std::remove_reference_t<decltype(a(1, 1))>;
    if (hi < lo) return Section<T>{nullptr, 0, 1};
    (void)a(i, hi);
    return Section<T>{&a(i, lo), hi - lo + 1, a.extent(1)};
}

// Result of a read that reports instead of throwing (the positioning reads of a restart).
enum class ReadStatus {
    Ok,
    EndOfFile,        // the read needed a record beyond the end; the unit stays at the end
    ConversionError,  // a field did not convert; the items before it are filled, the rest not
};

namespace detail {

template <typename T>
constexpr ReadItem::Type read_type() {
    if constexpr (std::is_same_v<T, int>)
        return ReadItem::Int;
    else if constexpr (std::is_same_v<T, double>)
        return ReadItem::Double;
    else
        return ReadItem::Chars;
}

template <typename T>
struct is_text : std::false_type {};
template <std::size_t N>
struct is_text<Text<N>> : std::true_type {};

template <typename T>
constexpr bool readable_scalar =
    std::is_same_v<T, int> || std::is_same_v<T, double> || is_text<T>::value;

template <typename T>
ReadItem run_item(T* first, int count, std::ptrdiff_t stride) {
    static_assert(readable_scalar<T>, "read items are int, double or Text<N>");
    ReadItem it;
    it.type = read_type<T>();
    it.count = count;
    it.stride = stride * static_cast<std::ptrdiff_t>(sizeof(T));
    if (count == 0 || first == nullptr) {
        it.count = 0;
        return it;
    }
    if constexpr (is_text<T>::value) {
        it.first = first->data();
        it.length = static_cast<int>(T::width());
    } else {
        it.first = reinterpret_cast<char*>(first);
    }
    return it;
}

inline ReadItem make_read_item(int& x) {
    return run_item(&x, 1, 1);
}
inline ReadItem make_read_item(double& x) {
    return run_item(&x, 1, 1);
}
template <std::size_t N>
ReadItem make_read_item(Text<N>& x) {
    return run_item(&x, 1, 1);
}
inline ReadItem make_read_item(std::string& s) {
    ReadItem it;
    it.type = ReadItem::Chars;
    it.first = s.data();
    it.count = 1;
    it.length = static_cast<int>(s.size());
    return it;
}
template <typename T>
ReadItem make_read_item(const Section<T>& s) {
    return run_item(s.first, s.count, s.stride);
}
template <typename T, std::size_t R>
ReadItem make_read_item(Array<T, R>& a) {
    return run_item(a.data(), static_cast<int>(a.size()), 1);
}
template <typename T, std::size_t R>
ReadItem make_read_item(const View<T, R>& v) {
    return run_item(v.data(), static_cast<int>(v.size()), 1);
}

}  // namespace detail

// The value of one Fw.d field standing alone (the text of its columns), by the same rules as a
// read; false when it does not convert.
bool convert_real_field(std::string_view field, int decimals, double& out);

class RecordReader {
  public:
    explicit RecordReader(UnitTable& units) : units_(units) {}

    // One read; throws IoError on a conversion error or at the end of the file.
    template <typename... Items>
    void read(int unit, std::string_view layout, Items&&... items) {
        const std::array<ReadItem, sizeof...(Items)> list{detail::make_read_item(items)...};
        execute(unit, parse_layout(layout), list.data(), list.size(), true);
    }

    // The same read, reporting the end of the file and a field that does not convert as a
    // status. The record that held the bad field is consumed.
    template <typename... Items>
    ReadStatus try_read(int unit, std::string_view layout, Items&&... items) {
        const std::array<ReadItem, sizeof...(Items)> list{detail::make_read_item(items)...};
        return execute(unit, parse_layout(layout), list.data(), list.size(), false);
    }

    // The read of an erased item list (for callers that build the list themselves).
    ReadStatus execute(int unit, const Layout& layout, const ReadItem* items, std::size_t n,
                       bool throw_errors);

  private:
    UnitTable& units_;
    std::string digits_;  // the cleaned text of a real field, reused
};

}  // namespace kx
