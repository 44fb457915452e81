/*
 * Writes the snapshot report of the current water body to its snapshot unit as Fortran-style
 * formatted records. write_snapshot refreshes the list of skipped segments, tests whether a report
 * is wanted and calls write_report, which runs the section writers in the order of the printed
 * report. The section writers take the water body from CURRENT_WB, so it must be set before the
 * call. The balance sections keep their last percentages in members of SnapshotReport, which makes
 * their output depend on earlier calls. The layer tables come last and use the skip list built at
 * the start.
 */
#include "output/snapshot.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_writer.hpp"
#include "common/text.hpp"
#include "output/output_schedule.hpp"

namespace kx {

namespace {

// Whole days of a day value, truncated toward zero, and the hours of its fraction. A value beyond
// the integers (or NaN) gives the largest integer, which prints as asterisks.
std::int64_t truncated(double x) {
    // The limits lie just inside the 64-bit range (about 9.22e18), because casting a double from
    // outside it is undefined. NaN fails every comparison here and ends as INT64_MAX, while a
    // large negative value gives INT64_MIN.
    if (x > -9.0e18 && x < 9.0e18) return static_cast<std::int64_t>(x);
    return x < 0 ? INT64_MIN : INT64_MAX;
}
double hours_of(double x) {
    return (x - static_cast<double>(truncated(x))) * 24.0;
}

// The items of one write whose number is known only at run time (a branch number followed by one
// line per constituent, a value per branch). Values are copied into stable storage first.
class ItemList {
  public:
    // The item is made from the stored copy and not from the parameter, which is gone when the
    // call returns.
    void add(int v) { items_.push_back(detail::make_item(ints_.emplace_back(v))); }
    void add(double v) { items_.push_back(detail::make_item(reals_.emplace_back(v))); }
    template <std::size_t N>
    void add(const Text<N>& t, std::size_t len = N) {
        // Unlike the numbers, the characters are not copied: the item points into the caller's
        // text, which must outlive write(). The length is capped at N, so asking for 18 characters
        // of a shorter text does not read past its end.
        detail::OutItem it;
        it.kind = detail::OutItem::Kind::Chars;
        it.p = t.data();
        it.len = std::min(len, N);
        items_.push_back(it);
    }
    void write(UnitTable& units, int unit, std::string_view layout) const {
        // The whole list goes out as one write, so a format that runs out starts over at its last
        // group and does not repeat the heading in front of it.
        UnitSink sink(units, unit);
        detail::run_write_shared(parse_layout(layout), items_.data(), items_.size(), sink);
    }

