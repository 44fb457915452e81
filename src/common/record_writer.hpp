// Writing of fixed-column text records: one write of a list of items under a record layout.
//
// A write takes a layout ("(A8,I4,/,(8F10.2))") and a list of items: scalars (int, double, bool
// and std::uint8_t logicals, Text<N>, std::string, std::string_view, string literals), whole
// arrays and views (kx::Array, kx::View, in index order, first index fastest), the runs of
// elements that reads use as well (`section`, `column`, `row` of record_reader.hpp) and computed
// values (`elements`):
//
//     write(units, u, "(A8,I4,/,(8F10.2))", "TEMP    ", n, column(m.TEMPERATURE, I, KT, KB));
//     write(units, u, "(10I8)", section(segments, 1, n));
//     write(units, u, "(8F10.2)", elements(n, [&](int k) { return c(k) * mult; }));
//
// It formats each record in a reusable buffer and hands every complete record to a sink: a file
// unit, the console, or a vector of strings (tests, and text built in memory).
//
// Output meanings: Iw, I0, Fw.d, F0.d, Ew.d, Gw.d, Lw, A, Aw convert the next item; 'text' writes
// the literal; nX writes n blanks; Tn continues at column n (moving left overwrites, moving right
// pads with blanks); / ends the record; : stops the write when no items remain; r(...) repeats a
// group. A data descriptor that finds no item left stops the write, so the literals, X, T and /
// before it are still written, and a layout with no items writes its literals. When items remain
// at the end of the layout the record ends and the layout is taken again from its last group that
// stands directly inside the outer parentheses (with its repeat count), or from its start. The
// last record is always written, also by a write with no items.
//
// Writes to a file unit go through write(units, unit, layout, items...), to the console through
// write_console(layout, items...); both share one record buffer per thread.
//
// List-directed (free-format) output writes the items separated by blanks, each record starting
// with a blank; a record ends before an item that would pass the line length (80 by default).
//
// A descriptor that does not match its item (F for a text, A for a number) is a programming
// error and throws std::logic_error, as does a layout whose reverted part has no data descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/array.hpp"
#include "common/layout.hpp"
#include "common/record_reader.hpp"
#include "common/text.hpp"
#include "common/unit_table.hpp"

namespace kx {

// Receives the complete records of a write, in order. A record holds no line terminator.
class RecordSink {
  public:
    virtual ~RecordSink() = default;
    virtual void put_record(std::string_view record) = 0;
};

// Collects records in a vector of strings (tests, and text built in memory).
class VectorSink final : public RecordSink {
  public:
    explicit VectorSink(std::vector<std::string>& out) : out_(out) {}
    void put_record(std::string_view record) override { out_.emplace_back(record); }

  private:
    std::vector<std::string>& out_;
};

// Writes each record to a file unit of a UnitTable.
class UnitSink final : public RecordSink {
  public:
    UnitSink(UnitTable& units, int unit) : units_(units), unit_(unit) {}
    void put_record(std::string_view record) override { units_.write_record(unit_, record); }

