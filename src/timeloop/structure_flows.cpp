// Two-ended structures: the flows of pumps, pipes, spillways and gates turned into outlet
// structures, outflow items, received inflows and inflow items.
#include "timeloop/structure_flows.hpp"

#include <algorithm>
#include <cmath>

#include "app/components.hpp"
#include "init/option_words.hpp"
#include "kinetics/gas_transfer.hpp"
#include "kinetics/rate_multipliers.hpp"
#include "state/model.hpp"
#include "structures/gate_spillway_flows.hpp"
#include "structures/pipe_flow.hpp"
#include "timeloop/outlet_flows.hpp"

namespace kx {

namespace {

// The arrays of one kind of structure, bound by reference for one pass. A pump has no reverse
// end: its reverse entries repeat the forward ones and are never read.
struct KindArrays {
    StructureFlows::Kind kind;
    int count;
    const Array<int, 1>& up_segment;
    const Array<int, 1>& down_segment;
    const Array<int, 1>& up_branch;
    const Array<int, 1>& down_branch;
    const Array<int, 1>& up_wb;
    const Array<int, 1>& down_wb;
    const Array<std::uint8_t, 1>& lateral;
    const Array<double, 1>& forward_elevation;  // of the draw-off [m]
    const Array<double, 1>& reverse_elevation;
    const Array<int, 1>& forward_top;  // layer limits of the draw-off
    const Array<int, 1>& forward_bottom;
    const Array<int, 1>& reverse_top;
    const Array<int, 1>& reverse_bottom;
    const Array<double, 1>& down_inflow_top;  // specified range of the delivered water [m]
    const Array<double, 1>& down_inflow_bottom;
    const Array<double, 1>& up_inflow_top;
    const Array<double, 1>& up_inflow_bottom;
};

KindArrays pump_arrays(const Model& m) {
    return {StructureFlows::PUMP,
            m.PUMP_COUNT,
            m.PUMP_UPSTREAM_SEGMENT,
            m.PUMP_DOWNSTREAM_SEGMENT,
            m.PUMP_UP_BRANCH,
            m.PUMP_DOWN_BRANCH,
            m.PUMP_UP_WB,
            m.PUMP_DOWN_WB,
            m.PUMP_IS_LATERAL,
            m.PUMP_INTAKE_ELEV,
            m.PUMP_INTAKE_ELEV,
            m.PUMP_TOP_LAYER,
            m.PUMP_BOT_LAYER,
            m.PUMP_TOP_LAYER,
            m.PUMP_BOT_LAYER,
            m.PUMP_INFLOW_TOP_ELEV,
            m.PUMP_INFLOW_BOT_ELEV,
            m.PUMP_INFLOW_TOP_ELEV,
            m.PUMP_INFLOW_BOT_ELEV};
}

KindArrays pipe_arrays(const Model& m) {
    return {StructureFlows::PIPE,
            m.PIPE_COUNT,
            m.PIPE_UPSTREAM_SEGMENT,
            m.PIPE_DOWNSTREAM_SEGMENT,
            m.PIPE_UP_BRANCH,
            m.PIPE_DOWN_BRANCH,
            m.PIPE_UP_WB,
            m.PIPE_DOWN_WB,
            m.PIPE_IS_LATERAL,
            m.PIPE_UP_INVERT_ELEV,
            m.PIPE_DOWN_INVERT_ELEV,
            m.PIPE_UP_TOP_LAYER,
            m.PIPE_UP_BOT_LAYER,
            m.PIPE_DOWN_TOP_LAYER,
            m.PIPE_DOWN_BOT_LAYER,
            m.PIPE_DN_INFLOW_TOP_ELEV,
            m.PIPE_DN_INFLOW_BOT_ELEV,
            m.PIPE_UP_INFLOW_TOP_ELEV,
            m.PIPE_UP_INFLOW_BOT_ELEV};
}

KindArrays spillway_arrays(const Model& m) {
    return {StructureFlows::SPILLWAY,   m.SPILLWAY_COUNT,           m.SPILLWAY_UPSTREAM_SEG,
            m.SPILLWAY_DOWNSTREAM_SEG,  m.SPILLWAY_UP_BRANCH,       m.SPILLWAY_DOWN_BRANCH,
            m.SPILLWAY_UP_WB,           m.SPILLWAY_DOWN_WB,         m.SPILLWAY_IS_LATERAL,
            m.SPILLWAY_CREST_ELEV,      m.SPILLWAY_CREST_ELEV,      m.SPILLWAY_UP_TOP_LAYER,
            m.SPILLWAY_UP_BOT_LAYER,    m.SPILLWAY_DOWN_TOP_LAYER,  m.SPILLWAY_DOWN_BOT_LAYER,
            m.SPILL_DN_INFLOW_TOP_ELEV, m.SPILL_DN_INFLOW_BOT_ELEV, m.SPILL_UP_INFLOW_TOP_ELEV,
            m.SPILL_UP_INFLOW_BOT_ELEV};
}

KindArrays gate_arrays(const Model& m) {
    return {StructureFlows::GATE,
            m.GATE_COUNT,
            m.GATE_UPSTREAM_SEGMENT,
            m.GATE_DOWNSTREAM_SEGMENT,
            m.GATE_UP_BRANCH,
            m.GATE_DOWN_BRANCH,
            m.GATE_UP_WB,
            m.GATE_DOWN_WB,
            m.GATE_IS_LATERAL,
            m.GATE_CREST_ELEV,
            m.GATE_CREST_ELEV,
            m.GATE_UP_TOP_LAYER,
            m.GATE_UP_BOT_LAYER,
            m.GATE_DOWN_TOP_LAYER,
            m.GATE_DOWN_BOT_LAYER,
            m.GATE_DN_INFLOW_TOP_ELEV,
            m.GATE_DN_INFLOW_BOT_ELEV,
            m.GATE_UP_INFLOW_TOP_ELEV,
            m.GATE_UP_INFLOW_BOT_ELEV};
}

// Water-surface elevation of segment I of branch jb in water body jw [m].
double surface_elevation(const Model& m, int jw, int jb, int I) {
    return m.LAYER_TOP_ELEVATION(m.KT(jw), I) - m.Z(I) * m.BRANCH_SLOPE_COSINE(jb);
}

// One pass of the structure block: the kind's arrays, its switches and the pass's work sums.
class StructurePass {
  public:
    StructurePass(Model& m, Components& c, const StructureFlows& sf, const KindArrays& a)
        : m_(m), c_(c), sf_(sf), a_(a) {}

