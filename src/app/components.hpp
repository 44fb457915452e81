// The components of a run that own state of their own. The main driver holds one instance of
// each for the whole run and passes them to the phases that call their entries.
#pragma once

#include "kinetics/water_quality_kinetics.hpp"
#include "state/model.hpp"
#include "structures/culvert_solver.hpp"
#include "structures/pipe_flow.hpp"
#include "structures/water_body_coupling.hpp"
#include "transport/transport_solver.hpp"

namespace kx {

struct Components {
    TransportSolver transport;
    WaterQualityKinetics kinetics;
    WaterBodyCoupling coupling;
    CulvertSolver culvert;
    PipeFlow pipes;

    // The allocation entries, in the order start-up calls them; the pipe driver comes last
    // because it sets the last flow of every pipe in the model state.
    void allocate(Model& m) {
        transport.allocate(m);
        kinetics.allocate(m);
        coupling.allocate(m);
        culvert.allocate(m);
        pipes.allocate(m);
    }
};

}  // namespace kx
