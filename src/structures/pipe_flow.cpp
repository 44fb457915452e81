#include "structures/pipe_flow.hpp"

#include "state/model.hpp"

namespace kx {

void PipeFlow::allocate(Model& m) {
    const int P = m.PIPE_COUNT;
    PIPE_FIRST_SOLUTION.allocate(P);
    PIPE_RESTART_PROFILE.allocate(P);
    PIPE_MAX_VELOCITY.allocate(P);
    PIPE_FIRST_SOLUTION.fill(1);
    PIPE_RESTART_PROFILE.fill(1);
    PIPE_MAX_VELOCITY.fill(STARTING_FLOW);
    m.PIPE_LAST_FLOW.fill(STARTING_FLOW);
}

}  // namespace kx
