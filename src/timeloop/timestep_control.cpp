// Time-step control: stability scan, acceptance test, rejection and restore.
#include "timeloop/timestep_control.hpp"

#include <algorithm>
#include <cmath>

#include "common/record_writer.hpp"
#include "output/run_end.hpp"
#include "structures/pipe_flow.hpp"

namespace kx {

namespace {

constexpr double CELERITY_DENSITY_SCALE =
    0.0005;  // scales g x depth x density difference to an internal-wave speed squared [m3 kg-1]
constexpr double NEGATIVE_PATH_LIMIT =
    0.5;  // stable limit after a negative thickness, as a share of DLT [-]
constexpr double REPORTED_REDUCTION = 0.1;  // the warning reports the step reduced by 90 % [-]

// Calls f(state, saved copy) for every array that a rejected step restores.
template <typename F>
void for_each_step_start_copy(Model& m, F&& f) {
    f(m.Z, m.SEGMENT_RESTART_REAL);
    f(m.HORIZONTAL_VELOCITY, m.SAVED_HORIZ_VELOCITY);
    f(m.VERTICAL_VELOCITY, m.SAVED_VERT_VELOCITY);
    f(m.VERTICAL_VISCOSITY, m.SAVED_HYDRO_FIELD_6);
    f(m.SEGMENT_SURFACE_LAYER, m.SEGMENT_RESTART_INT);
    f(m.SURFACE_CELL_AUX, m.SAVED_SURFACE_CELL_AUX);
    f(m.SURFACE_LOWER_SPACING, m.SAVED_SURF_LOWER_SPACING);
    f(m.SURFACE_FACE_THICKNESS, m.SAVED_SURF_FACE_THICK);
}

// A cell's stable step: keeps the smallest of the pass, with the cell that gave it.
inline void keep_if_limiting(Model& m, double S, double F, int K, int I) {
    if (S < m.STABLE_DLT_LIMIT) {
        m.STABLE_DLT_LIMIT = S;
        m.KLOC = K;
        m.ILOC = I;
        if (m.MINDLT > S * F) {
            m.KMIN = K;
            m.IMIN = I;
        }
    }
}

// The stable step of every cell of branch jb of water body jw (surface layer KT), segment by
// segment, the surface cell first. Returns true when the branch has a segment with a cell.
// `explicit_viscosity`: the viscous limit is on and the vertical viscosity is explicit.
template <bool explicit_viscosity>
bool scan_branch_cells(Model& m, int jw, int jb, int KT, double F) {
    const double g = GRAVITY;
    const double DLT = m.DLT;
    const bool viscous = m.DLT_VISCOUS_LIMIT(jw) != 0;
    const bool celerity = m.DLT_CELERITY_LIMIT(jw) != 0;
    const double horizontal_mixing =
        std::max(m.HORIZ_EDDY_VISCOSITY(jw), m.HORIZ_EDDY_DIFFUSIVITY(jw));
    const auto& U = m.HORIZONTAL_VELOCITY;
    const auto& W = m.VERTICAL_VELOCITY;
    const auto& AZ = m.VERTICAL_VISCOSITY;
    const auto& RHO = m.CELL_DENSITY;
    const double* thickness = column_ptr(m.LAYER_THICKNESS, jw);
    bool any_cell = false;

    for (int I = m.BRANCH_UP_SEGMENT(jb); I <= m.BRANCH_DOWN_SEGMENT(jb); ++I) {
        const int KB = m.SEGMENT_BOTTOM_LAYER(I);
        if (KB < KT) continue;  // a column without cells
        any_cell = true;
        const double dx = m.SEGMENT_LENGTH(I);
        const double D = viscous ? 2.0 * horizontal_mixing / (dx * dx) : 0.0;
        const double C = celerity
                             ? std::sqrt(std::fabs(RHO(KB, I) - RHO(KT, I)) * g *
                                         m.DEPTH_TO_LAYER_BOTTOM(KB, I) * CELERITY_DENSITY_SCALE)
                             : 0.0;

        // Column pointers of the cell arrays; a bottom face's |W| times its width is taken once and
        // serves the cells above and below it.
        const double* u_up = column_ptr(U, I - 1);
        const double* u = column_ptr(U, I);
        const double* w = column_ptr(W, I);
        const double* bottom_width = column_ptr(m.CELL_BOTTOM_WIDTH, I);
        const double* face_up = column_ptr(m.INTERFACE_AREA, I - 1);
        const double* face = column_ptr(m.INTERFACE_AREA, I);
        const double* source = column_ptr(m.CELL_VOLUME_SOURCE, I);
        const double* area = column_ptr(m.CELL_AREA, I);
        const double* az = column_ptr(AZ, I);

        // The surface cell.
        double w_above = std::fabs(w[KT]) * bottom_width[KT];  // through the cell's bottom face [m2 s-1]
        {
            double V = 0.0;
            if constexpr (explicit_viscosity) {
                const double h = m.SURFACE_THICKNESS_NEW(I);
                V = 2.0 * az[KT] / (h * h);
            }
            const double flux =
                0.5 *
                (std::fabs(u_up[KT]) * m.SURFACE_FACE_AREA_NEW(I - 1) +
                 std::fabs(u[KT]) * m.SURFACE_FACE_AREA_NEW(I) + w_above * dx +
                 std::fabs(m.SURFACE_CELL_AREA_OLD(I) - m.SURFACE_CELL_AREA_NEW(I)) * dx / DLT +
                 std::fabs(source[KT])) /
                m.SURFACE_CELL_AREA_NEW(I);
            const double S = 1.0 / ((flux + C) / dx + D + V + DENOMINATOR_GUARD);
            keep_if_limiting(m, S, F, KT, I);
        }
        // The cells below it.
        for (int K = KT + 1; K <= KB; ++K) {
            double V = 0.0;
            if constexpr (explicit_viscosity) {
                const double h = thickness[K];
                V = 2.0 * az[K] / (h * h);
            }
            const double w_below = std::fabs(w[K]) * bottom_width[K];
            const double flux = 0.5 *
                                (dx * (w_above + w_below) + std::fabs(u_up[K]) * face_up[K] +
                                 std::fabs(u[K]) * face[K] + std::fabs(source[K])) /
                                area[K];
            w_above = w_below;
            const double S = 1.0 / ((flux + C) / dx + D + V + DENOMINATOR_GUARD);
            keep_if_limiting(m, S, F, K, I);
        }
    }
    return any_cell;
}

// The limiting-cell counters after the cells of a branch. Before any cell has limited a step
// of the run there is no limiting cell to count.
void count_limiting_cell(Model& m, bool branch_has_cells) {
    if (m.KLOC < 1 || m.ILOC < 1) return;
    double& count = m.STEP_LIMIT_COUNT(m.KLOC, m.ILOC);
    count += 1.0;
    if (branch_has_cells && static_cast<int>(count) > m.MAX_LIMIT_COUNT) {
        m.KLIM = m.KLOC;
        m.ILIM = m.ILOC;
        m.MAX_LIMIT_COUNT = static_cast<int>(count);
    }
}

// A negative surface-layer thickness in segment I: the warning, the fatal end at the minimum
// step, or the warning of the reduction and a stable limit of half the step.
void negative_thickness(Model& m, UnitTable& units, int I) {
    m.CURRENT_SEGMENT = I;
    write(units, WARNING_FILE_UNIT, "(A,F0.3,A,I0,/,A,F0.3,A,F0.3,A,F0.3,A)",
          "Computational warning at Julian day = ", m.JDAY, " at segment ", I, "timestep = ", m.DLT,
          " water surface deviation [Z] = ", m.Z(I),
          " m  layer thickness = ", m.SURFACE_THICKNESS_NEW(I), " m");
    ++m.WARNING_COUNT;
    if (m.DLT <= m.MIN_DLT) fatal_end_unstable_surface(m, units);
    write(units, WARNING_FILE_UNIT, "(A,I0,/,A,F0.3,A,F0.3,A,I0)",
          "Negative surface layer thickness in segment ", I, "  time step reduced 90% to ",
          m.DLT * REPORTED_REDUCTION, " s on day ", m.JDAY, " at iteration ", m.NIT);
    m.KEEP_WARNINGS = true;
    m.STEP_LIMIT_COUNT(m.CURRENT_SURFACE_LAYER, I) += 1.0;
    m.STABLE_DLT_LIMIT = NEGATIVE_PATH_LIMIT * m.DLT;
}

// The first segment of the branch with a negative new surface thickness, or 0.
int first_negative_thickness(const Model& m, int jb) {
    for (int I = m.BRANCH_UP_SEGMENT(jb); I <= m.BRANCH_DOWN_SEGMENT(jb); ++I)
        if (m.SURFACE_THICKNESS_NEW(I) < 0.0) return I;
    return 0;
}

}  // namespace

void save_step_start(Model& m) {
    for_each_step_start_copy(m, [](const auto& state, auto& saved) { copy_whole(state, saved); });
}

void restore_saved_step(Model& m) {
    for_each_step_start_copy(m, [](auto& state, const auto& saved) { copy_whole(saved, state); });
    zero_whole(m.CELL_VOLUME_SOURCE);
    zero_whole(m.INTERNAL_SHEAR);
    m.PREVIOUS_DLT = m.DLT;
    for (int I = 1; I <= m.SEGMENT_COUNT; ++I)
        m.SURFACE_CELL_VOLUME(I) = m.SURFACE_CELL_AREA_OLD(I) * m.SEGMENT_LENGTH(I);
    const int window = m.TIMESTEP_WINDOW_INDEX;
    m.STABLE_DLT_LIMIT = m.WINDOW_MAX_DLT(window) / m.WINDOW_DLT_FRACTION(window);
    if (m.PIPES_PRESENT) restore_pipe_state(m);
}

StepVerdict time_step_control(Model& m, UnitTable& units) {
    const double F = m.WINDOW_DLT_FRACTION(m.TIMESTEP_WINDOW_INDEX);  // window of the pass

    bool negative = false;
    for (int jw = 1; jw <= m.WB_COUNT && !negative; ++jw) {
        m.CURRENT_WB = jw;
        const int KT = m.KT(jw);
        m.CURRENT_SURFACE_LAYER = KT;
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            m.CURRENT_BRANCH = jb;
            if (const int I = first_negative_thickness(m, jb); I != 0) {
                negative_thickness(m, units, I);
                negative = true;
                break;
            }
            const bool explicit_viscosity = m.DLT_VISCOUS_LIMIT(jw) != 0 && m.IMPLICIT_VERT_VISCOSITY(jw) == 0;
            const bool has_cells = explicit_viscosity ? scan_branch_cells<true>(m, jw, jb, KT, F)
                                                      : scan_branch_cells<false>(m, jw, jb, KT, F);
            if (m.LIMITING_DLT_OUTPUT(jw)) count_limiting_cell(m, has_cells);
        }
    }

    // Acceptance: a NaN limit leaves the comparison undecided and the step stands.
    if (!(m.STABLE_DLT_LIMIT < m.DLT) || m.DLT <= m.MIN_DLT) return StepVerdict::Accepted;

    m.DLT = m.STABLE_DLT_LIMIT * F;
    if (m.DLT <= m.MIN_DLT) {
        write(units, WARNING_FILE_UNIT, "(A,F0.3,/,A,F0.3,A)",
              "Computational warning at Julian day = ", m.JDAY, " timestep = ", m.DLT, " sec");
        ++m.WARNING_COUNT;
        m.KEEP_WARNINGS = true;
        m.DLT = m.MIN_DLT;
    }
    restore_saved_step(m);
    m.NV += 1;
    return StepVerdict::Rejected;
}

}  // namespace kx
