// The components of a run that own state of their own. The main driver holds one instance of
// each for the whole run and passes them to the phases that call their entries.
#pragma once

#include "forcing/input_series_reader.hpp"
#include "grid/layer_adjustment.hpp"
#include "hydro/hydro_passes.hpp"
#include "forcing/surface_heat_exchange.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "output/snapshot.hpp"
#include "state/model.hpp"
#include "structures/culvert_solver.hpp"
#include "structures/pipe_flow.hpp"
#include "structures/water_body_coupling.hpp"
#include "structures/withdrawal_profile.hpp"
#include "timeloop/structure_flows.hpp"
#include "transport/transport_solver.hpp"

namespace kx {

struct Components {
    TransportSolver transport;
    WaterQualityKinetics kinetics;
    WaterBodyCoupling coupling;
    CulvertSolver culvert;
    PipeFlow pipes;
    // Components without a start-up allocation entry: the input reader sizes its arrays when it
    // opens its files; the withdrawal profile sizes its scratch column with the model.
    InputSeriesReader inputs;
    SurfaceHeatExchange heat_exchange;
    WithdrawalProfile withdrawal;
    // Option words of the time step turned into switches once, after the control file is read.
    StructureFlows structure_flows;
    Array<EddyViscosityFormulation, 1> eddy_viscosity;  // formulation of each water body
    LayerAdjustment layers;  // surface layers and branch-head segments as the surface moves
    SnapshotReport snapshot;  // the snapshot report with its layer tables

    // The allocation entries, in the order start-up calls them; the pipe driver comes last
    // because it sets the last flow of every pipe in the model state.
    void allocate(Model& m) {
        transport.allocate(m);
        kinetics.allocate(m);
        coupling.allocate(m);
        culvert.allocate(m);
        pipes.allocate(m);
        withdrawal.allocate(m);
    }

    // Turns the option words that the time step needs into switches; called once, after the
    // initial state is set up.
    void prepare(const Model& m) {
        structure_flows.prepare(m);
        kinetics.set_reaeration_formulas(m);
        eddy_viscosity = eddy_viscosity_formulations(m);
        snapshot.prepare(m);
    }
};

}  // namespace kx
