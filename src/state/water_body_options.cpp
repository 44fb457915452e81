#include "state/water_body_options.hpp"

namespace kx {

void WaterBodyOptions::allocate_water_body_options(const Dimensions& /*d*/) {}

}  // namespace kx
