// Model state: per-segment arrays.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct SegmentArrays {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_segment_arrays(const Dimensions& d);
};

}  // namespace kx
