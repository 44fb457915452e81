#include "state/lists.hpp"

namespace kx {

void Lists::allocate_lists(const Dimensions& /*d*/) {}

}  // namespace kx
