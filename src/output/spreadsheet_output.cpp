// Spreadsheet output.
#include "output/spreadsheet_output.hpp"

#include <vector>

#include "common/number_format.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"

namespace kx {

namespace {

// The value text of an empty cell: an "m" in the sixth of ten columns.
constexpr std::string_view kMissingCell = "     m    ";

// One spreadsheet cell of each layer and spreadsheet position, with the elevation column that
// goes before it: the two are formatted together because the items of a write cannot alternate
// between numbers and texts.
struct SpreadsheetCells {
    int layers = 0;
    int positions = 0;
    std::vector<Text<10>> value;  // SPREADSHEET_CELL_TEXT (layer, position)

    void size_for(const Model& m) {
        if (layers == m.LAYER_COUNT && positions == m.SEGMENT_COUNT) return;
        layers = m.LAYER_COUNT;
        positions = m.SEGMENT_COUNT;
        value.assign(static_cast<std::size_t>(layers) * positions, Text<10>(kMissingCell));
    }
    Text<10>& operator()(int k, int i) {
        return value[static_cast<std::size_t>(i - 1) * layers + (k - 1)];
    }
};

// The cell texts are kept from call to call, so that no output time allocates them again.
SpreadsheetCells& cells_for(const Model& m) {
    thread_local SpreadsheetCells cells;
    cells.size_for(m);
    return cells;
}

enum class CellForm { Fixed, Exponent };  // "(F10.2)" or "(E10.3)"

// Writes the lines of one quantity: `value(k, s)` of each layer of each spreadsheet segment.
template <typename Value>
void write_quantity(Model& m, UnitTable& units, int w, std::string_view name, CellForm form,
                    Value value) {
    SpreadsheetCells& cells = cells_for(m);
    const int n = m.SPREADSHEET_SEG_COUNT(w);
    const int KT = m.KT(w);
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= m.LAYER_COUNT; ++k) cells(k, i) = kMissingCell;
    for (int i = 1; i <= n; ++i) {
        const int s = m.SPREADSHEET_SEGMENTS(i, w);
        const int KB = m.SEGMENT_BOTTOM_LAYER(s);
        if (KB > m.SPREADSHEET_MAX_LAYER(w)) m.SPREADSHEET_MAX_LAYER(w) = KB;
        for (int k = KT; k <= KB; ++k) {
            if (form == CellForm::Fixed)
                fmt::format_fixed(cells(k, i).data(), 10, 2, value(k, s));
            else
                fmt::format_exp(cells(k, i).data(), 10, 3, value(k, s));
        }
    }
    const int DS = m.BRANCH_DOWN_SEGMENT(m.WB_FIRST_BRANCH(w));
    Text<20> pair;  // the elevation "(F10.3)" and the cell text of one position
    for (int k = KT; k <= m.SPREADSHEET_MAX_LAYER(w); ++k) {
        write(units, m.SPREADSHEET_UNIT(w), "(A38,2F10.3,1000(A20))", name, m.JDAY,
              -m.DEPTH_TO_LAYER_MIDDLE(k, DS), elements(n, [&](int i) -> const Text<20>& {
                  const int s = m.SPREADSHEET_SEGMENTS(i, w);
                  fmt::format_fixed(pair.data(), 10, 3, m.ELWS(s) - m.DEPTH_TO_LAYER_MIDDLE(k, s));
                  const Text<10>& cell = cells(k, i);
                  for (std::size_t c = 0; c < 10; ++c) pair[10 + c] = cell[c];
                  return pair;
              }));
    }
}

}  // namespace

void write_spreadsheet(Model& m, UnitTable& units, int w) {
    write_quantity(m, units, w, "Temperature       ", CellForm::Fixed,
                   [&](int k, int s) { return m.TEMPERATURE(k, s); });
    for (int jc = 1; jc <= m.ACTIVE_CONSTITUENT_COUNT; ++jc) {
        const int c = m.ACTIVE_CONST_LIST(jc);
        if (!m.CONSTITUENT_PRINT_ON(c, w)) continue;
        const double mult = m.CONSTITUENT_OUTPUT_MULT(c);
        write_quantity(m, units, w, m.CONSTITUENT_NAME(c).view(), CellForm::Exponent,
                       [&](int k, int s) { return m.CONSTITUENT_CONC(k, s, c) * mult; });
    }
    if (!m.CONSTITUENTS_ON) return;
    for (int jd = 1; jd <= m.DERIVED_SELECTED_COUNT(w); ++jd) {
        const int d = m.DERIVED_SELECTED(jd, w);
        if (!m.DERIVED_PRINT_ON(d, w)) continue;
        const double mult = m.DERIVED_OUTPUT_MULT(d);
        write_quantity(m, units, w, m.DERIVED_NAME(d).view(), CellForm::Exponent,
                       [&](int k, int s) { return m.DERIVED_VALUES(k, s, d) * mult; });
    }
}

}  // namespace kx
