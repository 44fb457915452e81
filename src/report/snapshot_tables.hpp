// Snapshot layer tables: the part of a water body's snapshot that shows the grid at the listed
// segments. The snapshot report calls it once per snapshot, after its own blocks, on the water
// body's snapshot file.
//
// It writes four rows of per-segment values (water surface, surface deviation, ice thickness,
// sediment oxygen demand) and then one layer-by-segment table for every quantity switched on for
// printing: the hydrodynamic fields (each with the edit read from "graph.npt"), the constituents,
// the derived constituents, the sediment, the epiphyton groups and the factors that limit algal
// and epiphyton growth. A table starts a new page with the title block when the page would pass
// 72 lines; the line count is shared by the snapshot files of every water body.
//
// The listed segments whose segment lies upstream of its branch's current first segment (the
// branch head has lost segments) are the break positions: those of the first branch are left out
// of the tables, those of later branches print as blank columns.
#pragma once

#include <array>
#include <span>

#include "common/array.hpp"
#include "common/layout.hpp"
#include "common/unit_table.hpp"
#include "state/dimensions.hpp"
#include "state/model.hpp"

namespace kx {

class SnapshotTables {
  public:
    // Parses, once, the edit of every hydrodynamic field that some water body prints
    // (HYDRO_FIELD_FORMAT, as read from "graph.npt"). A text that is not a layout, that does not
    // write one real value, or whose output is longer than the 10 characters of a cell throws
    // InputError naming "graph.npt" and the field.
    void prepare(const Model& m);
    bool prepared() const { return prepared_; }

    // Writes the tables of water body CURRENT_WB to its snapshot file. `day` is JDAY; the list is
    // column CURRENT_WB of `segment_list` (list_count entries); max_layer is the deepest layer
    // printed. Returns through first_position the first printed position and through
    // break_positions / break_count the break positions (first break_count entries). Fills
    // SNAPSHOT_CELL_TEXT and EPIPHYTON_CELL_TEXT (the limiting-factor texts). Calls prepare first
    // when it has not run. Throws IoError when a field's output is longer than a cell or a write
    // fails.
    void snapshot_layer_tables(Model& m, UnitTable& units, double day, int& first_position,
                               int list_count, int max_layer, const Array<int, 2>& segment_list,
                               std::span<int> break_positions, int& break_count);

    // Lines counted on the current page of the snapshot files.
    int SNAPSHOT_LINE_COUNT = 0;

  private:
    std::array<const Layout*, HYDRO_FIELD_COUNT + 1> field_layout_{};  // by field, 1-based
    bool prepared_ = false;
};

// The limiting-factor text of one cell: the letter of the smallest of the four limitations and
// its value in F8.4 (" P", " N", " S", " L"; ties go to P, then N, then S, then L).
Text<10> limiting_factor_text(double light, double silica, double nitrogen, double phosphorus);

}  // namespace kx