    void forward(int j, double Q);
    void reverse(int j, double q);

  private:
    // True when the oxygen of this structure's forward flow passes its gas transfer.
    bool gas_applies(int j, double Q) const {
        return (a_.kind == StructureFlows::SPILLWAY || a_.kind == StructureFlows::GATE) &&
               Q > 0.0 && m_.DISSOLVED_OXYGEN_ON && sf_.gas_on(a_.kind, j);
    }
    // Oxygen of water passing structure j, drawn from segment I of branch jb in water body jw:
    // sets the air-pressure ratio at the water surface there, the input of the structure's gas
    // transfer, which turns C into the oxygen below the structure.
    void oxygen_below_structure(int j, int jb, int jw, int I, double temperature, double& C) {
        const double E = surface_elevation(m_, jw, jb, I);
        m_.ALTITUDE_PRESSURE_RATIO = altitude_pressure_ratio(E);
        const int gas_kind = a_.kind == StructureFlows::SPILLWAY ? 0 : 1;
        structure_gas_transfer(m_, gas_kind, j, temperature, C);
    }
    void set_gas_flag(int item, int j) {
        if (a_.kind == StructureFlows::SPILLWAY) m_.SPILLWAY_ITEM_GAS(item, j) = 1;
        if (a_.kind == StructureFlows::GATE) m_.GATE_ITEM_GAS(item, j) = 1;
    }
    // Flow, temperature and mass sums of outflow item `item` over its zone at segment I.
    double draw_off_sums(int item, int I) {
        clear_outflow_sums(m_, temperature_sum_);
        return add_layer_sums(
            m_, I, m_.OUTFLOW_ZONE_TOP(item), m_.OUTFLOW_ZONE_BOTTOM(item),
            [this, item](int K) { return m_.QSW(K, item); }, temperature_sum_);
    }
    // A draw-off from the side of segment I of branch jb: a new outflow item drawn by the lateral
    // withdrawal profile and taken from the cells' volume sources. Returns the item number.
    int side_draw_off(int jb, int jw, int I, double q, int top, int bottom, double elevation);
    // The temperature and concentrations of inflow item In: those of the draw-off's water.
    void mix_from_draw_off(int In, int item, int I);
    // A new inflow item of flow q at segment I of branch jb, placed by the given switches.
    int new_inflow_item(int jb, int I, double q, bool density, bool specify, double top_elev,
                        double bottom_elev);

