// Model state: algal, epiphyton, BOD, generic and solids groups.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct GroupArrays {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_groups(const Dimensions& d);
};

}  // namespace kx
