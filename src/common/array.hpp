// 1-based, column-major arrays of the model state and non-owning views onto their slabs.
//
// Every array of the state is indexed from 1 in every dimension with the first index running
// fastest, so that a cell array (layer, segment) keeps a column contiguous. Storage is zeroed on
// allocation and extents below 0 are taken as 0. Index checks are compiled in when
// KX_BOUNDS_CHECK is defined (Debug and test builds) and cost nothing otherwise.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace kx {

namespace detail {

[[noreturn]] inline void index_out_of_bounds(int dim, long index, long extent) {
    throw std::out_of_range("array index " + std::to_string(index) + " outside 1.." +
                            std::to_string(extent) + " in dimension " + std::to_string(dim));
}

// Offset of a 1-based multi-index in column-major storage with the given extents.
template <std::size_t R, typename... I>
inline std::ptrdiff_t offset(const std::array<int, R>& ext, I... idx) {
    static_assert(sizeof...(I) == R, "wrong number of indices");
    const int ids[R] = {static_cast<int>(idx)...};
    std::ptrdiff_t off = 0;
    std::ptrdiff_t stride = 1;
    for (std::size_t r = 0; r < R; ++r) {
#ifdef KX_BOUNDS_CHECK
        if (ids[r] < 1 || ids[r] > ext[r]) index_out_of_bounds(static_cast<int>(r) + 1, ids[r], ext[r]);
#endif
        off += static_cast<std::ptrdiff_t>(ids[r] - 1) * stride;
        stride *= ext[r];
    }
    return off;
}

template <std::size_t R>
inline std::size_t product(const std::array<int, R>& ext) {
    std::size_t n = 1;
    for (int e : ext) n *= static_cast<std::size_t>(e);
    return n;
}

}  // namespace detail

template <typename T, std::size_t R>
class View;

// Owning array of rank R. Allocation zeroes it; re-allocation discards the old contents.
template <typename T, std::size_t R>
class Array {
    static_assert(R >= 1, "rank must be at least 1");
    static_assert(!std::is_same_v<T, bool>, "logical arrays hold std::uint8_t");

public:
    Array() { ext_.fill(0); }

    template <typename... N>
    explicit Array(N... n) {
        allocate(n...);
    }

    // Sizes the array to the given extents (each max(0, n)) and zeroes every element.
    template <typename... N>
    void allocate(N... n) {
        static_assert(sizeof...(N) == R, "wrong number of extents");
        const long ns[R] = {static_cast<long>(n)...};
        // The element count must fit the offsets an index computes, else it would wrap around
        // to a small array that every index then leaves.
        constexpr std::size_t most = static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T);
        bool empty = false;
        for (std::size_t r = 0; r < R; ++r) {
            if (ns[r] > 0x7fffffffL) throw std::length_error("array extent too large");
            ext_[r] = ns[r] > 0 ? static_cast<int>(ns[r]) : 0;
            empty = empty || ext_[r] == 0;
        }
        std::size_t count = 1;
        for (std::size_t r = 0; r < R && !empty; ++r) {
            const auto e = static_cast<std::size_t>(ext_[r]);
            if (count > most / e) {
                ext_.fill(0);
                data_.clear();
                throw std::length_error("array extents too large: their product overflows");
            }
            count *= e;
        }
        data_.assign(detail::product(ext_), T{});
    }

    template <typename... I>
    T& operator()(I... i) {
        return data_[detail::offset(ext_, i...)];
    }
    template <typename... I>
    const T& operator()(I... i) const {
        return data_[detail::offset(ext_, i...)];
    }

    int extent(std::size_t dim) const { return ext_[dim - 1]; }  // dim is 1-based
    const std::array<int, R>& extents() const { return ext_; }
    std::size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    T* begin() { return data_.data(); }
    T* end() { return data_.data() + data_.size(); }
    const T* begin() const { return data_.data(); }
    const T* end() const { return data_.data() + data_.size(); }

    void fill(const T& v) { data_.assign(data_.size(), v); }

    View<T, R> view() { return View<T, R>(data(), ext_); }

    // Slab k of the last index, one rank lower (a plane of a cell-by-constituent array).
    View<T, R - 1> slab(int k)
        requires(R > 1)
    {
        return view().slab(k);
    }
    // Slabs first..last of the last index, re-based to 1 (a block of a constituent group).
    View<T, R> slabs(int first, int last) { return view().slabs(first, last); }

private:
    std::array<int, R> ext_;
    std::vector<T> data_;
};

// Non-owning view of rank R onto contiguous column-major storage. Bound once after the
// owning array is allocated; it must not outlive or precede that allocation.
template <typename T, std::size_t R>
class View {
public:
    View() { ext_.fill(0); }
    View(T* p, const std::array<int, R>& ext) : p_(p), ext_(ext) {}

