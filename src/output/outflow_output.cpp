// Outflow files.
#include "output/outflow_output.hpp"

#include <cmath>

#include "common/number_format.hpp"
#include "common/record_writer.hpp"
#include "common/text.hpp"
#include "kinetics/gas_transfer.hpp"
#include "kinetics/rate_multipliers.hpp"
#include "output/output_files.hpp"
#include "output/output_schedule.hpp"

namespace kx {

namespace {

// The derived constituent that a structure's gas transfer replaces: oxygen in percent saturation.
constexpr int DO_SATURATION_DERIVED = 17;

// A value as "(G8.3)" text, right-adjusted in its 8 characters (12.3456 gives "    12.3").
Text<8> general_text(double x) {
    Text<8> t;
    fmt::format_general(t.data(), 8, 3, x);
    std::size_t n = 8;
    while (n > 0 && t[n - 1] == ' ') --n;
    if (n == 0 || n == 8) return t;
    Text<8> r;
    for (std::size_t c = 0; c < n; ++c) r[8 - n + c] = t[c];
    return r;
}

// The water body whose branches include branch jb; 0 when none does.
int water_body_of_branch(const Model& m, int jb) {
    for (int w = 1; w <= m.WB_COUNT; ++w)
        if (m.WB_FIRST_BRANCH(w) <= jb && jb <= m.WB_LAST_BRANCH(w)) return w;
    return 0;
}

// The structure whose gas transfer the oxygen of outflow item j passes: the first spillway with
// the item's gas flag, else the first such gate. `kind` is 0 for a spillway, 1 for a gate;
// returns 0 when the item has none.
int gas_structure(const Model& m, int j, int& kind) {
    for (int s = 1; s <= m.SPILLWAY_COUNT; ++s)
        if (m.SPILLWAY_ITEM_GAS(j, s)) {
            kind = 0;
            return s;
        }
    for (int g = 1; g <= m.GATE_COUNT; ++g)
        if (m.GATE_ITEM_GAS(j, g)) {
            kind = 1;
            return g;
        }
    return 0;
}

// The oxygen below structure `structure` of `kind` (0 spillway, 1 gate) for water of temperature
// T and oxygen C drawn from the cell, by the structure's gas-transfer equation.
double oxygen_below_structure(const Model& m, int kind, int structure, double T, double C) {
    structure_gas_transfer(m, kind, structure, T, C);
    return C;
}

// The sums of entry n: the withdrawals at segment s whose water leaves the system.
void add_withdrawals(Model& m, int n, int s) {
    const int DO = m.DO_INDEX;
    bool do_active = false;
    for (int jc = 1; jc <= m.ACTIVE_CONSTITUENT_COUNT; ++jc)
        do_active = do_active || m.ACTIVE_CONST_LIST(jc) == DO;
    for (int j = 1; j <= m.OUTFLOW_ITEMS_IN_USE; ++j) {
        if (m.OUTFLOW_ITEM_TO_BRANCH(j) != 0 || m.QWD(j) == 0.0 || m.OUTFLOW_ITEM_SEGMENT(j) != s)
            continue;
        const int jb = m.OUTFLOW_ITEM_BRANCH(j);
        const int w = water_body_of_branch(m, jb);
        const double E =
            m.LAYER_TOP_ELEVATION(m.KT(w), s) - m.Z(s) * m.BRANCH_SLOPE_COSINE(jb);  // [m]
        m.ALTITUDE_PRESSURE_RATIO = altitude_pressure_ratio(E);
        int kind = 0;
        const int structure = gas_structure(m, j, kind);
        // The oxygen passes the structure when it is one of the active constituents.
        const bool oxygen_passes = structure != 0 && do_active;

        for (int k = m.OUTFLOW_ZONE_TOP(j); k <= m.OUTFLOW_ZONE_BOTTOM(j); ++k) {
            const double q = m.QSW(k, j);
            const double T = m.TEMPERATURE(k, s);
            m.OUTFLOW_FILE_FLOW(n) += q;
            m.OUTFLOW_FILE_TEMP(n) += q * T;
            for (int jc = 1; jc <= m.ACTIVE_CONSTITUENT_COUNT; ++jc) {
                const int c = m.ACTIVE_CONST_LIST(jc);
                if (c == DO && oxygen_passes) {
                    const double O =
                        oxygen_below_structure(m, kind, structure, T, m.CONSTITUENT_CONC(k, s, DO));
                    m.OUTFLOW_FILE_CONC(DO, n) += q * O;
                    const double S = oxygen_saturation(T, 0.0, 1.0, false);  // at sea level [g m-3]
                    m.OUTFLOW_FILE_DERIVED(DO_SATURATION_DERIVED, n) +=
                        q * 100.0 * (O / S) * m.ALTITUDE_PRESSURE_RATIO;
                } else {
                    m.OUTFLOW_FILE_CONC(c, n) += q * m.CONSTITUENT_CONC(k, s, c);
                }
            }
            // An item whose oxygen passed a structure has its saturation added above.
            for (int jd = 1; jd <= m.DERIVED_SELECTED_COUNT(w); ++jd) {
                const int d = m.DERIVED_SELECTED(jd, w);
                if (d == DO_SATURATION_DERIVED && oxygen_passes) continue;
                m.OUTFLOW_FILE_DERIVED(d, n) += q * m.DERIVED_VALUES(k, s, d);
            }
        }
    }
}

// The sums of entry n: the outlets of every branch that ends at segment s.
void add_branch_outlets(Model& m, int n, int s) {
    for (int w = 1; w <= m.WB_COUNT; ++w) {
        for (int jb = m.WB_FIRST_BRANCH(w); jb <= m.WB_LAST_BRANCH(w); ++jb) {
            if (m.BRANCH_DOWN_SEGMENT(jb) != s) continue;
            const double Q = m.BRANCH_TOTAL_OUTFLOW(jb);
            m.OUTFLOW_FILE_FLOW(n) += Q;
            m.OUTFLOW_FILE_TEMP(n) += Q * m.BRANCH_OUTFLOW_TEMP(jb);
            for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c)
                m.OUTFLOW_FILE_CONC(c, n) += Q * m.BRANCH_OUTFLOW_CONC(c, jb);
            for (int jd = 1; jd <= m.DERIVED_SELECTED_COUNT(w); ++jd) {
                const int d = m.DERIVED_SELECTED(jd, w);
                double sum = 0.0;
                for (int k = m.KT(w); k <= m.SEGMENT_BOTTOM_LAYER(s); ++k)
                    sum += m.QOUT(k, jb) * m.DERIVED_VALUES(k, s, d);
                m.OUTFLOW_FILE_DERIVED(d, n) += sum;
            }
        }
    }
}

}  // namespace

