// Model state: constituent, field and flux lists.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct Lists {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_lists(const Dimensions& d);
};

}  // namespace kx