  private:
    // A deque keeps its elements in place when more are added at the end, so items made earlier
    // stay valid. A vector could move them as it grows.
    std::deque<int> ints_;
    std::deque<double> reals_;
    std::vector<detail::OutItem> items_;
};

// The constituent lines of an inflow: "(3X,'<kind> ',I0,' [C..]',/,(5X,A,T25,'=',F9.3,1X,A))"
// with the number n, then the label (18 characters), concentration and unit of every listed
// constituent.
template <typename List, typename Conc>
void write_constituent_lines(const Model& m, UnitTable& units, int u, std::string_view layout,
                             int n, int count, List list, Conc conc) {
    // The first item fills the heading and each further group of three fills one line: two
    // constituents give 1 + 2 * 3 = 7 items, a heading and two lines. Callers skip a count of
    // zero, which would leave a heading with nothing under it.
    ItemList items;
    items.add(n);
    for (int j = 1; j <= count; ++j) {
        // list turns a position from 1 to count into a constituent number, and that number, not
        // the position, indexes the labels, units and concentrations.
        const int c = list(j);
        items.add(m.CONSTITUENT_LABEL(c), 18);
        items.add(conc(c));
        items.add(m.CONSTITUENT_UNIT(c));
    }
    items.write(units, u, layout);
}

// The title, the time and the time-step figures.
void write_time_parameters(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    // The restart code recognises the start of a report by a record equal to this first literal,
    // with nothing before or after it.
    write(units, u, "('ORVELDA V3.1',/,(1X,A72))", m.TITLE);
    write(units, u,
          "(/,1X,A,/,3X,'Gregorian date      [GDAY] =',A19,1X,I0,', ',I0,/,"
          "3X,'Julian date         [JDAY] =',I10,' days',F6.2,' hours',/,"
          "3X,'Elapsed time      [ELTMJD] =',I10,' days',F6.2,' hours',/,"
          "3X,'Timestep             [DLT] =',I10,' sec',/,"
          "5X,'at location  [KLOC,ILOC] = (',I0,',',I0,')',/,"
          "3X,'Minimum timestep  [MINDLT] =',I10,' sec ',/,"
          "3X,'  at Julian day    [JDMIN] =',I10,' days',F6.2,' hours',/,"
          "3X,'  at location  [KMIN,IMIN] = (',I0,',',I0,')')",
          "Time Parameters", m.MONTH_NAME, m.DAY_OF_MONTH, m.YEAR, truncated(m.JDAY),
          hours_of(m.JDAY), truncated(m.ELTMJD), hours_of(m.ELTMJD), truncated(m.DLT_STEP_START),
          m.KLOC, m.ILOC, truncated(m.MINDLT), truncated(m.JDMIN), hours_of(m.JDMIN), m.KMIN,
          m.IMIN);
    // This block is optional and stands between the minimum and the average timestep, so the
    // figures around it are separate writes.
    if (m.LIMITING_DLT_OUTPUT(w))
        write(units, u,
              "(3X,'Limiting timestep',/,3X,'  at location  [KLIM,ILIM] = (',I0,',',I0,')')",
              m.KLIM, m.ILIM);
    write(units, u,
          "(3X,'Average timestep   [DLTAV] =',I10,' sec',/,"
          "3X,'Number of iterations [NIT] =',I10,/,"
          "3X,'Number of violations  [NV] =',I10,/)",
          truncated(m.DLTAV), m.NIT, m.NV);
}

// Meteorology. The equilibrium temperature and heat-exchange coefficient are those of the
// downstream segment of the water body's first branch.
void write_meteorology(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const Text<2>& DEG = m.DEGREES_C_TEXT;
    write(units, u, "(1X,A)", "Meteorological Parameters");
    // ET and CSHE are indexed by segment, the other values below by water body, so the two indexes
    // must not be exchanged.
    const int met_segment = m.BRANCH_DOWN_SEGMENT(b1);
    // The E9.2 fields keep small values readable: 4.5e-6 prints as 0.45E-05, where F9.2 would show
    // 0.00.
    write(units, u,
          "(3X,'Input',/,"
          "3X,'  Air temperature          [TAIR] =',F9.2,1X,A,/,"
          "3X,'  Dewpoint temperature     [TDEW] =',F9.2,1X,A,/,"
          "3X,'  Wind direction            [PHI] =',F9.2,' rad',/,"
          "3X,'  Cloud cover             [CLOUD] =',F9.2,/,"
          "3X,'  Calculated',/,"
          "5X,'  Equilibrium temperature    [ET] =',F9.2,1X,A,/,"
          "5X,'  Surface heat exchange    [CSHE] =',E9.2,' m/sec',/,"
          "5X,'  Net short wave radiation [SRON] =',E9.2,' W/m^2',/)",
          m.TAIR(w), DEG, m.TDEW(w), DEG, m.PHI(w), m.CLOUD(w), m.ET(met_segment), DEG,
          m.CSHE(met_segment), m.SRON(w));
}

// The upstream inflows, distributed tributaries and inflow items of every branch.
void write_inflows(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    const Text<2>& DEG = m.DEGREES_C_TEXT;
    write(units, u, "(1X,A,/,3X,A)", "Inflows", "Upstream inflows");
    for (int b = b1; b <= b2; ++b) {
        // The headings above are already written, so they appear even when no branch passes this
        // test.
        if (!m.BRANCH_UP_FLOW_BC(b)) continue;
        write(units, u,
              "(5X,'Branch ',I0,/,5X,'  Layer       [KQIN] = ',I0,'-',I0,/,"
              "5X,'  Inflow       [QIN] =',F8.2,' m^3/sec',/,"
              "5X,'  Temperature  [TIN] =',F8.2,1X,A)",
              b, m.BRANCH_UP_LINK_TOP_LAYER(b), m.BRANCH_UP_LINK_BOT_LAYER(b), m.QIN(b), m.TIN(b),
              DEG);
    }
    // A second pass puts the distributed tributaries after all the upstream inflows. Their heading
    // is inside the loop and is repeated for each branch that has one.
    for (int b = b1; b <= b2; ++b) {
        if (!m.BRANCH_DIST_TRIB_ON(b)) continue;
        write(units, u, "(/,3X,'Distributed Tributaries')");
        write(units, u,
              "(5X,'Branch ',I0,/,5X,'  Inflow      [QDTR] =',F8.2,' m^3/sec',/,"
              "5X,'  Temperature [TDTR] =',F8.2,1X,A)",
              b, m.QDTR(b), m.TDTR(b), DEG);
    }
    // These items are not filtered by water body: the report of any water body lists all of those
    // in use.
    if (m.INFLOW_ITEMS_PRESENT) {
        const int n = m.INFLOW_ITEMS_IN_USE;
        // A colon ends the output once no items are left, so with n at 0 not even the heading text
        // appears. Beyond 11 items the values continue from column 25 of further lines.
        write(units, u, "(:,/,3X,'Tributaries',/,5X,'Segment     [ITR] =',11I8,:,/,(T25,11I8))",
              section(m.INFLOW_ITEM_SEGMENT, 1, n));
        // Top and bottom layers alternate in one run of 2 * n values: k = 3 gives the top of item
        // 2 and k = 4 its bottom, which the format prints as one pair.
        write(units, u, "(:,5X,'Layer      [KTWB] = ',11(I3,'-',I3,2X),:,/,(T25,11(I3,'-',I3,2X)))",
              elements(2 * n, [&](int k) {
                  return k % 2 == 1 ? m.INFLOW_ITEM_TOP_LAYER((k + 1) / 2)
                                    : m.INFLOW_ITEM_BOTTOM_LAYER(k / 2);
              }));
        write(units, u, "(:,5X,'Inflow      [QTR] =',11F8.2,:,/,(T25,11F8.1))",
              section(m.QTR, 1, n));
        write(units, u, "(:,5X,'Temperature [TTR] =',11F8.2,:,/,(T25,11F8.1))",
              section(m.TTR, 1, n));
    }
}

// The structure outflows and outlets of every branch and the withdrawals.
void write_outflows(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    const int KT = m.KT(w);
    write(units, u, "(/,1X,'Outflows')");
    for (int b = b1; b <= b2; ++b) {
        if (!m.BRANCH_DN_FLOW_BC(b)) continue;
        write(units, u,
              "(3X,'Structure outflows [QSTR]',/,3X,'  Branch ',I0,' = ',11F8.2,:,/,(T16,11F8.2))",
              b, column(m.QSTR, b, 1, m.BRANCH_STRUCT_COUNT(b)));
        // The outlets run from the surface layer to the bottom layer of the branch's downstream
        // segment, both included: KT 3 and kb 10 give 8 layers.
        const int kb = m.SEGMENT_BOTTOM_LAYER(m.BRANCH_DOWN_SEGMENT(b));
        write(units, u,
              "(:,/,3X,'Total outflow [QOUT] =',F8.2,' m^3/s',/,5X,'Outlets',/,"
              "5X,'  Layer             [KOUT] =',12I7,:,/,(33X,12I7))",
              m.BRANCH_TOTAL_OUTFLOW(b), elements(kb - KT + 1, [&](int j) { return KT + j - 1; }));
        // The same layer range as the row above, with fields 7 wide after a 33-column label, so
        // that each outflow stands under its layer.
        write(units, u, "(:,7X,'Outflow (m^3/sec) [QOUT] =',12F7.2,:,/,(33X,12F7.2))",
              column(m.QOUT, b, KT, kb));
    }
    if (m.OUTFLOW_ITEMS_PRESENT) {
        // The withdrawals are those of the whole model, not just of this water body, and the
        // heading is repeated for each.
        for (int j = 1; j <= m.OUTFLOW_ITEMS_IN_USE; ++j) {
            const int jb = m.OUTFLOW_ITEM_BRANCH(j);
            int segment = m.OUTFLOW_ITEM_SEGMENT(j);
            // The range test guards the index into the branch arrays; an item with no valid branch
            // keeps its own segment. Otherwise the printed segment is moved up to the current
            // upstream end of the branch: an item at 2 with the branch starting at 5 shows 5.
            if (jb >= 1 && jb <= m.BRANCH_COUNT)
                segment = std::max(segment, m.BRANCH_UP_SEGMENT(jb));
            write(units, u,
                  "(:,5X,'Withdrawals',/,5X,'  Segment            [IWD] =',I7,/,"
                  "5X,'  Outflow (m^3/sec)  [QWD] =',F7.2)",
                  segment, m.QWD(j));
            constexpr std::string_view layers =
                "(5X,'  Layer              [KWD] =',12I7,/,(33X,12I7))";
            constexpr std::string_view flows =
                "(:,5X,'  Outflow (m^3/sec)  [QSW] =',12F7.2,/,(33X,12F7.2))";
            // The zone limits are read only when something is withdrawn. They bound both the layer
            // numbers and the column of flows, so the two rows have the same length.
            if (m.QWD(j) != 0.0) {
                const int top = m.OUTFLOW_ZONE_TOP(j);
                const int bottom = m.OUTFLOW_ZONE_BOTTOM(j);
                write(units, u, layers,
                      elements(bottom - top + 1, [&](int k) { return top + k - 1; }));
                write(units, u, flows, column(m.QSW, j, top, bottom));
            } else {
                // With no items the output stops at the first layer field, leaving only the label;
                // the flow row then shows the single value 0.00.
                write(units, u, layers);
                write(units, u, flows, m.QWD(j));
            }
        }
    }
}

// The constituent concentrations of the branch inflows, tributaries and distributed tributaries.
void write_inflow_concentrations(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    if (m.CONSTITUENTS_ON) {
        // A '1' in the first column is the traditional Fortran carriage control for a new page;
        // here it is written as an ordinary character.
        write(units, u, "(/,'1',A)", "Constituent Inflow Concentrations");
        for (int b = b1; b <= b2; ++b) {
            // A branch needs both an inflow boundary and at least one listed constituent,
            // otherwise it gets no heading.
            if (!m.BRANCH_UP_FLOW_BC(b) || m.BRANCH_IN_CONST_COUNT(b) <= 0) continue;
            write_constituent_lines(
                m, units, u, "(3X,'Branch ',I0,' [CIN]',/,(5X,A,T25,'=',F9.3,1X,A))", b,
                m.BRANCH_IN_CONST_COUNT(b), [&](int k) { return m.BRANCH_IN_CONST_LIST(k, b); },
                [&](int c) { return m.CIN(c, b); });
        }
        // Tributaries are not selected by water body, so each water body's report goes through all
        // of them.
        for (int t = 1; t <= m.TRIB_COUNT; ++t) {
            if (m.TRIB_CONST_COUNT(t) <= 0) continue;
            write_constituent_lines(
                m, units, u, "(3X,'Tributary ',I0,' [CTR]',/,(5X,A,T25,'=',F9.3,1X,A))", t,
                m.TRIB_CONST_COUNT(t), [&](int k) { return m.TRIB_CONST_LIST(k, t); },
                [&](int c) { return m.CTR(c, t); });
        }
        for (int b = b1; b <= b2; ++b) {
            if (!m.BRANCH_DIST_TRIB_ON(b) || m.DIST_TRIB_CONST_COUNT(b) <= 0) continue;
            write_constituent_lines(
                m, units, u, "(3X,'Distributed tributary ',I0,' [CDT]',/,(5X,A,T25,'=',F9.3,1X,A))",
                b, m.DIST_TRIB_CONST_COUNT(b), [&](int k) { return m.DIST_TRIB_CONST_LIST(k, b); },
                [&](int c) { return m.CDT(c, b); });
        }
    }
}

// Surface fluxes: the evaporation and precipitation of each branch this step.
void write_surface_fluxes(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    if (m.EVAPORATION_ON(w) || m.PRECIPITATION_ON(w)) write(units, u, "(/,'Surface calculations')");
    if (m.EVAPORATION_ON(w)) {
        // One pass over the branches fills both lists, since the rates and the volumes print as
        // separate blocks, each under its own heading.
        ItemList rates;
        ItemList volumes;
        for (int b = b1; b <= b2; ++b) {
            rates.add(b);
            rates.add(m.BRANCH_EVAPORATION(b));
            volumes.add(b);
            // Subtracting from zero turns the sign, so a VOLEV of -250.5 prints as 250.50. A plain
            // minus would turn 0.0 into -0.0, which can print with a sign.
            volumes.add(0.0 - m.VOLEV(b));  // +0 when nothing evaporated
        }
        rates.write(units, u,
                    "(3X,'Evaporation rate [EV]',/,(:,3X,'  Branch ',I0,' =',F0.4,' m/s'))");
        volumes.write(
            units, u,
            "(3X,'Cumulative evaporation [VOLEV]',/,(:,3X,'  Branch ',I0,' = ',F0.2,' m^3'))");
    }
    if (m.PRECIPITATION_ON(w)) {
        // The slash at the end of the repeated group puts a blank line after each branch, unlike
        // the evaporation blocks.
        ItemList precipitation;
        for (int b = b1; b <= b2; ++b) {
            precipitation.add(b);
            precipitation.add(m.BRANCH_PRECIPITATION(b));
        }
        precipitation.write(units, u,
                            "(3X,'Precipitation [PR]',/,(3X,'  Branch ',I0,' =',F8.2,/))");
    }
}

// The elevations of the external head boundaries.
void write_external_heads(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    if (m.WB_EXTERNAL_HEAD_ANY(w)) {
        write(units, u, "(/,1X,'External head boundary elevations',/)");
        for (int b = b1; b <= b2; ++b) {
            // The two ends are tested separately, so a branch with external heads at both ends
            // gets two blocks, each with its branch number.
            if (m.BRANCH_UP_EXTERNAL_HEAD(b))
                write(units, u, "(3X,'Branch ',I0,/,5X,'Upstream elevation   [ELUH] =',F8.3,' m')",
                      b, m.ELUH(b));
            if (m.BRANCH_DN_EXTERNAL_HEAD(b))
                write(units, u, "(3X,'Branch ',I0,/,5X,'Downstream elevation [ELDH] =',F8.3,' m')",
                      b, m.ELDH(b));
        }
    }
}

// The surface layer, its elevation and the current upstream segment of every branch.
void write_geometry(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    const int KT = m.KT(w);
    write(units, u,
          "(/,1X,A,/,3X,'Surface layer [KT] = ',I0,/,3X,'Elevation   [ELKT] =',F10.3,' m')",
          "Geometry", KT, m.ELKT(w));
    // Two items per branch reuse the last group of the format, giving one line for each branch
    // under a single heading.
    ItemList cus;
    for (int b = b1; b <= b2; ++b) {
        cus.add(b);
        cus.add(m.BRANCH_UP_SEGMENT(b));
    }
    cus.write(units, u, "(/,3X,'Current upstream segment [CUS]',/,(3X,'  Branch ',I0,' = ',I0))");
}

}  // namespace

// Rebuilds from nothing the positions of listed segments that lie upstream of their branch's
// current upstream segment. With branches starting at 4 and 14, the first ending at 10, and the
// listed segments 2, 6, 10, 13 and 16, positions 1 and 4 are recorded. What is stored is the
// position in the list, not the segment number.
void snapshot_skip_list(Model& m, int w) {
    m.SNAPSHOT_SKIP_COUNT(w) = 0;
    m.SNAPSHOT_FIRST_SHOWN(w) = 1;
    int b = m.WB_FIRST_BRANCH(w);
    // The loop stops one short of the count because its last step looks ahead to position i + 1.
    for (int i = 1; i <= m.SNAPSHOT_SEG_COUNT(w) - 1; ++i) {
        if (m.BRANCH_UP_SEGMENT(b) > m.SNAPSHOT_SEGMENTS(i, w)) {
            // The count is raised before it is used as an index, so entries start at 1 and the
            // count is also the index of the last one.
            m.SNAPSHOT_SKIP_LIST(++m.SNAPSHOT_SKIP_COUNT(w), w) = i;
            m.SNAPSHOT_FIRST_SHOWN(w) = i + 1;
        }
        // The listed segments run through the branches in order; the walk stays within the
        // water body's branches.
        if (m.SNAPSHOT_SEGMENTS(i + 1, w) > m.BRANCH_DOWN_SEGMENT(b) && b < m.WB_LAST_BRANCH(w))
            ++b;
    }
}

bool snapshot_due(Model& m, int w) {
    return output_due(m, WaterBodyOutput::Snapshot, w);
}

// The skip list is refreshed before the tests, so it is up to date even when no report is written.
// The schedule is not consulted for a water body whose snapshots are off.
void SnapshotReport::write_snapshot(Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    snapshot_skip_list(m, w);
    if (!m.SNAPSHOT_ON(w) || !snapshot_due(m, w)) return;
    write_report(m, units);
}

// Makes no test of its own: a caller that comes here directly gets a report at once, and must have
// built the skip list that the layer tables use.
void SnapshotReport::write_report(Model& m, UnitTable& units) {
    write_time_parameters(m, units);
    write_meteorology(m, units);
    write_inflows(m, units);
    write_outflows(m, units);
    write_inflow_concentrations(m, units);
    write_surface_fluxes(m, units);
    write_external_heads(m, units);
    write_volume_balance(m, units);
    write_energy_balance(m, units);
    write_mass_balance(m, units);
    write_geometry(m, units);
    // One past the last branch is the value that a finished loop over the branches would leave: a
    // water body with branches 3 to 5 gives 6.
    m.CURRENT_BRANCH = m.WB_LAST_BRANCH(m.CURRENT_WB) + 1;
    write_layer_tables(m, units);
}

// The volume balance of the water body and of each branch.
void SnapshotReport::write_volume_balance(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    if (m.VOLUME_BALANCE_ON(w)) {
        write(units, u, "(/,'Water Balance')");
        // The error is the temporal change minus the spatial one. The water body's percentage
        // comes ready from the model, while those of the branches are worked out below.
        write(units, u,
              "(3X,'Waterbody ',I0,/,3X,'  Spatial change  [VOLSR]  = ',E15.8,' m^3',/,"
              "3X,'  Temporal change [VOLTR]  = ',E15.8,' m^3',/,"
              "3X,'  Volume error             = ',E15.8,' m^3',/,"
              "3X,'  Percent error            = ',E15.8,' %')",
              w, m.VOLSR(w), m.VOLTR(w), m.VOLTR(w) - m.VOLSR(w), m.WB_VOLUME_PCT_ERROR(w));
        for (int b = b1; b <= b2; ++b) {
            const double error = m.VOLTBR(b) - m.VOLSBR(b);
            // A spatial change of 200 and a temporal one of 201 give 0.5 percent. With a spatial
            // change of 0 the division is skipped and the member keeps the percentage it had
            // before, which is then printed.
            if (m.VOLSBR(b) != 0.0) volume_percent_ = 100.0 * error / m.VOLSBR(b);
            write(units, u,
                  "(3X,'Branch ',I0,/,3X,'  Spatial change  [VOLSBR] = ',E15.8,' m^3',/,"
                  "3X,'  Temporal change [VOLTBR] = ',E15.8,' m^3',/,"
                  "3X,'  Volume error             = ',E15.8,' m^3',/,"
                  "3X,'  Percent error            = ',E15.8,' %')",
                  b, m.VOLSBR(b), m.VOLTBR(b), error, volume_percent_);
        }
    }
}

// The energy balance of the water body and of each branch.
void SnapshotReport::write_energy_balance(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    if (m.ENERGY_BALANCE_ON(w)) {
        constexpr double kJ = 4184.0;  // m^3 x degrees C to kJ
        write(units, u, "(/,1X,'Energy Balance',/)");
        // The error here is spatial minus temporal, the opposite order from the volume and mass
        // balances. The factor kJ would cancel in the ratio, so it is applied only to the printed
        // energies.
        if (m.ESR(w) != 0.0) energy_percent_ = 100.0 * (m.ESR(w) - m.ETR(w)) / m.ESR(w);
        write(units, u,
              "(3X,'Waterbody ',I0,/,3X,'  Spatially integrated energy   [ESR] = ',E15.8,' kJ',/,"
              "3X,'  Temporally integrated energy  [ETR] = ',E15.8,' kJ',/,"
              "3X,'  Energy error                        = ',E15.8,' kJ',/,"
              "3X,'  Percent error                       = ',E15.8,' %')",
              w, kJ * m.ESR(w), kJ * m.ETR(w), kJ * (m.ESR(w) - m.ETR(w)), energy_percent_);
        for (int b = b1; b <= b2; ++b) {
            write(units, u, "(3X,'Branch ',I0)", b);
            // The branches share this member with the water body, so a branch with no spatial
            // energy prints the percentage left by the entry before it.
            if (m.ESBR(b) != 0.0) energy_percent_ = 100.0 * (m.ESBR(b) - m.ETBR(b)) / m.ESBR(b);
            write(units, u,
                  "(3X,'  Spatially integrated energy  [ESBR] = ',E15.8,' kJ',/,"
                  "3X,'  Temporally integrated energy [ETBR] = ',E15.8,' kJ',/,"
                  "3X,'  Energy error                        = ',E15.8,' kJ',/,"
                  "3X,'  Percent error                       = ',E15.8,' %')",
                  kJ * m.ESBR(b), kJ * m.ETBR(b), kJ * (m.ESBR(b) - m.ETBR(b)), energy_percent_);
        }
    }
}

// The mass balance of every active constituent in each branch.
void SnapshotReport::write_mass_balance(const Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const int b1 = m.WB_FIRST_BRANCH(w);
    const int b2 = m.WB_LAST_BRANCH(w);
    if (m.MASS_BALANCE_ON(w)) {
        write(units, u, "(/,1X,'Mass Balance',/)");
        for (int b = b1; b <= b2; ++b) {
            write(units, u, "(3X,'Branch ',I0)", b);
            for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
                // j is a position among the active constituents and c the constituent's number,
                // which indexes the masses, labels and units.
                const int c = m.ACTIVE_CONST_LIST(j);
                const double S = m.CMBRS(c, b);
                const double T = m.CMBRT(c, b);
                // The added 1.0e-20 is lost in rounding for ordinary masses: S = 50 and T = 51
                // give 2 percent. When S is 0 the percentage of the preceding entry stands.
                if (S != 0.0) mass_percent_ = 100.0 * (T - S) / (S + 1.0e-20);
                const Text<4>& unit = m.CONSTITUENT_MASS_UNIT(c);
                write(units, u,
                      "(5X,A,/,5X,'  Spatially integrated mass  [CMBRS] = ',E15.8,1X,A,/,"
                      "5X,'  Temporally integrated mass [CMBRT] = ',E15.8,1X,A,/,"
                      "5X,'  Mass error                         = ',E15.8,1X,A,/,"
                      "5X,'  Percent error                      = ',E15.8,' %')",
                      m.CONSTITUENT_LABEL(c), S, unit, T, unit, T - S, unit, mass_percent_);
            }
        }
    }
}

