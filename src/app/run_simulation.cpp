// The main driver: the phases of a run, called in order. Each phase is one call; later phases
// are added here in their place as they are built.
#include "app/run_simulation.hpp"

#include <memory>

#include "app/startup.hpp"
#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

namespace {

// The allocation entries of the components that own state of their own, in the order start-up
// calls them: TransportSolver, WaterQualityKinetics, WaterBodyCoupling, CulvertSolver, PipeFlow
// (the pipe driver comes last: it sets the last flow of every pipe). The driver will own one
// instance of each and call its allocate(m) here.
void allocate_component_state(const Model& /*m*/) {}

}  // namespace

void run_simulation() {
    auto model = std::make_unique<Model>();  // the state is large: keep it off the stack
    Model& m = *model;
    UnitTable units;
    RecordReader reader(units);

    // Start-up: title, dimension records, state allocation, component state, first file units.
    start_up(m, units, reader, allocate_component_state);
    // Next: the remaining cards of the control file (closes it), bathymetry, output units,
    // "graph.npt" and the first switches; restart input; initial state and geometry; output
    // files; the time loop.
}

}  // namespace kx
