// Time advance: the new level becomes the old one, then the clock moves on.
#include "timeloop/time_advance.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/loop_hints.hpp"
#include "common/number_format.hpp"
#include "report/calendar.hpp"
#include "timeloop/state_check.hpp"
#include "timeloop/timestep_control.hpp"

namespace kx {

namespace {

constexpr double GROWTH_LIMIT = 1.1;  // a step grows by at most 10 % over the last unshortened one

// Day of the year after which the ice season begins, and before which it has ended.
constexpr int ICE_SEASON_START_DAY = 300;
constexpr int ICE_SEASON_END_DAY = 40;

// Water-surface elevation of segment I of branch jb whose water body has surface layer KT.
inline double surface_elevation(const Model& m, int KT, int I, int jb) {
    return m.LAYER_TOP_ELEVATION(KT, I) - m.Z(I) * m.BRANCH_SLOPE_COSINE(jb);
}

// The constituent levels of one column of N constituents together (layers KT to KB): the new
// level becomes the old one, the concentration is the new one held at the constituent's floor or
// above (a NaN is held there too), the external source starts again from zero. The pointers are
// the column of the first constituent in the four arrays; the n-th lies n * d further on in each.
// Returns the finiteness words of the new values ORed together. With `AtZero` every floor is 0.
template <int N, bool AtZero>
inline std::uint64_t commit_columns(const double* cn, double* co, double* cc, double* ce,
                                    std::ptrdiff_t d, int KT, int KB, const double (&floor)[N]) {
    std::uint64_t carried = 0;
    // Four distinct arrays, and the constituents' columns apart: the cells are independent.
    KX_IVDEP
    for (int K = KT; K <= KB; ++K) {
        for (int n = 0; n < N; ++n) {
            const std::ptrdiff_t k = K + n * d;
            const double x = cn[k];
            co[k] = x;
            if constexpr (AtZero)
                cc[k] = x > 0.0 ? x : 0.0;
            else
                cc[k] = x > floor[n] ? x : floor[n];
            ce[k] = 0.0;
            carried |= finite_word(x);
        }
    }
    return carried;
}

// commit_columns for the columns US-1 to DS+1 of the constituents of active list entries j to
// j+N-1, whose planes lie d apart in each of the four arrays; returns the finiteness words of all
// of them ORed together.
template <int N, bool AtZero>
std::uint64_t commit_constituents(Model& m, int j, std::ptrdiff_t d, int KT, int US, int DS) {
    const int JC = m.ACTIVE_CONST_LIST(j);
    const double* cn = column_ptr(m.CONSTITUENT_CONC_NEW, US - 1, JC);
    double* co = column_ptr(m.CONSTITUENT_CONC_OLD, US - 1, JC);
    double* cc = column_ptr(m.CONSTITUENT_CONC, US - 1, JC);
    double* ce = column_ptr(m.CONSTITUENT_EXT_SOURCE, US - 1, JC);
    const std::ptrdiff_t n_new = m.CONSTITUENT_CONC_NEW.extent(1);
    const std::ptrdiff_t n_old = m.CONSTITUENT_CONC_OLD.extent(1);
    const std::ptrdiff_t n_conc = m.CONSTITUENT_CONC.extent(1);
    const std::ptrdiff_t n_ext = m.CONSTITUENT_EXT_SOURCE.extent(1);
    double floor[N];
    for (int n = 0; n < N; ++n)
        floor[n] = m.ACTIVE_CONST_LIST(j + n) == m.ZOOPLANKTON_INDEX ? m.ZOO_MIN_CONC : 0.0;
    std::uint64_t carried = 0;
    for (int I = US - 1; I <= DS + 1; ++I, cn += n_new, co += n_old, cc += n_conc, ce += n_ext)
        carried |= commit_columns<N, AtZero>(cn, co, cc, ce, d, KT, m.SEGMENT_BOTTOM_LAYER(I), floor);
    return carried;
}

// Size of a plane (one constituent) of a constituent array.
inline std::ptrdiff_t plane_size(const Array<double, 3>& a) {
    return static_cast<std::ptrdiff_t>(a.extent(1)) * a.extent(2);
}

// Steps 6 to 11 for the current branch: surface arrays of its columns, head volumes, heat and
// mass of the step, and the constituent levels. Returns true when every new concentration that
// the commit reads (layers KT to KB of the columns US-1 to DS+1) is finite.
bool commit_branch(Model& m, int jw, int jb) {
    const int KT = m.KT(jw);
    const int US = m.BRANCH_UP_SEGMENT(jb);
    const int DS = m.BRANCH_DOWN_SEGMENT(jb);
    const double h_below = m.LAYER_THICKNESS(KT + 1, jw);  // nominal thickness of layer KT+1 [m]
    const double DLT = m.DLT;

    for (int I = US - 1; I <= DS + 1; ++I) {
        m.ELWS(I) = surface_elevation(m, KT, I, jb);
        m.SURFACE_LOWER_SPACING(I) = 0.5 * (m.SURFACE_THICKNESS_OLD(I) + h_below);
        m.SURFACE_FACE_THICKNESS(I) =
            I <= DS ? 0.5 * (m.SURFACE_THICKNESS_NEW(I) + m.SURFACE_THICKNESS_NEW(I + 1))
                    : m.SURFACE_THICKNESS_NEW(DS + 1);
    }

    // Heat sources: the temperature transport of the next step reads layers KT to KB of the
    // branch's segments and no other cell of HEAT_SOURCE; its terms are added into these from
    // zero. KT, the segments and their bottoms stay as they are until that transport.
    for (int I = US; I <= DS; ++I) {
        double* hs = column_ptr(m.HEAT_SOURCE, I);
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        for (int K = KT; K <= KB; ++K) hs[K] = 0.0;
    }

    const bool up_head = m.BRANCH_UP_INTERNAL_HEAD(jb) != 0;
    const bool dn_head = m.BRANCH_DN_INTERNAL_HEAD(jb) != 0;
    if (up_head) {
        for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(US - 1); ++K) {
            m.UP_HEAD_FLOW(K, jb) = m.UP_HEAD_FLUX_WORK(K, jb) * DLT;
            m.UP_HEAD_HEAT_STEP(K, jb) = m.UP_HEAD_HEAT_FLUX(K, jb) * DLT;
        }
    }
    if (dn_head) {
        for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(DS + 1); ++K) {
            m.DOWN_HEAD_FLOW(K, jb) = m.DOWN_HEAD_FLUX_WORK(K, jb) * DLT;
            m.DOWN_HEAD_HEAT_STEP(K, jb) = m.DOWN_HEAD_HEAT_FLUX(K, jb) * DLT;
        }
    }

