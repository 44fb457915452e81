// Model state: run scalars, clock and current indices.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct RunState {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_run_state(const Dimensions& d);
};

}  // namespace kx
