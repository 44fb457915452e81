// Densities, pressure and wind stress: the second stage of hydrodynamic pass one for one branch,
// run right after its boundary columns are filled. It computes the density of every cell, the
// hydrostatic pressure and the longitudinal pressure-gradient force between neighbouring
// columns, the wind at 10 m with its fetch and drag coefficient, the two components of the wind
// stress and their decay with depth through wind waves, the momentum and lateral flow that other
// branches bring in where they join a segment of this branch, and the shear of that lateral
// inflow. The eddy viscosity, the momentum terms and pass two read the results.
#pragma once

#include "state/model.hpp"
#include "structures/water_body_coupling.hpp"

namespace kx {

// Drag coefficient of the water surface for a wind of `wind_10m` m/s at 10 m: 0 below 1 m/s,
// 0.0005 sqrt(W) from 1 m/s, 0.0026 from 15 m/s; a speed that is not a number gives 0.
double wind_drag_coefficient(double wind_10m);

// Works on the current branch: CURRENT_WB, CURRENT_BRANCH, CURRENT_SURFACE_LAYER (KT of the water
// body), CURRENT_FIRST_SEGMENT and CURRENT_LAST_SEGMENT set by the caller. Columns run from the
// upstream boundary column to the downstream one, faces from the upstream boundary column to the
// last segment; CURRENT_SEGMENT is the index of the density loop and of the face loop and is left
// one past the last face. Writes CELL_DENSITY, HYDROSTATIC_PRESSURE, HORIZ_PRESSURE_GRADIENT,
// WIND_SPEED_10M, WIND_FETCH, WIND_DRAG_COEFF, WIND_STRESS_ALONG, WIND_STRESS_ACROSS,
// WAVE_PERIOD, WAVE_DECAY_RATE, WIND_STRESS_DECAY, JUNCTION_ANGLE and LATERAL_INFLOW_SHEAR, and
// adds to JUNCTION_X_MOMENTUM and JUNCTION_LATERAL_FLOW (zeroed at the start of the step). The
// junction momentum of a branch of another water body comes from `coupling`.
void densities_pressure_wind(Model& m, WaterBodyCoupling& coupling);

}  // namespace kx
