#include "state/water_body_values.hpp"

namespace kx {

void WaterBodyValues::allocate_water_body_values(const Dimensions& /*d*/) {}

}  // namespace kx
