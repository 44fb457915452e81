#include "state/cell_arrays.hpp"

namespace kx {

void CellArrays::allocate_cell_arrays(const Dimensions& /*d*/) {}

}  // namespace kx
