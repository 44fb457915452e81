// A small lake for the tests of the grid adjustment: one water body, one flat branch of
// segments 2..N+1 (boundary segments 1 and N+2), eight layers 1 m thick, widths that change with
// layer and segment, built by the grid geometry with its surface 0.3 m above the top of layer 4.
// Temperatures and one generic constituent vary from cell to cell, so that any mixing weight
// that is wrong shows in the sums.
#pragma once

#include <memory>
#include <vector>

#include "init/grid_geometry.hpp"
#include "init/grid_geometry_fixture.hpp"
#include "state/model.hpp"

namespace kx::test {

inline constexpr int LAKE_LAYERS = 8;

struct LakeSpec {
    int segments = 4;
    std::vector<int> bottom;  // bottom layer per active segment (2..N+1); 7 when empty
    int min_layers = 2;
};

inline std::unique_ptr<Model> make_lake(const LakeSpec& s = {}) {
    auto p = make_grid_model({.water_bodies = 1,
                              .branches = 1,
                              .segments = s.segments + 2,
                              .layers = LAKE_LAYERS,
                              .generic = 1,
                              .epiphyton = 1});
    Model& m = *p;
    const int IU = 2;
    const int ID = s.segments + 1;
    one_flat_branch(m, ID, s.min_layers);
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_DN_FLOW_BC(1) = 1;
    for (int i = IU; i <= ID; ++i) {
        m.SEGMENT_LENGTH(i) = 900.0 + 100.0 * i;
        const int kb = s.bottom.empty() ? LAKE_LAYERS - 1 : s.bottom[i - IU];
        for (int k = 2; k <= kb; ++k) m.CELL_WIDTH(k, i) = 20.0 + i - 1.5 * k;
    }
    m.HORIZ_EDDY_DIFFUSIVITY(1) = 1.0;
    set_layer_elevations(m);
    const double surface = m.LAYER_TOP_ELEVATION(4, IU) + 0.3;
    for (int i = 1; i <= ID + 1; ++i) m.ELWS(i) = surface;
    compute_grid_geometry(m);

    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = GENERIC_FIRST_INDEX;
    m.CONSTITUENTS_ON = false;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i)
        for (int k = 1; k <= LAKE_LAYERS; ++k) {
            m.T2(k, i) = 4.0 + 0.5 * k + 0.1 * i;
            m.CONSTITUENT_CONC_NEW(k, i, GENERIC_FIRST_INDEX) = 1.0 + k * i;
            m.HORIZONTAL_VELOCITY(k, i) = 0.01 * k;
            m.EPI_CONCENTRATION(k, i, 1) = 0.5 + 0.1 * k;
        }
    return p;
}

// Lowers the water surface of every segment of the water body by `drop` m within its surface
// layer and brings the surface cells and faces up to date, as the step's hydrodynamics leave them.
inline void lower_surface(Model& m, double drop) {
    const int KT = m.KT(1);
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) {
        m.Z(i) += drop;
        m.SURFACE_THICKNESS_NEW(i) = m.LAYER_THICKNESS(KT, 1) - m.Z(i);
        m.SURFACE_CELL_AREA_NEW(i) = m.SURFACE_THICKNESS_NEW(i) * m.CELL_WIDTH(KT, i);
        m.SURFACE_CELL_VOLUME(i) = m.SURFACE_CELL_AREA_NEW(i) * m.SEGMENT_LENGTH(i);
        m.SURFACE_CELL_AUX(i) = m.CELL_WIDTH(KT, i);
        m.SEGMENT_SURFACE_LAYER(i) = KT;
    }
    for (int i = 1; i < m.SEGMENT_COUNT; ++i)
        m.SURFACE_FACE_AREA_NEW(i) =
            0.5 * (m.SURFACE_CELL_AREA_NEW(i) + m.SURFACE_CELL_AREA_NEW(i + 1));
}

// Volume, heat and mass of the active column of segment i [m3, m3 degC, g].
struct ColumnSums {
    double volume = 0, heat = 0, mass = 0;
};
inline ColumnSums column_sums(const Model& m, int i) {
    ColumnSums s;
    const int KT = m.KT(1);
    for (int k = KT; k <= m.SEGMENT_BOTTOM_LAYER(i); ++k) {
        const double v =
            (k == KT ? m.SURFACE_CELL_AREA_NEW(i) : m.CELL_AREA(k, i)) * m.SEGMENT_LENGTH(i);
        s.volume += v;
        s.heat += v * m.T2(k, i);
        s.mass += v * m.CONSTITUENT_CONC_NEW(k, i, GENERIC_FIRST_INDEX);
    }
    return s;
}

}  // namespace kx::test
