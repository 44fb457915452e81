// Model state: cell arrays (layer x segment).
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct CellArrays {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_cell_arrays(const Dimensions& d);
};

}  // namespace kx
