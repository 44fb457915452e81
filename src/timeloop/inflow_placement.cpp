// Inflow placement of the tributaries and structure inflow items.
#include "timeloop/inflow_placement.hpp"

#include <algorithm>
#include <cmath>

#include "state/model.hpp"
#include "structures/water_density.hpp"

namespace kx {

namespace {

// Density placement: the item enters first at the uppermost layer at least as dense as itself
// (or at the bottom layer) and fills the column from there by half volumes.
void place_by_density(Model& m, int j, int IT, int KT, int KB, int& TOP, int& BOT) {
    double suspended = 0.0;  // total suspended solids of the item [g m-3]
    for (int JC = m.SOLIDS_FIRST_INDEX; JC < m.SOLIDS_FIRST_INDEX + m.SOLIDS_GROUP_COUNT; ++JC)
        suspended += m.CTR(JC, j);
    const double rho_in = water_density(m, m.TTR(j), m.CTR(1, j), suspended);

    int K = KT;
    while (K < KB && rho_in > m.CELL_DENSITY(K, IT)) ++K;
    const FillRange r =
        fill_by_half_volumes(m, IT, K, KT, m.QTR(j) * m.DLT, m.INFLOW_LAYER_FRACTION, j);
    TOP = r.top;
    BOT = r.bottom;
}

}  // namespace

FillRange fill_by_half_volumes(const Model& m, int I, int start, int KT, double volume,
                               Array<double, 2>& fraction, int item) {
    const int KB = m.SEGMENT_BOTTOM_LAYER(I);
    int K = start;
    FillRange r{K, K};
    double remaining = volume;  // volume still to place [m3]
    double share = 1.0;         // share of the inflow still to place [-]
    int direction = -1;         // upwards first
    while (share > 0.0) {
        if (K > KB) {
            fraction(KT, item) += share;
            break;
        }
        const double V = K == KT ? m.SURFACE_CELL_VOLUME(I) : m.CELL_VOLUME(K, I);
        const double Vmax = 0.5 * V;
        if (remaining > Vmax) {
            const double f = Vmax / volume;
            fraction(K, item) = f;
            remaining -= f * volume;
            share -= f;
            if (K == KT) {  // the surface is full: continue below the range
                r.top = KT;
                K = r.bottom;
                direction = +1;
            }
        } else {
            fraction(K, item) = share;
            share = 0.0;
        }
        if (direction < 0)
            r.top = K;
        else
            r.bottom = std::min(K, KB);
        K += direction;
    }
    return r;
}

void place_inflow_item(Model& m, int j) {
    const int jb = m.INFLOW_ITEM_BRANCH(j);
    const int IT = std::max(m.BRANCH_UP_SEGMENT(jb), m.INFLOW_ITEM_SEGMENT(j));
    m.CURRENT_SEGMENT = IT;
    const int KT = m.CURRENT_SURFACE_LAYER;
    const int KB = m.SEGMENT_BOTTOM_LAYER(IT);
    for (int K = KT; K <= KB; ++K) m.INFLOW_LAYER_FRACTION(K, j) = 0.0;

    int TOP = KT;
    int BOT = KB;
    if (m.INFLOW_PLACE_DENSITY(j)) {
        place_by_density(m, j, IT, KT, KB, TOP, BOT);
    } else {
        if (m.INFLOW_PLACE_SPECIFY(j)) {
            // The first layer whose top is at or below the upper elevation, and the deepest layer
            // whose top is at or above the lower one, searched within the grid's water layers.
            TOP = 2;
            while (TOP < m.LAYER_COUNT - 1 &&
                   m.LAYER_TOP_ELEVATION(TOP, IT) > m.INFLOW_ITEM_TOP_ELEV(j))
                ++TOP;
            BOT = m.LAYER_COUNT - 1;
            while (BOT > 2 && m.LAYER_TOP_ELEVATION(BOT, IT) < m.INFLOW_ITEM_BOT_ELEV(j)) --BOT;
        }
        // The range is clamped to the water column (a range below the bottom enters the bottom
        // layer) and shared by cross-sectional area.
        TOP = std::min(std::max(TOP, KT), KB);
        BOT = std::min(BOT, KB);
        BOT = std::max(BOT, TOP);
        double sum = 0.0;
        for (int K = TOP; K <= BOT; ++K)
            sum += K == KT ? m.SURFACE_CELL_AREA_OLD(IT) : m.CELL_AREA(K, IT);
        for (int K = TOP; K <= BOT; ++K) {
            const double A = K == KT ? m.SURFACE_CELL_AREA_OLD(IT) : m.CELL_AREA(K, IT);
            m.INFLOW_LAYER_FRACTION(K, j) = A / sum;
        }
    }

    m.INFLOW_ITEM_TOP_LAYER(j) = TOP;
    m.INFLOW_ITEM_BOTTOM_LAYER(j) = BOT;
    const double Q = m.QTR(j);
    for (int K = TOP; K <= BOT; ++K)
        m.CELL_VOLUME_SOURCE(K, IT) += Q * m.INFLOW_LAYER_FRACTION(K, j);
}

void place_branch_inflow_items(Model& m) {
    const int jb = m.CURRENT_BRANCH;
    for (int j = 1; j <= m.INFLOW_ITEMS_IN_USE; ++j) {
        if (m.INFLOW_ITEM_BRANCH(j) == jb) place_inflow_item(m, j);
    }
}

void inflow_junction_lateral_flow(Model& m) {
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        const int KT = m.KT(jw);
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            for (int j = 1; j <= m.INFLOW_ITEMS_IN_USE; ++j) {
                if (m.INFLOW_ITEM_BRANCH(j) != jb) continue;
                const int I = std::max(m.BRANCH_UP_SEGMENT(jb), m.INFLOW_ITEM_SEGMENT(j));
                const double q = std::fabs(m.QTR(j));
                for (int K = KT; K <= m.INTERFACE_BOTTOM_LAYER(I); ++K)
                    m.JUNCTION_LATERAL_FLOW(K, I) += q * m.INFLOW_LAYER_FRACTION(K, j);
            }
        }
    }
}

}  // namespace kx
