// Test helper for the kinetics, on the one-branch column of support/branch_column.hpp: layers
// 2..4 hold water with widths 10, 8, 6 m narrowing toward the bottom (or 10 m throughout for a
// uniform column); layers 5 and 6 lie below the bottom with width 0. A chosen number of generic
// constituents (none by default), two suspended-solids groups and two algal groups (or as many
// as asked), two BOD groups,
// one epiphyton group. Every coefficient, rate and concentration is zero until a test sets it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"
#include "support/branch_column.hpp"

namespace kx::test {

struct KineticColumn : BranchColumn {
    enum class Widths { NARROWING, UNIFORM };

    static constexpr int KB = 4;

    WaterQualityKinetics kinetics;

    explicit KineticColumn(int generic_count = 0, Widths widths = Widths::NARROWING, int algal_groups = 2,
                           int solids_groups = 2) {
        const bool uniform = widths == Widths::UNIFORM;
        const double width[7] = {0.0, 0.0, 10.0, uniform ? 10.0 : 8.0, uniform ? 10.0 : 6.0,
                                 0.0, 0.0};  // [m]
        Model& s = m();
        s.GENERIC_COUNT = generic_count;
        s.SOLIDS_GROUP_COUNT = solids_groups;
        s.ALGAL_GROUP_COUNT = algal_groups;
        s.BOD_GROUP_COUNT = 2;
        s.EPIPHYTON_GROUP_COUNT = 1;
        lay_out_branch();
        kinetics.allocate(s);

        for (int I = 1; I <= s.SEGMENT_COUNT; ++I) {
            s.SEGMENT_BOTTOM_LAYER(I) = KB;
            s.SURFACE_CELL_AREA_OLD(I) = width[KT] * H_SURF;
            s.SURFACE_CELL_VOLUME(I) = width[KT] * H_SURF * DLX;
            double depth = 0.0;  // [m]
            for (int K = 1; K <= s.LAYER_COUNT; ++K) {
                s.CELL_WIDTH(K, I) = width[K];
                s.CELL_AREA(K, I) = width[K] * H;
                s.CELL_VOLUME(K, I) = width[K] * H * DLX;
                if (K >= KT) depth += K == KT ? H_SURF : H;
                s.DEPTH_TO_LAYER_BOTTOM(K, I) = depth;
            }
        }
    }

    // Volume of cell (K, I) as the rates see it: the surface cell's is its old area x length [m3].
    double volume(int K, int I) {
        return K == KT ? m().SURFACE_CELL_VOLUME(I) : m().CELL_VOLUME(K, I);
    }

    double& flux(int n, int K, int I) { return m().KINETIC_FLUX(K, I, n); }

    // Sets constituent plane JC to v in every layer of segments 2 and 3.
    void fill(int JC, double v) {
        for (int I = 2; I <= 3; ++I)
            for (int K = 1; K <= m().LAYER_COUNT; ++K) m().CONSTITUENT_CONC(K, I, JC) = v;
    }
};

// Relative tolerance of the hand-computed values: a few roundings of double arithmetic.
inline void expect_close(double actual, double expected) {
    EXPECT_NEAR(actual, expected, 1e-12 * std::abs(expected) + 1e-25) << "expected " << expected;
}

}  // namespace kx::test
