/*
 * Turns the model's current state into the text of one water body's snapshot tables. The entry
 * call scans the segment list for break positions, hands them to a writer bound to that water
 * body, then repeats a pair of steps per quantity: fill a cell store with 10-character texts, and
 * write it out. The stores live in the model and are reused from table to table, so a table has to
 * be written before the next one is built. Field edits are parsed and tried out beforehand, and
 * the page's line count outlives the writer because it belongs to the owner.
 */
#include "report/snapshot_tables.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/io_error.hpp"
#include "common/number_format.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"
#include "state/constants.hpp"

namespace kx {

namespace {

// This width is tied to the Text<10> cells and to the I10 of the segment numbers in the layouts;
// columns line up only while they all agree.
constexpr int kCellWidth = 10;
const Text<10> kBlankCell;

// The lines of the tables. The cells of a row start after 13 characters, under the segment
// numbers of the column header; a row longer than 1000 cells goes on, aligned, on further lines.
constexpr std::string_view kTitleBlock = "('1',A,/,10(1X,A,/))";
constexpr std::string_view kRowHeading = "(/,A,/)";
constexpr std::string_view kSegmentNumbers = "(2X,1000I10)";
constexpr std::string_view kShiftedCells2 = "(2X,1000A)";
constexpr std::string_view kShiftedCells3 = "(3X,1000A)";
constexpr std::string_view kDateLine = "(/,1X,A9,1X,I0,', ',I0,A,1X,I0,' days ',F0.2,A,/)";
constexpr std::string_view kLimitDateLine =
    "(/,1X,A9,1X,I0,', ',I0,A,1X,I0,' days ',F0.2,A,I0,' limiting factor',/)";
// The 1X and the 12 characters of the heading make the 13 that continuation lines skip. The colon
// ends the output once the numbers run out, so a list of up to 1000 segments gives no empty
// continuation line.
constexpr std::string_view kColumnHeader = "(1X,'Layer  Depth',1000I10,:,/,(13X,1000I10))";
// 1X, I4 and F8.2 add up to the same 13 characters as the column header.
constexpr std::string_view kLayerRow = "(1X,I4,F8.2,1000A,:,/,(13X,1000A))";

// Whole days of a day value, truncated toward zero; a value beyond the integers (or NaN) gives
// the largest integer, which no field holds, so it prints as asterisks.
std::int64_t whole_days(double x) {
    // The bounds lie just inside the 64-bit range (about 9.22e18), because casting a double beyond
    // it is undefined. NaN fails both comparisons here and the one below, so it ends as INT64_MAX.
    if (x > -9.0e18 && x < 9.0e18) return static_cast<std::int64_t>(x);
    return x < 0 ? INT64_MIN : INT64_MAX;
}

void fixed_cell(Text<10>& cell, int decimals, double x) {
    fmt::format_fixed(cell.data(), kCellWidth, decimals, x);
}

// Keeps the one record that a field's edit writes for a cell.
class CellSink final : public RecordSink {
  public:
    // Later records are counted but dropped; the count is how a caller notices an edit that breaks
    // its output over several lines.
    void put_record(std::string_view record) override {
        if (records_++ == 0) first_.assign(record);
    }
    // Needed before each cell when one sink serves many, otherwise the first cell's text would be
    // kept for all of them.
    void reset() {
        records_ = 0;
        first_.clear();
    }
    int records() const { return records_; }
    const std::string& text() const { return first_; }

  private:
    int records_ = 0;
    std::string first_;
};

// What one layer table shows: its date label and title, and whether its cells are the
// per-segment limiting-factor texts.
struct TableHeading {
    // Printed between the year and the whole days; the title follows the hours, so both strings
    // carry their own spacing.
    std::string_view label;
    std::string title;
    int group = 0;  // limiting-factor tables: the group number after the title
    bool limits = false;
};

// Builds and writes the tables of one water body for one snapshot. Columns are positions F_..N_ in
// the segment list, not segment numbers; L(p) translates. KT and the water body are read once at
// construction, while the list and the break positions are only referred to, so they must outlive
// the writer and be filled before it is made.
class TableWriter {
  public:
    TableWriter(Model& m, UnitTable& units, SnapshotTables& owner, double day, int first,
                int count, int max_layer, const Array<int, 2>& list,
                std::span<const int> breaks)
        : m_(m),
          units_(units),
          owner_(owner),
          unit_(m.SNAPSHOT_UNIT(m.CURRENT_WB)),
          jw_(m.CURRENT_WB),
          kt_(m.KT(m.CURRENT_WB)),
          day_(day),
          F_(first),
          N_(count),
          M_(max_layer),
          list_(list),
          breaks_(breaks) {}

