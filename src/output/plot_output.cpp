// Velocity plot and block plot output.
#include "output/plot_output.hpp"

#include "common/record_reader.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"

namespace kx {

namespace {

// Layout of a labelled block of the geometry, flows and temperatures, and of the blocks of
// constituents, epiphyton and derived constituents.
constexpr std::string_view kBlock = "(A38,/,(9(E13.6,2X)))";
// When a list is longer than nine values, format control goes back to the inner group only, so the
// label is not repeated: 20 values give lines of 9, 9 and 2 under one label.
constexpr std::string_view kQualityBlock = "(A38,/,(9(E10.3,2X)))";

}  // namespace

// Writes a full rectangle of cells, from the upstream boundary segment of the first branch to the
// downstream segment of the last. Layers run to LAYER_COUNT in every segment, whatever its own
// bottom layer, so the three cell records of one output time have equal length.
void write_velocity_plot(Model& m, UnitTable& units, int w) {
    const int u = m.VECTOR_PLOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    const int first = m.BRANCH_INPUT_UP_SEGMENT(b1);
    const int last = m.BRANCH_DOWN_SEGMENT(b2);
    const int KT = m.KT(w);
    const int layers = m.LAYER_COUNT - KT + 1;     // layers KT..LAYER_COUNT of each segment
    // With KT 3, LAYER_COUNT 12 and segments 2 to 6 this is 10 layers times 5 segments, 50 cells.
    const int cells = layers * (last - first + 1);  // the section, layer index fastest

    // Month name, day of the month and a comma: "  January 14,".
    Text<13> date;
    // Positions count from 0 here: 0 to 8 hold the month, 9 to 11 the day and 12 the comma, which
    // fills the 13 characters exactly.
    for (std::size_t c = 0; c < 9; ++c) date[c] = m.MONTH_NAME[c];
    for (std::size_t c = 0; c < 3; ++c) date[9 + c] = m.DAY_OF_MONTH_TEXT[c];
    date[12] = ',';

    write_list(units, u, m.JDAY, date, m.YEAR, KT, section(m.BRANCH_INPUT_UP_SEGMENT, b1, b2));
    const double cosine = m.BRANCH_SLOPE_COSINE(b1);
    write_list(units, u, elements(last - first + 1, [&](int n) {
                   return m.Z(first + n - 1) * cosine;
               }));
    // Cell n of the section: layer KT + (n - 1) mod layers of segment first + (n - 1) / layers.
    auto cell = [&](const auto& field) {
        // Continuing with KT 3, 10 layers and first segment 2: n = 10 is layer 12 of segment 2 and
        // n = 11 is layer 3 of segment 3. The field is held by reference, so it must outlive the
        // write, as the model arrays do.
        return elements(cells, [&, layers, first, KT](int n) {
            return field((n - 1) % layers + KT, (n - 1) / layers + first);
        });
    };
    write_list(units, u, cell(m.LAYER_TOP_ELEVATION));
    write_list(units, u, cell(m.HORIZONTAL_VELOCITY));
    write_list(units, u, cell(m.VERTICAL_VELOCITY));
}

// Unlike the velocity plot, each column stops at the bottom layer of its segment, so block lengths
// vary. Neither a segment number nor a value count goes with a block. Its place in the fixed order
// of quantities, then segments from IU to ID, is what identifies it, so changing the order or
// skipping a segment changes the meaning of the file.
void write_block_plot(Model& m, UnitTable& units, int w) {
    const int u = m.CONTOUR_PLOT_UNIT(w);
    const int KT = m.KT(w);

    write(units, u, "(F12.4,5X,A9,5X,I2,5X,I4)", m.JDAY, m.MONTH_NAME, m.DAY_OF_MONTH, m.YEAR);
    write(units, u, "(9(I8,2X))", KT);
    write(units, u, "(9(E13.6,2X))", section(m.QTR, 1, m.TRIB_COUNT));
    write(units, u, "(9(E13.6,2X))", section(m.TTR, 1, m.TRIB_COUNT));
    // Covers every tributary of the run, not just those of water body w; only the print switch
    // depends on w. Each concentration is a record of its own.
    for (int j = 1; j <= m.TRIB_COUNT; ++j) {
        for (int jc = 1; jc <= m.TRIB_CONST_COUNT(j); ++jc) {
            const int c = m.TRIB_CONST_LIST(jc, j);
            if (m.CONSTITUENT_PRINT_ON(c, w)) write(units, u, "(9(E13.6,2X))", m.CTR(c, j));
        }
    }

    for (int jb = m.WB_FIRST_BRANCH(w); jb <= m.WB_LAST_BRANCH(w); ++jb) {
        m.CURRENT_BRANCH = jb;
        // This is the current upstream segment, not the input one that the velocity plot starts
        // from, and it is written first so that the number of segments in the blocks below can be
        // worked out.
        const int IU = m.BRANCH_UP_SEGMENT(jb);
        const int ID = m.BRANCH_DOWN_SEGMENT(jb);
        write(units, u, "(9(I8,2X))", IU);
        write(units, u, "(9(E13.6,2X))", m.QIN(jb), m.BRANCH_TOTAL_OUTFLOW(jb));
        write(units, u, kBlock, "BHRKT1", section(m.SURFACE_FACE_AREA_NEW, IU, ID));
        for (int i = IU; i <= ID; ++i) {
            m.CURRENT_SEGMENT = i;
            // Starts one layer below the surface because the surface layer has its own block,
            // BHRKT1, above. With KT 3 and bottom layer 12 this block has 9 values, where the
            // velocity block has 10.
            write(units, u, kBlock, "BHR",
                  column(m.INTERFACE_AREA, i, KT + 1, m.SEGMENT_BOTTOM_LAYER(i)));
        }
        for (int i = IU; i <= ID; ++i) {
            m.CURRENT_SEGMENT = i;
            write(units, u, kBlock, "U",
                  column(m.HORIZONTAL_VELOCITY, i, KT, m.SEGMENT_BOTTOM_LAYER(i)));
        }
        write(units, u, kBlock, "QC", section(m.Q, IU, ID));
        write(units, u, kBlock, "Z", section(m.Z, IU, ID));
        for (int i = IU; i <= ID; ++i) {
            m.CURRENT_SEGMENT = i;
            write(units, u, kBlock, "Temperature",
                  column(m.TEMPERATURE, i, KT, m.SEGMENT_BOTTOM_LAYER(i)));
        }
        for (int jc = 1; jc <= m.ACTIVE_CONSTITUENT_COUNT; ++jc) {
            const int c = m.ACTIVE_CONST_LIST(jc);
            if (!m.CONSTITUENT_PRINT_ON(c, w)) continue;
            const double mult = m.CONSTITUENT_OUTPUT_MULT(c);
            for (int i = IU; i <= ID; ++i) {
                m.CURRENT_SEGMENT = i;
                const int KB = m.SEGMENT_BOTTOM_LAYER(i);
                // Element n counts from 1, so n = 1 is layer KT and n = KB - KT + 1 is layer KB.
                // The multiplier acts on the written value alone; the stored concentration stays
                // as it is.
                write(units, u, kQualityBlock, m.CONSTITUENT_NAME(c), elements(KB - KT + 1, [&](int n) {
                          return m.CONSTITUENT_CONC(KT + n - 1, i, c) * mult;
                      }));
            }
        }
        for (int g = 1; g <= m.EPIPHYTON_GROUP_COUNT; ++g) {
            // The switch takes the water body first and the group second, the reverse of the
            // constituent and derived switches.
            if (!m.EPIPHYTON_PRINT_ON(w, g)) continue;
            for (int i = IU; i <= ID; ++i) {
                m.CURRENT_SEGMENT = i;
                const int KB = m.SEGMENT_BOTTOM_LAYER(i);
                write(units, u, kQualityBlock, "Epiphyton", elements(KB - KT + 1, [&](int n) {
                          return m.EPI_BIOMASS(KT + n - 1, i, g);
                      }));
            }
        }
        // Runs over all derived constituents by number and lets the print switch choose, where the
        // profile output follows a list of selected ones.
        for (int d = 1; d <= DERIVED_COUNT; ++d) {
            if (!m.DERIVED_PRINT_ON(d, w)) continue;
            const double mult = m.DERIVED_OUTPUT_MULT(d);
            for (int i = IU; i <= ID; ++i) {
                m.CURRENT_SEGMENT = i;
                const int KB = m.SEGMENT_BOTTOM_LAYER(i);
                write(units, u, kQualityBlock, m.DERIVED_NAME(d), elements(KB - KT + 1, [&](int n) {
                          return m.DERIVED_VALUES(KT + n - 1, i, d) * mult;
                      }));
            }
        }
    }
}

}  // namespace kx
