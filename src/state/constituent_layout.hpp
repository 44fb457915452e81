// Constituent layout and named views: which position of the constituent index holds which
// constituent, the derived counts computed with it, and the named views through which the
// kinetics, the hydrodynamics and the outputs reach one slab of a larger state array by name.
//
// The positions are set once at start-up, right after the dimension records are read; the views
// are bound once after the whole state is allocated (Model::bind_views) and never re-bound.
#pragma once

#include "common/array.hpp"
#include "state/dimensions.hpp"

namespace kx {

inline constexpr int DISSOLVED_SOLIDS_INDEX = 1;  // dissolved solids: always the first constituent
inline constexpr int GENERIC_FIRST_INDEX = 2;     // first generic constituent (empty group when none)

inline constexpr int ALGAL_PROCESS_TERM_COUNT = 6;  // process terms of each algal group
inline constexpr int EPI_PROCESS_TERM_COUNT = 5;    // process terms of each epiphyton group
inline constexpr int ZOO_PROCESS_TERM_COUNT = 4;    // process terms of the zooplankton

// Sets the constituent position chain and the derived counts from the dimension counts, in this
// order: the positions (dissolved solids, generics, solids groups, the ten single constituents
// PO4..RPOM, BOD groups, algal groups, DO, TIC, alkalinity, zooplankton), CONSTITUENT_COUNT as
// the last position, then INFLOW_ITEM_COUNT, OUTFLOW_ITEM_COUNT and EPIPHYTON_SLOT_COUNT.
void derive_counts(Dimensions& d);

// The named views of the state. Each aliases one slab (or a run of slabs) of the last index of a
// larger array and owns no storage. A group view keeps the group as its third index; an empty
// group gives an empty view. Rank-2 views are indexed (layer, segment).
struct NamedViews {
    // Planes and group blocks of CONSTITUENT_CONC [g m-3, the constituent's own unit]
    View<double, 2> DISSOLVED_SOLIDS_CONC;  // total dissolved solids or salinity
    View<double, 3> GENERIC_CONC;           // generic constituents (layer, segment, constituent)
    View<double, 3> SOLIDS_CONC;            // inorganic suspended-solids groups
    View<double, 2> PO4_CONC;               // phosphate
    View<double, 2> NH4_CONC;               // ammonium
    View<double, 2> NO3_CONC;               // nitrate
    View<double, 2> DSI_CONC;               // dissolved silica
    View<double, 2> PBSI_CONC;              // particulate biogenic silica
    View<double, 2> FE_CONC;                // iron
    View<double, 2> LDOM_CONC;              // labile dissolved organic matter
    View<double, 2> RDOM_CONC;              // refractory dissolved organic matter
    View<double, 2> LPOM_CONC;              // labile particulate organic matter
    View<double, 2> RPOM_CONC;              // refractory particulate organic matter
    View<double, 3> BOD_CONC;               // BOD groups
    View<double, 3> ALGAE_CONC;             // algal groups
    View<double, 2> DO_CONC;                // dissolved oxygen
    View<double, 2> TIC_CONC;               // total inorganic carbon [g m-3 as C]
    View<double, 2> ALKALINITY_CONC;        // alkalinity [g m-3 as CaCO3]
    View<double, 2> ZOOPLANKTON_CONC;       // zooplankton

    // Planes and group blocks of CONSTITUENT_KIN_RATE [g m-3 s-1]; dissolved solids and
    // alkalinity have none, no kinetics writes a rate for them
    View<double, 3> GENERIC_KIN_RATE;      // generic constituents
    View<double, 3> SOLIDS_KIN_RATE;       // suspended-solids groups
    View<double, 2> PO4_KIN_RATE;          // phosphate
    View<double, 2> NH4_KIN_RATE;          // ammonium
    View<double, 2> NO3_KIN_RATE;          // nitrate
    View<double, 2> DSI_KIN_RATE;          // dissolved silica
    View<double, 2> PBSI_KIN_RATE;         // particulate biogenic silica
    View<double, 2> FE_KIN_RATE;           // iron
    View<double, 2> LDOM_KIN_RATE;         // labile dissolved organic matter
    View<double, 2> RDOM_KIN_RATE;         // refractory dissolved organic matter
    View<double, 2> LPOM_KIN_RATE;         // labile particulate organic matter
    View<double, 2> RPOM_KIN_RATE;         // refractory particulate organic matter
    View<double, 3> BOD_KIN_RATE;          // BOD groups
    View<double, 3> ALGAE_KIN_RATE;        // algal groups
    View<double, 2> DO_KIN_RATE;           // dissolved oxygen
    View<double, 2> TIC_KIN_RATE;          // total inorganic carbon
    View<double, 2> ZOOPLANKTON_KIN_RATE;  // zooplankton