    // Constituent levels of every column: the new level becomes the old one, the concentrations
    // that the kinetics and outputs read are the new ones held at zero or above (a NaN is held
    // as 0 too; zooplankton at its minimum), and the external sources start again from zero.
    // The same pass tells whether the new concentrations of the segments are all finite.
    const int n_active = m.ACTIVE_CONSTITUENT_COUNT;
    const int zoo = m.ZOOPLANKTON_INDEX;
    const double zoo_min = m.ZOO_MIN_CONC;
    bool zoo_done = false;
    std::uint64_t carried = 0;
    // Two constituents at a time share the loop over the layers where the four arrays have planes
    // of one size (they are allocated together).
    const std::ptrdiff_t plane = plane_size(m.CONSTITUENT_CONC_NEW);
    const bool pairs = plane_size(m.CONSTITUENT_CONC_OLD) == plane &&
                       plane_size(m.CONSTITUENT_CONC) == plane &&
                       plane_size(m.CONSTITUENT_EXT_SOURCE) == plane;
    for (int j = 1; j <= n_active;) {
        const int JC = m.ACTIVE_CONST_LIST(j);
        if (pairs && j < n_active) {
            const int JC2 = m.ACTIVE_CONST_LIST(j + 1);
            const bool with_zoo = JC == zoo || JC2 == zoo;
            const std::ptrdiff_t d = (JC2 - JC) * plane;
            zoo_done = zoo_done || with_zoo;
            carried |= with_zoo ? commit_constituents<2, false>(m, j, d, KT, US, DS)
                                : commit_constituents<2, true>(m, j, d, KT, US, DS);
            j += 2;
        } else {
            zoo_done = zoo_done || JC == zoo;
            carried |= JC == zoo ? commit_constituents<1, false>(m, j, 0, KT, US, DS)
                                 : commit_constituents<1, true>(m, j, 0, KT, US, DS);
            j += 1;
        }
    }
    if (!zoo_done) {
        for (int I = US - 1; I <= DS + 1; ++I) {
            const int KB = m.SEGMENT_BOTTOM_LAYER(I);
            const double* zn = column_ptr(m.CONSTITUENT_CONC_NEW, I, zoo);
            double* zc = column_ptr(m.CONSTITUENT_CONC, I, zoo);
            for (int K = KT; K <= KB; ++K) zc[K] = zn[K] > zoo_min ? zn[K] : zoo_min;
        }
    }

    if (up_head) {
        for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(US - 1); ++K)
            for (int j = 1; j <= n_active; ++j) {
                const int JC = m.ACTIVE_CONST_LIST(j);
                m.UP_HEAD_MASS_STEP(K, JC, jb) = m.UP_HEAD_MASS_FLUX(K, JC, jb) * DLT;
            }
    }
    if (dn_head) {
        for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(DS + 1); ++K)
            for (int j = 1; j <= n_active; ++j) {
                const int JC = m.ACTIVE_CONST_LIST(j);
                m.DOWN_HEAD_MASS_STEP(K, JC, jb) = m.DOWN_HEAD_MASS_FLUX(K, JC, jb) * DLT;
            }
    }
    return no_carry(carried);
}

}  // namespace

