// Model state: file-unit numbers.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct FileUnits {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_file_units(const Dimensions& d);
};

}  // namespace kx
