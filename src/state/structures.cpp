/*
 * Gives the structure, tributary, withdrawal and transport-item arrays their extents, all taken
 * from one Dimensions object apart from the fixed row count of the pipe node tables. The work goes
 * family by family: arrays with the same element type and extents are passed as a list of pointers
 * to a small helper, and the rest are allocated directly. It has to run before input or the step
 * routines index these arrays. A new array must be added here as well as to the struct, or it
 * never gets its size.
 */
#include "state/structures.hpp"

#include <initializer_list>

namespace kx {

namespace {

// The list holds pointers, so the members themselves are sized and not copies. T is written out at
// each call, so an array of another element type in the list does not compile.
template <typename T>
void allocate_each(std::initializer_list<Array<T, 1>*> arrays, int n) {
    for (Array<T, 1>* a : arrays) a->allocate(n);
}

// The number of extents selects this overload. Here n1 is the range of the first index and n2 that
// of the second, so swapping them would transpose the table.
template <typename T>
void allocate_each(std::initializer_list<Array<T, 2>*> arrays, int n1, int n2) {
    for (Array<T, 2>* a : arrays) a->allocate(n1, n2);
}

}  // namespace

// Counts are passed on as they are, with no branch that skips a structure type whose count is 0.
void StructureArrays::allocate_structures(const Dimensions& d) {
    const int L = d.LAYER_COUNT;
    const int C = d.CONSTITUENT_COUNT;

    const int G = d.GATE_COUNT;
    allocate_each<int>({&GATE_UPSTREAM_SEGMENT, &GATE_DOWNSTREAM_SEGMENT, &GATE_UP_TOP_LAYER,
                        &GATE_UP_BOT_LAYER, &GATE_DOWN_TOP_LAYER, &GATE_DOWN_BOT_LAYER,
                        &GATE_GAS_EQUATION, &GATE_UP_BRANCH, &GATE_DOWN_BRANCH, &GATE_UP_WB,
                        &GATE_DOWN_WB},
                       G);
    allocate_each<double>({&GATE_CREST_ELEV, &GATE_FREE_COEF, &GATE_FREE_HEAD_EXP,
                           &GATE_FREE_OPEN_EXP, &GATE_SUBM_COEF, &GATE_SUBM_HEAD_EXP,
                           &GATE_SUBM_OPEN_EXP, &GATE_FREE_WEIR_COEF, &GATE_FREE_WEIR_EXP,
                           &GATE_SUBM_WEIR_COEF, &GATE_SUBM_WEIR_EXP, &GATE_UP_INFLOW_TOP_ELEV,
                           &GATE_UP_INFLOW_BOT_ELEV, &GATE_DN_INFLOW_TOP_ELEV,
                           &GATE_DN_INFLOW_BOT_ELEV, &GATE_GAS_COEF_1, &GATE_GAS_COEF_2,
                           &GATE_GAS_COEF_3, &GATE_OPENING, &GATE_FLOW},
                          G);
    // Words are 8 characters wide including blanks: the gas word that means on is six blanks
    // followed by ON.
    allocate_each<Text<8>>({&GATE_POSITION_WORD, &GATE_CONTROL_WORD, &GATE_UP_PLACEMENT,
                            &GATE_DOWN_PLACEMENT, &GATE_GAS_WORD},
                           G);
    GATE_IS_LATERAL.allocate(G);

    const int SP = d.SPILLWAY_COUNT;
    allocate_each<int>({&SPILLWAY_UPSTREAM_SEG, &SPILLWAY_DOWNSTREAM_SEG, &SPILLWAY_UP_TOP_LAYER,
                        &SPILLWAY_UP_BOT_LAYER, &SPILLWAY_DOWN_TOP_LAYER, &SPILLWAY_DOWN_BOT_LAYER,
                        &SPILLWAY_GAS_EQUATION, &SPILLWAY_UP_BRANCH, &SPILLWAY_DOWN_BRANCH,
                        &SPILLWAY_UP_WB, &SPILLWAY_DOWN_WB},
                       SP);
    allocate_each<double>({&SPILLWAY_CREST_ELEV, &SPILLWAY_FREE_COEF, &SPILLWAY_FREE_EXP,
                           &SPILLWAY_SUBM_COEF, &SPILLWAY_SUBM_EXP, &SPILL_UP_INFLOW_TOP_ELEV,
                           &SPILL_UP_INFLOW_BOT_ELEV, &SPILL_DN_INFLOW_TOP_ELEV,
                           &SPILL_DN_INFLOW_BOT_ELEV, &SPILLWAY_GAS_COEF_1, &SPILLWAY_GAS_COEF_2,
                           &SPILLWAY_GAS_COEF_3, &SPILLWAY_FLOW},
                          SP);
    allocate_each<Text<8>>(
        {&SPILLWAY_POSITION_WORD, &SPILL_UP_PLACEMENT, &SPILL_DOWN_PLACEMENT, &SPILLWAY_GAS_WORD},
        SP);
    SPILLWAY_IS_LATERAL.allocate(SP);

    const int P = d.PIPE_COUNT;
    allocate_each<int>({&PIPE_UPSTREAM_SEGMENT, &PIPE_DOWNSTREAM_SEGMENT, &PIPE_UP_TOP_LAYER,
                        &PIPE_UP_BOT_LAYER, &PIPE_DOWN_TOP_LAYER, &PIPE_DOWN_BOT_LAYER,
                        &PIPE_UP_BRANCH, &PIPE_DOWN_BRANCH, &PIPE_UP_WB, &PIPE_DOWN_WB},
                       P);
    // Each SAVED_ array has the extent of its live partner, so the state before a step can be held
    // for every pipe.
    allocate_each<double>({&PIPE_UP_INVERT_ELEV, &PIPE_DOWN_INVERT_ELEV, &PIPE_DIAMETER,
                           &PIPE_LENGTH, &PIPE_CARD_REAL5, &PIPE_CARD_REAL6,
                           &PIPE_UP_INFLOW_TOP_ELEV, &PIPE_UP_INFLOW_BOT_ELEV,
                           &PIPE_DN_INFLOW_TOP_ELEV, &PIPE_DN_INFLOW_BOT_ELEV, &PIPE_FLOW,
                           &PIPE_LAST_FLOW, &PIPE_SOLVER_SAVE, &SAVED_PIPE_LAST_FLOW,
                           &SAVED_PIPE_SOLVER_VALUE},
                          P);
    allocate_each<Text<8>>({&PIPE_POSITION_WORD, &PIPE_UP_PLACEMENT, &PIPE_DOWN_PLACEMENT}, P);
    PIPE_IS_LATERAL.allocate(P);
    // One column per pipe. Live and saved tables must keep identical extents, so change them
    // together.
    allocate_each<double>({&PIPE_NODE_TABLE_1, &PIPE_NODE_TABLE_2, &PIPE_NODE_TABLE_3,
                           &PIPE_NODE_TABLE_4, &SAVED_PIPE_NODE_TABLE_1, &SAVED_PIPE_NODE_TABLE_2,
                           &SAVED_PIPE_NODE_TABLE_3, &SAVED_PIPE_NODE_TABLE_4},
                          PIPE_TABLE_SIZE, P);

    // A pump moves water one way, so it has one withdrawal zone and one placement word, where the
    // other structures have one for each end.
    const int PU = d.PUMP_COUNT;
    allocate_each<int>({&PUMP_UPSTREAM_SEGMENT, &PUMP_DOWNSTREAM_SEGMENT, &PUMP_TOP_LAYER,
                        &PUMP_BOT_LAYER, &PUMP_UP_BRANCH, &PUMP_DOWN_BRANCH, &PUMP_UP_WB,
                        &PUMP_DOWN_WB},
                       PU);
    allocate_each<double>({&PUMP_INTAKE_ELEV, &PUMP_START_DAY, &PUMP_END_DAY, &PUMP_ON_ELEV,
                           &PUMP_OFF_ELEV, &PUMP_FLOW, &PUMP_INFLOW_TOP_ELEV,
                           &PUMP_INFLOW_BOT_ELEV},
                          PU);
    allocate_each<Text<8>>({&PUMP_POSITION_WORD, &PUMP_PLACEMENT}, PU);
    allocate_each<std::uint8_t>({&PUMP_IS_LATERAL, &PUMP_RUNNING}, PU);

    allocate_each<int>({&INTERNAL_WEIR_SEGMENT, &INTERNAL_WEIR_TOP_LAYER, &INTERNAL_WEIR_BOT_LAYER},
                       d.INTERNAL_WEIR_COUNT);

    const int T = d.TRIB_COUNT;
    TRIB_INTERP_WORD.allocate(T);
    TRIB_INTERP.allocate(T);
    allocate_each<Text<72>>({&TRIB_FLOW_FILE, &TRIB_TEMP_FILE, &TRIB_CONC_FILE}, T);
    TRIB_CONST_WORD.allocate(C, T);
    TRIB_CONST_COUNT.allocate(T);
    // C rows allow for every constituent being switched on; TRIB_CONST_COUNT tells how many are
    // filled. With C = 5 and constituents 2 and 4 on, the count is 2 and the list starts 2, 4.
    TRIB_CONST_LIST.allocate(C, T);
    WITHDRAWAL_INTERP_WORD.allocate(d.WITHDRAWAL_COUNT);
    WITHDRAWAL_INTERP.allocate(d.WITHDRAWAL_COUNT);

    // Must cover the tributaries plus all inflow ends appended in one step. With 3 tributaries,
    // the first appended end is entry 4.
    const int NI = d.INFLOW_ITEM_COUNT;
    allocate_each<int>({&INFLOW_ITEM_SEGMENT, &INFLOW_ITEM_BRANCH, &INFLOW_ITEM_TOP_LAYER,
                        &INFLOW_ITEM_BOTTOM_LAYER},
                       NI);
    INFLOW_ITEM_PLACEMENT.allocate(NI);
    allocate_each<std::uint8_t>({&INFLOW_PLACE_DENSITY, &INFLOW_PLACE_SPECIFY}, NI);
    allocate_each<double>({&INFLOW_ITEM_TOP_ELEV, &INFLOW_ITEM_BOT_ELEV, &QTR, &TTR}, NI);
    INFLOW_LAYER_FRACTION.allocate(L, NI);
    CTR.allocate(C, NI);

    // Withdrawals come first here too: with 2 of them, the first structure draw-off is entry 3.
    const int NO = d.OUTFLOW_ITEM_COUNT;
    allocate_each<int>({&OUTFLOW_ITEM_SEGMENT, &OUTFLOW_ITEM_BRANCH, &OUTFLOW_ITEM_TOP_LAYER,
                        &OUTFLOW_ITEM_BOT_LAYER, &OUTFLOW_ZONE_TOP, &OUTFLOW_ZONE_BOTTOM,
                        &OUTFLOW_ITEM_TO_BRANCH},
                       NO);
    allocate_each<double>({&OUTFLOW_ITEM_ELEVATION, &QWD}, NO);
    QSW.allocate(L, NO);
    // One flag for each pairing of item and structure, so 6 items and 2 gates give 12 flags. This
    // needs G and SP from above together with NO.
    GATE_ITEM_GAS.allocate(NO, G);
    SPILLWAY_ITEM_GAS.allocate(NO, SP);
}

}  // namespace kx
