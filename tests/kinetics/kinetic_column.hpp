// Test helper for the kinetics: one water body with one branch of two segments (2 and 3,
// boundary segments 1 and 4). Layer 1 lies above the surface layer KT = 2; layers 2..4 hold
// water with widths 10, 8, 6 m narrowing toward the bottom (or 10 m throughout for a uniform
// column); layers 5 and 6 lie below the bottom with width 0. Layers are 1 m thick, the surface
// layer 0.8 m, segments 100 m long. A chosen number of generic constituents (none by default),
// two suspended-solids groups, two algal groups, two BOD groups, one epiphyton group. Every
// coefficient, rate and concentration is zero until a test sets it; the current indices are set
// for the branch.
#pragma once

#include <memory>

#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"

namespace kx::test {

struct KineticColumn {
    enum class Widths { NARROWING, UNIFORM };

    static constexpr int KT = 2;
    static constexpr int KB = 4;
    static constexpr double DLX = 100.0;   // segment length [m]
    static constexpr double H = 1.0;       // layer thickness [m]
    static constexpr double H_SURF = 0.8;  // surface-layer thickness [m]

    std::unique_ptr<Model> model = std::make_unique<Model>();
    WaterQualityKinetics kinetics;

    Model& m() { return *model; }

    explicit KineticColumn(int generic_count = 0, Widths widths = Widths::NARROWING) {
        const bool uniform = widths == Widths::UNIFORM;
        const double width[7] = {0.0, 0.0, 10.0, uniform ? 10.0 : 8.0, uniform ? 10.0 : 6.0, 0.0, 0.0};  // [m]
        Model& s = m();
        s.WB_COUNT = 1;
        s.BRANCH_COUNT = 1;
        s.SEGMENT_COUNT = 4;
        s.LAYER_COUNT = 6;
        s.GENERIC_COUNT = generic_count;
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
            s.SURFACE_CELL_AREA_OLD(I) = width[KT] * H_SURF;
            s.SURFACE_CELL_VOLUME(I) = width[KT] * H_SURF * DLX;
            s.SHADE(I) = 1.0;
            double depth = 0.0;  // [m]
            for (int K = 1; K <= s.LAYER_COUNT; ++K) {
                s.CELL_WIDTH(K, I) = width[K];
                s.CELL_AREA(K, I) = width[K] * H;
                s.CELL_VOLUME(K, I) = width[K] * H * DLX;
                if (K >= KT) depth += K == KT ? H_SURF : H;
                s.DEPTH_TO_LAYER_BOTTOM(K, I) = depth;
            }
        }
        s.CURRENT_WB = 1;
        s.CURRENT_SURFACE_LAYER = KT;
        s.CURRENT_BRANCH = 1;
        s.CURRENT_FIRST_SEGMENT = 2;
        s.CURRENT_LAST_SEGMENT = 3;
    }

    // Volume of cell (K, I) as the rates see it: the surface cell's is its old area x length [m3].
    double volume(int K, int I) { return K == KT ? m().SURFACE_CELL_VOLUME(I) : m().CELL_VOLUME(K, I); }

    double& flux(int n, int K, int I) { return m().KINETIC_FLUX(K, I, n); }

    // Sets constituent plane JC to v in every layer of segments 2 and 3.
    void fill(int JC, double v) {
        for (int I = 2; I <= 3; ++I)
            for (int K = 1; K <= m().LAYER_COUNT; ++K) m().CONSTITUENT_CONC(K, I, JC) = v;
    }
};

}  // namespace kx::test
