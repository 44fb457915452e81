#include "state/structures.hpp"

namespace kx {

void StructureArrays::allocate_structures(const Dimensions& /*d*/) {}

}  // namespace kx
