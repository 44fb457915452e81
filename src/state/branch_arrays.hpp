// Model state: per-branch arrays.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct BranchArrays {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_branch_arrays(const Dimensions& d);
};

}  // namespace kx
