// The whole model state: one object assembled from the families of the state, so that code
// reads m.ELWS(I) or m.TEMPERATURE(K,I) as the formulas do. A name used by two families is a
// compile error, which keeps every name meaning one thing.
#pragma once

#include "state/branch_arrays.hpp"
#include "state/cell_arrays.hpp"
#include "state/constituent_layout.hpp"
#include "state/dimensions.hpp"
#include "state/file_units.hpp"
#include "state/groups.hpp"
#include "state/lists.hpp"
#include "state/run_state.hpp"
#include "state/segment_arrays.hpp"
#include "state/structures.hpp"
#include "state/water_body_options.hpp"
#include "state/water_body_values.hpp"

namespace kx {

struct Model : Dimensions,
               RunState,
               WaterBodyOptions,
               WaterBodyValues,
               BranchArrays,
               SegmentArrays,
               CellArrays,
               Lists,
               StructureArrays,
               GroupArrays,
               FileUnits,
               NamedViews {
    Model() = default;
    Model(const Model&) = delete;  // views point into the arrays: never copy a model
    Model& operator=(const Model&) = delete;

    // Allocates every array of every family from the dimension counts, in one pass, and
    // binds the named views onto their slabs. The derived counts and the constituent positions
    // are (re)computed from the dimension counts first, so they always match the arrays.
    void allocate_state();
    // Binds every named view onto the arrays it aliases; called after allocation.
    void bind_views();
};

}  // namespace kx
