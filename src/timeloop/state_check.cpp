// The check of the state after every accepted step.
#include "timeloop/state_check.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "output/run_end.hpp"

namespace kx {

namespace {

// True when the n values from x on are all finite.
inline bool all_finite(const double* x, int n) {
    std::uint64_t carried = 0;
    for (int k = 0; k < n; ++k) carried |= finite_word(x[k]);
    return no_carry(carried);
}

// True when every value that the check covers in branch jb (surface layer KT) is finite, the
// concentrations left out when `with_concentrations` is false: one pass over the branch with the
// column pointers stepped along it, no column told apart.
bool branch_finite(const Model& m, int jb, int KT, bool with_concentrations) {
    const int US = m.BRANCH_UP_SEGMENT(jb);
    const int DS = m.BRANCH_DOWN_SEGMENT(jb);
    if (DS < US) return true;
    std::uint64_t carried = 0;
    for (int I = US; I <= DS; ++I) carried |= finite_word(m.ELWS(I));
    const std::ptrdiff_t nu = m.HORIZONTAL_VELOCITY.extent(1);
    const std::ptrdiff_t nw = m.VERTICAL_VELOCITY.extent(1);
    const std::ptrdiff_t nt = m.TEMPERATURE.extent(1);
    const double* u = column_ptr(m.HORIZONTAL_VELOCITY, US);
    const double* w = column_ptr(m.VERTICAL_VELOCITY, US);
    const double* t = column_ptr(m.TEMPERATURE, US);
    for (int I = US; I <= DS; ++I, u += nu, w += nw, t += nt) {
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        for (int K = KT; K <= KB; ++K) carried |= finite_word(u[K]) | finite_word(w[K]) | finite_word(t[K]);
    }
    if (!with_concentrations) return no_carry(carried);
    const std::ptrdiff_t nc = m.CONSTITUENT_CONC_NEW.extent(1);
    for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
        const double* c = column_ptr(m.CONSTITUENT_CONC_NEW, US, m.ACTIVE_CONST_LIST(j));
        for (int I = US; I <= DS; ++I, c += nc) {
            const int KB = m.SEGMENT_BOTTOM_LAYER(I);
            for (int K = KT; K <= KB; ++K) carried |= finite_word(c[K]);
        }
    }
    return no_carry(carried);
}

// The first layer from KT of column I of `a` whose value is not finite, 0 when there is none.
template <typename A>
int first_bad_layer(const A& a, int KT, int KB, int I) {
    for (int K = KT; K <= KB; ++K)
        if (!std::isfinite(a(K, I))) return K;
    return 0;
}

// Segment I of branch jb holds a value that is not finite: finds the first quantity and layer and
// ends the run.
[[noreturn]] void report_column(Model& m, UnitTable& units, int jb, int KT, int I) {
    m.CURRENT_BRANCH = jb;
    m.CURRENT_SEGMENT = I;
    const int KB = m.SEGMENT_BOTTOM_LAYER(I);
    if (!std::isfinite(m.ELWS(I)))
        fatal_end_bad_state(m, units, "water surface elevation", I, KT, m.ELWS(I));
    if (const int K = first_bad_layer(m.HORIZONTAL_VELOCITY, KT, KB, I))
        fatal_end_bad_state(m, units, "horizontal velocity", I, K, m.HORIZONTAL_VELOCITY(K, I));
    if (const int K = first_bad_layer(m.VERTICAL_VELOCITY, KT, KB, I))
        fatal_end_bad_state(m, units, "vertical velocity", I, K, m.VERTICAL_VELOCITY(K, I));
    if (const int K = first_bad_layer(m.TEMPERATURE, KT, KB, I))
        fatal_end_bad_state(m, units, "temperature", I, K, m.TEMPERATURE(K, I));
    for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
        const int JC = m.ACTIVE_CONST_LIST(j);
        for (int K = KT; K <= KB; ++K) {
            const double c = m.CONSTITUENT_CONC_NEW(K, I, JC);
            if (std::isfinite(c)) continue;
            const std::string name = "concentration of " + std::string(m.CONSTITUENT_SHORT_NAME(JC).trimmed());
            fatal_end_bad_state(m, units, name.c_str(), I, K, c);
        }
    }
    // Not reached: the caller found a value that is not finite in this column.
    fatal_end_bad_state(m, units, "state", I, KT, std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

void check_state(Model& m, UnitTable& units, bool concentrations_finite) {
    const int n_active = m.ACTIVE_CONSTITUENT_COUNT;
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        const int KT = m.KT(jw);
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            if (branch_finite(m, jb, KT, !concentrations_finite)) continue;
            // A value is not finite: column by column, the first one ends the run.
            for (int I = m.BRANCH_UP_SEGMENT(jb); I <= m.BRANCH_DOWN_SEGMENT(jb); ++I) {
                const int KB = m.SEGMENT_BOTTOM_LAYER(I);
                bool ok = std::isfinite(m.ELWS(I));
                if (KB >= KT) {
                    const int n = KB - KT + 1;
                    ok &= all_finite(&m.HORIZONTAL_VELOCITY(KT, I), n);
                    ok &= all_finite(&m.VERTICAL_VELOCITY(KT, I), n);
                    ok &= all_finite(&m.TEMPERATURE(KT, I), n);
                    for (int j = 1; j <= n_active; ++j)
                        ok &= all_finite(&m.CONSTITUENT_CONC_NEW(KT, I, m.ACTIVE_CONST_LIST(j)), n);
                }
                if (!ok) report_column(m, units, jb, KT, I);
            }
        }
    }
    // The clock: a step that is not finite and above 0, or too short to move the elapsed time,
    // would step for ever without reaching the end day.
    if (!std::isfinite(m.JDAY)) fatal_end_bad_state(m, units, "day", 0, 0, m.JDAY);
    if (!(m.ELAPSED_SECONDS + m.DLT > m.ELAPSED_SECONDS))
        fatal_end_bad_state(m, units, "time step", 0, 0, m.DLT);
}

}  // namespace kx
