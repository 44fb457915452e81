/*
 * Gives the grid-wide cell arrays their storage, in one pass driven by the dimension counts. Layer
 * and segment come first in each multi-dimensional extent, so one (K, I) pair addresses the same
 * cell across the family. The counts must be final before the call, since the extents are fixed
 * from them here.
 */
#include "state/cell_arrays.hpp"

#include <limits>

#include "state/constituent_layout.hpp"

namespace kx {

void CellArrays::allocate_cell_arrays(const Dimensions& d) {
    const int L = d.LAYER_COUNT;
    const int S = d.SEGMENT_COUNT;
    const int C = d.CONSTITUENT_COUNT;
    const int A = d.ALGAL_GROUP_COUNT;
    const int E = d.EPIPHYTON_GROUP_COUNT;
    const int ES = d.EPIPHYTON_SLOT_COUNT;
    const int BOD = d.BOD_GROUP_COUNT;

    // Only double arrays of rank two fit this pointer list; a new one left out of it needs its own
    // allocate call, as the weir flags below have.
    for (Array<double, 2>* a :
         {&CELL_WIDTH, &LAYER_TOP_ELEVATION, &CELL_BOTTOM_WIDTH, &INTERFACE_WIDTH, &CELL_AREA,
          &INTERFACE_AREA, &CELL_VOLUME, &DEPTH_TO_LAYER_BOTTOM, &DEPTH_TO_LAYER_MIDDLE,
          &SAVED_HORIZ_VELOCITY, &SAVED_VERT_VELOCITY, &SAVED_HYDRO_FIELD_6, &HYDROSTATIC_PRESSURE,
          &WIND_STRESS_DECAY, &JUNCTION_X_MOMENTUM, &JUNCTION_LATERAL_FLOW, &LATERAL_INFLOW_SHEAR,
          &VERT_DIFFUSIVITY, &VERT_DIFFUSIVITY_CAPPED, &HORIZ_DIFFUSIVITY, &VISC_LOWER_LAYER_COEF,
          &VISC_UPPER_LAYER_COEF, &VISC_SWEEP_DIAGONAL, &T2, &HEAT_SOURCE, &CELL_VOLUME_SOURCE,
          &HORIZ_TRANSPORT_FLUX, &OXIC_SWITCH, &ANOXIC_SWITCH, &DO_PRESENT_SWITCH,
          &PARTICLE_SETTLING_OUT, &PARTICLE_SETTLING_IN, &SEDIMENT}) {
        a->allocate(L, S);
    }
    INTERNAL_WEIR_CELL.allocate(L, S);
    FRICTION_RADIUS_SEEN.allocate(L, S);
    // NaN compares unequal to every radius, so the first equality test in each cell fails and its
    // power gets computed; a zero here could match a zero radius and return a power never worked
    // out.
    FRICTION_RADIUS_SEEN.fill(std::numeric_limits<double>::quiet_NaN());
    FRICTION_RADIUS_POWER.allocate(L, S);

    HYDRO_FIELDS.allocate(L, S, HYDRO_FIELD_COUNT);
    // One column long: the next face solved overwrites it, whereas VISC_SWEEP_DIAGONAL keeps a
    // column per segment.
    VISC_DIAGONAL.allocate(L);
    VISC_SWEEP_RHS.allocate(L);

    for (Array<double, 3>* a : {&CONSTITUENT_CONC, &CONSTITUENT_CONC_OLD, &CONSTITUENT_CONC_NEW,
                                &CONSTITUENT_KIN_RATE, &CONSTITUENT_EXT_SOURCE}) {
        a->allocate(L, S, C);
    }

    KINETIC_FLUX.allocate(L, S, FLUX_COUNT);
    // Same extents as KINETIC_FLUX because sums build up entry by entry; 50 layers, 100 segments
    // and 79 fluxes make 395,000 doubles in each.
    KINETIC_FLUX_SUMS.allocate(L, S, FLUX_COUNT);
    DERIVED_VALUES.allocate(L, S, DERIVED_COUNT);
    ALGAL_PROCESS_TERMS.allocate(L, S, A, ALGAL_PROCESS_TERM_COUNT);
    EPI_PROCESS_TERMS.allocate(L, S, E, EPI_PROCESS_TERM_COUNT);
    ZOO_PROCESS_TERMS.allocate(L, S, ZOO_PROCESS_TERM_COUNT);
    CBOD_DECAY_TERM.allocate(L, S, BOD);
    for (Array<double, 3>* a : {&ALGAL_LIGHT_LIMIT, &ALGAL_PHOSPHORUS_LIMIT,
                                &ALGAL_NITROGEN_LIMIT, &ALGAL_SILICA_LIMIT}) {
        a->allocate(L, S, A);
    }
    for (Array<double, 3>* a : {&EPIPHYTON_LIGHT_LIMIT, &EPIPHYTON_PHOSPHORUS_LIM,
                                &EPIPHYTON_NITROGEN_LIMIT, &EPIPHYTON_SILICA_LIMIT}) {
        a->allocate(L, S, E);
    }
    // The biomass keeps one group slot even without epiphyton groups.
    EPI_BIOMASS.allocate(L, S, ES);
    EPI_CONCENTRATION.allocate(L, S, ES);

    SNAPSHOT_CELL_TEXT.allocate(L, S);
    EPIPHYTON_CELL_TEXT.allocate(L, S);

    WITHDRAWAL_LAYER_WEIGHT.allocate(L);
}

}  // namespace kx