// Landscape printer record, the layer tables, portrait printer records.
void SnapshotReport::write_layer_tables(Model& m, UnitTable& units) {
    const int w = m.CURRENT_WB;
    const int u = m.SNAPSHOT_UNIT(w);
    const std::string esc(m.ESCAPE_CHAR.view());
    // The printer flags are tested in the same order before and after the tables, so the opening
    // and closing strings belong to the same printer. With none set, the tables are written
    // without control records.
    if (m.PRINTER_II)
        write(units, u, "(A)", esc + "&l1o4.8C" + esc + "&a8L");
    else if (m.PRINTER_III || m.PRINTER_IV)
        write(units, u, "(A)", esc + "&l1o4e4.8C" + esc + "&a8L");

    // The span starts at the first entry for water body w and covers the full first extent of the
    // array, so it relies on those entries lying next to each other in memory. The count passed
    // last tells how many of them are in use.
    tables_.snapshot_layer_tables(
        m, units, m.JDAY, m.SNAPSHOT_FIRST_SHOWN(w), m.SNAPSHOT_SEG_COUNT(w),
        m.SNAPSHOT_MAX_LAYER(w), m.SNAPSHOT_SEGMENTS,
        std::span<int>(&m.SNAPSHOT_SKIP_LIST(1, w),
                       static_cast<std::size_t>(m.SNAPSHOT_SKIP_LIST.extent(1))),
        m.SNAPSHOT_SKIP_COUNT(w));

    if (m.PRINTER_II) {
        write(units, u, "(A)",
              esc + "E" + esc + "(s16.66H" + esc + "(10U" + esc + "&a8L" + esc + "&l7E");
    } else if (m.PRINTER_III) {
        // The closing string for this printer is split over two records, which must stay together
        // and in this order.
        write(units, u, "(A)", esc + "E" + esc + "&l6.0C" + esc + "(s0p16.67h8.5v0");
        write(units, u, "(A)", "s0b0T" + esc + "(10U" + esc + "&a8L" + esc + "&l7E");
    } else if (m.PRINTER_IV) {
        write(units, u, "(A)",
              esc + "E" + esc + "&l6.0c7E" + esc + "(s0p16.67h8.5v0s0b0T" + esc + "(10U" + esc +
                  "&a8L");
    }
}

}  // namespace kx
