// Layer test and layer addition of a water body, with the segments that become active again at
// the head of a branch.
#include "grid/layer_addition.hpp"

#include <algorithm>

#include "common/record_writer.hpp"
#include "forcing/shading.hpp"
#include "grid/head_segments.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "state/constants.hpp"
#include "structures/water_density.hpp"

namespace kx {
namespace {

// Eddy viscosity given to a face of the new top layer [m2 s-1].
constexpr double NEW_FACE_VISCOSITY = 1.4e-6;
// Epiphyton concentration of every cell of a segment that becomes active again [g m-3].
constexpr double ADDED_SEGMENT_EPIPHYTON = 0.01;
// Deviation that starts every scan of the lowest water surface [m].
constexpr double DEVIATION_SCAN_START = -1000.0;

// x floored at 0; NaN gives 0.
inline double floored(double x) {
    return x > 0.0 ? x : 0.0;
}

// Depth of the bottom and middle of every layer of segment I below its water surface, from the
// surface-layer thickness of the segment.
void set_depth_profile(Model& m, int I, int KT, int JW) {
    auto H = [&](int K) { return m.LAYER_THICKNESS(K, JW); };
    const double th = m.SURFACE_THICKNESS_NEW(I);
    m.DEPTH_TO_LAYER_BOTTOM(KT, I) = th;
    m.DEPTH_TO_LAYER_MIDDLE(KT, I) = th / 2.0;
    m.DEPTH_TO_LAYER_BOTTOM(KT + 1, I) = th + H(KT + 1);
    m.DEPTH_TO_LAYER_MIDDLE(KT + 1, I) = th + H(KT + 1) / 2.0;
    for (int K = KT + 2; K <= m.LAYER_COUNT; ++K) {
        m.DEPTH_TO_LAYER_BOTTOM(K, I) = m.DEPTH_TO_LAYER_BOTTOM(K - 1, I) + H(K);
        m.DEPTH_TO_LAYER_MIDDLE(K, I) = m.DEPTH_TO_LAYER_MIDDLE(K - 1, I) + (H(K - 1) + H(K)) / 2.0;
    }
}

// Shares the old surface layer's entry of one head array between the new surface layer KT and
// the layer below, by the face areas f (new surface face) and e (full face below).
inline void split_head_entry(double& top, double& below, double f, double e) {
    const double old = below;
    top = old * f / (e + f);
    below = old * e / (e + f);
}

// Splits the old surface cell of every segment FS-1..LS+1 into the new surface cell KT and the
// full cell KT+1 below it.
void split_surface_cells(Model& m, int JW, int KT, int FS, int LS) {
    auto H = [&](int K) { return m.LAYER_THICKNESS(K, JW); };
    const int JC_COUNT = m.ACTIVE_CONSTITUENT_COUNT;
    for (int I = FS - 1; I <= LS + 1; ++I) {
        m.Z(I) += H(KT);
        const double h = H(KT) - m.Z(I);  // thickness of the new surface cell [m]
        m.SURFACE_THICKNESS_NEW(I) = h;
        set_depth_profile(m, I, KT, JW);

        m.SURFACE_CELL_AREA_NEW(I) -= m.CELL_AREA(KT + 1, I);
        m.SURFACE_CELL_VOLUME(I) = m.SURFACE_CELL_AREA_NEW(I) * m.SEGMENT_LENGTH(I);
        m.SURFACE_CELL_AUX(I) = m.SURFACE_CELL_AREA_NEW(I) / h;

        m.T2(KT, I) = m.T2(KT + 1, I);
        for (int j = 1; j <= JC_COUNT; ++j) {
            const int JC = m.ACTIVE_CONST_LIST(j);
            m.CONSTITUENT_CONC_NEW(KT, I, JC) = m.CONSTITUENT_CONC_NEW(KT + 1, I, JC);
            m.CONSTITUENT_KIN_RATE(KT, I, JC) = m.CONSTITUENT_KIN_RATE(KT + 1, I, JC);
        }
        m.CELL_DENSITY(KT, I) =
            water_density(m, m.T2(KT, I), floored(m.DISSOLVED_SOLIDS_CONC(KT, I)),
                          floored(m.TOTAL_SUSPENDED_SOLIDS(KT, I)));

        // The old surface cell's epiphyton is shared between the two cells in proportion to
        // their colonised perimeters (side walls plus the exposed part of the width).
        const double Bs = m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I);
        const double B1 = m.CELL_WIDTH(KT + 1, I);
        const double B2 = m.CELL_WIDTH(KT + 2, I);
        const double H1 = H(KT + 1);
        const double A0 = m.SURFACE_CELL_AREA_NEW(I);
        const double A1 = m.CELL_AREA(KT + 1, I);
        const bool above_bottom = KT + 1 != m.SEGMENT_BOTTOM_LAYER(I);
        const double P0 = Bs - B1 + 2.0 * h;  // colonised perimeter of the new surface cell [m]
        const double P1 =
            above_bottom ? B1 - B2 + 2.0 * H1 : B1 + 2.0 * H1;  // of the cell below [m]
        const double F =
            above_bottom ? P0 / (Bs - B2 + 2.0 * (H1 + h)) : P0 / (Bs + 2.0 * (H1 + h));
        for (int g = 1; g <= m.EPIPHYTON_GROUP_COUNT; ++g) {
            const double E = m.EPI_CONCENTRATION(KT + 1, I, g);
            m.EPI_BIOMASS(KT, I, g) = (A0 + A1) * F * E / P0;
            m.EPI_BIOMASS(KT + 1, I, g) = (A0 + A1) * (1.0 - F) * E / P1;
            m.EPI_CONCENTRATION(KT, I, g) = P0 * m.EPI_BIOMASS(KT, I, g) / A0;
            m.EPI_CONCENTRATION(KT + 1, I, g) = P1 * m.EPI_BIOMASS(KT + 1, I, g) / A1;
        }
    }
}

// Faces, velocities, head-boundary fluxes and eddy coefficients of the new top layer of branch JB.
void set_new_layer_flow(Model& m, int JW, int JB, int KT, int FS, int LS) {
    for (int I = FS - 1; I <= LS; ++I) {
        m.SURFACE_FACE_AREA_NEW(I) =
            (m.SURFACE_CELL_AREA_NEW(I) + m.SURFACE_CELL_AREA_NEW(I + 1)) / 2.0;
        m.HORIZONTAL_VELOCITY(KT, I) = m.HORIZONTAL_VELOCITY(KT + 1, I);
    }

    // Vertical velocity at the bottom of the new surface cell from the continuity of the full
    // cell below; that cell keeps its share of the old surface cell's volume source by area.
    for (int I = FS; I <= LS; ++I) {
        if (m.SEGMENT_ONE_LAYER(I)) {
            m.VERTICAL_VELOCITY(KT, I) = 0.0;
            continue;
        }
        const double A1 = m.CELL_AREA(KT + 1, I);
        // Flow out of the cell below through its side faces, less its share of the source [m3 s-1].
        const double net_outflow =
            m.INTERFACE_AREA(KT + 1, I) * m.HORIZONTAL_VELOCITY(KT + 1, I) -
            m.INTERFACE_AREA(KT + 1, I - 1) * m.HORIZONTAL_VELOCITY(KT + 1, I - 1) -
            A1 * m.CELL_VOLUME_SOURCE(KT + 1, I) / (A1 + m.SURFACE_CELL_AREA_NEW(I));
        m.VERTICAL_VELOCITY(KT, I) =
            (m.VERTICAL_VELOCITY(KT + 1, I) * m.CELL_BOTTOM_WIDTH(KT + 1, I) +
             net_outflow / m.SEGMENT_LENGTH(I)) /
            m.CELL_BOTTOM_WIDTH(KT, I);
    }

    // Per-layer fluxes of a head boundary: shared by the face areas of the two layers.
    const int JC_COUNT = m.ACTIVE_CONSTITUENT_COUNT;
    if (m.BRANCH_UP_HEAD_BC(JB)) {
        const double f = m.SURFACE_FACE_AREA_NEW(FS - 1);
        const double e = m.INTERFACE_AREA(KT + 1, FS - 1);
        split_head_entry(m.UP_HEAD_FLUX_WORK(KT, JB), m.UP_HEAD_FLUX_WORK(KT + 1, JB), f, e);
        split_head_entry(m.UP_HEAD_HEAT_FLUX(KT, JB), m.UP_HEAD_HEAT_FLUX(KT + 1, JB), f, e);
        for (int j = 1; j <= JC_COUNT; ++j) {
            const int JC = m.ACTIVE_CONST_LIST(j);
            split_head_entry(m.UP_HEAD_MASS_FLUX(KT, JC, JB), m.UP_HEAD_MASS_FLUX(KT + 1, JC, JB),
                             f, e);
        }
    }
    if (m.BRANCH_DN_HEAD_BC(JB)) {
        const double f = m.SURFACE_FACE_AREA_NEW(LS);
        const double e = m.INTERFACE_AREA(KT + 1, LS);
        split_head_entry(m.DOWN_HEAD_FLUX_WORK(KT, JB), m.DOWN_HEAD_FLUX_WORK(KT + 1, JB), f, e);
        split_head_entry(m.DOWN_HEAD_HEAT_FLUX(KT, JB), m.DOWN_HEAD_HEAT_FLUX(KT + 1, JB), f, e);
        for (int j = 1; j <= JC_COUNT; ++j) {
            const int JC = m.ACTIVE_CONST_LIST(j);
            split_head_entry(m.DOWN_HEAD_MASS_FLUX(KT, JC, JB),
                             m.DOWN_HEAD_MASS_FLUX(KT + 1, JC, JB), f, e);
        }
    }

    for (int I = FS; I <= LS - 1; ++I)
        m.HORIZ_DIFFUSIVITY(KT, I) =
            m.INTERNAL_WEIR_CELL(KT, I) ? 0.0 : m.HORIZ_EDDY_DIFFUSIVITY(JW);

    // The end faces get a viscosity only at a head boundary.
    const int first = m.BRANCH_UP_HEAD_BC(JB) ? FS - 1 : FS;
    const int last = m.BRANCH_DN_HEAD_BC(JB) ? LS : LS - 1;
    for (int I = first; I <= last; ++I) {
        const double v = m.INTERNAL_WEIR_CELL(KT, I) ? 0.0 : NEW_FACE_VISCOSITY;
        m.VERTICAL_VISCOSITY(KT, I) = v;
        m.SAVED_HYDRO_FIELD_6(KT, I) = v;
    }
}

// Makes segments C..FS-1 at the head of branch JB active again (C < FS), with the new upstream
// boundary segment C-1.
void add_head_segments(Model& m, UnitTable& units, int JW, int JB, int KT, int C, int FS) {
    auto H = [&](int K) { return m.LAYER_THICKNESS(K, JW); };
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& EL = m.LAYER_TOP_ELEVATION;
    const double c = m.BRANCH_SLOPE_COSINE(JB);
    const int JC_COUNT = m.ACTIVE_CONSTITUENT_COUNT;

    if (m.SNAPSHOT_ON(JW))
        write(units, m.SNAPSHOT_UNIT(JW), "(/,17X,' Add segments ',I0,' through ',I0)", C, FS - 1);

    // Surface cells of the new segments and the new boundary segment, at the surface of FS.
    const int KW = m.SEGMENT_SURFACE_LAYER(FS);
    const double ZFS = m.Z(FS);
    for (int I = C - 1; I <= FS - 1; ++I) {
        m.Z(I) = ZFS;
        m.SEGMENT_SURFACE_LAYER(I) = KW;
        const double th = H(KT) - ZFS;  // surface-layer thickness [m]
        m.SURFACE_THICKNESS_NEW(I) = th;
        double a;  // surface-cell area [m2]
        if (KW >= KB(I))
            a = th * m.CELL_WIDTH(KT, I);
        else
            a = (EL(KT, I) - ZFS * c - EL(KW + 1, I)) * m.CELL_WIDTH(KW, I) / c;
        for (int K = KW + 1; K <= KT; ++K) a += m.CELL_AREA(K, I);
        m.SURFACE_CELL_AREA_NEW(I) = a;
        m.SURFACE_CELL_AUX(I) = a / th;
        set_depth_profile(m, I, KT, JW);
    }
    for (int I = C - 1; I <= FS - 1; ++I)
        m.SURFACE_FACE_AREA_NEW(I) =
            (m.SURFACE_CELL_AREA_NEW(I) + m.SURFACE_CELL_AREA_NEW(I + 1)) / 2.0;

    // The state of the new segments is that of FS; their heat and mass enter the balances.
    for (int I = C; I <= FS - 1; ++I) {
        m.SEGMENT_ICE_COVERED(I) = m.SEGMENT_ICE_COVERED(FS);
        m.ICETH(I) = m.ICETH(FS);
        if (m.SEGMENT_DYNAMIC_SHADE(I)) {
            m.CURRENT_SEGMENT = I;
            segment_shading(m);
        }
        const double DLX = m.SEGMENT_LENGTH(I);
        for (int K = KT; K <= KB(I); ++K) {
            const double A = K == KT ? m.SURFACE_CELL_AREA_NEW(I) : m.CELL_AREA(K, I);
            // A face has no flow and no diffusion below the shallower of its two columns.
            const bool open_face = K <= m.INTERFACE_BOTTOM_LAYER(I);
            m.HORIZ_DIFFUSIVITY(K, I) =
                m.INTERNAL_WEIR_CELL(K, I) || !open_face ? 0.0 : m.HORIZ_EDDY_DIFFUSIVITY(JW);
            m.T2(K, I) = m.T2(K, FS);
            m.TEMPERATURE(K, I) = m.T2(K, FS);
            const double u = open_face ? m.HORIZONTAL_VELOCITY(K, FS) : 0.0;
            m.HORIZONTAL_VELOCITY(K, I) = u;
            m.SAVED_HORIZ_VELOCITY(K, I) = u;
            for (int j = 1; j <= JC_COUNT; ++j) {
                const int JC = m.ACTIVE_CONST_LIST(j);
                const double conc = m.CONSTITUENT_CONC_NEW(K, FS, JC);
                m.CONSTITUENT_CONC_NEW(K, I, JC) = conc;
                m.CONSTITUENT_CONC(K, I, JC) = conc;
                m.CMBRT(JC, JB) += A * DLX * conc;
            }
            for (int g = 1; g <= m.EPIPHYTON_SLOT_COUNT; ++g)
                m.EPI_CONCENTRATION(K, I, g) = ADDED_SEGMENT_EPIPHYTON;
            m.BRANCH_HEAT_CONTENT(JB) += A * DLX * m.T2(K, FS);
        }
        for (int K = KT; K <= KB(I) - 1; ++K) {
            const double v = m.INTERNAL_WEIR_CELL(K, I) ? 0.0 : m.VERTICAL_VISCOSITY(K, FS);
            m.VERTICAL_VISCOSITY(K, I) = v;
            m.SAVED_HYDRO_FIELD_6(K, I) = v;
        }
    }

    // The old boundary face is now an interior face: no flow below the new first segment's bottom.
    for (int K = KB(C); K <= KB(FS); ++K) {
        m.HORIZONTAL_VELOCITY(K, FS - 1) = 0.0;
        m.SAVED_HORIZ_VELOCITY(K, FS - 1) = 0.0;
        m.HORIZ_TRANSPORT_FLUX(K, FS) = 0.0;
    }

    m.BRANCH_UP_SEGMENT(JB) = C;
    m.CURRENT_FIRST_SEGMENT = C;

    set_upstream_boundary_bottom(m, JW, JB, C);

    if (m.BRANCH_UP_HEAD_BC(JB)) {
        for (int K = KT; K <= KB(C - 1) - 1; ++K) {
            m.VERTICAL_VISCOSITY(K, C - 1) = NEW_FACE_VISCOSITY;
            m.SAVED_HYDRO_FIELD_6(K, C - 1) = NEW_FACE_VISCOSITY;
        }
    }
}

// Raises bottoms lowered by a subtraction (sloping branch) and finds the candidate first segment
// of branch JB: one past the last segment that holds fewer than BRANCH_MIN_LAYERS active layers,
// or the branch's first segment when none does.
int raise_bottoms_and_find_first(Model& m, UnitTable& units, int JB, int KT, int GS, int LS) {
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const int min_layers = m.BRANCH_MIN_LAYERS(JB);
    int C = GS;
    if (m.BRANCH_SLOPE(JB) != 0.0) {
        for (int I = GS - 1; I <= LS + 1; ++I) {
            if (KB(I) > m.SEGMENT_START_BOTTOM(I)) {
                // The bottom cell leaves the column of an active segment with its heat and mass;
                // the new bottom face carries no flow.
                const int K = KB(I);
                if (m.BRANCH_UP_SEGMENT(JB) <= I && I <= LS)
                    take_cell_out_of_balances(m, JB, K, I, m.CELL_VOLUME(K, I));
                m.HORIZ_DIFFUSIVITY(K, I) = 0.0;
                KB(I) -= 1;
                // No flow is left through the faces of the cell that left the column, nor
                // through its new bottom face.
                for (int F = std::max(I - 1, GS - 1); F <= std::min(I, LS); ++F) {
                    m.HORIZONTAL_VELOCITY(K, F) = 0.0;
                    m.SAVED_HORIZ_VELOCITY(K, F) = 0.0;
                    m.HORIZ_TRANSPORT_FLUX(K, F) = 0.0;
                }
                m.VERTICAL_VELOCITY(KB(I), I) = 0.0;
                if (I != LS + 1) m.INTERFACE_BOTTOM_LAYER(I) = std::min(KB(I), KB(I + 1));
                if (I != GS - 1) m.INTERFACE_BOTTOM_LAYER(I - 1) = std::min(KB(I - 1), KB(I));
                write(units, WARNING_FILE_UNIT,
                      "('Raising bottom layer at segment ',I8,' on iteration ',I8,' at Julian day "
                      "',F0.3)",
                      I, m.NIT, m.JDAY);
                ++m.WARNING_COUNT;
            }
            if (KB(I) - KT < min_layers - 1) C = I + 1;
        }
    } else {
        for (int I = GS; I <= LS; ++I)
            if (KB(I) - KT < min_layers - 1) C = I + 1;
    }
    return C;
}

// Temperature multipliers and process rates of branch JB over segments FS..LS, so that the cells
// of the new top layer have rates for the rest of the step.
void refresh_kinetic_rates(Model& m, WaterQualityKinetics& kinetics, int JW, int JB, int FS, int LS) {
    m.CURRENT_WB = JW;
    m.CURRENT_BRANCH = JB;
    m.CURRENT_SURFACE_LAYER = m.KT(JW);
    m.CURRENT_FIRST_SEGMENT = FS;
    m.CURRENT_LAST_SEGMENT = LS;
    kinetics.temperature_rate_multipliers(m);
    kinetics.kinetic_rates(m);
}

// One added layer: KT moves up by one and every branch of the water body follows.
void add_one_layer(Model& m, UnitTable& units, int JW, int& active_cell_count,
                   WaterQualityKinetics* kinetics) {
    if (m.SNAPSHOT_ON(JW))
        write(units, m.SNAPSHOT_UNIT(JW),
              "(/,' *************   Add layer ',I0,' at Julian day = ',F0.3,'    NIT = ',I0,"
              "'*************')",
              m.KT(JW) - 1, m.JDAY, m.NIT);
    m.KT(JW) -= 1;
    const int KT = m.KT(JW);
    m.CURRENT_SURFACE_LAYER = KT;

    for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
        const int FS = m.BRANCH_UP_SEGMENT(JB);
        const int LS = m.BRANCH_DOWN_SEGMENT(JB);
        const int GS = m.BRANCH_INPUT_UP_SEGMENT(JB);
        m.CURRENT_BRANCH = JB;
        m.CURRENT_FIRST_SEGMENT = FS;
        m.CURRENT_LAST_SEGMENT = LS;

        split_surface_cells(m, JW, KT, FS, LS);
        set_new_layer_flow(m, JW, JB, KT, FS, LS);
        // The kinetics refresh their multipliers and rates for the branch here and again once
        // the head segments are added.
        const bool kinetics_on = kinetics != nullptr && m.CONSTITUENTS_ON;
        if (kinetics_on) refresh_kinetic_rates(m, *kinetics, JW, JB, FS, LS);

        // Only segments upstream of the first active one are added here: a candidate downstream
        // of it would drop segments without taking their heat and mass out of the balances,
        // which is the subtraction's work.
        const int C = raise_bottoms_and_find_first(m, units, JB, KT, GS, LS);
        if (C < FS) add_head_segments(m, units, JW, JB, KT, C, FS);
        if (kinetics_on) refresh_kinetic_rates(m, *kinetics, JW, JB, m.BRANCH_UP_SEGMENT(JB), LS);

        const int first = m.BRANCH_UP_SEGMENT(JB);
        for (int I = first; I <= LS; ++I) m.SEGMENT_ONE_LAYER(I) = KT == m.SEGMENT_BOTTOM_LAYER(I);
        active_cell_count += LS - first + 1;
        m.MAX_ACTIVE_CELLS = std::max(m.MAX_ACTIVE_CELLS, active_cell_count);
    }
}

}  // namespace

