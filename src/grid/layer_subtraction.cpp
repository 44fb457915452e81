// Layer subtraction and branch-head segments.
#include "grid/layer_subtraction.hpp"

#include <algorithm>

#include "common/record_writer.hpp"
#include "grid/head_segments.hpp"
#include "output/run_end.hpp"
#include "state/constants.hpp"
#include "state/surface_cell.hpp"

namespace kx {

namespace {

// Grid-change notes and the lowering warning; parsed once, written only when the grid changes.
const Layout& subtract_layer_note() {
    static const Layout layout = parse_layout("(/,A,A,I0,A,F0.3,A,I0)");
    return layout;
}
const Layout& subtract_segments_note() {
    static const Layout layout = parse_layout("(/,17X,A,I0,A,I0)");
    return layout;
}
const Layout& lowering_warning() {
    static const Layout layout = parse_layout("(A,I8,A,I8,A,F0.3)");
    return layout;
}

// Segment I is deepened to the new surface layer KT in this pass: on a sloping branch, a bottom
// above KT, unless I holds the lowest water surface of the water body.
bool is_lowered(const Model& m, int JW, int JB, int I, int KT) {
    return m.BRANCH_SLOPE(JB) != 0.0 && m.SEGMENT_BOTTOM_LAYER(I) < KT &&
           I != m.WB_MAX_DEV_SEGMENT(JW);
}

// Removes segments FS..C-1 from the head of branch JB and gives C a new upstream boundary
// segment C-1.
void remove_head_segments(Model& m, UnitTable& units, int JW, int JB, int FS, int C) {
    const int KT = m.KT(JW);
    const int NAC = m.ACTIVE_CONSTITUENT_COUNT;
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& H = m.LAYER_THICKNESS;

    if (m.SNAPSHOT_ON(JW))
        write(units, m.SNAPSHOT_UNIT(JW), subtract_segments_note(), " Subtract segments ", FS,
              " through ", C - 1);

    // Heat and mass of the removed cells leave the temporal integrals. A column whose bottom lies
    // above KT has no cell left here: it left the balances when its only layer was merged.
    for (int I = FS; I <= C - 1; ++I)
        for (int K = KT; K <= KB(I); ++K)
            take_cell_out_of_balances(m, JB, K, I,
                                      K == KT ? m.SURFACE_CELL_VOLUME(I) : m.CELL_VOLUME(K, I));

    // The removed segments and the old boundary segment lose their state, over the layers of
    // the new first segment. Their face fluxes go in every layer: a layer above the surface
    // comes back with a later layer addition, and the transport reads the flux through the new
    // boundary face C-1 without computing it.
    const int KBC = KB(C);
    for (int I = FS - 1; I <= C - 1; ++I) {
        for (int K = 1; K <= m.LAYER_COUNT; ++K) m.HORIZ_TRANSPORT_FLUX(K, I) = 0.0;
        m.WS_SEGMENT_TERM(I) = 0.0;
        m.Z(I) = 0.0;
        m.ICETH(I) = 0.0;
        m.WS_FACE_TERM(I) = 0.0;
        m.SEGMENT_ICE_COVERED(I) = 0;
        for (int K = KT; K <= KBC; ++K) {
            m.HORIZ_DIFFUSIVITY(K, I) = 0.0;
            m.SAVED_HYDRO_FIELD_6(K, I) = 0.0;
            m.SAVED_HORIZ_VELOCITY(K, I) = 0.0;
            m.T2(K, I) = 0.0;
            m.HEAT_SOURCE(K, I) = 0.0;
            m.CELL_VOLUME_SOURCE(K, I) = 0.0;
            m.VERTICAL_VISCOSITY(K, I) = 0.0;
            m.HORIZONTAL_VELOCITY(K, I) = 0.0;
            for (int j = 1; j <= NAC; ++j) {
                const int JC = m.ACTIVE_CONST_LIST(j);
                m.CONSTITUENT_CONC_NEW(K, I, JC) = 0.0;
                m.CONSTITUENT_CONC(K, I, JC) = 0.0;
                m.CONSTITUENT_CONC_OLD(K, I, JC) = 0.0;
                m.CONSTITUENT_EXT_SOURCE(K, I, JC) = 0.0;
                m.CONSTITUENT_KIN_RATE(K, I, JC) = 0.0;
            }
        }
    }

    m.BRANCH_UP_SEGMENT(JB) = C;
    m.CURRENT_FIRST_SEGMENT = C;

    // The new boundary segment takes the water-surface elevation of C (not its deviation).
    const double c = m.BRANCH_SLOPE_COSINE(JB);
    const double E = m.LAYER_TOP_ELEVATION(KT, C) - m.Z(C) * c;  // water-surface elevation of C [m]
    const int B = C - 1;
    m.Z(B) = (m.LAYER_TOP_ELEVATION(KT, B) - E) / c;
    m.SEGMENT_RESTART_REAL(B) = m.Z(C);
    const int KW = m.SEGMENT_SURFACE_LAYER(C);
    m.SEGMENT_SURFACE_LAYER(B) = KW;
    m.SURFACE_THICKNESS_NEW(B) = H(KT, JW) - m.Z(B);
    double area;  // surface-cell area of the boundary segment [m2]
    if (KT >= KB(B)) {
        area = m.SURFACE_THICKNESS_NEW(B) * m.CELL_WIDTH(KT, B);
    } else {
        area = (m.LAYER_TOP_ELEVATION(KT, B) - m.Z(B) * c - m.LAYER_TOP_ELEVATION(KW + 1, B)) *
               m.CELL_WIDTH(KW, B) / c;
    }
    for (int K = KW + 1; K <= KT; ++K) area += m.CELL_AREA(K, B);
    m.SURFACE_CELL_AREA_NEW(B) = area;
    m.SURFACE_CELL_AUX(B) = area / m.SURFACE_THICKNESS_NEW(B);
    m.SURFACE_FACE_AREA_NEW(B) = 0.5 * (area + m.SURFACE_CELL_AREA_NEW(C));

    set_upstream_boundary_bottom(m, JW, JB, C);
}

// Merges the old surface cell KT-1 of segment I of branch JB into the cell below, which becomes
// the new surface cell KT.
void merge_surface_cell(Model& m, int JW, int JB, int I, int KT) {
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    auto& H = m.LAYER_THICKNESS;
    // A column whose bottom lies above KT has no cell below: the merged cell holds only the old
    // surface cell's water, and its area below is empty.
    const bool cell_below = KB(I) >= KT;
    const double g = m.CELL_AREA(KT, I);  // area of the full cell below [m2]
    m.Z(I) -= H(KT - 1, JW);
    m.SURFACE_THICKNESS_NEW(I) = H(KT, JW) - m.Z(I);
    const double a = g + m.SURFACE_CELL_AREA_NEW(I);  // area of the merged cell [m2]
    m.SURFACE_CELL_AREA_NEW(I) = a;
    m.SURFACE_CELL_AUX(I) =
        surface_cell_width(a, m.SURFACE_THICKNESS_NEW(I), m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I));
    const bool active = m.BRANCH_UP_SEGMENT(JB) <= I && I <= m.BRANCH_DOWN_SEGMENT(JB);
    if (m.SEGMENT_ONE_LAYER(I)) {
        // The column held only the removed cell; velocity and temperature stay. Unless the
        // lowering below deepens it, the segment is too shallow to stay in the branch: the
        // cell's heat and mass leave the balances now, once.
        if (active && !is_lowered(m, JW, JB, I, KT))
            take_cell_out_of_balances(m, JB, KT - 1, I, m.SURFACE_CELL_VOLUME(I));
    } else {
        const double face_old = m.SURFACE_FACE_AREA_NEW(I);  // removed layer's face [m2]
        const double face_below = m.INTERFACE_AREA(KT, I);   // [m2]
        m.HORIZONTAL_VELOCITY(KT, I) = (m.HORIZONTAL_VELOCITY(KT, I) * face_below +
                                        m.HORIZONTAL_VELOCITY(KT - 1, I) * face_old) /
                                       (face_old + face_below);
        m.T2(KT, I) = (g * m.T2(KT, I) + (a - g) * m.T2(KT - 1, I)) / a;
    }
    m.SURFACE_CELL_VOLUME(I) = a * m.SEGMENT_LENGTH(I);
    auto& CN = m.CONSTITUENT_CONC_NEW;
    auto& KR = m.CONSTITUENT_KIN_RATE;
    auto& ES = m.CONSTITUENT_EXT_SOURCE;
    for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
        const int JC = m.ACTIVE_CONST_LIST(j);
        const double c_below = cell_below ? CN(KT, I, JC) : 0.0;
        const double r_below = cell_below ? KR(KT, I, JC) : 0.0;
        CN(KT, I, JC) = (g * c_below + (a - g) * CN(KT - 1, I, JC)) / a;
        KR(KT, I, JC) = (g * r_below + (a - g) * KR(KT - 1, I, JC)) / a;
        ES(KT, I, JC) += ES(KT - 1, I, JC);
        ES(KT - 1, I, JC) = 0.0;
        KR(KT - 1, I, JC) = 0.0;
    }
    // Epiphyton of the two cells over the colonised perimeter of the merged cell; a surface
    // layer in the grid's last layer has no layer below to read.
    const double Bs = m.CELL_WIDTH(m.SEGMENT_SURFACE_LAYER(I), I);  // [m]
    const double h = m.SURFACE_THICKNESS_NEW(I);                    // [m]
    const bool has_layer_below = KT != KB(I) && KT < m.LAYER_COUNT;
    const double P = has_layer_below ? 2.0 * h + Bs - m.CELL_WIDTH(KT + 1, I)
                                     : Bs + 2.0 * h;  // colonised perimeter [m]
    for (int e = 1; e <= m.EPIPHYTON_GROUP_COUNT; ++e) {
        m.EPI_BIOMASS(KT, I, e) =
            ((a - g) * m.EPI_CONCENTRATION(KT - 1, I, e) + g * m.EPI_CONCENTRATION(KT, I, e)) / P;
        m.EPI_CONCENTRATION(KT, I, e) = P * m.EPI_BIOMASS(KT, I, e) / a;
    }
}