    // Planes of HYDRO_FIELDS, in the order of the hydrodynamic field list
    View<double, 2> STEP_LIMIT_COUNT;         // 1: times the cell limited the time step [-]
    View<double, 2> HORIZONTAL_VELOCITY;      // 2: horizontal velocity [m s-1]
    View<double, 2> VERTICAL_VELOCITY;        // 3: vertical velocity [m s-1]
    View<double, 2> TEMPERATURE;              // 4: water temperature [deg C]
    View<double, 2> CELL_DENSITY;             // 5: water density [kg m-3]
    View<double, 2> VERTICAL_VISCOSITY;       // 6: vertical eddy viscosity [m2 s-1]
    View<double, 2> VERTICAL_SHEAR_SQ;        // 7: squared vertical shear below the layer [s-2]
    View<double, 2> CELL_TOP_SHEAR;           // 8: shear force on the cell's top face at the segment face (force per unit length)
    View<double, 2> INTERNAL_SHEAR;           // 9: momentum term of the vertical viscosity (force per unit length)
    View<double, 2> MOMENTUM_ADVECTION_X;     // 10: longitudinal momentum advection, upwind (force per unit length)
    View<double, 2> MOMENTUM_DISPERSION_X;    // 11: longitudinal momentum dispersion (force per unit length)
    View<double, 2> HORIZ_PRESSURE_GRADIENT;  // 12: longitudinal pressure-gradient force (force per unit length)
    View<double, 2> MOMENTUM_ADVECTION_Z;     // 13: vertical momentum advection below the layer (force per unit length)
    View<double, 2> HORIZ_PRESSURE_GRAD_NEW;  // 14: pressure-gradient force of the velocity pass (force per unit length)
    View<double, 2> SLOPE_GRAVITY_FORCE;      // 15: gravity force along a sloping branch (force per unit length)

    // Planes of DERIVED_VALUES: entry k is derived constituent k; five have names of their own
    Array<View<double, 2>, 1> DERIVED_VALUE_VIEW;  // DERIVED_COUNT views, one per derived constituent
    View<double, 2> TOTAL_SUSPENDED_SOLIDS;        // 18: total suspended solids [g m-3]
    View<double, 2> PH_VALUE;                      // 20: pH [-]
    View<double, 2> CO2_CONC;                      // 21: carbon dioxide [g m-3]
    View<double, 2> HCO3_CONC;                     // 22: bicarbonate [g m-3]
    View<double, 2> CO3_CONC;                      // 23: carbonate [g m-3]

    // Planes of KINETIC_FLUX: entry k is flux k, in the order of the kinetic flux labels
    Array<View<double, 2>, 1> KINETIC_FLUX_VIEW;  // FLUX_COUNT views [g m-3 s-1]

    // Components of ALGAL_PROCESS_TERMS (layer, segment, algal group)
    View<double, 3> ALGAL_GROWTH_TERM;     // 1: growth rate [s-1]
    View<double, 3> ALGAL_RESP_TERM;       // 2: respiration rate [s-1]
    View<double, 3> ALGAL_EXCRETION_TERM;  // 3: excretion rate [s-1]
    View<double, 3> ALGAL_MORTALITY_TERM;  // 4: mortality rate [s-1]
    // Slabs 5 and 6 keep the model state's names, though kinetic_rates fills them with the net
    // settling (in minus out) and the zooplankton grazing loss.
    View<double, 3> ALGAL_SETTLING_IN;     // 5: net settling of the group into the cell [g m-3 s-1]
    View<double, 3> ALGAL_SETTLING_OUT;    // 6: loss of the group to zooplankton grazing [g m-3 s-1]
    // Components of EPI_PROCESS_TERMS (layer, segment, epiphyton group)
    View<double, 3> EPI_GROWTH_TERM;     // 1: growth [s-1]
    View<double, 3> EPI_RESP_TERM;       // 2: respiration [s-1]
    View<double, 3> EPI_EXCRETION_TERM;  // 3: excretion [s-1]
    View<double, 3> EPI_MORTALITY_TERM;  // 4: mortality [s-1]
    View<double, 3> EPI_LOSS_TERM;       // 5: the group's loss rate [s-1]
    // Components of ZOO_PROCESS_TERMS (layer, segment)
    View<double, 2> ZOO_GRAZING_TERM;    // 1: grazing rate [s-1]
    View<double, 2> ZOO_RESP_TERM;       // 2: respiration rate [s-1]
    View<double, 2> ZOO_MORTALITY_TERM;  // 3: mortality rate [s-1]
    View<double, 2> ZOO_SETTLING_TERM;   // 4: settling term [g m-3 s-1]

    // Columns of OUTPUT_UNIT_TABLE (water body); column 7 has no view
    View<int, 1> SNAPSHOT_UNIT;      // 1: snapshot file
    View<int, 1> PROFILE_UNIT;       // 2: profile file
    View<int, 1> VECTOR_PLOT_UNIT;   // 3: velocity plot file
    View<int, 1> CONTOUR_PLOT_UNIT;  // 4: contour plot file
    View<int, 1> SPREADSHEET_UNIT;   // 5: spreadsheet file
    View<int, 1> FLUX_OUTPUT_UNIT;   // 6: kinetic flux file
};

}  // namespace kx
