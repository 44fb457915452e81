// A small allocated model for the tests of the initial-state phases: one water body of two
// branches (segments 2..5 and 7..10) unless a test asks for other counts, every word blank,
// every other array zero.
#pragma once

#include <memory>

#include "state/model.hpp"

namespace kx::test {

struct SmallCounts {
    int water_bodies = 1, branches = 2, segments = 12, layers = 8;
    int tribs = 0, withdrawals = 0, gates = 0, spillways = 0, pipes = 0, pumps = 0, weirs = 0;
    int max_struct = 2;
    int generic = 1, solids = 1, algae = 1, epiphyton = 1, bod = 1;
    int dates = 4;
};

// The model allocated for the counts of c, with no branch layout: every word blank, every other
// array zero.
inline std::unique_ptr<Model> allocated_model(const SmallCounts& c) {
    auto m = std::make_unique<Model>();
    m->WB_COUNT = c.water_bodies;
    m->BRANCH_COUNT = c.branches;
    m->SEGMENT_COUNT = c.segments;
    m->LAYER_COUNT = c.layers;
    m->TRIB_COUNT = c.tribs;
    m->MAX_STRUCT_PER_BRANCH = c.max_struct;
    m->INTERNAL_WEIR_COUNT = c.weirs;
    m->WITHDRAWAL_COUNT = c.withdrawals;
    m->GATE_COUNT = c.gates;
    m->SPILLWAY_COUNT = c.spillways;
    m->PIPE_COUNT = c.pipes;
    m->PUMP_COUNT = c.pumps;
    m->GENERIC_COUNT = c.generic;
    m->SOLIDS_GROUP_COUNT = c.solids;
    m->ALGAL_GROUP_COUNT = c.algae;
    m->EPIPHYTON_GROUP_COUNT = c.epiphyton;
    m->BOD_GROUP_COUNT = c.bod;
    m->MAX_DATE_ENTRIES = c.dates;
    derive_counts(*m);
    m->allocate_state();
    return m;
}

inline std::unique_ptr<Model> small_model(const SmallCounts& c = {}) {
    auto m = allocated_model(c);
    // One water body of every branch; branch jb owns 4 segments from 5 (jb - 1) + 2, with one
    // boundary segment at each end, as far as the grid holds them.
    if (m->WB_COUNT == 1) {
        m->WB_FIRST_BRANCH(1) = 1;
        m->WB_LAST_BRANCH(1) = m->BRANCH_COUNT;
    }
    for (int jb = 1; jb <= m->BRANCH_COUNT && 5 * jb <= m->SEGMENT_COUNT; ++jb) {
        m->BRANCH_INPUT_UP_SEGMENT(jb) = 5 * (jb - 1) + 2;
        m->BRANCH_UP_SEGMENT(jb) = 5 * (jb - 1) + 2;
        m->BRANCH_DOWN_SEGMENT(jb) = 5 * jb;
    }
    return m;
}

// Branch jb owns segments first..last; water body 1 holds every branch.
inline void set_branch(Model& m, int jb, int first, int last) {
    m.BRANCH_INPUT_UP_SEGMENT(jb) = first;
    m.BRANCH_UP_SEGMENT(jb) = first;
    m.BRANCH_DOWN_SEGMENT(jb) = last;
}

inline void one_water_body_of_all_branches(Model& m) {
    m.WB_FIRST_BRANCH(1) = 1;
    m.WB_LAST_BRANCH(1) = m.BRANCH_COUNT;
}

}  // namespace kx::test
