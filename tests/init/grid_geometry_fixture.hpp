// Small grids for the tests of the geometry and initial-condition phases: a model sized from a
// few counts, with the start values that the state reset gives the geometry, and the flat worked
// grid of three segments and six layers.
#pragma once

#include <memory>
#include <vector>

#include "state/model.hpp"

namespace kx::test {

struct GridCounts {
    int water_bodies = 1, branches = 1, segments = 5, layers = 6;
    int tribs = 0, withdrawals = 0;
    int generic = 0, solids = 0, epiphyton = 0;
};

// An allocated model with the reset's start values for the geometry: KT = 2, largest deviation
// -1000, minimum trackers 1e10, every water body flat, every branch level (cosine 1).
inline std::unique_ptr<Model> make_grid_model(const GridCounts& c) {
    auto p = std::make_unique<Model>();
    Model& m = *p;
    m.WB_COUNT = c.water_bodies;
    m.BRANCH_COUNT = c.branches;
    m.SEGMENT_COUNT = c.segments;
    m.LAYER_COUNT = c.layers;
    m.TRIB_COUNT = c.tribs;
    m.WITHDRAWAL_COUNT = c.withdrawals;
    m.GENERIC_COUNT = c.generic;
    m.SOLIDS_GROUP_COUNT = c.solids;
    m.EPIPHYTON_GROUP_COUNT = c.epiphyton;
    m.MAX_DATE_ENTRIES = 2;
    m.allocate_state();
    for (int w = 1; w <= m.WB_COUNT; ++w) {
        m.KT(w) = 2;
        m.WB_MAX_DEVIATION(w) = -1000.0;
        m.WB_ZERO_SLOPE(w) = 1;
        m.FRESH_WATER(w) = 1;
    }
    for (int b = 1; b <= m.BRANCH_COUNT; ++b) {
        m.BRANCH_SLOPE_COSINE(b) = 1.0;
        m.BRANCH_MIN_LAYERS(b) = 2;
    }
    m.MIN_LAYER_HEIGHT = 1.0e10;
    m.MIN_SEGMENT_LENGTH = 1.0e10;
    return p;
}

// Water body 1 as one flat branch of segments 2..last (boundaries 1 and last + 1) over a bottom
// at 100 m, every layer 1 m thick, at least min_layers layers in a column.
inline void one_flat_branch(Model& m, int last, int min_layers) {
    m.WB_FIRST_BRANCH(1) = 1;
    m.WB_LAST_BRANCH(1) = 1;
    m.WB_DOWNSTREAM_BRANCH(1) = 1;
    m.WB_BOTTOM_ELEVATION(1) = 100.0;
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = last;
    m.BRANCH_MIN_LAYERS(1) = min_layers;
    for (int k = 1; k <= m.LAYER_COUNT; ++k) m.LAYER_THICKNESS(k, 1) = 1.0;
}

// Sets the widths of segment i, layers 1.. as listed.
inline void set_widths(Model& m, int i, const std::vector<double>& b) {
    for (std::size_t k = 0; k < b.size(); ++k) m.CELL_WIDTH(static_cast<int>(k) + 1, i) = b[k];
}

// The flat worked grid: one water body, one branch of segments 2..4 (boundaries 1 and 5), six
// layers 1, 1, 1, 2, 2, 2 m thick over a bottom at 100 m; lengths 1000, 1200, 1400 m; flow
// boundaries at both ends; every surface at `elws`.
inline std::unique_ptr<Model> make_worked_grid(double elws = 105.4) {
    auto p = make_grid_model({});
    Model& m = *p;
    m.WB_FIRST_BRANCH(1) = 1;
    m.WB_LAST_BRANCH(1) = 1;
    m.WB_DOWNSTREAM_BRANCH(1) = 1;
    m.WB_BOTTOM_ELEVATION(1) = 100.0;
    m.BRANCH_INPUT_UP_SEGMENT(1) = 2;
    m.BRANCH_DOWN_SEGMENT(1) = 4;
    const double H[] = {1, 1, 1, 2, 2, 2};
    for (int k = 1; k <= 6; ++k) m.LAYER_THICKNESS(k, 1) = H[k - 1];
    set_widths(m, 2, {0, 10, 8, 6, 0, 0});
    set_widths(m, 3, {0, 10, 8, 6, 4, 0});
    set_widths(m, 4, {0, 12, 10, 8, 4, 0});
    m.SEGMENT_LENGTH(2) = 1000;
    m.SEGMENT_LENGTH(3) = 1200;
    m.SEGMENT_LENGTH(4) = 1400;
    for (int i = 1; i <= 5; ++i) m.ELWS(i) = elws;
    return p;
}

}  // namespace kx::test
