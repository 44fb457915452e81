// State reset.
#include "init/state_reset.hpp"

#include "init/message_files.hpp"

namespace kx {

namespace {

// Every element of each array (or view, or scalar) := its zero value.
template <typename T, std::size_t R>
void zero_one(Array<T, R>& a) {
    a.fill(T{});
}
template <typename T, std::size_t R>
void zero_one(View<T, R> v) {
    for (T& x : v) x = T{};
}
template <typename T>
requires std::is_arithmetic_v<T>
void zero_one(T& x) {
    x = T{};
}
template <typename... A>
void zero(A&&... a) {
    (zero_one(a), ...);
}

// Items that start at zero in both kinds of run.
void zero_working_values(Model& m) {
    // Counters, layer indices and selection-list counts
    zero(m.SEGMENT_BOTTOM_LAYER, m.SNAPSHOT_MAX_LAYER, m.SPREADSHEET_MAX_LAYER,
         m.ACTIVE_CONSTITUENT_COUNT, m.PROFILE_TOTAL_COUNT, m.DERIVED_SELECTED_COUNT,
         m.SELECTED_FLUX_COUNT, m.BRANCH_IN_CONST_COUNT, m.DIST_TRIB_CONST_COUNT,
         m.PRECIP_CONST_COUNT, m.TRIB_CONST_COUNT, m.BRANCH_UP_LINK_BOT_LAYER,
         m.BRANCH_UP_LINK_TOP_LAYER);
    // Pipe solver state: the last flow starts at 0 before the first pipe solution
    zero(m.PIPE_NODE_TABLE_1, m.PIPE_NODE_TABLE_2, m.PIPE_NODE_TABLE_3, m.PIPE_NODE_TABLE_4,
         m.SAVED_PIPE_NODE_TABLE_1, m.SAVED_PIPE_NODE_TABLE_2, m.SAVED_PIPE_NODE_TABLE_3,
         m.SAVED_PIPE_NODE_TABLE_4, m.PIPE_SOLVER_SAVE, m.SAVED_PIPE_SOLVER_VALUE, m.PIPE_LAST_FLOW,
         m.SAVED_PIPE_LAST_FLOW);
    // Boundary values and per-segment work values
    zero(m.SRON, m.CSHE, m.ET, m.Q, m.SEGMENT_REAERATION_RATE, m.SEGMENT_EVAPORATION, m.WIND_FETCH,
         m.WS_LOWER_COEF, m.WS_SEGMENT_TERM, m.WS_VOLUME_TERM, m.WS_DIAGONAL, m.WS_UPPER_COEF,
         m.WS_FACE_TERM, m.SAVED_SURF_FACE_THICK, m.SECONDS_TO_INPUT_UPDATE);
    zero(m.TIN, m.QIN, m.QDTR, m.TDTR, m.BRANCH_IN_FLOW_SERIES, m.BRANCH_IN_TEMP_SERIES, m.CIN,
         m.BRANCH_IN_CONC_SERIES, m.TTR, m.CTR);
    // Cell fields that are not restart-carried
    zero(m.VERT_DIFFUSIVITY, m.VERT_DIFFUSIVITY_CAPPED, m.HORIZ_DIFFUSIVITY, m.LAYER_TOP_ELEVATION,
         m.HEAT_SOURCE, m.CELL_VOLUME_SOURCE, m.JUNCTION_LATERAL_FLOW, m.JUNCTION_X_MOMENTUM,
         m.WIND_STRESS_DECAY, m.DERIVED_VALUES, m.CONSTITUENT_EXT_SOURCE, m.KINETIC_FLUX,
         m.ALGAL_PROCESS_TERMS, m.EPI_PROCESS_TERMS, m.ZOO_PROCESS_TERMS, m.EPI_CONCENTRATION,
         m.FETCH_FROM_UPSTREAM, m.FETCH_FROM_DOWNSTREAM);
    zero(m.CELL_DENSITY, m.VERTICAL_SHEAR_SQ, m.CELL_TOP_SHEAR, m.INTERNAL_SHEAR,
         m.MOMENTUM_ADVECTION_X, m.MOMENTUM_DISPERSION_X, m.HORIZ_PRESSURE_GRADIENT,
         m.MOMENTUM_ADVECTION_Z, m.HORIZ_PRESSURE_GRAD_NEW, m.SLOPE_GRAVITY_FORCE);
    // Head-boundary work values of the branches
    zero(m.UP_HEAD_FLUX_WORK, m.DOWN_HEAD_FLUX_WORK, m.UP_HEAD_HEAT_FLUX, m.DOWN_HEAD_HEAT_FLUX,
         m.UP_HEAD_MASS_FLUX, m.DOWN_HEAD_MASS_FLUX);
    // The maximum searches of the geometry
    zero(m.MAX_LAYER_HEIGHT, m.MAX_SEGMENT_LENGTH);
}

// Items that the restart file carries: set only in a new run.
void reset_restart_items(Model& m) {
    zero(m.PROFILES_WRITTEN, m.STEP_LIMIT_COUNT, m.HORIZONTAL_VELOCITY, m.VERTICAL_VELOCITY,
         m.TEMPERATURE, m.VERTICAL_VISCOSITY, m.T2, m.SAVED_HORIZ_VELOCITY, m.SAVED_VERT_VELOCITY,
         m.SAVED_HYDRO_FIELD_6, m.SEDIMENT, m.CONSTITUENT_CONC, m.CONSTITUENT_CONC_OLD,
         m.CONSTITUENT_CONC_NEW, m.CONSTITUENT_KIN_RATE, m.KINETIC_FLUX_SUMS, m.EPI_BIOMASS, m.Z,
         m.SAVED_SURF_LOWER_SPACING, m.SEGMENT_ICE_COVERED);
    zero(m.UP_HEAD_FLOW, m.DOWN_HEAD_FLOW, m.UP_HEAD_HEAT_STEP, m.DOWN_HEAD_HEAT_STEP,
         m.UP_HEAD_MASS_STEP, m.DOWN_HEAD_MASS_STEP);
    zero(m.SURFACE_HEAT_SUM, m.SOLAR_HEAT_SUM, m.EVAP_HEAT_SUM, m.PRECIP_HEAT_SUM, m.TRIB_HEAT_SUM,
         m.DIST_TRIB_HEAT_SUM, m.WITHDRAWAL_HEAT_SUM, m.UP_HEAD_HEAT_SUM, m.DOWN_HEAD_HEAT_SUM,
         m.INFLOW_HEAT_SUM, m.OUTFLOW_HEAT_SUM, m.ICE_HEAT_SUM, m.ESBR, m.ETBR,
         m.BRANCH_HEAT_CONTENT);
    zero(m.VOLEV, m.VOLSBR, m.PRECIP_VOLUME_SUM, m.DIST_TRIB_VOLUME_SUM, m.WITHDRAWAL_VOLUME_SUM,
         m.UP_HEAD_VOLUME_SUM, m.DOWN_HEAD_VOLUME_SUM, m.INFLOW_VOLUME_SUM, m.OUTFLOW_VOLUME_SUM,
         m.TRIB_VOLUME_SUM, m.CMBRT, m.VOLSR, m.VOLTR, m.FLUX_SUM_TIME);
    m.KLIM = 1;
    m.ILIM = 1;
    m.KT.fill(2);
}

// Switches that the following phases set only in some cases start false.
void clear_switches(Model& m) {
    zero(m.INTERNAL_WEIR_CELL, m.SEGMENT_ONE_LAYER, m.CONSTITUENT_PRINT_ON, m.DERIVED_PRINT_ON,
         m.HYDRO_PRINT_ON, m.FLUX_OUTPUT_ON, m.FLUX_SUMS_ON, m.WB_EXTERNAL_HEAD_ANY,
         m.BRANCH_STRUCT_INFLOW, m.BRANCH_UP_FROM_BRANCH, m.BRANCH_UP_MUTUAL_JOIN,
         m.BRANCH_UP_FED_BY_OUTLETS, m.BRANCH_UP_LINK_OUTFLOW, m.BRANCH_UP_LINK_INFLOW,
         m.ALGAL_LIMIT_OUTPUT, m.GATE_ITEM_GAS, m.SPILLWAY_ITEM_GAS, m.PUMP_RUNNING);
    m.KINETIC_RATES_ON = false;
    m.END_OF_RUN = false;
    m.ICE_SEASON_SWITCH = false;
    m.KEEP_WARNINGS = false;
    m.WARNING_COUNT = 0;
    m.SURFACE_ABOVE_L2_WARNED = false;
}

}  // namespace

Text<8> right_justified(const Text<8>& name) {
    std::size_t n = 8;
    while (n > 0 && name[n - 1] == ' ') --n;
    Text<8> out;
    for (std::size_t c = 0; c < n; ++c) out[8 - n + c] = name[c];
    return out;
}

void reset_start_values(Model& m) {
    zero_working_values(m);
    if (!m.RESTART_IN_ON) reset_restart_items(m);
    clear_switches(m);

    m.KLOC = 1;
    m.ILOC = 1;
    m.WIND_ICE_FACTOR.fill(1.0);  // full wind stress until the ice computation says otherwise
    m.MIN_LAYER_HEIGHT = 1.0e10;  // start of the minimum searches of the geometry
    m.MIN_SEGMENT_LENGTH = 1.0e10;
    m.WB_MAX_DEVIATION.fill(-1000.0);  // start of the maximum search of the geometry
    m.WB_ZERO_SLOPE.fill(1);
    m.SNAPSHOT_CELL_TEXT.fill(Text<10>());
    m.EPIPHYTON_CELL_TEXT.fill(Text<10>());
    m.FLUX_REPORT_NEW_PAGE = true;
    m.VOLUME_WARNING_ALLOWED = true;
    if (m.TITLE.extent(1) >= TITLE_LINE_COUNT) m.TITLE(TITLE_LINE_COUNT) = Text<72>();

    // The output headers and the input reader use the short names right-justified; the name
    // as typed is kept for the tests that look for a constituent by the name the user wrote.
    m.CONSTITUENT_TYPED_NAME = m.CONSTITUENT_SHORT_NAME;
    for (Text<8>& name : m.CONSTITUENT_SHORT_NAME) name = right_justified(name);
    for (Text<8>& name : m.DERIVED_SHORT_NAME) name = right_justified(name);

    // Without constituents every loop over these groups runs zero times; the arrays and the
    // constituent layout keep the sizes they were allocated with.
    if (!m.CONSTITUENTS_ON) {
        m.ALGAL_GROUP_COUNT = 0;
        m.EPIPHYTON_GROUP_COUNT = 0;
        m.SOLIDS_GROUP_COUNT = 0;
        m.BOD_GROUP_COUNT = 0;
    }

    // Presence switches of the counts; the structure links add the two-ended structures to the
    // item switches.
    m.INTERNAL_WEIRS_PRESENT = m.INTERNAL_WEIR_COUNT > 0;
    m.GATES_PRESENT = m.GATE_COUNT > 0;
    m.PIPES_PRESENT = m.PIPE_COUNT > 0;
    m.PUMPS_PRESENT = m.PUMP_COUNT > 0;
    m.SPILLWAYS_PRESENT = m.SPILLWAY_COUNT > 0;
    m.INFLOW_ITEMS_PRESENT = m.TRIB_COUNT > 0;
    m.OUTFLOW_ITEMS_PRESENT = m.WITHDRAWAL_COUNT > 0;
}

void reset_model_state(Model& m, UnitTable& units) {
    open_message_files(units);
    reset_start_values(m);
    write_input_warnings(m, units);
}

}  // namespace kx