    int L(int p) const { return list_(p, jw_); }
    int KB(int p) const { return m_.SEGMENT_BOTTOM_LAYER(L(p)); }

    // Cells (k, p) of every printed position from KT to the segment's bottom layer, from
    // value(k, I); the rows below the bottom layer down to M are blanked, and so are the cells of
    // the break positions.
    template <typename Value>
    void build_cells(int decimals, Value value) {
        // The store's column is the position p, while the value is asked for by segment I.
        for (int p = F_; p <= N_; ++p) {
            const int I = L(p);
            const int kb = KB(p);
            for (int k = kt_; k <= kb; ++k) fixed_cell(m_.SNAPSHOT_CELL_TEXT(k, p), decimals, value(k, I));
            // The store still holds the previous table's text, so rows under the bottom must be
            // cleared. The max keeps the start at KT when a segment ends above it: with KT 5 and
            // bottom layer 3, blanking starts at 5, not 4.
            for (int k = std::max(kb + 1, kt_); k <= M_; ++k) m_.SNAPSHOT_CELL_TEXT(k, p) = kBlankCell;
        }
        blank_breaks();
    }

    void blank_breaks() {
        // Stopping at the segment's bottom layer is enough, since the builders have already
        // blanked the rows below it.
        for (const int p : breaks_)
            for (int k = kt_; k <= KB(p); ++k) m_.SNAPSHOT_CELL_TEXT(k, p) = kBlankCell;
    }

    // The per-segment row `value(I)` in row 1 of the cell store.
    template <typename Value>
    void build_row(int decimals, Value value) {
        // Row 1 serves as the buffer of the per-segment rows; write_row prints whatever was built
        // there last.
        for (int p = F_; p <= N_; ++p) fixed_cell(m_.SNAPSHOT_CELL_TEXT(1, p), decimals, value(L(p)));
        for (const int p : breaks_) m_.SNAPSHOT_CELL_TEXT(1, p) = kBlankCell;
    }

    void write_row(std::string_view heading, bool numbered) {
        write(units_, unit_, kRowHeading, heading);
        if (numbered) {
            write(units_, unit_, kSegmentNumbers, column(list_, jw_, F_, N_));
            write(units_, unit_, kShiftedCells2, row(m_.SNAPSHOT_CELL_TEXT, 1, F_, N_));
        } else {
            write(units_, unit_, kShiftedCells3, row(m_.SNAPSHOT_CELL_TEXT, 1, F_, N_));
        }
    }

    // One table: page control, date header, column header and the rows KT..M.
    void write_table(const TableHeading& h) {
        const int layers = m_.LAYER_COUNT;
        // A reference into the owner, so the count carries on after this writer is gone.
        int& lines = owner_.SNAPSHOT_LINE_COUNT;
        if (new_page_) {
            write(units_, unit_, kTitleBlock, m_.TITLE);
            // The count runs one table ahead: it covers the title block and this table, and the
            // addition below reserves the next one. With LAYER_COUNT - KT = 20, the first table
            // gives 34 + 26 = 60, so a second fits; that one gives 86, over 72, so the third
            // starts a new page.
            lines = layers - kt_ + 14;
        }
        lines += layers - kt_ + 6;
        new_page_ = lines > 72;

        // Day 64.75 prints as 64 days and 18.00 hours. Truncation toward zero gives the hours the
        // sign of the day: -0.5 becomes 0 days and -12.00 hours.
        const std::int64_t whole = whole_days(day_);
        const double hours = (day_ - static_cast<double>(whole)) * 24.0;
        if (h.limits) {
            write(units_, unit_, kLimitDateLine, m_.MONTH_NAME, m_.DAY_OF_MONTH, m_.YEAR, h.label,
                  whole, hours, h.title, h.group);
        } else {
            write(units_, unit_, kDateLine, m_.MONTH_NAME, m_.DAY_OF_MONTH, m_.YEAR, h.label, whole,
                  hours, h.title);
        }
        write(units_, unit_, kColumnHeader, column(list_, jw_, F_, N_));

        // One depth column serves the whole table, taken at the downstream segment of the water
        // body's first branch.
        const int depth_segment = m_.BRANCH_DOWN_SEGMENT(m_.WB_FIRST_BRANCH(jw_));
        for (int k = kt_; k <= M_; ++k) {
            const double depth = m_.DEPTH_TO_LAYER_MIDDLE(k, depth_segment);
            if (h.limits) {
                // Limiting-factor texts are stored by segment, not by position, so each column is
                // looked up through the list; j counts from 1, which makes j = 1 the position F_.
                write(units_, unit_, kLayerRow, k, depth,
                      elements(N_ - F_ + 1, [&](int j) -> const Text<10>& {
                          return m_.EPIPHYTON_CELL_TEXT(k, L(F_ + j - 1));
                      }));
            } else {
                write(units_, unit_, kLayerRow, k, depth, row(m_.SNAPSHOT_CELL_TEXT, k, F_, N_));
            }
        }
    }

