// Gate and spillway flows.
#include "structures/gate_spillway_flows.hpp"

#include <algorithm>
#include <cmath>

#include "state/constants.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

constexpr double VELOCITY_HEAD_FACTOR = 0.0509683995922528;  // 1 / (2 x 9.81) [s2 m-1]
constexpr double SUBMERGENCE_RATIO =
    0.67;  // tailwater-to-headwater ratio above which flow is submerged [-]
constexpr double GATE_NO_TAILWATER =
    -100.0;  // downstream level of a gate discharging out of the model [m]
constexpr double SPILLWAY_NO_TAILWATER = -1.0;  // the same for a spillway [m]
constexpr double WEIR_OPENING_RATIO =
    0.8;  // opening over upstream head from which a gate flows as a weir [-]

// Water-surface elevation of segment i of water body w [m].
double water_surface(const Model& m, int w, int i) {
    return m.LAYER_TOP_ELEVATION(m.KT(w), i) - m.Z(i) * m.BRANCH_SLOPE_COSINE(m.WB_FIRST_BRANCH(w));
}

// Heads at the two ends of one structure and whether it flows submerged.
struct Heads {
    double HU = 0;  // upstream head [m]
    double HD = 0;  // downstream head [m]
    bool submerged = false;
};

Heads structure_heads(const Model& m, int iu, int wu, int bu, int id, int wd, int bd, bool lateral,
                      double no_tailwater, double submerged_coef) {
    Heads h;
    h.HU = water_surface(m, wu, iu);
    // A structure at its branch's end draws at the segment's downstream face.
    if (!lateral) h.HU -= 0.5 * m.BRANCH_SLOPE_SINE(bu) * m.SEGMENT_LENGTH(iu);
    if (id == 0) {
        h.HD = no_tailwater;
    } else if (m.BRANCH_INPUT_UP_SEGMENT(bd) == id) {
        // A structure feeding the head of a branch sees the level at that segment's upstream face.
        h.HD = water_surface(m, wd, id) + 0.5 * m.BRANCH_SLOPE_SINE(bd) * m.SEGMENT_LENGTH(id);
    } else {
        h.HD = water_surface(m, wd, id);
    }
    if (submerged_coef != 0.0 && id != 0) {
        const double M = std::max(m.LAYER_TOP_ELEVATION(m.SEGMENT_BOTTOM_LAYER(iu), iu),
                                  m.LAYER_TOP_ELEVATION(m.SEGMENT_BOTTOM_LAYER(id), id));
        if (h.HD - M > 0.0) {
            const double V =
                m.HORIZONTAL_VELOCITY(m.KT(wu), iu);  // upstream surface velocity [m s-1]
            const double r = (h.HD - M) / (h.HU + V * V * VELOCITY_HEAD_FACTOR - M);
            h.submerged = r > SUBMERGENCE_RATIO;
        }
    }
    return h;
}

// a x |d|^b with the sign of d; the power is always taken of a non-negative value.
double signed_power(double a, double d, double b) {
    return d >= 0.0 ? a * std::pow(d, b) : -a * std::pow(-d, b);
}

// Submerged flow: a x (HU - HD)^b, negative when the downstream level is the higher.
double submerged_flow(double a, const Heads& h, double b) {
    return h.HD <= h.HU ? a * std::pow(h.HU - h.HD, b) : -a * std::pow(h.HD - h.HU, b);
}

}  // namespace

void spillway_flows(Model& m) {
    for (int j = 1; j <= m.SPILLWAY_COUNT; ++j) {
        const double E = m.SPILLWAY_CREST_ELEV(j);
        const Heads h = structure_heads(
            m, m.SPILLWAY_UPSTREAM_SEG(j), m.SPILLWAY_UP_WB(j), m.SPILLWAY_UP_BRANCH(j),
            m.SPILLWAY_DOWNSTREAM_SEG(j), m.SPILLWAY_DOWN_WB(j), m.SPILLWAY_DOWN_BRANCH(j),
            m.SPILLWAY_IS_LATERAL(j) != 0, SPILLWAY_NO_TAILWATER, m.SPILLWAY_SUBM_COEF(j));
        double Q;
        if (h.HD < E && h.HU < E) {
            Q = 0.0;
        } else if (h.submerged) {
            Q = submerged_flow(m.SPILLWAY_SUBM_COEF(j), h, m.SPILLWAY_SUBM_EXP(j));
        } else {
            const double head = h.HD > E ? h.HU - h.HD : h.HU - E;
            Q = signed_power(m.SPILLWAY_FREE_COEF(j), head, m.SPILLWAY_FREE_EXP(j));
        }
        m.SPILLWAY_FLOW(j) = Q;
    }
}

void gate_flows(Model& m) {
    for (int j = 1; j <= m.GATE_COUNT; ++j) {
        const double G = m.GATE_OPENING(j);
        if (G == 0.0) {
            m.GATE_FLOW(j) = 0.0;
            continue;
        }
        const double E = m.GATE_CREST_ELEV(j);
        const Heads h =
            structure_heads(m, m.GATE_UPSTREAM_SEGMENT(j), m.GATE_UP_WB(j), m.GATE_UP_BRANCH(j),
                            m.GATE_DOWNSTREAM_SEGMENT(j), m.GATE_DOWN_WB(j), m.GATE_DOWN_BRANCH(j),
                            m.GATE_IS_LATERAL(j) != 0, GATE_NO_TAILWATER, m.GATE_SUBM_COEF(j));
        double Q;
        if (h.HD <= E && h.HU <= E) {
            Q = 0.0;
        } else {
            double head = h.HD > E ? h.HU - h.HD : h.HU - E;  // free head [m]
            const bool weir =
                m.GATE_FREE_WEIR_COEF(j) != 0.0 && G >= WEIR_OPENING_RATIO * (h.HU - E);
            if (weir) {
                Q = h.submerged
                        ? submerged_flow(m.GATE_SUBM_WEIR_COEF(j), h, m.GATE_SUBM_WEIR_EXP(j))
                        : signed_power(m.GATE_FREE_WEIR_COEF(j), head, m.GATE_FREE_WEIR_EXP(j));
            } else if (h.submerged) {
                Q = submerged_flow(m.GATE_SUBM_COEF(j), h, m.GATE_SUBM_HEAD_EXP(j)) *
                    std::pow(G, m.GATE_SUBM_OPEN_EXP(j));
            } else {
                // Without a submerged formula, a seventh value on the gate card is the elevation
                // the free head is measured from.
                if (m.GATE_SUBM_COEF(j) == 0.0 && m.GATE_SUBM_OPEN_EXP(j) != 0.0)
                    head = h.HU - m.GATE_SUBM_OPEN_EXP(j);
                Q = signed_power(m.GATE_FREE_COEF(j), head, m.GATE_FREE_HEAD_EXP(j)) *
                    std::pow(G, m.GATE_FREE_OPEN_EXP(j));
            }
        }
        m.GATE_FLOW(j) = Q;
    }
}

}  // namespace kx
