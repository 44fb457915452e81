#include "state/run_state.hpp"

namespace kx {

void RunState::allocate_run_state(const Dimensions& /*d*/) {}

}  // namespace kx
