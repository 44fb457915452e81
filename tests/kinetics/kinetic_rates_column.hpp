// Test helper for the kinetic process rates: one water body with one branch of two segments (2
// and 3, boundary segments 1 and 4). Layer 1 lies above the surface layer KT = 2; layers 2..4
// hold water with widths 10, 8, 6 m narrowing toward the bottom; layers 5 and 6 lie below the
// bottom with width 0. Layers are 1 m thick, the surface layer 0.8 m, segments 100 m long. Two
// suspended-solids groups, two algal groups, two BOD groups, one epiphyton group. Every
// coefficient and concentration is zero until a test sets it; the current indices are set for
// the branch.
#pragma once

#include <memory>

#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx::test {

struct KineticColumn {
    static constexpr int KT = 2;
    static constexpr int KB = 4;
    static constexpr double WIDTH[7] = {0.0, 0.0, 10.0, 8.0, 6.0, 0.0, 0.0};  // layers 1..6 [m]
    static constexpr double DLX = 100.0;                                       // segment length [m]
    static constexpr double H = 1.0;                                           // layer thickness [m]
    static constexpr double H_SURF = 0.8;                                      // surface-layer thickness [m]

    std::unique_ptr<Model> model = std::make_unique<Model>();
    WaterQualityKinetics kinetics;

    Model& m() { return *model; }

    KineticColumn() {
        Model& s = m();
        s.WB_COUNT = 1;
        s.BRANCH_COUNT = 1;
        s.SEGMENT_COUNT = 4;
        s.LAYER_COUNT = 6;
        s.SOLIDS_GROUP_COUNT = 2;
        s.ALGAL_GROUP_COUNT = 2;
        s.BOD_GROUP_COUNT = 2;
        s.EPIPHYTON_GROUP_COUNT = 1;
        s.MAX_DATE_ENTRIES = 1;
        derive_counts(s);
        s.allocate_state();
        kinetics.allocate(s);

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
            s.SEGMENT_BOTTOM_LAYER(I) = KB;
            s.SURFACE_THICKNESS_OLD(I) = H_SURF;
            s.SURFACE_CELL_AREA_OLD(I) = WIDTH[KT] * H_SURF;
            s.SURFACE_CELL_VOLUME(I) = WIDTH[KT] * H_SURF * DLX;
            s.SHADE(I) = 1.0;
            double depth = 0.0;  // [m]
            for (int K = 1; K <= s.LAYER_COUNT; ++K) {
                s.CELL_WIDTH(K, I) = WIDTH[K];
                const double h = K == KT ? H_SURF : H;
                s.CELL_AREA(K, I) = WIDTH[K] * H;
                if (K >= KT) depth += h;
                s.DEPTH_TO_LAYER_BOTTOM(K, I) = depth;
            }
        }
        s.CURRENT_WB = 1;
        s.CURRENT_SURFACE_LAYER = KT;
        s.CURRENT_BRANCH = 1;
        s.CURRENT_FIRST_SEGMENT = 2;
        s.CURRENT_LAST_SEGMENT = 3;
    }

    // Sets constituent plane JC to v in every layer of segments 2 and 3.
    void fill(int JC, double v) {
        for (int I = 2; I <= 3; ++I)
            for (int K = 1; K <= m().LAYER_COUNT; ++K) m().CONSTITUENT_CONC(K, I, JC) = v;
    }
};

}  // namespace kx::test
