#include "state/branch_arrays.hpp"

namespace kx {

void BranchArrays::allocate_branch_arrays(const Dimensions& /*d*/) {}

}  // namespace kx