// Head boundaries of branch JB: the removed layer's flows join the new surface layer's.
void merge_head_fluxes(Model& m, int JB, int KT) {
    const int NAC = m.ACTIVE_CONSTITUENT_COUNT;
    auto merge = [&](auto& flow, auto& heat, auto& mass) {
        flow(KT, JB) += flow(KT - 1, JB);
        heat(KT, JB) += heat(KT - 1, JB);
        for (int j = 1; j <= NAC; ++j) {
            const int JC = m.ACTIVE_CONST_LIST(j);
            mass(KT, JC, JB) += mass(KT - 1, JC, JB);
        }
    };
    if (m.BRANCH_UP_HEAD_BC(JB))
        merge(m.UP_HEAD_FLUX_WORK, m.UP_HEAD_HEAT_FLUX, m.UP_HEAD_MASS_FLUX);
    if (m.BRANCH_DN_HEAD_BC(JB))
        merge(m.DOWN_HEAD_FLUX_WORK, m.DOWN_HEAD_HEAT_FLUX, m.DOWN_HEAD_MASS_FLUX);
}

// A sloping branch deepens bottoms that now lie above the surface layer KT, except at the lowest
// water surface of the water body. An active segment keeps the water of its old surface cell;
// the part of layer KT that its merged cell now spans enters the balances with that water's
// temperature and concentrations.
void lower_bottoms(Model& m, UnitTable& units, int JW, int JB, int KT) {
    auto& KB = m.SEGMENT_BOTTOM_LAYER;
    const int GS = m.BRANCH_INPUT_UP_SEGMENT(JB);
    const int LS = m.BRANCH_DOWN_SEGMENT(JB);
    const int FS = m.BRANCH_UP_SEGMENT(JB);
    for (int I = GS - 1; I <= LS + 1; ++I) {
        if (!is_lowered(m, JW, JB, I, KT)) continue;
        KB(I) = KT;
        m.T2(KT, I) = m.T2(KT - 1, I);
        for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
            const int JC = m.ACTIVE_CONST_LIST(j);
            m.CONSTITUENT_CONC_NEW(KT, I, JC) = m.CONSTITUENT_CONC_NEW(KT - 1, I, JC);
        }
        // The new bottom face carries no flow.
        m.VERTICAL_VELOCITY(KT, I) = 0.0;
        if (FS <= I && I <= LS) bring_cell_into_balances(m, JB, KT, I, m.CELL_VOLUME(KT, I));
        m.HORIZ_DIFFUSIVITY(KT, I) = m.HORIZ_EDDY_DIFFUSIVITY(JW);
        if (I != LS + 1) m.INTERFACE_BOTTOM_LAYER(I) = std::min(KT, KB(I + 1));
        if (I != GS - 1) m.INTERFACE_BOTTOM_LAYER(I - 1) = std::min(KB(I - 1), KT);
        write(units, WARNING_FILE_UNIT, lowering_warning(), "Lowering segment ", I,
              " on iteration ", m.NIT, " at Julian day ", m.JDAY);
        ++m.WARNING_COUNT;
    }
}

