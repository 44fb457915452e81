// Plane addressing of the kinetics' hot loops: every layer x segment plane of the grid (a
// constituent, a flux, a process term, a rate multiplier) is taken once per entry as a base
// pointer and indexed with the column offset that all planes share, and the cells outside the
// active layers are cleared only when those layers move.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>

#include "common/array.hpp"
#include "common/loop_hints.hpp"

namespace kx {

// The hot loops address cell (K, I) of a layer x segment plane as p[c + K], with c = (I - 1) * L
// the column offset that every plane of the grid shares, and p = plane(a, L) taken once per entry.
template <typename A>
auto plane(A& a, int L) {
    if (a.extent(1) != L) throw std::logic_error("a kinetics plane has another layer count");
    return column_ptr(a, 1);
}
// Plane k of a rank-3 array or view (a group or a flux), addressed in the same way.
template <typename A>
auto plane(A& a, int k, int L) {
    if (a.extent(1) != L) throw std::logic_error("a kinetics plane has another layer count");
    return column_ptr(a, 1, k);
}
// The group planes of a rank-3 array or view: at(g)[c + K] is cell (K, I) of group g.
template <typename T>
struct GroupPlanes {
    T* first = nullptr;       // plane of group 1 (nullptr without groups)
    std::ptrdiff_t step = 0;  // elements from one group's plane to the next
    T* at(int g) const { return first + static_cast<std::ptrdiff_t>(g - 1) * step; }
};
template <typename A>
auto group_planes(A& a, int L) {
    GroupPlanes<std::remove_reference_t<decltype(*a.data())>> g;
    if (a.extent(3) == 0) return g;
    g.first = plane(a, 1, L);
    g.step = static_cast<std::ptrdiff_t>(a.extent(1)) * a.extent(2);
    return g;
}
inline std::ptrdiff_t column_offset(int I, int L) { return static_cast<std::ptrdiff_t>(I - 1) * L; }

// Sets the cells of column offset c of the given planes above layer KT and below layer KB to 0,
// as a clear of the whole column before the active layers are written would leave them. Only
// the entry writes its planes, and only in its active layers: where the surface and bottom
// layers are those of its last run (top, bottom), the cells outside are 0 already. Returns
// whether the entry has run on the column before (then a plane it keeps at 0 in its active
// layers is 0 in every cell).
inline bool clear_inactive(std::initializer_list<double*> planes, std::ptrdiff_t c, int KT, int KB, int L,
                           int& top, int& bottom) {
    const bool ran_before = top != 0;
    if (top == KT && bottom == KB) return ran_before;
    for (double* p : planes) {
        for (int K = 1; K < KT && K <= L; ++K) p[c + K] = 0.0;
        for (int K = KB + 1; K <= L; ++K) p[c + K] = 0.0;
    }
    top = KT;
    bottom = KB;
    return ran_before;
}

// Sums a term over the groups 1..groups into s[top..bottom], group by group: 0 + term(1, n) +
// term(2, n) + ..., in this order, as a sum cleared to 0 and added to; 0 without groups, which
// is there already when zero_kept (the entry has run on the column before). The terms read
// other planes than s: the loops run element-wise.
template <typename Term>
void group_sum(double* s, std::ptrdiff_t top, std::ptrdiff_t bottom, int groups, bool zero_kept, Term term) {
    if (groups < 1) {
        if (zero_kept) return;
        for (std::ptrdiff_t n = top; n <= bottom; ++n) s[n] = 0.0;
        return;
    }
    KX_IVDEP
    for (std::ptrdiff_t n = top; n <= bottom; ++n) s[n] = 0.0 + term(1, n);
    for (int g = 2; g <= groups; ++g) {
        KX_IVDEP
        for (std::ptrdiff_t n = top; n <= bottom; ++n) s[n] += term(g, n);
    }
}

// The same sum with the term of each group taken once per group: each(g, add) calls add(term)
// with the term of group g as a function of n, its group constants bound, so that each group's
// loop runs element-wise.
template <typename Each>
void group_sum_of(double* s, std::ptrdiff_t top, std::ptrdiff_t bottom, int groups, bool zero_kept, Each each) {
    if (groups < 1) {
        if (zero_kept) return;
        for (std::ptrdiff_t n = top; n <= bottom; ++n) s[n] = 0.0;
        return;
    }
    for (int g = 1; g <= groups; ++g) {
        each(g, [&](auto term) {
            if (g == 1) {
                KX_IVDEP
                for (std::ptrdiff_t n = top; n <= bottom; ++n) s[n] = 0.0 + term(n);
            } else {
                KX_IVDEP
                for (std::ptrdiff_t n = top; n <= bottom; ++n) s[n] += term(n);
            }
        });
    }
}

}  // namespace kx