    template <typename... I>
    T& operator()(I... i) const {
        return p_[detail::offset(ext_, i...)];
    }

    int extent(std::size_t dim) const { return ext_[dim - 1]; }
    const std::array<int, R>& extents() const { return ext_; }
    std::size_t size() const { return detail::product(ext_); }
    T* data() const { return p_; }
    T* begin() const { return p_; }
    T* end() const { return p_ + size(); }

    View<T, R - 1> slab(int k) const
        requires(R > 1)
    {
#ifdef KX_BOUNDS_CHECK
        if (k < 1 || k > ext_[R - 1]) detail::index_out_of_bounds(static_cast<int>(R), k, ext_[R - 1]);
#endif
        std::array<int, R - 1> sub;
        std::size_t n = 1;
        for (std::size_t r = 0; r + 1 < R; ++r) {
            sub[r] = ext_[r];
            n *= static_cast<std::size_t>(ext_[r]);
        }
        return View<T, R - 1>(p_ + static_cast<std::ptrdiff_t>(n) * (k - 1), sub);
    }

    View<T, R> slabs(int first, int last) const {
        std::array<int, R> sub = ext_;
        if (last < first) {
            sub[R - 1] = 0;
            return View<T, R>(p_, sub);
        }
#ifdef KX_BOUNDS_CHECK
        if (first < 1) detail::index_out_of_bounds(static_cast<int>(R), first, ext_[R - 1]);
        if (last > ext_[R - 1]) detail::index_out_of_bounds(static_cast<int>(R), last, ext_[R - 1]);
#endif
        std::size_t n = 1;
        for (std::size_t r = 0; r + 1 < R; ++r) n *= static_cast<std::size_t>(ext_[r]);
        sub[R - 1] = last - first + 1;
        return View<T, R>(p_ + static_cast<std::ptrdiff_t>(n) * (first - 1), sub);
    }

private:
    T* p_ = nullptr;
    std::array<int, R> ext_;
};

// Copies every element of `from` into `to`, which holds as many (arrays or views of one shape).
template <typename From, typename To>
void copy_whole(const From& from, To& to) {
    std::copy(from.begin(), from.end(), to.begin());
}

// Sets every element of an array or view to zero.
template <typename A>
void zero_whole(A& a) {
    std::fill(a.begin(), a.end(), 0);
}

// Sets layers 1..last(j) of every column j of a rank-2 array to zero, last(j) held within
// 0..extent(1): the clear of a cell array whose cells below the bottom layer of their column are
// never read, or never written.
template <typename A, typename L>
void zero_columns_down_to(A& a, const L& last) {
    const int rows = a.extent(1);
    for (int j = 1; j <= a.extent(2); ++j)
        std::fill_n(a.data() + static_cast<std::ptrdiff_t>(j - 1) * rows,
                    std::clamp(last(j), 0, rows), 0);
}

// zero_columns_down_to for two arrays in one pass over the columns, when they have one shape.
template <typename A, typename L>
void zero_columns_down_to(A& a, A& b, const L& last) {
    if (a.extents() != b.extents()) {
        zero_columns_down_to(a, last);
        zero_columns_down_to(b, last);
        return;
    }
    const int rows = a.extent(1);
    for (int j = 1; j <= a.extent(2); ++j) {
        const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(j - 1) * rows;
        const int n = std::clamp(last(j), 0, rows);
        std::fill_n(a.data() + start, n, 0);
        std::fill_n(b.data() + start, n, 0);
    }
}

// Column j of a rank-2 array or view, or column (j, k) of a rank-3 one, as a pointer indexed by
// the first index: column_ptr(a, j)[i] is a(i, j). The hot loops index the one pointer instead of
// recomputing the multi-index offset in every access; j and k are checked as any index, the
// first index is the caller's to keep within 1..extent(1).
template <typename A>
auto column_ptr(A& a, int j) {
#ifdef KX_BOUNDS_CHECK
    if (j < 1 || j > a.extent(2)) detail::index_out_of_bounds(2, j, a.extent(2));
#endif
    return a.data() + static_cast<std::ptrdiff_t>(j - 1) * a.extent(1) - 1;
}
template <typename A>
auto column_ptr(A& a, int j, int k) {
#ifdef KX_BOUNDS_CHECK
    if (j < 1 || j > a.extent(2)) detail::index_out_of_bounds(2, j, a.extent(2));
    if (k < 1 || k > a.extent(3)) detail::index_out_of_bounds(3, k, a.extent(3));
#endif
    return a.data() +
           (static_cast<std::ptrdiff_t>(k - 1) * a.extent(2) + (j - 1)) * a.extent(1) - 1;
}

}  // namespace kx
