// Structure links.
#include "init/structure_links.hpp"

#include <string>

#include "common/io_error.hpp"

namespace kx {

int branch_of_segment(const Model& m, int segment) {
    int jb = 1;
    while (jb <= m.BRANCH_COUNT &&
           !(m.BRANCH_INPUT_UP_SEGMENT(jb) <= segment && segment <= m.BRANCH_DOWN_SEGMENT(jb)))
        ++jb;
    return jb;
}

int water_body_of_branch(const Model& m, int branch) {
    int w = 1;
    while (w <= m.WB_COUNT && !(m.WB_FIRST_BRANCH(w) <= branch && branch <= m.WB_LAST_BRANCH(w)))
        ++w;
    return w;
}

namespace {

// The arrays of one kind of two-ended structure.
struct StructureKind {
    const char* name;
    bool present;
    int count;
    const Array<int, 1>& up_segment;
    const Array<int, 1>& down_segment;
    const Array<std::uint8_t, 1>& lateral;
    Array<int, 1>& up_branch;
    Array<int, 1>& up_wb;
    Array<int, 1>& down_branch;
    Array<int, 1>& down_wb;
};

// A structure end outside every branch would send the time loop to a branch that does not exist.
[[noreturn]] void refuse_end(const char* kind, int j, const char* end, int segment) {
    throw InputError("kx_con.npt", kind, 0,
                     std::string(end) + " segment of " + kind + " " + std::to_string(j),
                     std::to_string(segment), "the segment lies in no branch");
}

void link_kind(Model& m, StructureKind& s) {
    if (!s.present) return;
    for (int j = 1; j <= s.count; ++j) {
        if (s.lateral(j)) {
            m.OUTFLOW_ITEMS_PRESENT = true;
            if (s.down_segment(j) != 0) m.INFLOW_ITEMS_PRESENT = true;
        }
        const int up = branch_of_segment(m, s.up_segment(j));
        if (up > m.BRANCH_COUNT) refuse_end(s.name, j, "upstream", s.up_segment(j));
        s.up_branch(j) = up;
        // A structure at its branch's downstream end becomes an extra outlet of that branch.
        if (!s.lateral(j) && s.up_segment(j) == m.BRANCH_DOWN_SEGMENT(up))
            ++m.MAX_STRUCT_PER_BRANCH;
        m.CURRENT_WB = water_body_of_branch(m, up);
        s.up_wb(j) = m.CURRENT_WB;
        if (s.down_segment(j) > 0) {
            const int down = branch_of_segment(m, s.down_segment(j));
            if (down > m.BRANCH_COUNT) refuse_end(s.name, j, "downstream", s.down_segment(j));
            s.down_branch(j) = down;
            m.CURRENT_WB = water_body_of_branch(m, down);
            s.down_wb(j) = m.CURRENT_WB;
        }
    }
}

}  // namespace

void set_structure_links(Model& m) {
    StructureKind kinds[] = {
        {"spillway", m.SPILLWAYS_PRESENT, m.SPILLWAY_COUNT, m.SPILLWAY_UPSTREAM_SEG,
         m.SPILLWAY_DOWNSTREAM_SEG, m.SPILLWAY_IS_LATERAL, m.SPILLWAY_UP_BRANCH, m.SPILLWAY_UP_WB,
         m.SPILLWAY_DOWN_BRANCH, m.SPILLWAY_DOWN_WB},
        {"pipe", m.PIPES_PRESENT, m.PIPE_COUNT, m.PIPE_UPSTREAM_SEGMENT, m.PIPE_DOWNSTREAM_SEGMENT,
         m.PIPE_IS_LATERAL, m.PIPE_UP_BRANCH, m.PIPE_UP_WB, m.PIPE_DOWN_BRANCH, m.PIPE_DOWN_WB},
        {"gate", m.GATES_PRESENT, m.GATE_COUNT, m.GATE_UPSTREAM_SEGMENT, m.GATE_DOWNSTREAM_SEGMENT,
         m.GATE_IS_LATERAL, m.GATE_UP_BRANCH, m.GATE_UP_WB, m.GATE_DOWN_BRANCH, m.GATE_DOWN_WB},
        {"pump", m.PUMPS_PRESENT, m.PUMP_COUNT, m.PUMP_UPSTREAM_SEGMENT, m.PUMP_DOWNSTREAM_SEGMENT,
         m.PUMP_IS_LATERAL, m.PUMP_UP_BRANCH, m.PUMP_UP_WB, m.PUMP_DOWN_BRANCH, m.PUMP_DOWN_WB},
    };
    for (auto& kind : kinds) link_kind(m, kind);

    // Every two-ended structure, lateral or at a branch end, draws water from one segment and
    // delivers it to another as an item of the item lists, so both lists are in use whenever one
    // exists.
    if (m.SPILLWAYS_PRESENT || m.PIPES_PRESENT || m.GATES_PRESENT || m.PUMPS_PRESENT) {
        m.INFLOW_ITEMS_PRESENT = true;
        m.OUTFLOW_ITEMS_PRESENT = true;
    }

    if (m.LINK_TARGET_BRANCH >= 1 && m.LINK_TARGET_BRANCH <= m.BRANCH_COUNT) {
        const int w = water_body_of_branch(m, m.LINK_TARGET_BRANCH);
        m.CURRENT_WB = w;
        if (w <= m.WB_COUNT) m.LINK_TARGET_WB = w;
    }
}

}  // namespace kx
