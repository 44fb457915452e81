// Model state: structures, tributaries and flow items.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct StructureArrays {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_structures(const Dimensions& d);
};

}  // namespace kx
