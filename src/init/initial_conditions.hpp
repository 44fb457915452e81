// Initial conditions: the set-up phase that gives the grid its starting state once the geometry
// exists. It prepares the transport solver's grid weights, reads the vertical and longitudinal
// initial-profile files of every water body, and sets the initial temperature, constituent
// concentrations, epiphyton and sediment of every active cell, the ice cover, the heat and mass
// content of every branch and the vertical viscosity; in a new run and a restart alike it then
// computes the densities and the horizontal diffusivities. A restarted run reads no profile file
// and keeps its restored state, but rebuilds the epiphyton concentrations from the restored
// biomass. Runs once, after the grid geometry and before the second time level.
#pragma once

#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
#include "state/model.hpp"
#include "transport/transport_solver.hpp"

namespace kx {

// Record layout of every block of both initial-profile files: two free header records, then
// nine values per record in 8-column fields from column 9.
inline constexpr const char* kProfileBlockLayout = "(//(8X,9F8.0))";

// The whole phase. Throws IoError when a profile file is missing, ends inside a block or holds a
// field that is not a number.
void set_initial_conditions(Model& m, TransportSolver& transport, UnitTable& units,
                            RecordReader& reader);

// Epiphyton per cell volume of group je in the active column of segment i of water body w, from
// the biomass per colonised area: the cell's two side walls plus the part of its bottom that the
// layer below leaves uncovered (the whole bottom in the bottom layer); a single-layer segment
// takes its side walls and its whole bottom.
void epiphyton_concentration(Model& m, int w, int je, int i);

}  // namespace kx
