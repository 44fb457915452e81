// Test helper: the heat and constituent sources of every branch of water body 1, branch by branch
// as the scalar step computes them.
#pragma once

#include "scalar_step/constituent_step.hpp"
#include "scalar_step/temperature_step.hpp"
#include "state/model.hpp"
#include "structures/water_body_coupling.hpp"

namespace kx::test {

inline void sources_of_branches(Model& m, WaterBodyCoupling& coupling, int last_branch) {
    for (int jb = 1; jb <= last_branch; ++jb) {
        select_scalar_branch(m, 1, jb);
        temperature_sources(m, coupling);
        select_scalar_branch(m, 1, jb);
        constituent_sources(m, coupling);
    }
}

}  // namespace kx::test