  private:
    UnitTable& units_;
    int unit_;
};

// Writes each record as a line of standard output.
class ConsoleSink final : public RecordSink {
  public:
    void put_record(std::string_view record) override;
};

// One value of a write, as the formatting sees it.
struct OutValue {
    enum class Kind : std::uint8_t { Integer, Real, Logical, Text };
    Kind kind = Kind::Integer;
    std::int64_t i = 0;
    double x = 0.0;
    bool b = false;
    std::string_view s;
};

// n computed values: fn(k) for k = 1..n, where fn returns a scalar item type.
template <typename F>
struct Elements {
    int n;
    F fn;
};
template <typename F>
Elements<F> elements(int n, F fn) {
    return {n, std::move(fn)};
}

namespace detail {

// Holds a text that a computed item returned by value until the write has formatted it (each
// value is formatted before the next one is computed).
std::string& generated_text();

// Type-erased item of a write: `count` elements `stride` bytes apart, or a generator.
struct OutItem {
    enum class Kind : std::uint8_t {
        Int32,
        Int64,
        Double,
        Float,
        Bool,
        Logical8,
        Chars,
        StdString,
        CStr,
        Gen
    };
    Kind kind = Kind::Int32;
    const void* p = nullptr;
    std::ptrdiff_t stride = 0;
    std::size_t count = 1;
    std::size_t len = 0;  // Chars: characters per element
    OutValue (*gen)(const void* ctx, int k) = nullptr;
};

template <typename T>
struct ElementKind;
template <>
struct ElementKind<int> {
    static constexpr auto kind = OutItem::Kind::Int32;
};
template <>
struct ElementKind<long> {
    static constexpr auto kind = sizeof(long) == 8 ? OutItem::Kind::Int64 : OutItem::Kind::Int32;
};
template <>
struct ElementKind<long long> {
    static constexpr auto kind = OutItem::Kind::Int64;
};
template <>
struct ElementKind<double> {
    static constexpr auto kind = OutItem::Kind::Double;
};
template <>
struct ElementKind<float> {
    static constexpr auto kind = OutItem::Kind::Float;
};
template <>
struct ElementKind<bool> {
    static constexpr auto kind = OutItem::Kind::Bool;
};
template <>
struct ElementKind<std::uint8_t> {
    static constexpr auto kind = OutItem::Kind::Logical8;
};
template <>
struct ElementKind<std::string> {
    static constexpr auto kind = OutItem::Kind::StdString;
};

template <typename T>
inline constexpr bool is_text_v = false;
template <std::size_t N>
inline constexpr bool is_text_v<Text<N>> = true;

// An item of element type T, count elements from p.
template <typename T>
OutItem run_item(const T* p, std::size_t count) {
    OutItem it;
    it.p = p;
    it.count = count;
    it.stride = static_cast<std::ptrdiff_t>(sizeof(T));
    if constexpr (is_text_v<T>) {
        static_assert(std::is_standard_layout_v<T> && sizeof(T) == T::width());
        it.kind = OutItem::Kind::Chars;
        it.len = T::width();
    } else if constexpr (std::is_same_v<T, std::string_view>) {
        it.kind = OutItem::Kind::Gen;
        it.gen = [](const void* ctx, int k) {
            OutValue v;
            v.kind = OutValue::Kind::Text;
            v.s = static_cast<const std::string_view*>(ctx)[k - 1];
            return v;
        };
    } else {
        it.kind = ElementKind<T>::kind;
    }
    return it;
}

template <typename R>
OutValue scalar_value(const R& r) {
    OutValue v;
    if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, std::uint8_t>) {
        v.kind = OutValue::Kind::Logical;
        v.b = r != 0;
    } else if constexpr (std::is_integral_v<R>) {
        v.kind = OutValue::Kind::Integer;
        v.i = static_cast<std::int64_t>(r);
    } else if constexpr (std::is_floating_point_v<R>) {
        v.kind = OutValue::Kind::Real;
        v.x = static_cast<double>(r);
    } else {
        static_assert(std::is_convertible_v<const R&, std::string_view> || is_text_v<R>,
                      "unsupported item type");
        v.kind = OutValue::Kind::Text;
        if constexpr (is_text_v<R>)
            v.s = r.view();
        else
            v.s = std::string_view(r);
    }
    return v;
}

template <typename T>
OutItem make_item(const T& x) {
    if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>) {
        OutItem it;  // a string literal
        it.kind = OutItem::Kind::Chars;
        it.p = x;
        it.len = std::char_traits<char>::length(x);
        return it;
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        OutItem it;
        it.kind = OutItem::Kind::CStr;
        it.p = x;
        return it;
    } else {
        return run_item(&x, 1);
    }
}
template <typename T, std::size_t R>
OutItem make_item(const Array<T, R>& a) {
    return run_item(a.data(), a.size());
}
template <typename T, std::size_t R>
OutItem make_item(const View<T, R>& a) {
    return run_item(static_cast<const T*>(a.data()), a.size());
}
template <typename T>
OutItem make_item(const Section<T>& s) {
    using E = std::remove_const_t<T>;
    OutItem it = run_item(static_cast<const E*>(s.first),
                          s.count > 0 ? static_cast<std::size_t>(s.count) : 0);
    it.stride = s.stride * static_cast<std::ptrdiff_t>(sizeof(E));
    return it;
}
template <typename F>
OutItem make_item(const Elements<F>& e) {
    OutItem it;
    it.kind = OutItem::Kind::Gen;
    it.p = &e.fn;
    it.count = e.n > 0 ? static_cast<std::size_t>(e.n) : 0;
    it.gen = [](const void* ctx, int k) {
        const F& fn = *static_cast<const F*>(ctx);
        using R = decltype(fn(k));
        using V = std::remove_cvref_t<R>;
        if constexpr (!std::is_reference_v<R> && (is_text_v<V> || std::is_same_v<V, std::string>)) {
            // A text returned by value dies with the call: keep a copy until it is formatted.
            const V r = fn(k);
            std::string& copy = generated_text();
            if constexpr (is_text_v<V>)
                copy.assign(r.data(), V::width());
            else
                copy.assign(r);
            return scalar_value(std::string_view(copy));
        } else {
            return scalar_value(fn(k));
        }
    };
    return it;
}