    Model& m_;
    Components& c_;
    const StructureFlows& sf_;
    const KindArrays& a_;
    double temperature_sum_ = 0.0;
};

int StructurePass::side_draw_off(int jb, int jw, int I, double q, int top, int bottom,
                                 double elevation) {
    const int item = ++m_.OUTFLOW_ITEMS_IN_USE;
    m_.QWD(item) = q;
    m_.OUTFLOW_ITEM_SEGMENT(item) = I;
    m_.OUTFLOW_ITEM_TOP_LAYER(item) = top;
    m_.OUTFLOW_ITEM_BOT_LAYER(item) = bottom;
    m_.OUTFLOW_ITEM_ELEVATION(item) = elevation;
    m_.OUTFLOW_ITEM_BRANCH(item) = jb;

    m_.CURRENT_BRANCH = jb;
    m_.CURRENT_WB = jw;
    m_.CURRENT_SEGMENT = std::max(m_.BRANCH_UP_SEGMENT(jb), I);
    // The profile bounds its zone by the last segment of the branch drawn from, not by whatever
    // segment the branch handled last left here.
    m_.CURRENT_LAST_SEGMENT = m_.BRANCH_DOWN_SEGMENT(jb);
    m_.CURRENT_SURFACE_LAYER = m_.KT(jw);
    c_.withdrawal.lateral_withdrawal_profile(m_, item);
    const int IS = m_.CURRENT_SEGMENT;
    for (int K = m_.OUTFLOW_ZONE_TOP(item); K <= m_.OUTFLOW_ZONE_BOTTOM(item); ++K)
        m_.CELL_VOLUME_SOURCE(K, IS) -= m_.QSW(K, item);
    return item;
}

void StructurePass::mix_from_draw_off(int In, int item, int I) {
    const double flow_sum = draw_off_sums(item, I);
    if (flow_sum != 0.0) {
        m_.TTR(In) = temperature_sum_ / flow_sum;
        for (int n = 1; n <= m_.ACTIVE_CONSTITUENT_COUNT; ++n) {
            const int JC = m_.ACTIVE_CONST_LIST(n);
            m_.CTR(JC, In) = m_.OUTFLOW_MASS_SUM(JC) / flow_sum;
        }
    } else {
        // A zero-flow draw-off (a pipe at rest) carries the values of the cell it draws at, so
        // that its inflow item never divides by a zero flow.
        const int K = m_.OUTFLOW_ZONE_TOP(item);
        m_.TTR(In) = m_.TEMPERATURE(K, I);
        for (int n = 1; n <= m_.ACTIVE_CONSTITUENT_COUNT; ++n) {
            const int JC = m_.ACTIVE_CONST_LIST(n);
            m_.CTR(JC, In) = m_.CONSTITUENT_CONC(K, I, JC);
        }
    }
}

int StructurePass::new_inflow_item(int jb, int I, double q, bool density, bool specify,
                                   double top_elev, double bottom_elev) {
    const int In = ++m_.INFLOW_ITEMS_IN_USE;
    m_.QTR(In) = q;
    m_.INFLOW_ITEM_SEGMENT(In) = I;
    m_.INFLOW_PLACE_DENSITY(In) = density ? 1 : 0;
    m_.INFLOW_PLACE_SPECIFY(In) = specify ? 1 : 0;
    if (specify) {
        m_.INFLOW_ITEM_TOP_ELEV(In) = top_elev;
        m_.INFLOW_ITEM_BOT_ELEV(In) = bottom_elev;
    }
    m_.INFLOW_ITEM_BRANCH(In) = jb;
    return In;
}

void StructurePass::forward(int j, double Q) {
    const int up = a_.up_branch(j);
    const int wu = a_.up_wb(j);
    const int IU = a_.up_segment(j);
    const int ID = a_.down_segment(j);
    const int down = ID != 0 ? a_.down_branch(j) : 0;
    const int DS = m_.BRANCH_DOWN_SEGMENT(up);
    const bool gas = gas_applies(j, Q);

    // A structure at the last segment of a branch that ends in a head boundary draws from the
    // side, lateral switch or not: the head face is no outlet.
    const bool outlet = !m_.BRANCH_DN_HEAD_BC(up) && !a_.lateral(j) && IU == DS;
    int item = 0;  // the draw-off's outflow item (side draw-off only)
    int draw_segment = 0;
    if (outlet) {
        // The structure joins the branch's outlet structures for this pass.
        const int JS = ++m_.BRANCH_STRUCT_IN_USE(up);
        m_.STRUCTURE_TOP_LAYER(JS, up) = a_.forward_top(j);
        m_.STRUCTURE_BOTTOM_LAYER(JS, up) = a_.forward_bottom(j);
        m_.STRUCT_POINT_SINK(JS, up) = 1;
        m_.QSTR(JS, up) = Q;
        m_.STRUCT_ELEVATION(JS, up) = a_.forward_elevation(j);
        m_.CURRENT_BRANCH = up;
        m_.CURRENT_LAST_SEGMENT = DS;
        m_.CURRENT_WB = wu;
        const int KT = m_.KT(wu);
        m_.CURRENT_SURFACE_LAYER = KT;
        c_.withdrawal.outlet_withdrawal_profile(m_, JS);
        const int KB = m_.SEGMENT_BOTTOM_LAYER(DS);

        // Layer sums at DS of a flow per layer, the oxygen of each layer passing the gas
        // transfer when it applies.
        auto layer_sums = [&](auto q) {
            clear_outflow_sums(m_, temperature_sum_);
            const double flow_sum = add_layer_sums(m_, DS, KT, KB, q, temperature_sum_);
            if (gas) {
                const int DO = m_.DO_INDEX;
                double s = 0.0;
                for (int K = KT; K <= KB; ++K) {
                    double C = m_.CONSTITUENT_CONC(K, DS, DO);
                    oxygen_below_structure(j, up, wu, DS, m_.TEMPERATURE(K, DS), C);
                    s += q(K) * C;
                }
                m_.OUTFLOW_MASS_SUM(DO) = s;
            }
            return flow_sum;
        };

        if (ID != 0 && ID == m_.BRANCH_INPUT_UP_SEGMENT(down)) {
            const double flow_sum =
                layer_sums([this](int K) { return m_.STRUCT_LAYER_OUTFLOW(K); });
            // Nothing to merge at zero flow (a pipe at rest): the received inflow keeps its mix.
            if (flow_sum != 0.0) merge_received_inflow(m_, down, flow_sum, temperature_sum_);
        }

        // The branch's outflow, now with the appended structure.
        const double total = layer_sums([this, up](int K) { return m_.QOUT(K, up); });
        m_.BRANCH_TOTAL_OUTFLOW(up) = total;
        if (total != 0.0) {
            m_.BRANCH_OUTFLOW_TEMP(up) = temperature_sum_ / total;
            for (int n = 1; n <= m_.ACTIVE_CONSTITUENT_COUNT; ++n) {
                const int JC = m_.ACTIVE_CONST_LIST(n);
                m_.BRANCH_OUTFLOW_CONC(JC, up) = m_.OUTFLOW_MASS_SUM(JC) / total;
            }
        }
    } else {
        item = side_draw_off(up, wu, IU, Q, a_.forward_top(j), a_.forward_bottom(j),
                             a_.forward_elevation(j));
        draw_segment = m_.CURRENT_SEGMENT;
    }

    if (ID == 0) return;  // the water leaves the model

    const bool receiving = !m_.BRANCH_UP_HEAD_BC(down) && !m_.BRANCH_UP_MUTUAL_JOIN(down) &&
                           m_.BRANCH_INPUT_UP_SEGMENT(down) == ID;
    if (receiving) {
        // Through the outlet the water was merged above, its oxygen through the gas transfer; no
        // gas flag is set, since no outflow item carries this water (the flag marks the outflow
        // item whose oxygen passed the structure, and the last item in the list belongs to
        // another withdrawal or structure). A side draw-off, also that of a structure at the
        // end of a branch with a downstream head, is merged here, its oxygen unchanged.
        if (!outlet) {
            m_.OUTFLOW_ITEM_TO_BRANCH(item) = 1;
            const double flow_sum = draw_off_sums(item, draw_segment);
            if (flow_sum != 0.0) merge_received_inflow(m_, down, flow_sum, temperature_sum_);
        }
        return;
    }

    const int In = new_inflow_item(down, ID, Q, sf_.down_place_density(a_.kind, j),
                                   sf_.down_place_specify(a_.kind, j), a_.down_inflow_top(j),
                                   a_.down_inflow_bottom(j));
    if (outlet) {
        m_.TTR(In) = m_.BRANCH_OUTFLOW_TEMP(up);
        for (int n = 1; n <= m_.ACTIVE_CONSTITUENT_COUNT; ++n) {
            const int JC = m_.ACTIVE_CONST_LIST(n);
            m_.CTR(JC, In) = m_.BRANCH_OUTFLOW_CONC(JC, up);
        }
        if (gas) oxygen_below_structure(j, up, wu, DS, m_.TTR(In), m_.CTR(m_.DO_INDEX, In));
    } else {
        mix_from_draw_off(In, item, draw_segment);
        if (gas) {
            set_gas_flag(item, j);
            oxygen_below_structure(j, up, wu, draw_segment, m_.TTR(In), m_.CTR(m_.DO_INDEX, In));
        }
    }
}

void StructurePass::reverse(int j, double q) {
    const int ID = a_.down_segment(j);
    // A structure that discharges out of the model has no water to draw back: a reverse flow
    // there moves nothing.
    if (ID == 0) return;
    const int up = a_.up_branch(j);
    const int down = a_.down_branch(j);
    const int In = new_inflow_item(up, a_.up_segment(j), q, sf_.up_place_density(a_.kind, j),
                                   sf_.up_place_specify(a_.kind, j), a_.up_inflow_top(j),
                                   a_.up_inflow_bottom(j));
    const int item = side_draw_off(down, a_.down_wb(j), ID, q, a_.reverse_top(j),
                                   a_.reverse_bottom(j), a_.reverse_elevation(j));
    mix_from_draw_off(In, item, m_.CURRENT_SEGMENT);
}

}  // namespace

void StructureFlows::prepare(const Model& m) {
    const struct {
        int count;
        const Array<Text<8>, 1>& down;
        const Array<Text<8>, 1>* up;
        const Array<Text<8>, 1>* gas;
    } kinds[KIND_COUNT] = {
        {m.PUMP_COUNT, m.PUMP_PLACEMENT, nullptr, nullptr},
        {m.PIPE_COUNT, m.PIPE_DOWN_PLACEMENT, &m.PIPE_UP_PLACEMENT, nullptr},
        {m.SPILLWAY_COUNT, m.SPILL_DOWN_PLACEMENT, &m.SPILL_UP_PLACEMENT, &m.SPILLWAY_GAS_WORD},
        {m.GATE_COUNT, m.GATE_DOWN_PLACEMENT, &m.GATE_UP_PLACEMENT, &m.GATE_GAS_WORD},
    };
    for (int k = 0; k < KIND_COUNT; ++k) {
        const auto& kind = kinds[k];
        Array<std::uint8_t, 2>& s = switches_[k];
        s.allocate(static_cast<int>(SWITCH_COUNT), kind.count);
        for (int j = 1; j <= kind.count; ++j) {
            s(DOWN_DENSITY, j) = switch_value(word_is(kind.down(j), WORD_DENSITY));
            s(DOWN_SPECIFY, j) = switch_value(word_is(kind.down(j), WORD_SPECIFY));
            if (kind.up) {
                s(UP_DENSITY, j) = switch_value(word_is((*kind.up)(j), WORD_DENSITY));
                s(UP_SPECIFY, j) = switch_value(word_is((*kind.up)(j), WORD_SPECIFY));
            }
            if (kind.gas) s(GAS_ON, j) = switch_value(word_is((*kind.gas)(j), WORD_ON));
        }
    }
}

bool StructureFlows::pump_runs(Model& m, int i) {
    if (!(m.PUMP_START_DAY(i) <= m.JDAY && m.JDAY < m.PUMP_END_DAY(i))) return false;
    const int IU = m.PUMP_UPSTREAM_SEGMENT(i);
    const int jb = m.PUMP_UP_BRANCH(i);
    double E = surface_elevation(m, m.PUMP_UP_WB(i), jb, IU);  // surface at the intake [m]
    // A pump at its branch's end takes the level at the segment's downstream face.
    if (!m.PUMP_IS_LATERAL(i)) E -= 0.5 * m.SEGMENT_LENGTH(IU) * m.BRANCH_SLOPE_SINE(jb);
    if (m.PUMP_FLOW(i) <= 0.0 || E <= m.PUMP_OFF_ELEV(i)) return false;
    // No hysteresis: between the off and the on elevation a pump stands, whether it ran in the
    // pass before or not; PUMP_RUNNING records the decision of this pass only.
    m.PUMP_RUNNING(i) = switch_value(E >= m.PUMP_ON_ELEV(i));
    return m.PUMP_RUNNING(i) != 0;
}

void StructureFlows::two_ended_structure_flows(Model& m, Components& c, UnitTable& units) {
    for (int item = 1; item <= m.OUTFLOW_ITEM_COUNT; ++item) m.OUTFLOW_ITEM_TO_BRANCH(item) = 0;
    for (int jb = 1; jb <= m.BRANCH_COUNT; ++jb)
        m.BRANCH_STRUCT_IN_USE(jb) = m.BRANCH_STRUCT_COUNT(jb);
    m.OUTFLOW_ITEMS_IN_USE = m.WITHDRAWAL_COUNT;
    m.INFLOW_ITEMS_IN_USE = m.TRIB_COUNT;

    if (m.PUMPS_PRESENT) {
        const KindArrays a = pump_arrays(m);
        StructurePass pass(m, c, *this, a);
        for (int i = 1; i <= m.PUMP_COUNT; ++i) {
            if (pump_runs(m, i)) pass.forward(i, m.PUMP_FLOW(i));
        }
    }

    if (m.PIPES_PRESENT) {
        save_pipe_state(m);
        c.pipes.pipe_flows(m, c.culvert, units, m.NIT, m.JDAY);
        const KindArrays a = pipe_arrays(m);
        StructurePass pass(m, c, *this, a);
        for (int j = 1; j <= m.PIPE_COUNT; ++j) {
            const double Q = m.PIPE_FLOW(j);
            // A pipe at rest counts as flowing forward: it still appends its (zero) outlet
            // structure or outflow item.
            if (Q >= 0.0) {
                pass.forward(j, Q);
            } else if (Q < 0.0) {
                pass.reverse(j, -Q);
            }
        }
    }

    if (m.SPILLWAYS_PRESENT) {
        spillway_flows(m);
        const KindArrays a = spillway_arrays(m);
        StructurePass pass(m, c, *this, a);
        for (int j = 1; j <= m.SPILLWAY_COUNT; ++j) {
            const double Q = m.SPILLWAY_FLOW(j);
            if (Q > 0.0) {
                pass.forward(j, Q);
            } else if (Q < 0.0) {
                pass.reverse(j, -Q);
            }
        }
    }

    if (m.GATES_PRESENT) {
        gate_flows(m);
        const KindArrays a = gate_arrays(m);
        StructurePass pass(m, c, *this, a);
        for (int j = 1; j <= m.GATE_COUNT; ++j) {
            const double Q = m.GATE_FLOW(j);
            if (Q > 0.0) {
                pass.forward(j, Q);
            } else if (Q < 0.0) {
                pass.reverse(j, -Q);
            }
        }
    }
}

}  // namespace kx
