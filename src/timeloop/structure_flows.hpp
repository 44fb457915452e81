// Two-ended structures: pumps, pipes, spillways and gates join an upstream segment to a
// downstream segment (0: the water leaves the model). Once per pass, right after the outlet flows,
// the flow of every such structure becomes sinks and sources of the grid: the water is drawn
// through the branch outlet (the structure joins the branch's outlet structures) or from the side
// of a segment (an outflow item), and is delivered to the upstream end of the receiving branch
// (received inflow) or to the downstream segment as an inflow item. A reverse flow swaps the two
// ends. The item lists start again from the withdrawal and tributary counts on every pass.
#pragma once

#include <cstdint>

#include "common/array.hpp"

namespace kx {

struct Model;
struct Components;
class UnitTable;

class StructureFlows {
  public:
    // The kinds, in the order a pass handles them.
    enum Kind { PUMP = 0, PIPE = 1, SPILLWAY = 2, GATE = 3 };
    static constexpr int KIND_COUNT = 4;

    // Turns the placement words of both ends and the gas word of every structure into switches;
    // called once at set-up, after the control file is read. The time step compares no words.
    void prepare(const Model& m);

    // The structure flows of one pass: the block's resets, then pumps, pipes, spillways and gates,
    // each kind only when it exists. `units` carries the pipe warnings ("culvert.wrn").
    void two_ended_structure_flows(Model& m, Components& c, UnitTable& units);

    // The pump switch: true when pump i runs this pass (inside its day window, with a positive
    // flow and its intake surface above its switch-off and at or above its switch-on elevation).
    // Sets PUMP_RUNNING(i) when the pump is inside its window with a positive flow and its intake
    // surface above the switch-off elevation.
    static bool pump_runs(Model& m, int i);

    // The switches prepared for structure j of a kind.
    bool down_place_density(Kind k, int j) const { return switches_[k](DOWN_DENSITY, j) != 0; }
    bool down_place_specify(Kind k, int j) const { return switches_[k](DOWN_SPECIFY, j) != 0; }
    bool up_place_density(Kind k, int j) const { return switches_[k](UP_DENSITY, j) != 0; }
    bool up_place_specify(Kind k, int j) const { return switches_[k](UP_SPECIFY, j) != 0; }
    bool gas_on(Kind k, int j) const { return switches_[k](GAS_ON, j) != 0; }

  private:
    enum Switch {
        DOWN_DENSITY = 1,
        DOWN_SPECIFY,
        UP_DENSITY,
        UP_SPECIFY,
        GAS_ON,
        SWITCH_COUNT = GAS_ON
    };
    Array<std::uint8_t, 2> switches_[KIND_COUNT];  // (switch, structure) per kind
};

}  // namespace kx
