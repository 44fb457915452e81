// Model state: per-water-body options, output control and schedules.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct WaterBodyOptions {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_water_body_options(const Dimensions& d);
};

}  // namespace kx
