// Model state: hydraulic structures (gates, spillways, pipes, pumps, internal weirs), tributaries
// and withdrawals, and the two item lists through which every structure and tributary reaches the
// transport: the inflow items (entries 1 to TRIB_COUNT are the tributaries, the structures append
// their inflow ends every step) and the outflow items (entries 1 to WITHDRAWAL_COUNT are the
// withdrawals, the structures append their draw-offs every step). Elevations in m, flows in
// m3 s-1, days as day numbers of the run's clock.
#pragma once

#include <cstdint>

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct StructureArrays {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_structures(const Dimensions& d);

    // Gates (GATE_COUNT)
    Array<int, 1> GATE_UPSTREAM_SEGMENT;       // segment at the gate's upstream end
    Array<int, 1> GATE_DOWNSTREAM_SEGMENT;     // segment at the gate's downstream end
    Array<double, 1> GATE_CREST_ELEV;          // crest (sill) elevation [m]
    Array<double, 1> GATE_FREE_COEF;           // free gate flow coefficient [m3 s-1 per head^exp opening^exp]
    Array<double, 1> GATE_FREE_HEAD_EXP;       // free gate flow exponent of the head [-]
    Array<double, 1> GATE_FREE_OPEN_EXP;       // free gate flow exponent of the opening [-]
    Array<double, 1> GATE_SUBM_COEF;           // submerged gate flow coefficient [m3 s-1 per head^exp opening^exp]
    Array<double, 1> GATE_SUBM_HEAD_EXP;       // submerged gate flow exponent of the head difference [-]
    Array<double, 1> GATE_SUBM_OPEN_EXP;       // submerged gate flow exponent of the opening [-]
    Array<Text<8>, 1> GATE_POSITION_WORD;      // last word of the first gate card; becomes GATE_IS_LATERAL
    Array<std::uint8_t, 1> GATE_IS_LATERAL;    // the gate is a lateral structure, not a branch-end outlet
    Array<double, 1> GATE_FREE_WEIR_COEF;      // free weir flow coefficient when open above the water [m3 s-1 per head^exp]
    Array<double, 1> GATE_FREE_WEIR_EXP;       // free weir flow exponent of the head [-]
    Array<double, 1> GATE_SUBM_WEIR_COEF;      // submerged weir flow coefficient [m3 s-1 per head^exp]
    Array<double, 1> GATE_SUBM_WEIR_EXP;       // submerged weir flow exponent of the head difference [-]
    Array<Text<8>, 1> GATE_CONTROL_WORD;       // word of the second gate card, read by the gate-opening input
    Array<Text<8>, 1> GATE_UP_PLACEMENT;       // inflow-placement word of the upstream-end card
    Array<Text<8>, 1> GATE_DOWN_PLACEMENT;     // inflow-placement word of the downstream-end card
    Array<double, 1> GATE_UP_INFLOW_TOP_ELEV;  // top of the range receiving reversed flow upstream [m]
    Array<double, 1> GATE_UP_INFLOW_BOT_ELEV;  // bottom of the range receiving reversed flow upstream [m]
    Array<double, 1> GATE_DN_INFLOW_TOP_ELEV;  // top of the range receiving the gate flow downstream [m]
    Array<double, 1> GATE_DN_INFLOW_BOT_ELEV;  // bottom of the range receiving the gate flow downstream [m]
    Array<int, 1> GATE_UP_TOP_LAYER;           // top layer of the withdrawal zone at the upstream end
    Array<int, 1> GATE_UP_BOT_LAYER;           // bottom layer of the withdrawal zone at the upstream end
    Array<int, 1> GATE_DOWN_TOP_LAYER;         // top layer of the withdrawal zone at the downstream end (reversed flow)
    Array<int, 1> GATE_DOWN_BOT_LAYER;         // bottom layer of the withdrawal zone at the downstream end
    Array<Text<8>, 1> GATE_GAS_WORD;           // dissolved-gas transfer at the gate when "      ON"
    Array<int, 1> GATE_GAS_EQUATION;           // number of the gas-transfer equation
    Array<double, 1> GATE_GAS_COEF_1;          // first coefficient of that equation
    Array<double, 1> GATE_GAS_COEF_2;          // second coefficient
    Array<double, 1> GATE_GAS_COEF_3;          // third coefficient
    Array<int, 1> GATE_UP_BRANCH;              // branch holding the upstream segment
    Array<int, 1> GATE_DOWN_BRANCH;            // branch holding the downstream segment
    Array<int, 1> GATE_UP_WB;                  // water body of the upstream branch
    Array<int, 1> GATE_DOWN_WB;                // water body of the downstream branch
    Array<double, 1> GATE_OPENING;             // gate opening, interpolated every step [m]
    Array<double, 1> GATE_FLOW;                // flow through the gate this step [m3 s-1]

    // Spillways (SPILLWAY_COUNT)
    Array<int, 1> SPILLWAY_UPSTREAM_SEG;        // segment at the upstream end
    Array<int, 1> SPILLWAY_DOWNSTREAM_SEG;      // segment at the downstream end
    Array<double, 1> SPILLWAY_CREST_ELEV;       // crest elevation [m]
    Array<double, 1> SPILLWAY_FREE_COEF;        // free flow coefficient [m3 s-1 per head^exp]
    Array<double, 1> SPILLWAY_FREE_EXP;         // free flow exponent of the head above the crest [-]
    Array<double, 1> SPILLWAY_SUBM_COEF;        // submerged flow coefficient [m3 s-1 per head^exp]
    Array<double, 1> SPILLWAY_SUBM_EXP;         // submerged flow exponent of the head difference [-]
    Array<Text<8>, 1> SPILLWAY_POSITION_WORD;   // last word of the spillway card; becomes SPILLWAY_IS_LATERAL
    Array<std::uint8_t, 1> SPILLWAY_IS_LATERAL; // lateral structure, not a branch-end outlet
    Array<Text<8>, 1> SPILL_UP_PLACEMENT;       // inflow-placement word of the upstream-end card
    Array<Text<8>, 1> SPILL_DOWN_PLACEMENT;     // inflow-placement word of the downstream-end card
    Array<double, 1> SPILL_UP_INFLOW_TOP_ELEV;  // top of the range receiving reversed flow upstream [m]
    Array<double, 1> SPILL_UP_INFLOW_BOT_ELEV;  // bottom of the range receiving reversed flow upstream [m]
    Array<double, 1> SPILL_DN_INFLOW_TOP_ELEV;  // top of the range receiving the flow downstream [m]
    Array<double, 1> SPILL_DN_INFLOW_BOT_ELEV;  // bottom of the range receiving the flow downstream [m]
    Array<int, 1> SPILLWAY_UP_TOP_LAYER;        // top layer of the withdrawal zone at the upstream end
    Array<int, 1> SPILLWAY_UP_BOT_LAYER;        // bottom layer of the withdrawal zone at the upstream end
    Array<int, 1> SPILLWAY_DOWN_TOP_LAYER;      // top layer of the withdrawal zone at the downstream end
    Array<int, 1> SPILLWAY_DOWN_BOT_LAYER;      // bottom layer of the withdrawal zone at the downstream end
    Array<Text<8>, 1> SPILLWAY_GAS_WORD;        // dissolved-gas transfer at the spillway when "      ON"
    Array<int, 1> SPILLWAY_GAS_EQUATION;        // number of the gas-transfer equation
    Array<double, 1> SPILLWAY_GAS_COEF_1;       // first coefficient of that equation
    Array<double, 1> SPILLWAY_GAS_COEF_2;       // second coefficient
    Array<double, 1> SPILLWAY_GAS_COEF_3;       // third coefficient
    Array<int, 1> SPILLWAY_UP_BRANCH;           // branch holding the upstream segment
    Array<int, 1> SPILLWAY_DOWN_BRANCH;         // branch holding the downstream segment
    Array<int, 1> SPILLWAY_UP_WB;               // water body of the upstream branch
    Array<int, 1> SPILLWAY_DOWN_WB;             // water body of the downstream branch
    Array<double, 1> SPILLWAY_FLOW;             // flow over the spillway this step [m3 s-1]

    // Pipes (PIPE_COUNT); node tables (PIPE_TABLE_SIZE, PIPE_COUNT), PIPE_NODE_COUNT rows used
    Array<int, 1> PIPE_UPSTREAM_SEGMENT;       // segment at the upstream end
    Array<int, 1> PIPE_DOWNSTREAM_SEGMENT;     // segment at the downstream end
    Array<double, 1> PIPE_UP_INVERT_ELEV;      // invert elevation of the upstream end [m]
    Array<double, 1> PIPE_DOWN_INVERT_ELEV;    // invert elevation of the downstream end [m]
    Array<double, 1> PIPE_DIAMETER;            // diameter [m]
    Array<double, 1> PIPE_LENGTH;              // length [m]
    Array<double, 1> PIPE_CARD_REAL5;          // fifth real of the pipe card, for the pipe driver (Manning n) [s m-1/3]
    Array<double, 1> PIPE_CARD_REAL6;          // sixth real of the pipe card, for the pipe driver (minor losses) [-]
    Array<Text<8>, 1> PIPE_POSITION_WORD;      // last word of the pipe card; becomes PIPE_IS_LATERAL
    Array<std::uint8_t, 1> PIPE_IS_LATERAL;    // lateral structure, not a branch-end outlet
    Array<Text<8>, 1> PIPE_UP_PLACEMENT;       // inflow-placement word of the upstream-end card
    Array<Text<8>, 1> PIPE_DOWN_PLACEMENT;     // inflow-placement word of the downstream-end card
    Array<double, 1> PIPE_UP_INFLOW_TOP_ELEV;  // top of the receiving range at the upstream end [m]
    Array<double, 1> PIPE_UP_INFLOW_BOT_ELEV;  // bottom of the receiving range at the upstream end [m]
    Array<double, 1> PIPE_DN_INFLOW_TOP_ELEV;  // top of the receiving range at the downstream end [m]
    Array<double, 1> PIPE_DN_INFLOW_BOT_ELEV;  // bottom of the receiving range at the downstream end [m]
    Array<int, 1> PIPE_UP_TOP_LAYER;           // top layer of the withdrawal zone at the upstream end
    Array<int, 1> PIPE_UP_BOT_LAYER;           // bottom layer of the withdrawal zone at the upstream end
    Array<int, 1> PIPE_DOWN_TOP_LAYER;         // top layer of the withdrawal zone at the downstream end
    Array<int, 1> PIPE_DOWN_BOT_LAYER;         // bottom layer of the withdrawal zone at the downstream end
    Array<int, 1> PIPE_UP_BRANCH;              // branch holding the upstream segment
    Array<int, 1> PIPE_DOWN_BRANCH;            // branch holding the downstream segment
    Array<int, 1> PIPE_UP_WB;                  // water body of the upstream branch
    Array<int, 1> PIPE_DOWN_WB;                // water body of the downstream branch
    Array<double, 1> PIPE_FLOW;                // pipe flow of this step [m3 s-1]
    Array<double, 1> PIPE_LAST_FLOW;           // flow at the last solution, start of the next one [m3 s-1]
    Array<double, 1> PIPE_SOLVER_SAVE;         // per-pipe value kept by the culvert solver between calls
    Array<double, 1> SAVED_PIPE_LAST_FLOW;     // PIPE_LAST_FLOW before this step's pipe flows [m3 s-1]
    Array<double, 1> SAVED_PIPE_SOLVER_VALUE;  // PIPE_SOLVER_SAVE before this step's pipe flows
    Array<double, 2> PIPE_NODE_TABLE_1;        // first node table of the unsteady pipe solution
    Array<double, 2> PIPE_NODE_TABLE_2;        // second node table
    Array<double, 2> PIPE_NODE_TABLE_3;        // third node table
    Array<double, 2> PIPE_NODE_TABLE_4;        // fourth node table
    Array<double, 2> SAVED_PIPE_NODE_TABLE_1;  // first node table before this step's pipe flows
    Array<double, 2> SAVED_PIPE_NODE_TABLE_2;  // second node table before this step's pipe flows
    Array<double, 2> SAVED_PIPE_NODE_TABLE_3;  // third node table before this step's pipe flows
    Array<double, 2> SAVED_PIPE_NODE_TABLE_4;  // fourth node table before this step's pipe flows

    // Pumps (PUMP_COUNT)
    Array<int, 1> PUMP_UPSTREAM_SEGMENT;      // segment the pump draws from; its water level switches the pump
    Array<int, 1> PUMP_DOWNSTREAM_SEGMENT;    // segment receiving the pumped flow
    Array<double, 1> PUMP_INTAKE_ELEV;        // elevation of the intake [m]
    Array<double, 1> PUMP_START_DAY;          // first day the pump may run [day]
    Array<double, 1> PUMP_END_DAY;            // last day the pump may run [day]
    Array<double, 1> PUMP_ON_ELEV;            // water level at which the pump starts [m]
    Array<double, 1> PUMP_OFF_ELEV;           // water level at which the pump stops [m]
    Array<double, 1> PUMP_FLOW;               // pumped flow while running; 0 or less never runs [m3 s-1]
    Array<Text<8>, 1> PUMP_POSITION_WORD;     // last word of the pump card; becomes PUMP_IS_LATERAL
    Array<std::uint8_t, 1> PUMP_IS_LATERAL;   // lateral structure, not a branch-end outlet
    Array<Text<8>, 1> PUMP_PLACEMENT;         // inflow-placement word of the second pump card
    Array<double, 1> PUMP_INFLOW_TOP_ELEV;    // top of the receiving range at the downstream segment [m]
    Array<double, 1> PUMP_INFLOW_BOT_ELEV;    // bottom of the receiving range at the downstream segment [m]
    Array<int, 1> PUMP_TOP_LAYER;             // top layer of the withdrawal zone
    Array<int, 1> PUMP_BOT_LAYER;             // bottom layer of the withdrawal zone
    Array<int, 1> PUMP_UP_BRANCH;             // branch holding the upstream segment
    Array<int, 1> PUMP_DOWN_BRANCH;           // branch holding the downstream segment
    Array<int, 1> PUMP_UP_WB;                 // water body of the upstream branch
    Array<int, 1> PUMP_DOWN_WB;               // water body of the downstream branch
    Array<std::uint8_t, 1> PUMP_RUNNING;      // the pump runs this step

    // Internal weirs (INTERNAL_WEIR_COUNT)
    Array<int, 1> INTERNAL_WEIR_SEGMENT;    // segment the weir blocks
    Array<int, 1> INTERNAL_WEIR_TOP_LAYER;  // top layer blocked by the weir
    Array<int, 1> INTERNAL_WEIR_BOT_LAYER;  // bottom layer blocked by the weir

    // Tributaries (TRIB_COUNT) and withdrawals (WITHDRAWAL_COUNT)
    Array<Text<8>, 1> TRIB_INTERP_WORD;        // interpolation word of each tributary; becomes TRIB_INTERP
    Array<std::uint8_t, 1> TRIB_INTERP;        // the tributary's inputs are interpolated between records
    Array<Text<72>, 1> TRIB_FLOW_FILE;         // name of the tributary's flow file
    Array<Text<72>, 1> TRIB_TEMP_FILE;         // name of the tributary's temperature file
    Array<Text<72>, 1> TRIB_CONC_FILE;         // name of the tributary's concentration file
    Array<Text<8>, 2> TRIB_CONST_WORD;         // word switching each constituent's tributary input on (constituent, tributary)
    Array<int, 1> TRIB_CONST_COUNT;            // number of constituents switched on for the tributary
    Array<int, 2> TRIB_CONST_LIST;             // their constituent positions, in constituent order (entry, tributary)
    Array<Text<8>, 1> WITHDRAWAL_INTERP_WORD;  // interpolation word of each withdrawal; becomes WITHDRAWAL_INTERP
    Array<std::uint8_t, 1> WITHDRAWAL_INTERP;  // the withdrawal flows are interpolated between records

    // Inflow items (INFLOW_ITEM_COUNT)
    Array<int, 1> INFLOW_ITEM_SEGMENT;              // segment the item flows into
    Array<int, 1> INFLOW_ITEM_BRANCH;               // branch holding that segment
    Array<Text<8>, 1> INFLOW_ITEM_PLACEMENT;        // inflow-placement word of the item
    Array<std::uint8_t, 1> INFLOW_PLACE_DENSITY;    // the item enters at the layers of equal density
    Array<std::uint8_t, 1> INFLOW_PLACE_SPECIFY;    // the item enters over its specified elevation range
    Array<double, 1> INFLOW_ITEM_TOP_ELEV;          // top of the specified elevation range [m]
    Array<double, 1> INFLOW_ITEM_BOT_ELEV;          // bottom of the specified elevation range [m]
    Array<int, 1> INFLOW_ITEM_TOP_LAYER;            // top layer the item enters this step
    Array<int, 1> INFLOW_ITEM_BOTTOM_LAYER;         // bottom layer the item enters this step
    Array<double, 2> INFLOW_LAYER_FRACTION;         // share of the item's flow entering each layer (layer, item) [-]
    Array<double, 1> QTR;                           // flow of the item [m3 s-1]
    Array<double, 1> TTR;                           // temperature of the item [deg C]
    Array<double, 2> CTR;                           // concentrations of the item (constituent, item) [g m-3]

    // Outflow items (OUTFLOW_ITEM_COUNT)
    Array<int, 1> OUTFLOW_ITEM_SEGMENT;        // segment the item draws from
    Array<int, 1> OUTFLOW_ITEM_BRANCH;         // branch holding that segment
    Array<double, 1> OUTFLOW_ITEM_ELEVATION;   // centre-line elevation of the withdrawal [m]
    Array<int, 1> OUTFLOW_ITEM_TOP_LAYER;      // top layer limit of the withdrawal zone
    Array<int, 1> OUTFLOW_ITEM_BOT_LAYER;      // bottom layer limit of the withdrawal zone
    Array<int, 1> OUTFLOW_ZONE_TOP;            // top layer of the withdrawal zone computed this step
    Array<int, 1> OUTFLOW_ZONE_BOTTOM;         // bottom layer of the withdrawal zone computed this step
    Array<double, 1> QWD;                      // flow of the item [m3 s-1]
    Array<double, 2> QSW;                      // withdrawal of each layer and outflow item (layer, item) [m3 s-1]
    Array<int, 1> OUTFLOW_ITEM_TO_BRANCH;      // 1 when the item's water is handed to the branch it feeds, else 0
    Array<std::uint8_t, 2> GATE_ITEM_GAS;      // the item is the gate's draw-off and passes its gas transfer (item, gate)
    Array<std::uint8_t, 2> SPILLWAY_ITEM_GAS;  // the same for spillways (item, spillway)
};

}  // namespace kx
