// The time loop driver.
#include "timeloop/time_loop.hpp"

#include <algorithm>

#include "app/components.hpp"
#include "forcing/input_series_reader.hpp"
#include "timeloop/time_advance.hpp"
#include "timeloop/timestep_control.hpp"

namespace kx {

namespace {

template <typename A>
void zero_whole(A& a) {
    std::fill(a.begin(), a.end(), 0.0);
}

// Sets the current water body and its surface layer, then the current branch with its segment
// range, as the per-branch entries of the hydrodynamics and the flows read them.
inline void enter_branch(Model& m, int jb) {
    m.CURRENT_BRANCH = jb;
    m.CURRENT_FIRST_SEGMENT = m.BRANCH_UP_SEGMENT(jb);
    m.CURRENT_LAST_SEGMENT = m.BRANCH_DOWN_SEGMENT(jb);
}

inline void enter_water_body(Model& m, int jw) {
    m.CURRENT_WB = jw;
    m.CURRENT_SURFACE_LAYER = m.KT(jw);
}

}  // namespace

void limit_step_to_next_input(Model& m) {
    m.SECONDS_TO_INPUT_UPDATE = (m.NEXT_INPUT_UPDATE_DAY - m.JDAY) * SECONDS_PER_DAY;
    const double to_record = m.SECONDS_TO_INPUT_UPDATE + 1.0;  // ends one second past the record [s]
    if (to_record < m.DLT) m.DLT = to_record;
    m.DLT_STEP_START = m.DLT;
    if (m.DLT != to_record) m.PREVIOUS_DLT = m.DLT;
}

void update_inputs(Model& m, InputSeriesReader& inputs) {
    if (m.JDAY >= m.NEXT_INPUT_UPDATE_DAY) inputs.advance_input_series(m, m.NEXT_INPUT_UPDATE_DAY);
    inputs.interpolate_input_series(m);
    limit_step_to_next_input(m);
}

void reset_step_sums(Model& m) {
    zero_whole(m.RECEIVED_INFLOW);
    zero_whole(m.RECEIVED_INFLOW_TEMP);
    zero_whole(m.RECEIVED_INFLOW_CONC);
    zero_whole(m.JUNCTION_X_MOMENTUM);
    zero_whole(m.JUNCTION_LATERAL_FLOW);
}

void boundary_flows(Model& /*m*/, Components& /*c*/) {
    // Outlet structures of every branch, per water body and branch: withdrawal profiles, branch
    // outflow with its temperature and concentrations, linked and received inflows
    // (outlet_withdrawal_flows).
    //
    // Two-ended structures: the block's resets, then pumps, pipes, spillways and gates, each
    // kind only when it exists (two_ended_structure_flows).
    //
    // Surface and lateral sources per water body and branch: evaporation and precipitation, the
    // placement of tributaries and structure inflows in the layers, distributed tributaries,
    // lateral withdrawals and the flows across internal heads; then, once for all water bodies,
    // the inflows' share of the junction lateral flow.
}

void hydrodynamics(Model& m, Components& /*c*/) {
    // Pass one, per water body and branch: head boundaries, densities with pressure and wind
    // stress, vertical eddy viscosity, then the momentum terms with friction.
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        enter_water_body(m, jw);
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            enter_branch(m, jb);
        }
    }
    // Pass two, per water body and branch: the water-surface equation of the branch, then at
    // once its horizontal and vertical velocities.
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        enter_water_body(m, jw);
        for (int jb = m.WB_FIRST_BRANCH(jw); jb <= m.WB_LAST_BRANCH(jw); ++jb) {
            enter_branch(m, jb);
        }
    }
}

void time_loop(Model& m, Components& c, UnitTable& units) {
    // The end test sits at the top: the step that reaches END_DAY is completed and its outputs
    // are written before the loop is left for the normal end.
    while (!m.END_OF_RUN) {
        update_inputs(m, c.inputs);

        // Computing the step: from the retry point until the time-step control accepts it.
        for (;;) {
            reset_step_sums(m);
            boundary_flows(m, c);
            hydrodynamics(m, c);
            if (time_step_control(m, units) == StepVerdict::Accepted) break;
        }

        // Committed from here on.
        //
        // Heat budget and temperature: surface heat exchange, ice cover, temperature sources and
        // transport.
        //
        // Constituents, only when CONSTITUENTS_ON: the kinetics (on KINETICS_UPDATE_STEP the
        // rates), then the constituent sources and transport and the derived constituents.
        //
        // Grid adjustment and balances per water body: layer addition, layer subtraction and
        // branch-head segments (a branch left with too few segments is a fatal end), branch
        // connections and the volume, energy and mass balances.

        time_advance(m);

        // Outputs that are due, per water body: snapshot, profile, spreadsheet and plot files,
        // kinetic fluxes and the console line; then the time-series files, the outflow files
        // and, when due, the restart file.
    }
}

}  // namespace kx