    // Cells of hydrodynamic field f, written with the field's own edit into 10 characters.
    void build_field_cells(int f, const Layout& layout) {
        // Fields from number 7 on are printed as the stored value times the current time step: 0.5
        // at a DLT of 60 goes to the edit as 30.
        const bool times_dlt = f >= 7;
        CellSink sink;
        RecordWriter cell_writer(sink);
        for (int p = F_; p <= N_; ++p) {
            const int I = L(p);
            const int kb = KB(p);
            // Clears the rows above the surface layer too, but starts at 2 because row 1 belongs
            // to the per-segment rows.
            for (int k = 2; k <= std::min(kt_ - 1, M_); ++k) m_.SNAPSHOT_CELL_TEXT(k, p) = kBlankCell;
            for (int k = kt_; k <= kb; ++k) {
                double x = m_.HYDRO_FIELDS(k, I, f);
                if (times_dlt) x *= m_.DLT;
                sink.reset();
                cell_writer.write(layout, x);
                // The trial in prepare used only 0.0, so a real value can still outgrow the cell:
                // under F0.2, 1e12 takes 16 characters. Throwing here avoids a silently cut
                // number.
                if (sink.records() != 1 || sink.text().size() > static_cast<std::size_t>(kCellWidth))
                    throw IoError(IoErrorKind::WriteFailure, unit_, units_.file_name(unit_),
                                  units_.record_number(unit_), 0, 0, sink.text(),
                                  "the edit " + layout.source + " of hydrodynamic field " +
                                      std::to_string(f) + " writes more than one cell of " +
                                      std::to_string(kCellWidth) + " characters");
                m_.SNAPSHOT_CELL_TEXT(k, p) = sink.text();  // padded with blanks on the right
            }
            for (int k = std::max(kb + 1, kt_); k <= M_; ++k) m_.SNAPSHOT_CELL_TEXT(k, p) = kBlankCell;
        }
        blank_breaks();
    }

    // Limiting-factor texts of group g from the four limitation arrays, for every segment
    // 2..SEGMENT_COUNT-1 and its layers KT..KB.
    template <typename A>
    void build_limits(const A& light, const A& silica, const A& nitrogen, const A& phosphorus,
                      int g) {
        // Runs over the grid's segments regardless of the printed list; write_table picks out the
        // listed ones.
        for (int I = 2; I <= m_.SEGMENT_COUNT - 1; ++I)
            for (int k = kt_; k <= m_.SEGMENT_BOTTOM_LAYER(I); ++k)
                m_.EPIPHYTON_CELL_TEXT(k, I) = limiting_factor_text(
                    light(k, I, g), silica(k, I, g), nitrogen(k, I, g), phosphorus(k, I, g));
    }

