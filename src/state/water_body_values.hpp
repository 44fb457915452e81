// Model state: per-water-body values.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct WaterBodyValues {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_water_body_values(const Dimensions& d);
};

}  // namespace kx