void write_outflow_files(Model& m, UnitTable& units) {
    if (!(m.OUTFLOW_FILES_ON && m.OUTFLOW_FILE_SEG_COUNT > 0)) return;
    if (!output_due(m, RunOutput::OutflowFiles)) return;

    for (int n = 1; n <= m.OUTFLOW_FILE_SEG_COUNT; ++n) {
        const int s = m.OUTFLOW_FILE_SEGMENT(n);
        m.OUTFLOW_FILE_FLOW(n) = 0.0;
        m.OUTFLOW_FILE_TEMP(n) = 0.0;
        for (int c = 1; c <= m.CONSTITUENT_COUNT; ++c) m.OUTFLOW_FILE_CONC(c, n) = 0.0;
        for (int d = 1; d <= DERIVED_COUNT; ++d) m.OUTFLOW_FILE_DERIVED(d, n) = 0.0;

        add_withdrawals(m, n, s);
        add_branch_outlets(m, n, s);

        // Flow-weighted means; with no flow every value stays 0.
        const int w = water_body_of_segment(m, s);
        const int n_derived = w > 0 ? m.DERIVED_SELECTED_COUNT(w) : 0;
        const double flow = m.OUTFLOW_FILE_FLOW(n);
        if (flow != 0.0) {
            m.OUTFLOW_FILE_TEMP(n) /= flow;
            for (int jc = 1; jc <= m.ACTIVE_CONSTITUENT_COUNT; ++jc)
                m.OUTFLOW_FILE_CONC(m.ACTIVE_CONST_LIST(jc), n) /= flow;
            for (int jd = 1; jd <= n_derived; ++jd)
                m.OUTFLOW_FILE_DERIVED(m.DERIVED_SELECTED(jd, w), n) /= flow;
        }

        write(units, m.OUTFLOW_FILE_UNIT(n, 1), "(F8.3,F8.2)", m.JDAY, m.OUTFLOW_FILE_FLOW(n));
        write(units, m.OUTFLOW_FILE_UNIT(n, 2), "(F8.3,F8.2)", m.JDAY, m.OUTFLOW_FILE_TEMP(n));
        if (m.CONSTITUENTS_ON)
            write(units, m.OUTFLOW_FILE_UNIT(n, 3), "(F8.3,1000A8)", m.JDAY,
                  elements(m.ACTIVE_CONSTITUENT_COUNT, [&](int jc) {
                      return general_text(m.OUTFLOW_FILE_CONC(m.ACTIVE_CONST_LIST(jc), n));
                  }));
        if (m.DERIVED_CALC_ON)
            write(units, m.OUTFLOW_FILE_UNIT(n, 4), "(F8.3,1000A8)", m.JDAY,
                  elements(n_derived, [&](int jd) {
                      return general_text(m.OUTFLOW_FILE_DERIVED(m.DERIVED_SELECTED(jd, w), n));
                  }));
    }
}

}  // namespace kx
