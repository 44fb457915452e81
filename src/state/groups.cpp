#include "state/groups.hpp"

namespace kx {

void GroupArrays::allocate_groups(const Dimensions& /*d*/) {}

}  // namespace kx
