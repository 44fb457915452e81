#include "state/run_state.hpp"

namespace kx {

void RunState::reserve_title() { TITLE.allocate(TITLE_LINE_COUNT); }

// The family holds no array sized by the dimension counts; TITLE was created before the counts
// were read and keeps the lines read into it.
void RunState::allocate_run_state(const Dimensions& /*d*/) {
    if (TITLE.size() == 0) reserve_title();
}

}  // namespace kx