bool new_level_becomes_old(Model& m) {
    // Volume sources: every reader takes a cell down to its column's bottom layer only, and a
    // bottom moves down only in the layer adjustment, before this clear.
    zero_columns_down_to(m.CELL_VOLUME_SOURCE, m.SEGMENT_BOTTOM_LAYER);
    copy_whole(m.T2, m.TEMPERATURE);
    copy_whole(m.SURFACE_THICKNESS_NEW, m.SURFACE_THICKNESS_OLD);
    copy_whole(m.SURFACE_CELL_AREA_NEW, m.SURFACE_CELL_AREA_OLD);
    copy_whole(m.SURFACE_FACE_AREA_NEW, m.SURFACE_FACE_AREA_OLD);

    bool concentrations_finite = true;
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.CURRENT_WB = jw;
        m.CURRENT_SURFACE_LAYER = m.KT(jw);
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            m.CURRENT_BRANCH = jb;
            m.CURRENT_FIRST_SEGMENT = m.BRANCH_UP_SEGMENT(jb);
            m.CURRENT_LAST_SEGMENT = m.BRANCH_DOWN_SEGMENT(jb);
            concentrations_finite &= commit_branch(m, jw, jb);
        }
        const int B = m.WB_FIRST_BRANCH(jw);
        const int I = m.BRANCH_DOWN_SEGMENT(B);
        m.ELKT(jw) = surface_elevation(m, m.KT(jw), I, B);
    }
    // The saved copies, with the spacings and face thicknesses of every branch just set.
    save_step_start(m);
    return concentrations_finite;
}

void advance_clock(Model& m) {
    const int window = m.TIMESTEP_WINDOW_INDEX;      // window of the pass
    const double F = m.WINDOW_DLT_FRACTION(window);  // its safety fraction [-]

    m.ELAPSED_SECONDS += m.DLT;
    m.NIT += 1;
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) m.FLUX_SUM_TIME(jw) += m.DLT;
    m.JDAY = m.ELAPSED_SECONDS / SECONDS_PER_DAY;
    m.ELTMJD = m.JDAY - m.START_DAY;
    m.END_OF_RUN = m.JDAY >= m.END_DAY;

    // Candidate of the next step: the stable limit times the fraction, at least the minimum,
    // and at most 1.1 times the last step that was not cut to meet an input record.
    const double scaled = m.STABLE_DLT_LIMIT * F;
    const double Y = scaled > m.MIN_DLT ? scaled : m.MIN_DLT;  // a NaN limit gives the minimum
    const double grown = GROWTH_LIMIT * m.PREVIOUS_DLT;
    const double C = grown < Y ? grown : Y;

    m.DLTAV = (m.ELAPSED_SECONDS - m.START_DAY * SECONDS_PER_DAY) / m.NIT;
    if (C < m.MINDLT) {
        m.MINDLT = C;
        m.JDMIN = m.JDAY;
    }

    // The window moves on by one at most per step. The entries after the last window start at
    // END_DAY + 1; the index never reads past the table's last entry.
    const int next = m.TIMESTEP_WINDOW_INDEX + 1;
    if (next <= m.WINDOW_START_DAY.extent(1) && m.JDAY >= m.WINDOW_START_DAY(next))
        m.TIMESTEP_WINDOW_INDEX = next;
    const double max_dlt = m.WINDOW_MAX_DLT(m.TIMESTEP_WINDOW_INDEX);
    m.DLT = C < max_dlt ? C : max_dlt;
    m.STABLE_DLT_LIMIT = max_dlt / m.WINDOW_DLT_FRACTION(m.TIMESTEP_WINDOW_INDEX);

    // Whole days: the counter follows JDAY one day at a time, so that a step longer than a day
    // does not leave the day of the year behind for the rest of the run.
    while (static_cast<int>(m.JDAY) >= m.WHOLE_DAY_COUNT) {
        m.DAY_OF_YEAR += 1;
        m.WHOLE_DAY_COUNT += 1;
    }

    if (m.DAY_OF_YEAR > ICE_SEASON_START_DAY) m.ICE_SEASON_SWITCH = true;
    if (m.DAY_OF_YEAR < ICE_SEASON_END_DAY) m.ICE_SEASON_SWITCH = false;

    calendar_date(m);
    fmt::format_int(m.DAY_OF_MONTH_TEXT.data(), 3, m.DAY_OF_MONTH);

    if (m.CONSTITUENTS_ON) m.KINETICS_UPDATE_STEP = m.NIT % m.KINETICS_UPDATE_INTERVAL == 0;
}

bool time_advance(Model& m) {
    const bool concentrations_finite = new_level_becomes_old(m);
    advance_clock(m);
    return concentrations_finite;
}

}  // namespace kx
