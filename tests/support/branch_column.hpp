// Base of the small column fixtures: one water body with one branch of two segments (2 and 3,
// boundary segments 1 and 4) and six layers. Layer 1 lies above the surface layer KT = 2. Layers
// are 1 m thick, the surface layer 0.8 m, segments 100 m long, and nothing shades the water. The
// fixture sets its group counts, then calls lay_out_branch(), which allocates the state and
// sets the layout and the current indices for the branch; widths and bottoms are the fixture's.
#pragma once

#include <memory>

#include "state/model.hpp"

namespace kx::test {

struct BranchColumn {
    static constexpr int KT = 2;
    static constexpr double DLX = 100.0;   // segment length [m]
    static constexpr double H = 1.0;       // layer thickness [m]
    static constexpr double H_SURF = 0.8;  // surface-layer thickness [m]

    std::unique_ptr<Model> model = std::make_unique<Model>();

    Model& m() { return *model; }

  protected:
    void lay_out_branch() {
        Model& s = m();
        s.WB_COUNT = 1;
        s.BRANCH_COUNT = 1;
        s.SEGMENT_COUNT = 4;
        s.LAYER_COUNT = 6;
        s.MAX_DATE_ENTRIES = 1;
        derive_counts(s);
        s.allocate_state();

        s.KT(1) = KT;
        s.WB_FIRST_BRANCH(1) = 1;
        s.WB_LAST_BRANCH(1) = 1;
        s.BRANCH_INPUT_UP_SEGMENT(1) = 2;
        s.BRANCH_UP_SEGMENT(1) = 2;
        s.BRANCH_DOWN_SEGMENT(1) = 3;
        for (int K = 1; K <= s.LAYER_COUNT; ++K) s.LAYER_THICKNESS(K, 1) = H;
        for (int I = 1; I <= s.SEGMENT_COUNT; ++I) {
            s.SEGMENT_LENGTH(I) = DLX;
            s.SEGMENT_SURFACE_LAYER(I) = KT;
            s.SURFACE_THICKNESS_OLD(I) = H_SURF;
            s.SHADE(I) = 1.0;
        }
        s.CURRENT_WB = 1;
        s.CURRENT_SURFACE_LAYER = KT;
        s.CURRENT_BRANCH = 1;
        s.CURRENT_FIRST_SEGMENT = 2;
        s.CURRENT_LAST_SEGMENT = 3;
    }
};

}  // namespace kx::test
