// Branch connections.
#include "grid/branch_connections.hpp"

namespace kx {

void update_branch_connections(Model& m) {
    for (int B = 1; B <= m.BRANCH_COUNT; ++B) {
        const int E = m.BRANCH_DOWN_JOIN_SEGMENT(B);
        if (E < 1) continue;
        int J = 1;
        while (J <= m.BRANCH_COUNT &&
               !(m.BRANCH_INPUT_UP_SEGMENT(J) <= E && E <= m.BRANCH_DOWN_SEGMENT(J)))
            ++J;
        m.OTHER_BRANCH = J;
        if (J > m.BRANCH_COUNT) continue;
        // E is read from BRANCH_DOWN_JOIN_SEGMENT, which stays unchanged here, so with E = 3 a
        // head at 5 gives 5 and a later head at 6 gives 6.
        if (m.BRANCH_UP_SEGMENT(J) > E) m.BRANCH_DOWN_JOIN_WORK(B) = m.BRANCH_UP_SEGMENT(J);
    }
}

}  // namespace kx
