// The main driver: the phases of a run, called in order. Each phase is one call; later phases
// are added here in their place as they are built.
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
#include "input/restart_input.hpp"
#include "state/file_units.hpp"
#include "state/model.hpp"

namespace kx {

void run_simulation() {
    auto model = std::make_unique<Model>();  // the state is large: keep it off the stack
    Model& m = *model;
    auto components = std::make_unique<Components>();
    UnitTable units;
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
    read_restart_file(m, units);
    // Next: initial state and geometry; output files; the time loop.
}

}  // namespace kx