// Walks the items element by element.
class ItemCursor {
  public:
    ItemCursor(const OutItem* items, std::size_t n) : items_(items), n_(n) { settle(); }
    bool has_next() const { return i_ < n_; }
    OutValue next();

  private:
    void settle() {
        while (i_ < n_ && k_ >= items_[i_].count) {
            ++i_;
            k_ = 0;
        }
    }
    const OutItem* items_;
    std::size_t n_;
    std::size_t i_ = 0;
    std::size_t k_ = 0;
};

// Executes one formatted write; `record` is the caller's reusable buffer.
void run_write(const Layout& layout, const OutItem* items, std::size_t n, std::string& record,
               RecordSink& sink);
// Executes one list-directed write.
void run_list_write(const OutItem* items, std::size_t n, std::size_t line_length,
                    std::string& record, RecordSink& sink);
// The same, with a record buffer shared by the writes of the thread.
void run_write_shared(const Layout& layout, const OutItem* items, std::size_t n, RecordSink& sink);
void run_list_write_shared(const OutItem* items, std::size_t n, RecordSink& sink);

template <typename... Items>
void write_to(RecordSink& sink, const Layout& layout, const Items&... items) {
    if constexpr (sizeof...(Items) == 0) {
        run_write_shared(layout, nullptr, 0, sink);
    } else {
        const OutItem list[] = {make_item(items)...};
        run_write_shared(layout, list, sizeof...(Items), sink);
    }
}
template <typename... Items>
void write_list_to(RecordSink& sink, const Items&... items) {
    if constexpr (sizeof...(Items) == 0) {
        run_list_write_shared(nullptr, 0, sink);
    } else {
        const OutItem list[] = {make_item(items)...};
        run_list_write_shared(list, sizeof...(Items), sink);
    }
}

}  // namespace detail

// Writes records to one sink, reusing its record buffer from write to write.
class RecordWriter {
  public:
    explicit RecordWriter(RecordSink& sink) : sink_(&sink) {}

    template <typename... Items>
    void write(std::string_view layout, const Items&... items) {
        write(parse_layout(layout), items...);
    }
    template <typename... Items>
    void write(const Layout& layout, const Items&... items) {
        if constexpr (sizeof...(Items) == 0) {
            detail::run_write(layout, nullptr, 0, record_, *sink_);
        } else {
            const detail::OutItem list[] = {detail::make_item(items)...};
            detail::run_write(layout, list, sizeof...(Items), record_, *sink_);
        }
    }

    // List-directed write of the items.
    template <typename... Items>
    void write_list(const Items&... items) {
        if constexpr (sizeof...(Items) == 0) {
            detail::run_list_write(nullptr, 0, line_length_, record_, *sink_);
        } else {
            const detail::OutItem list[] = {detail::make_item(items)...};
            detail::run_list_write(list, sizeof...(Items), line_length_, record_, *sink_);
        }
    }

    // Longest list-directed record before a break (a single item may be longer).
    void set_line_length(std::size_t n) { line_length_ = n; }

  private:
    RecordSink* sink_;
    std::string record_;
    std::size_t line_length_ = 80;
};

// One formatted write to a file unit: write(units, 21, "(A8,I4,/,(8F10.2))", name, n, section).
template <typename... Items>
void write(UnitTable& units, int unit, std::string_view layout, const Items&... items) {
    UnitSink sink(units, unit);
    detail::write_to(sink, parse_layout(layout), items...);
}
template <typename... Items>
void write(UnitTable& units, int unit, const Layout& layout, const Items&... items) {
    UnitSink sink(units, unit);
    detail::write_to(sink, layout, items...);
}

// One list-directed write to a file unit (records of at most 80 columns).
template <typename... Items>
void write_list(UnitTable& units, int unit, const Items&... items) {
    UnitSink sink(units, unit);
    detail::write_list_to(sink, items...);
}

// One formatted write to the console.
template <typename... Items>
void write_console(std::string_view layout, const Items&... items) {
    ConsoleSink sink;
    detail::write_to(sink, parse_layout(layout), items...);
}

}  // namespace kx
