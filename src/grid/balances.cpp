// Volume, energy and mass balances.
#include "grid/balances.hpp"

#include <cmath>

#include "common/record_writer.hpp"
#include "state/constants.hpp"

namespace kx {

namespace {

const Layout& volume_warning() {
    // The layout is parsed on the first call and kept for the run. Each slash starts a new record,
    // which yields the four warning lines.
    static const Layout layout = parse_layout("(A,F0.3,/,A,E15.8,A,/,A,E15.8,A,/,A,E15.8,A)");
    return layout;
}

void volume_balance(Model& m, UnitTable& units, int W, int B) {
    // The spatial change accumulates step by step, while VOLTBR is rebuilt from sums that already
    // run over time. All its terms are added, so water leaving the branch has to carry a negative
    // sum.
    m.VOLSBR(B) += m.BRANCH_STEP_VOLUME(B);
    m.VOLTBR(B) = m.PRECIP_VOLUME_SUM(B) + m.VOLEV(B) + m.TRIB_VOLUME_SUM(B) +
                  m.DIST_TRIB_VOLUME_SUM(B) + m.WITHDRAWAL_VOLUME_SUM(B) + m.UP_HEAD_VOLUME_SUM(B) +
                  m.DOWN_HEAD_VOLUME_SUM(B) + m.INFLOW_VOLUME_SUM(B) + m.OUTFLOW_VOLUME_SUM(B);
    // These add to totals that compute_balances has zeroed, so the branch must be counted once per
    // pass.
    m.VOLSR(W) += m.VOLSBR(B);
    m.VOLTR(W) += m.VOLTBR(B);
    const double error = m.VOLSBR(B) - m.VOLTBR(B);  // [m3]
    // A difference of exactly 1000 m3 passes. The flag is shared by all branches, so the first
    // warning silences the others too.
    if (std::fabs(error) > VOLUME_WARNING_LIMIT && m.VOLUME_WARNING_ALLOWED) {
        write(units, WARNING_FILE_UNIT, volume_warning(),
              "Computational warning at Julian day = ", m.JDAY, "spatial change  =", m.VOLSBR(B),
              " m^3", "temporal change =", m.VOLTBR(B), " m^3", "volume error    =", error, " m^3");
        ++m.WARNING_COUNT;
        m.KEEP_WARNINGS = true;
        m.VOLUME_WARNING_ALLOWED = false;
    }
}

double branch_energy(const Model& m, int KT, int B) {
    double sum = 0.0;  // [m3 degC]
    for (int I = m.BRANCH_UP_SEGMENT(B); I <= m.BRANCH_DOWN_SEGMENT(B); ++I) {
        // The surface cell is taken apart because its area follows the moving water level; the
        // layers below use the full cell area. A column whose bottom layer is KT skips the inner
        // loop.
        double column = m.T2(KT, I) * m.SURFACE_CELL_AREA_NEW(I);  // [m2 degC]
        for (int K = KT + 1; K <= m.SEGMENT_BOTTOM_LAYER(I); ++K)
            column += m.T2(K, I) * m.CELL_AREA(K, I);
        sum += m.SEGMENT_LENGTH(I) * column;
    }
    return sum;
}

void mass_balance(Model& m, int KT, int B) {
    for (int j = 1; j <= m.ACTIVE_CONSTITUENT_COUNT; ++j) {
        m.CURRENT_CONSTITUENT = j;
        const int JC = m.ACTIVE_CONST_LIST(j);
        double mass = 0.0;     // spatial integral [g]
        double sources = 0.0;  // kinetic and external sources of the step [g]
        for (int I = m.BRANCH_UP_SEGMENT(B); I <= m.BRANCH_DOWN_SEGMENT(B); ++I) {
            const double DLX = m.SEGMENT_LENGTH(I);
            for (int K = KT; K <= m.SEGMENT_BOTTOM_LAYER(I); ++K) {
                const double A = K == KT ? m.SURFACE_CELL_AREA_NEW(I) : m.CELL_AREA(K, I);
                mass += DLX * m.CONSTITUENT_CONC_NEW(K, I, JC) * A;
                // The kinetic rate is per volume and needs the cell volume DLX x A, while the
                // external source is already a total for the cell. DLT turns both into amounts for
                // the step.
                sources += m.DLT * (DLX * m.CONSTITUENT_KIN_RATE(K, I, JC) * A +
                                    m.CONSTITUENT_EXT_SOURCE(K, I, JC));
            }
        }
        // The mass is a fresh integral and overwrites the old one, but the sources accumulate. A
        // second call in the same step would count them twice.
        m.CMBRS(JC, B) = mass;
        m.CMBRT(JC, B) += sources;
    }
}

}  // namespace

void compute_balances(Model& m, UnitTable& units) {
    for (int W = 1; W <= m.WB_COUNT; ++W) {
        m.VOLSR(W) = 0.0;
        m.VOLTR(W) = 0.0;
    }
    for (int W = 1; W <= m.WB_COUNT; ++W) {
        const int KT = m.KT(W);
        // The current water body, layer and branch in the state move with the loops and stay on
        // the last ones visited after the return.
        m.CURRENT_WB = W;
        m.CURRENT_SURFACE_LAYER = KT;
        const int BS = m.WB_FIRST_BRANCH(W);
        const int BE = m.WB_LAST_BRANCH(W);

        for (int B = BS; B <= BE; ++B) {
            m.CURRENT_BRANCH = B;
            if (m.VOLUME_BALANCE_ON(W)) volume_balance(m, units, W, B);
            // Recomputed with the partial sums after every branch; a zero spatial change keeps
            // the last value.
            if (m.VOLSR(W) != 0.0)
                m.WB_VOLUME_PCT_ERROR(W) = (m.VOLTR(W) - m.VOLSR(W)) / m.VOLSR(W) * 100.0;
        }

        if (m.ENERGY_BALANCE_ON(W)) {
            // Zeroing inside the switch leaves the totals of a water body without an energy
            // balance untouched, unlike the volume totals above.
            m.ESR(W) = 0.0;
            m.ETR(W) = 0.0;
            for (int B = BS; B <= BE; ++B) {
                m.CURRENT_BRANCH = B;
                // The sum starts from BRANCH_HEAT_CONTENT because ESBR is the whole heat content
                // of the branch, not a change as VOLSBR is.
                m.ETBR(B) = m.BRANCH_HEAT_CONTENT(B) + m.EVAP_HEAT_SUM(B) + m.PRECIP_HEAT_SUM(B) +
                            m.TRIB_HEAT_SUM(B) + m.DIST_TRIB_HEAT_SUM(B) +
                            m.WITHDRAWAL_HEAT_SUM(B) + m.UP_HEAD_HEAT_SUM(B) +
                            m.DOWN_HEAD_HEAT_SUM(B) + m.INFLOW_HEAT_SUM(B) + m.OUTFLOW_HEAT_SUM(B) +
                            m.SURFACE_HEAT_SUM(B) + m.SOLAR_HEAT_SUM(B) + m.ICE_HEAT_SUM(B);
                m.ESBR(B) = branch_energy(m, KT, B);
                m.ETR(W) += m.ETBR(B);
                m.ESR(W) += m.ESBR(B);
            }
        }

        if (m.MASS_BALANCE_ON(W)) {
            for (int B = BS; B <= BE; ++B) {
                m.CURRENT_BRANCH = B;
                mass_balance(m, KT, B);
            }
        }
    }
}

}  // namespace kx