int scan_max_deviation(Model& m, bool record_segment) {
    const int JW = m.CURRENT_WB;
    int branch = 0;
    m.WB_MAX_DEVIATION(JW) = DEVIATION_SCAN_START;
    for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
        for (int I = m.BRANCH_UP_SEGMENT(JB); I <= m.BRANCH_DOWN_SEGMENT(JB); ++I) {
            if (m.Z(I) > m.WB_MAX_DEVIATION(JW)) {
                if (record_segment) m.WB_MAX_DEV_SEGMENT(JW) = I;
                branch = JB;
                m.WB_MAX_DEVIATION(JW) = m.Z(I);
            }
        }
    }
    return branch;
}

void layer_test(Model& m, UnitTable& units, int jw) {
    m.CURRENT_WB = jw;
    const int KT = m.KT(jw);
    m.CURRENT_SURFACE_LAYER = KT;
    auto H = [&](int K) { return m.LAYER_THICKNESS(K, jw); };

    const int max_dev_branch = scan_max_deviation(m, true);
    const double zmax = m.WB_MAX_DEVIATION(jw);
    m.LAYER_ADD_DUE = zmax < -0.85 * H(KT - 1) && KT != 2;
    m.LAYER_REMOVE_DUE = zmax > 0.6 * H(KT);

    // Low-water guard: the layer just above the grid's last layer stays while the lowest
    // surface lies in a single-layer segment of a branch of positive slope.
    if (m.LAYER_REMOVE_DUE && max_dev_branch > 0 && m.BRANCH_SLOPE(max_dev_branch) > 0.0 &&
        KT == m.LAYER_COUNT - 1 && m.SEGMENT_ONE_LAYER(m.WB_MAX_DEV_SEGMENT(jw))) {
        if (zmax > 0.99 * H(KT)) {
            write(units, WARNING_FILE_UNIT,
                  "('Low water in segment ',I0,' water surface deviation = ',F0.3,' at day ',F0.3)",
                  m.WB_MAX_DEV_SEGMENT(jw), zmax, m.JDAY);
            ++m.WARNING_COUNT;
        }
        m.KEEP_WARNINGS = true;
        m.LAYER_REMOVE_DUE = false;
    }
}

void layer_addition(Model& m, UnitTable& units, int& active_cell_count,
                    WaterQualityKinetics* kinetics) {
    const int JW = m.CURRENT_WB;
    while (m.LAYER_ADD_DUE) {
        add_one_layer(m, units, JW, active_cell_count, kinetics);
        scan_max_deviation(m, false);
        const int KT = m.KT(JW);
        m.LAYER_ADD_DUE = m.WB_MAX_DEVIATION(JW) < -0.8 * m.LAYER_THICKNESS(KT - 1, JW) && KT != 2;
    }
}

}  // namespace kx