  private:
    Model& m_;
    UnitTable& units_;
    SnapshotTables& owner_;
    int unit_;
    int jw_;
    int kt_;
    double day_;
    int F_;
    int N_;
    int M_;
    const Array<int, 2>& list_;
    std::span<const int> breaks_;
    bool new_page_ = true;
};

}  // namespace

Text<10> limiting_factor_text(double light, double silica, double nitrogen, double phosphorus) {
    // The minimum is an exact copy of one argument, so the equality tests below are reliable. A
    // NaN light stays the minimum and equals nothing, which leaves the code at " L" with NaN as
    // its value.
    const double least = std::min(std::min(std::min(light, silica), nitrogen), phosphorus);
    Text<10> t;
    const char* code = " L";
    double v = light;
    // The order of the tests settles ties: light 0.8, silica 0.9 and nitrogen and phosphorus both
    // 0.35 give " P  0.3500".
    if (phosphorus == least) {
        code = " P";
        v = phosphorus;
    } else if (nitrogen == least) {
        code = " N";
        v = nitrogen;
    } else if (silica == least) {
        code = " S";
        v = silica;
    }
    t[0] = code[0];
    t[1] = code[1];
    // Two characters of code and eight of number fill the cell exactly.
    fmt::format_fixed(t.data() + 2, 8, 4, v);
    return t;
}

void SnapshotTables::prepare(const Model& m) {
    for (int f = 1; f <= HYDRO_FIELD_COUNT; ++f) {
        // Cleared first, so a repeated call leaves no layout from an earlier format or switch.
        field_layout_[f] = nullptr;
        bool printed = false;
        for (int jw = 1; jw <= m.WB_COUNT; ++jw) printed = printed || m.HYDRO_PRINT_ON(f, jw) != 0;
        // The format of a field that no water body prints is not looked at, so a bad one there
        // stops nothing.
        if (!printed) continue;
        const std::string text = m.HYDRO_FIELD_FORMAT(f).trimmed();
        const std::string field = "HYDRO_FIELD_FORMAT(" + std::to_string(f) + ")";
        const auto refuse = [&](const std::string& why) {
            return InputError("graph.npt", "hydrodynamic fields", 0, field, text, why);
        };
        const Layout* layout = nullptr;
        try {
            // Only the address is kept, and it is used long after this call, so the layout that
            // parse_layout returns has to stay alive and in place.
            layout = &parse_layout(text);
        } catch (const std::logic_error& e) {
            throw refuse(std::string("not a valid format: ") + e.what());
        }
        // A trial cell: the edit must take one real value and fit a cell of 10 characters.
        CellSink sink;
        try {
            RecordWriter(sink).write(*layout, 0.0);
        } catch (const std::logic_error& e) {
            throw refuse(std::string("not a format for one real value: ") + e.what());
        }
        if (sink.records() != 1 || sink.text().size() > static_cast<std::size_t>(kCellWidth))
            throw refuse("its output does not fit a cell of 10 characters");
        // Stored only after every check has passed; a refused field keeps its null entry.
        field_layout_[f] = layout;
    }
    prepared_ = true;
}

void SnapshotTables::snapshot_layer_tables(Model& m, UnitTable& units, double day,
                                           int& first_position, int list_count, int max_layer,
                                           const Array<int, 2>& segment_list,
                                           std::span<int> break_positions, int& break_count) {
    if (!prepared_) prepare(m);
    const int JW = m.CURRENT_WB;
    const int N = list_count;

    // Break scan: the listed segments are taken to run through the branches in order; the branch
    // index stays within the water body's branches.
    int b = m.WB_FIRST_BRANCH(JW);
    int F = 1;
    break_count = 0;
    // Example: list 2, 3, 4, 8, 9, with branch 1 now running from 4 to 6 and branch 2 from 9 to
    // 12. Positions 1 and 2 are breaks of the first branch and move F to 3; position 4 (segment 8)
    // is a break of the second and leaves F alone. The loop ends at N - 1 because it reads entry p
    // + 1, so F cannot pass N in a list that has entries.
    for (int p = 1; p <= N - 1; ++p) {
        if (segment_list(p, JW) < m.BRANCH_UP_SEGMENT(b)) {
            // The caller's span needs room for up to N - 1 entries; nothing here checks its size.
            break_positions[static_cast<std::size_t>(break_count++)] = p;
            if (b == m.WB_FIRST_BRANCH(JW)) F = p + 1;
        }
        // Looks at the next entry, so b already names the new branch when that entry is tested.
        if (segment_list(p + 1, JW) > m.BRANCH_DOWN_SEGMENT(b) && b < m.WB_LAST_BRANCH(JW)) ++b;
    }
    first_position = F;

    // Made after the scan, because it takes F and the filled part of the break array.
    TableWriter t(m, units, *this, day, F, N, max_layer, segment_list,
                  std::span<const int>(break_positions.data(), static_cast<std::size_t>(break_count)));

    // Per-segment rows.
    t.build_row(3, [&](int I) {
        double cosine = 1.0;  // a segment outside every branch is taken as level
        // The range reaches one segment beyond each end of the branch, and the first branch that
        // matches decides.
        for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb) {
            if (m.BRANCH_INPUT_UP_SEGMENT(jb) - 1 <= I && I <= m.BRANCH_DOWN_SEGMENT(jb) + 1) {
                cosine = m.BRANCH_SLOPE_COSINE(jb);
                break;
            }
        }
        // Z is positive downwards, hence the minus: a layer top of 100 m with Z 0.5 in a level
        // branch gives 99.500.
        return m.LAYER_TOP_ELEVATION(m.KT(JW), I) - m.Z(I) * cosine;
    });
    t.write_row("          Water Surface, m", true);
    t.build_row(4, [&](int I) { return m.Z(I); });
    t.write_row("          Water Surface Deviation (positive downwards), m", true);
    if (m.ICE_CALC_ON(JW)) {
        t.build_row(3, [&](int I) { return m.ICETH(I); });
        t.write_row("          Ice Thickness, m", false);
    }
    if (m.CONSTITUENTS_ON)
        t.build_row(3, [&](int I) { return m.SEDIMENT_OXYGEN_DEMAND(I) * SECONDS_PER_DAY; });
    if (m.DISSOLVED_OXYGEN_ON) t.write_row("          Sediment Oxygen Demand, g/m^2/day", false);