// One past the last segment of branch JB with fewer than BRANCH_MIN_LAYERS active layers below
// KT (the branch's first segment when none has); sets SEGMENT_ONE_LAYER on the way.
int first_deep_enough_segment(Model& m, int JB, int KT) {
    int C = m.BRANCH_INPUT_UP_SEGMENT(JB);
    for (int I = m.BRANCH_INPUT_UP_SEGMENT(JB); I <= m.BRANCH_DOWN_SEGMENT(JB); ++I) {
        if (m.SEGMENT_BOTTOM_LAYER(I) - KT < m.BRANCH_MIN_LAYERS(JB) - 1) C = I + 1;
        m.SEGMENT_ONE_LAYER(I) = KT == m.SEGMENT_BOTTOM_LAYER(I);
    }
    return C;
}

// The surface layer KT-1 leaves branch JB of water body JW.
void subtract_layer_from_branch(Model& m, UnitTable& units, int JW, int JB, int KT,
                                int& active_cell_count) {
    const int FS = m.BRANCH_UP_SEGMENT(JB);
    const int LS = m.BRANCH_DOWN_SEGMENT(JB);
    m.CURRENT_BRANCH = JB;
    m.CURRENT_FIRST_SEGMENT = FS;
    m.CURRENT_LAST_SEGMENT = LS;

    if (m.CONSTITUENTS_ON)
        for (int I = FS - 1; I <= LS + 1; ++I) m.OXIC_SWITCH(KT - 1, I) = 0.0;
    // Every old surface cell, boundary segments included.
    for (int I = FS - 1; I <= LS + 1; ++I) merge_surface_cell(m, JW, JB, I, KT);
    for (int I = FS - 1; I <= LS; ++I)
        m.SURFACE_FACE_AREA_NEW(I) =
            0.5 * (m.SURFACE_CELL_AREA_NEW(I) + m.SURFACE_CELL_AREA_NEW(I + 1));
    merge_head_fluxes(m, JB, KT);
    lower_bottoms(m, units, JW, JB, KT);

    int C = first_deep_enough_segment(m, JB, KT);
    if (C > LS - 1) fatal_end_too_few_segments(m, units);
    // Segments re-enter a branch only through the layer addition, which initialises them.
    if (C < FS) C = FS;
    if (C != FS) remove_head_segments(m, units, JW, JB, FS, C);

    active_cell_count -= LS - m.BRANCH_UP_SEGMENT(JB) + 1;
    m.MIN_ACTIVE_CELLS = std::min(m.MIN_ACTIVE_CELLS, active_cell_count);
}

