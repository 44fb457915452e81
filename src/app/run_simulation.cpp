// The main driver: the phases of a run, called in order, each phase one call.
#include "app/run_simulation.hpp"

#include <memory>

#include "app/components.hpp"
#include "app/startup.hpp"
#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "input/bathymetry.hpp"
#include "input/control_cards.hpp"
#include "input/first_switches.hpp"
#include "input/graph_file.hpp"
#include "init/grid_geometry.hpp"
#include "init/initial_conditions.hpp"
#include "init/initial_state_phases.hpp"
#include "init/second_time_level.hpp"
#include "input/restart_input.hpp"
#include "output/output_file_claims.hpp"
#include "output/output_files.hpp"
#include "output/run_end.hpp"
#include "state/constants.hpp"
#include "state/file_units.hpp"
#include "state/model.hpp"
#include "timeloop/time_loop.hpp"

namespace kx {

namespace {
void run_phases(Model& m, Components& comp, UnitTable& units);
}  // namespace

void run_simulation(long* kept_warnings) {
    auto model = std::make_unique<Model>();  // the state is large: keep it off the stack
    run_simulation(*model, kept_warnings);
}

void run_simulation(Model& m, long* kept_warnings) {
    auto components = std::make_unique<Components>();
    UnitTable units;
    // A run that leaves by an exception leaves "kx.wrn" in place with what it holds.
    try {
        run_phases(m, *components, units);
    } catch (...) {
        if (kept_warnings && units.is_open(WARNING_FILE_UNIT)) *kept_warnings = m.WARNING_COUNT;
        throw;
    }
    if (kept_warnings) *kept_warnings = m.KEEP_WARNINGS ? m.WARNING_COUNT : 0;
}

namespace {

void run_phases(Model& m, Components& comp, UnitTable& units) {
    Components* components = &comp;
    RecordReader reader(units);

    // Start-up: title, dimension records, state allocation, component state, first file units.
    start_up(m, units, reader, [&](Model& mm) { components->allocate(mm); });
    // The control file up to the constituent-control card: time control, water bodies and
    // branches; structures, withdrawals and tributaries; output control.
    read_time_and_branch_cards(m, units);
    read_structure_cards(m, units);
    read_output_control(m, units);
    // The rest of the control file: constituents and kinetic coefficients, then the file names;
    // the control file is closed after them.
    read_constituent_cards(m, units);
    read_file_names(m, units);
    // The bathymetry of every water body, then the units of the output files.
    read_bathymetry(m, units, reader);
    number_output_units(m);
    // Names, multipliers and formats of "graph.npt"; the first switches; the restart file when
    // the run continues an earlier one.
    read_name_file(m, units, reader);
    derive_first_switches(m);
    RestartContinuation continuation;
    read_restart_file(m, units, &continuation);
    check_restored_indices(m, &continuation);
    // The initial state: message files, reset, switches, rates, schedules, structure links,
    // selection lists and banner; then the grid geometry, the initial conditions and the second
    // time level, with the calendar date and the time-varying input files opened last.
    prepare_initial_state(m, units);
    compute_grid_geometry(m);
    set_initial_conditions(m, components->transport, units, reader);
    set_second_level_and_open_inputs(
        m, [&](Model& mm) { components->inputs.open_input_series(mm, units); });
    components->prepare(m);
    // A restarted run: what the set-up recomputed or zeroed and the earlier run had otherwise.
    if (m.RESTART_IN_ON) {
        components->layers.take_set_up_count(m);
        continuation.apply(m, components->kinetics, components->pipes, &components->layers,
                           &components->heat_exchange, &components->snapshot);
    }
    // No two outputs on one file, nor an output on a file that an open unit holds; then every
    // output file with its headers, or reopened after a restart where the earlier run's
    // files stood when it wrote the restart file.
    check_output_file_claims(m, units);
    open_output_files(m, units, &continuation);
    // The time loop, until the end-of-run flag is found at its top; then the normal end. The
    // model's fatal ends leave from inside the loop.
    time_loop(m, *components, units);
    normal_end(m, units);
}

}  // namespace

}  // namespace kx
