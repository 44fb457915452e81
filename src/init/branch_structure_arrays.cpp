// Per-branch structure arrays.
#include "init/branch_structure_arrays.hpp"

#include <utility>

#include "init/option_words.hpp"

namespace kx {

namespace {

// Re-creates `a` as (slots x branches) and copies the first `kept(jb)` slots of every branch.
// The leading extent changes, so the values move element by element, not as one block.
template <typename T, typename Kept>
void resize_slots(Array<T, 2>& a, int slots, int branches, Kept kept) {
    Array<T, 2> old = std::move(a);
    a.allocate(slots, branches);
    for (int jb = 1; jb <= branches; ++jb) {
        const int n = kept(jb);
        for (int js = 1; js <= n; ++js) a(js, jb) = old(js, jb);
    }
}

}  // namespace

void size_branch_structure_arrays(Model& m) {
    const int slots = m.MAX_STRUCT_PER_BRANCH;
    const int branches = m.BRANCH_COUNT;
    const auto given = [&m](int jb) {
        return m.BRANCH_STRUCT_COUNT(jb) > 0 ? m.BRANCH_STRUCT_COUNT(jb) : 0;
    };

    resize_slots(m.STRUCT_ELEVATION, slots, branches, given);
    resize_slots(m.STRUCT_WIDTH, slots, branches, given);
    resize_slots(m.STRUCTURE_TOP_LAYER, slots, branches, given);
    resize_slots(m.STRUCTURE_BOTTOM_LAYER, slots, branches, given);
    resize_slots(m.STRUCT_SINK_WORD, slots, branches, given);

    // The interpolation words were read for every slot of the dimension record, and their
    // switches set from them: both keep all of them.
    const int read_slots = m.STRUCT_INTERP_WORD.extent(1);
    const auto all_read = [read_slots](int) { return read_slots < 0 ? 0 : read_slots; };
    resize_slots(m.STRUCT_INTERP_WORD, slots, branches, all_read);
    resize_slots(m.STRUCT_INTERP, slots, branches, all_read);

    // Working arrays that start empty: no structure flows yet, the sink kind from the words.
    m.QSTR.allocate(slots, branches);
    m.STRUCT_POINT_SINK.allocate(slots, branches);
    for (int jb = 1; jb <= branches; ++jb)
        for (int js = 1; js <= slots; ++js)
            m.STRUCT_POINT_SINK(js, jb) = word_is(m.STRUCT_SINK_WORD(js, jb), WORD_POINT);
    m.STRUCT_LAYER_OUTFLOW.allocate(m.LAYER_COUNT);
}

}  // namespace kx