// Removes the surface layer KT of water body JW from every branch once (KT becomes KT + 1).
void subtract_one_layer(Model& m, UnitTable& units, int JW, int& active_cell_count) {
    if (m.SNAPSHOT_ON(JW))
        write(units, m.SNAPSHOT_UNIT(JW), subtract_layer_note(), " *************",
              "Subtract layer ", m.KT(JW), " at Julian day = ", m.JDAY, " NIT = ", m.NIT);
    m.KT(JW) += 1;
    m.CURRENT_SURFACE_LAYER = m.KT(JW);  // the new surface layer; KT - 1 is the removed one
    for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB)
        subtract_layer_from_branch(m, units, JW, JB, m.KT(JW), active_cell_count);
}

}  // namespace

void layer_subtraction(Model& m, UnitTable& units, int& active_cell_count) {
    const int JW = m.CURRENT_WB;
    while (m.LAYER_REMOVE_DUE) {
        subtract_one_layer(m, units, JW, active_cell_count);

        // Repeat while even the lowest water surface lies more than 0.6 of the new surface
        // layer's thickness below its top.
        double deepest = -1000.0;  // largest deviation of the active segments [m]
        for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB)
            for (int I = m.BRANCH_UP_SEGMENT(JB); I <= m.BRANCH_DOWN_SEGMENT(JB); ++I)
                if (m.Z(I) > deepest) deepest = m.Z(I);
        m.WB_MAX_DEVIATION(JW) = deepest;
        m.LAYER_REMOVE_DUE = deepest > 0.6 * m.LAYER_THICKNESS(m.KT(JW), JW);
    }
}

}  // namespace kx
