// The time loop driver.
#include "timeloop/time_loop.hpp"

#include <algorithm>

#include "app/components.hpp"
#include "forcing/input_series_reader.hpp"
#include "grid/layer_adjustment.hpp"
#include "hydro/hydro_passes.hpp"
#include "output/flux_output.hpp"
#include "output/outflow_output.hpp"
#include "output/profile_output.hpp"
#include "output/restart_output.hpp"
#include "output/time_series_output.hpp"
#include "scalar_step/scalar_step.hpp"
#include "timeloop/evaporation_withdrawals.hpp"
#include "timeloop/outlet_flows.hpp"
#include "timeloop/state_check.hpp"
#include "timeloop/structure_flows.hpp"
#include "timeloop/time_advance.hpp"
#include "timeloop/timestep_control.hpp"

namespace kx {

void limit_step_to_next_input(Model& m) {
    m.SECONDS_TO_INPUT_UPDATE = (m.NEXT_INPUT_UPDATE_DAY - m.JDAY) * SECONDS_PER_DAY;
    const double to_record =
        m.SECONDS_TO_INPUT_UPDATE + 1.0;  // ends one second past the record [s]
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
    // Every junction term ends at the bottom layer of its column, so the cells below stay zero.
    zero_columns_down_to(m.JUNCTION_X_MOMENTUM, m.JUNCTION_LATERAL_FLOW, m.SEGMENT_BOTTOM_LAYER);
}

void boundary_flows(Model& m, Components& c, UnitTable& units) {
    // Outlet structures of every branch: withdrawal profiles, branch outflow with its temperature
    // and concentrations, linked and received inflows.
    outlet_withdrawal_flows(m, c);
    // Two-ended structures: the block's resets, then pumps, pipes, spillways and gates.
    c.structure_flows.two_ended_structure_flows(m, c, units);
    // Per water body and branch: evaporation and precipitation, tributaries and structure inflows
    // placed in the layers, distributed tributaries, lateral withdrawals, internal-head transfers;
    // then the inflows' share of the junction lateral flow.
    surface_and_lateral_sources(m, c);
}

void hydrodynamics(Model& m, Components& c, UnitTable& units) {
    hydrodynamic_pass_one(m, c.coupling, c.eddy_viscosity);
    hydrodynamic_pass_two(m, units, c.coupling);
}

void time_loop(Model& m, Components& c, UnitTable& units) {
    // The end test sits at the top: the step that reaches END_DAY is completed and its outputs
    // are written before the loop is left for the normal end.
    while (!m.END_OF_RUN) {
        update_inputs(m, c.inputs);

        // Computing the step: from the retry point until the time-step control accepts it.
        for (;;) {
            reset_step_sums(m);
            boundary_flows(m, c, units);
            hydrodynamics(m, c, units);
            if (time_step_control(m, units) == StepVerdict::Accepted) break;
        }

        // Committed from here on.
        //
        // Heat budget and temperature: surface heat exchange, ice cover, temperature sources and
        // transport; then, only when CONSTITUENTS_ON, the kinetics, the constituent sources and
        // transport.
        scalar_step(m, c.heat_exchange, c.transport, c.kinetics, c.coupling);

        // Grid adjustment and balances per water body: layer addition, layer subtraction and
        // branch-head segments (a branch left with too few segments is a fatal end), branch
        // connections and the volume, energy and mass balances.
        c.layers.adjust_layers(m, units, &c.kinetics);

        const bool concentrations_finite = time_advance(m);
        // A state that is not finite stops the run before it reaches the outputs.
        check_state(m, units, concentrations_finite);

        // Outputs that are due, per water body: snapshot, profile, spreadsheet and plot files,
        // kinetic fluxes and the console line; then the time-series files and the outflow files.
        // Last, when due, the restart file.
        for (m.CURRENT_WB = 1; m.CURRENT_WB <= m.WB_COUNT; ++m.CURRENT_WB) {
            c.snapshot.write_snapshot(m, units);
            write_profile_outputs(m, units);
            write_kinetic_fluxes(m, units);
            write_console_line(m);
        }
        write_time_series(m, units);
        write_outflow_files(m, units);
        write_restart_output(m, units, &c.kinetics, &c.pipes, &c.layers, &c.heat_exchange,
                             &c.snapshot);
    }
}

}  // namespace kx
