// A channel for the tests of the layer addition: one water body, one flat branch of segments
// 2..7 (boundaries 1 and 8), eight layers 1 m thick over a bottom at 100 m (layer tops 108 - K),
// widths that change with layer and segment, a state that differs in every cell, and a helper
// that raises the water surface of the active columns the way the water-surface equation leaves
// it (deviation, surface layer, surface-cell area and thickness, faces).
#pragma once

#include <memory>
#include <vector>

#include "init/grid_geometry.hpp"
#include "init/grid_geometry_fixture.hpp"
#include "state/model.hpp"

namespace kx::test {

struct ChannelSpec {
    double elws = 104.5;           // initial surface: KT = 4, Z = -0.5
    std::vector<int> bottom = {};  // bottom layer of segments 1..8 (empty: 7 everywhere)
    int min_layers = 2;            // BRANCH_MIN_LAYERS
};

inline std::unique_ptr<Model> make_channel(const ChannelSpec& s = {}) {
    GridCounts counts;
    counts.segments = 8;
    counts.layers = 8;
    counts.generic = 1;
    counts.solids = 1;
    counts.epiphyton = 1;
    auto p = make_grid_model(counts);
    Model& m = *p;
    one_flat_branch(m, 7, s.min_layers);
    m.HORIZ_EDDY_DIFFUSIVITY(1) = 1.5;
    for (int i = 1; i <= 8; ++i) {
        const int kb = s.bottom.empty() ? 7 : s.bottom[i - 1];
        for (int k = 2; k <= kb; ++k) m.CELL_WIDTH(k, i) = 10.0 + i - 0.5 * k;
        m.SEGMENT_LENGTH(i) = 1000.0 + 100.0 * i;
        m.ELWS(i) = s.elws;
    }
    compute_grid_geometry(m);

    // Active constituents: dissolved solids and the generic constituent.
    m.ACTIVE_CONSTITUENT_COUNT = 2;
    m.ACTIVE_CONST_LIST(1) = 1;  // dissolved solids
    m.ACTIVE_CONST_LIST(2) = m.GENERIC_LAST_INDEX;
    for (int i = 1; i <= 8; ++i) {
        for (int k = 1; k <= 8; ++k) {
            m.T2(k, i) = 10.0 + 0.7 * k + 0.13 * i;
            m.TEMPERATURE(k, i) = m.T2(k, i) - 0.05;
            m.CONSTITUENT_CONC_NEW(k, i, m.ACTIVE_CONST_LIST(1)) = 100.0 + 3.0 * k + i;
            m.CONSTITUENT_CONC_NEW(k, i, m.ACTIVE_CONST_LIST(2)) = 5.0 + 0.3 * k - 0.2 * i;
            m.CONSTITUENT_KIN_RATE(k, i, m.ACTIVE_CONST_LIST(2)) = 1e-6 * (k + i);
            m.DISSOLVED_SOLIDS_CONC(k, i) = 100.0 + 3.0 * k + i;
            m.EPI_CONCENTRATION(k, i, 1) = 2.0 + 0.5 * k + 0.1 * i;
            m.HORIZONTAL_VELOCITY(k, i) = 0.01 * k + 0.002 * i;
            m.VERTICAL_VELOCITY(k, i) = 1e-5 * (k - i);
            m.VERTICAL_VISCOSITY(k, i) = 1e-4 * k;
            m.CELL_VOLUME_SOURCE(k, i) = 0.01 * k;
        }
    }
    return p;
}

// Raises (or lowers) the water surface of every active column of every branch, boundaries
// included, to elevation `e` within the current KT: the deviation from the top of KT, the layer
// that holds the surface, and the surface cell and faces as the water-surface equation sets them.
inline void set_surface(Model& m, double e) {
    auto& EL = m.LAYER_TOP_ELEVATION;
    auto& B = m.CELL_WIDTH;
    const int JW = 1;
    const int KT = m.KT(JW);
    for (int JB = m.WB_FIRST_BRANCH(JW); JB <= m.WB_LAST_BRANCH(JW); ++JB) {
        const double c = m.BRANCH_SLOPE_COSINE(JB);
        const int IU = m.BRANCH_UP_SEGMENT(JB);
        const int ID = m.BRANCH_DOWN_SEGMENT(JB);
        for (int I = IU - 1; I <= ID + 1; ++I) {
            m.Z(I) = (EL(KT, I) - e) / c;
            int k = KT;
            while (k > 2 && EL(k, I) < e) --k;
            m.SEGMENT_SURFACE_LAYER(I) = k;
            const double th = m.LAYER_THICKNESS(KT, JW) - m.Z(I);
            m.SURFACE_THICKNESS_NEW(I) = th;
            double a;
            if (k == KT) {
                a = B(KT, I) * th;
            } else {
                a = B(k, I) * (e - EL(k + 1, I)) / c;
                for (int K = k + 1; K <= KT; ++K) a += m.CELL_AREA(K, I);
            }
            m.SURFACE_CELL_AREA_NEW(I) = a;
            m.SURFACE_CELL_AUX(I) = a / th;
            m.SURFACE_CELL_VOLUME(I) = a * m.SEGMENT_LENGTH(I);
        }
        for (int I = IU - 1; I <= ID; ++I)
            m.SURFACE_FACE_AREA_NEW(I) =
                0.5 * (m.SURFACE_CELL_AREA_NEW(I) + m.SURFACE_CELL_AREA_NEW(I + 1));
    }
}

// Water, heat, constituent mass and epiphyton of one column: the surface cell (layer KT with the
// surface-cell area) and the full cells below it to the bottom layer.
struct ColumnContent {
    double volume = 0, heat = 0, mass1 = 0, mass2 = 0, epiphyton = 0;
};

inline ColumnContent column_content(const Model& m, int I) {
    ColumnContent c;
    const int KT = m.KT(1);
    const double DLX = m.SEGMENT_LENGTH(I);
    for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(I); ++K) {
        const double A = K == KT ? m.SURFACE_CELL_AREA_NEW(I) : m.CELL_AREA(K, I);
        c.volume += A * DLX;
        c.heat += m.T2(K, I) * A * DLX;
        c.mass1 += m.CONSTITUENT_CONC_NEW(K, I, m.ACTIVE_CONST_LIST(1)) * A * DLX;
        c.mass2 += m.CONSTITUENT_CONC_NEW(K, I, m.ACTIVE_CONST_LIST(2)) * A * DLX;
        c.epiphyton += m.EPI_CONCENTRATION(K, I, 1) * A * DLX;
    }
    return c;
}

}  // namespace kx::test