    // Hydrodynamic fields.
    for (int f = 1; f <= HYDRO_FIELD_COUNT; ++f) {
        if (!m.HYDRO_PRINT_ON(f, JW)) continue;
        // Goes through all fields again; as this one is switched on for JW, it comes back with a
        // layout or throws, so the dereference below has a valid pointer.
        if (field_layout_[f] == nullptr) prepare(m);  // a switch set after the set-up
        t.build_field_cells(f, *field_layout_[f]);
        t.write_table({"    Julian day = ", " hours   " + m.HYDRO_FIELD_NAME(f).str()});
    }
    // The derived, sediment, epiphyton and limiting-factor tables are skipped as well, not just
    // the constituents.
    if (!m.CONSTITUENTS_ON) return;

    for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
        // Tables follow the order of the active list, while the switch, name and multiplier are
        // indexed by the constituent number it yields.
        const int c = m.ACTIVE_CONST_LIST(j);
        if (!m.CONSTITUENT_PRINT_ON(c, JW)) continue;
        const double mult = m.CONSTITUENT_OUTPUT_MULT(c);
        t.build_cells(2, [&](int k, int I) { return m.CONSTITUENT_CONC(k, I, c) * mult; });
        t.write_table({"    Julian Date ", " hours   " + m.CONSTITUENT_NAME(c).str()});
    }
    for (int d = 1; d <= DERIVED_COUNT; ++d) {
        if (!m.DERIVED_PRINT_ON(d, JW)) continue;
        const double mult = m.DERIVED_OUTPUT_MULT(d);
        t.build_cells(2, [&](int k, int I) { return m.DERIVED_VALUES(k, I, d) * mult; });
        t.write_table({"    Julian Date ", " hours    " + m.DERIVED_NAME(d).str()});
    }
    if (m.SEDIMENT_PRINT_ON(JW)) {
        t.build_cells(3, [&](int k, int I) { return m.SEDIMENT(k, I); });
        t.write_table({"    Julian Date ", " hours     Sediment, g/m^3"});
    }
    for (int g = 1; g <= m.EPIPHYTON_GROUP_COUNT; ++g) {
        if (!m.EPIPHYTON_PRINT_ON(JW, g)) continue;
        t.build_cells(2, [&](int k, int I) { return m.EPI_BIOMASS(k, I, g); });
        t.write_table({"    Julian Date ", " hours     Epiphyton, g/m^2"});
    }
    for (int g = 1; g <= m.ALGAL_GROUP_COUNT; ++g) {
        if (!m.ALGAL_LIMIT_OUTPUT(g)) continue;
        // Algal and epiphyton limits share one text store, so each group is written before the
        // next is built.
        t.build_limits(m.ALGAL_LIGHT_LIMIT, m.ALGAL_SILICA_LIMIT, m.ALGAL_NITROGEN_LIMIT,
                       m.ALGAL_PHOSPHORUS_LIMIT, g);
        // The final true selects the limit date line with its group number and makes write_table
        // read the limiting-factor texts instead of the snapshot cells.
        t.write_table({"    Julian Date", " hours    Algal group ", g, true});
    }
    // A second pass under the same switch as the biomass tables, which places these limits after
    // those of the algae.
    for (int g = 1; g <= m.EPIPHYTON_GROUP_COUNT; ++g) {
        if (!m.EPIPHYTON_PRINT_ON(JW, g)) continue;
        t.build_limits(m.EPIPHYTON_LIGHT_LIMIT, m.EPIPHYTON_SILICA_LIMIT,
                       m.EPIPHYTON_NITROGEN_LIMIT, m.EPIPHYTON_PHOSPHORUS_LIM, g);
        t.write_table({"    Julian Date", " hours    Epiphyton group ", g, true});
    }
}

}  // namespace kx
