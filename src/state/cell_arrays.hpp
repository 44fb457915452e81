// Model state: cell arrays, one value per cell (layer K, segment I) of the whole grid, with their
// extensions by constituent, kinetic flux, derived constituent, hydrodynamic field or group, and
// the few per-layer vectors that the column solvers share. Layer 1 is the top of the grid and the
// layer runs fastest, so one segment's column is contiguous. Inactive cells (above the surface,
// below the bottom layer) have entries too. Extent (LAYER_COUNT, SEGMENT_COUNT) unless noted.
#pragma once

#include <cstdint>

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct CellArrays {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_cell_arrays(const Dimensions& d);

    // Cell geometry
    Array<double, 2> CELL_WIDTH;             // width of the cell [m]
    Array<double, 2> LAYER_TOP_ELEVATION;    // elevation of the top of the layer [m]
    Array<double, 2> CELL_BOTTOM_WIDTH;      // width at the cell's lower face, mean of this and the next layer; 0 in the last layer [m]
    Array<double, 2> INTERFACE_WIDTH;        // width at the segment face I, mean of segments I and I+1 [m]
    Array<double, 2> CELL_AREA;              // cross-section area: width x nominal layer thickness [m2]
    Array<double, 2> INTERFACE_AREA;         // area at the segment face I, mean of segments I and I+1 [m2]
    Array<double, 2> CELL_VOLUME;            // cell area x segment length [m3]
    Array<double, 2> DEPTH_TO_LAYER_BOTTOM;  // depth of the bottom of the layer below the water surface [m]
    Array<double, 2> DEPTH_TO_LAYER_MIDDLE;  // depth of the middle of the layer below the water surface [m]
    Array<std::uint8_t, 2> INTERNAL_WEIR_CELL;  // the cell is blocked by an internal weir

    // Hydrodynamics
    Array<double, 3> HYDRO_FIELDS;             // the 15 hydrodynamic fields (layer, segment, field), reached by their views
    Array<double, 2> SAVED_HORIZ_VELOCITY;     // horizontal velocity of the last accepted step [m s-1]
    Array<double, 2> SAVED_VERT_VELOCITY;      // vertical velocity of the last accepted step [m s-1]
    Array<double, 2> SAVED_HYDRO_FIELD_6;      // vertical eddy viscosity of the last accepted step [m2 s-1]
    Array<double, 2> HYDROSTATIC_PRESSURE;     // hydrostatic pressure at the bottom of the cell [Pa]
    Array<double, 2> WIND_STRESS_DECAY;        // depth factor of the wind stress [-]
    Array<double, 2> JUNCTION_X_MOMENTUM;      // longitudinal momentum brought in by joining branches
    Array<double, 2> JUNCTION_LATERAL_FLOW;    // lateral flow brought in by joining branches [m3 s-1]
    Array<double, 2> LATERAL_INFLOW_SHEAR;     // shear stress of the flow of branches joining the cell sideways
    // Manning power of the hydraulic radius below the surface layer, kept with the radius it was
    // taken of: the geometry there seldom changes, and the same radius gives the same power.
    Array<double, 2> FRICTION_RADIUS_SEEN;     // radius of the kept power (NaN: none yet) [m]
    Array<double, 2> FRICTION_RADIUS_POWER;    // its power [m^(1/3)]
    Array<double, 2> VERT_DIFFUSIVITY;         // vertical eddy diffusivity at the interface below the cell [m2 s-1]
    Array<double, 2> VERT_DIFFUSIVITY_CAPPED;  // vertical diffusivity limited to 0.0001 before convection [m2 s-1]
    Array<double, 2> HORIZ_DIFFUSIVITY;        // horizontal diffusivity of the cell [m2 s-1]
    Array<double, 2> VISC_LOWER_LAYER_COEF;    // implicit viscosity system: coefficient of the layer below
    Array<double, 2> VISC_UPPER_LAYER_COEF;    // implicit viscosity system: coefficient of the layer above
    Array<double, 2> VISC_SWEEP_DIAGONAL;      // implicit viscosity system: eliminated diagonal
    Array<double, 1> VISC_DIAGONAL;            // diagonal of the system of the face being solved (layer)
    Array<double, 1> VISC_SWEEP_RHS;           // eliminated right-hand side of that system (layer)

    // Temperature, volume and transport
    Array<double, 2> T2;                    // new-level water temperature [deg C]
    Array<double, 2> HEAT_SOURCE;           // temperature source and sink: surface, short-wave, sediment, inflow and outflow heat [deg C m3 s-1]
    Array<double, 2> CELL_VOLUME_SOURCE;    // volume source or sink of the cell [m3 s-1]
    Array<double, 2> HORIZ_TRANSPORT_FLUX;  // advective-diffusive flux of the quantity being transported across the downstream face [quantity x m3 s-1]

    // Constituents (layer, segment, constituent position)
    Array<double, 3> CONSTITUENT_CONC;        // concentrations read by the kinetics and outputs, never negative [g m-3]
    Array<double, 3> CONSTITUENT_CONC_OLD;    // old-level concentrations as transported, may be negative [g m-3]
    Array<double, 3> CONSTITUENT_CONC_NEW;    // new-level concentrations written by the transport [g m-3]
    Array<double, 3> CONSTITUENT_KIN_RATE;    // kinetic source and sink rate [g m-3 s-1]
    Array<double, 3> CONSTITUENT_EXT_SOURCE;  // external mass source and sink: inflows at their concentration, outflows at the cell's [g s-1]

    // Kinetics and derived values
    Array<double, 3> KINETIC_FLUX;          // the 79 kinetic fluxes of the current kinetics step (layer, segment, flux) [g m-3 s-1]
    Array<double, 3> KINETIC_FLUX_SUMS;     // running sums of flux x cell volume x DLT (layer, segment, flux) [g]
    Array<double, 3> DERIVED_VALUES;        // the 23 derived constituents (layer, segment, derived) [their units]
    Array<double, 4> ALGAL_PROCESS_TERMS;   // six process terms (layer, segment, algal group, term)
    Array<double, 4> EPI_PROCESS_TERMS;     // five process terms (layer, segment, epiphyton group, term)
    Array<double, 3> ZOO_PROCESS_TERMS;     // four zooplankton process terms (layer, segment, term)
    Array<double, 3> CBOD_DECAY_TERM;       // decay term of each BOD group (layer, segment, group) [s-1]
    Array<double, 3> ALGAL_LIGHT_LIMIT;       // light limitation of algal growth (layer, segment, group) [0..1]
    Array<double, 3> ALGAL_PHOSPHORUS_LIMIT;  // phosphorus limitation of algal growth [0..1]
    Array<double, 3> ALGAL_NITROGEN_LIMIT;    // nitrogen limitation of algal growth [0..1]
    Array<double, 3> ALGAL_SILICA_LIMIT;      // silica limitation of algal growth [0..1]
    Array<double, 3> EPIPHYTON_LIGHT_LIMIT;     // light limitation of epiphyton growth (layer, segment, group) [0..1]
    Array<double, 3> EPIPHYTON_PHOSPHORUS_LIM;  // phosphorus limitation of epiphyton growth [0..1]
    Array<double, 3> EPIPHYTON_NITROGEN_LIMIT;  // nitrogen limitation of epiphyton growth [0..1]
    Array<double, 3> EPIPHYTON_SILICA_LIMIT;    // silica limitation of epiphyton growth [0..1]
    Array<double, 2> OXIC_SWITCH;            // 1 where dissolved oxygen is at or above the anoxic limit, else 0 [-]
    Array<double, 2> ANOXIC_SWITCH;          // 1 where dissolved oxygen is at or below the anoxic limit, else 0 [-]
    Array<double, 2> DO_PRESENT_SWITCH;      // 1 where dissolved oxygen is at least 1e-10, else 0 [-]
    Array<double, 2> PARTICLE_SETTLING_OUT;  // settling of sorbing particles out of the cell [g m-3 s-1]
    Array<double, 2> PARTICLE_SETTLING_IN;   // settling of sorbing particles into the cell from above [g m-3 s-1]
    Array<double, 2> SEDIMENT;               // organic sediment of the cell [g m-3]
    Array<double, 3> EPI_BIOMASS;            // epiphyton per colonised area (layer, segment, epiphyton slot) [g m-2]
    Array<double, 3> EPI_CONCENTRATION;      // epiphyton per cell volume (layer, segment, epiphyton slot) [g m-3]

    // Output texts of the snapshot tables
    Array<Text<10>, 2> SNAPSHOT_CELL_TEXT;   // formatted value of each cell
    Array<Text<10>, 2> EPIPHYTON_CELL_TEXT;  // limiting-factor letter and value, or formatted value, of each cell

    // Withdrawal profile
    Array<double, 1> WITHDRAWAL_LAYER_WEIGHT;  // weight of each layer in the withdrawal zone being computed (layer) [-]
};

}  // namespace kx
