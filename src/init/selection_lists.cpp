// Constituent selection lists.
#include "init/selection_lists.hpp"

#include "init/option_words.hpp"

namespace kx {

namespace {

// Appends `item` to column `col` of `list` when the word selects it.
void append_if_on(const Text<8>& word, int item, Array<int, 2>& list, Array<int, 1>& count,
                  int col) {
    if (!word_is(word, WORD_ON)) return;
    ++count(col);
    list(count(col), col) = item;
}

}  // namespace

void build_selection_lists(Model& m) {
    if (!m.CONSTITUENTS_ON) return;

    for (int jc = 1; jc <= m.CONSTITUENT_COUNT; ++jc) {
        m.CURRENT_CONSTITUENT = jc;
        if (word_is(m.CONST_ACTIVE_WORD(jc), WORD_ON)) {
            ++m.ACTIVE_CONSTITUENT_COUNT;
            m.ACTIVE_CONST_LIST(m.ACTIVE_CONSTITUENT_COUNT) = jc;
        }
        // An inflow word selects the constituent for that inflow even when the constituent is
        // not computed: the inflow file still holds a column for it.
        for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
            m.CURRENT_BRANCH = jb;
            append_if_on(m.BRANCH_IN_CONST_WORD(jc, jb), jc, m.BRANCH_IN_CONST_LIST,
                         m.BRANCH_IN_CONST_COUNT, jb);
            append_if_on(m.DIST_TRIB_CONST_WORD(jc, jb), jc, m.DIST_TRIB_CONST_LIST,
                         m.DIST_TRIB_CONST_COUNT, jb);
            append_if_on(m.PRECIP_CONST_WORD(jc, jb), jc, m.PRECIP_CONST_LIST, m.PRECIP_CONST_COUNT,
                         jb);
        }
        for (int jt = 1; jt <= m.TRIB_COUNT; ++jt)
            append_if_on(m.TRIB_CONST_WORD(jc, jt), jc, m.TRIB_CONST_LIST, m.TRIB_CONST_COUNT, jt);
    }

    for (int w = 1; w <= m.WB_COUNT; ++w) {
        m.CURRENT_WB = w;
        for (int jd = 1; jd <= DERIVED_COUNT; ++jd)
            append_if_on(m.DERIVED_WB_WORD(jd, w), jd, m.DERIVED_SELECTED, m.DERIVED_SELECTED_COUNT,
                         w);
        for (int jf = 1; jf <= FLUX_COUNT; ++jf)
            append_if_on(m.FLUX_WB_WORD(jf, w), jf, m.SELECTED_FLUX_LIST, m.SELECTED_FLUX_COUNT, w);
    }
}

}  // namespace kx
