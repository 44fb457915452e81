/*
 * Builds the model's storage and then lays named views over it. The counts are derived first, each
 * family then allocates from them, and the views are bound last. A view made from a slab aliases
 * part of a larger block, so the same values can be reached by name or by slab number. Allocating
 * a block again therefore calls for binding its views again.
 */
#include "state/model.hpp"

namespace kx {

void Model::allocate_state() {
    derive_counts(*this);
    // A reference to this object's own Dimensions base, not a copy, so the allocators read the
    // counts as derive_counts left them.
    const Dimensions& d = *this;
    allocate_run_state(d);
    allocate_water_body_options(d);
    allocate_water_body_values(d);
    allocate_branch_arrays(d);
    allocate_segment_arrays(d);
    allocate_cell_arrays(d);
    allocate_lists(d);
    allocate_structures(d);
    allocate_groups(d);
    allocate_file_units(d);
    // Must stay last: a view bound before its block is allocated would not point at the final
    // storage.
    bind_views();
}

void Model::bind_views() {
    // Constituent concentrations and their kinetic rates: one plane per single constituent, a
    // block of planes per group (empty when the group is).
    Array<double, 3>& c = CONSTITUENT_CONC;
    // Concentrations and rates share the same position numbers, so one index constant selects
    // matching planes in both blocks.
    Array<double, 3>& r = CONSTITUENT_KIN_RATE;
    // Dissolved solids, like alkalinity below, get a concentration view but no named rate view.
    DISSOLVED_SOLIDS_CONC = c.slab(DISSOLVED_SOLIDS_INDEX);
    GENERIC_CONC = c.slabs(GENERIC_FIRST_INDEX, GENERIC_LAST_INDEX);
    GENERIC_KIN_RATE = r.slabs(GENERIC_FIRST_INDEX, GENERIC_LAST_INDEX);
    SOLIDS_CONC = c.slabs(SOLIDS_FIRST_INDEX, SOLIDS_LAST_INDEX);
    SOLIDS_KIN_RATE = r.slabs(SOLIDS_FIRST_INDEX, SOLIDS_LAST_INDEX);
    PO4_CONC = c.slab(PO4_INDEX);
    PO4_KIN_RATE = r.slab(PO4_INDEX);
    NH4_CONC = c.slab(NH4_INDEX);
    NH4_KIN_RATE = r.slab(NH4_INDEX);
    NO3_CONC = c.slab(NO3_INDEX);
    NO3_KIN_RATE = r.slab(NO3_INDEX);
    DSI_CONC = c.slab(DSI_INDEX);
    DSI_KIN_RATE = r.slab(DSI_INDEX);
    PBSI_CONC = c.slab(PBSI_INDEX);
    PBSI_KIN_RATE = r.slab(PBSI_INDEX);
    FE_CONC = c.slab(FE_INDEX);
    FE_KIN_RATE = r.slab(FE_INDEX);
    LDOM_CONC = c.slab(LDOM_INDEX);
    LDOM_KIN_RATE = r.slab(LDOM_INDEX);
    RDOM_CONC = c.slab(RDOM_INDEX);
    RDOM_KIN_RATE = r.slab(RDOM_INDEX);
    LPOM_CONC = c.slab(LPOM_INDEX);
    LPOM_KIN_RATE = r.slab(LPOM_INDEX);
    RPOM_CONC = c.slab(RPOM_INDEX);
    RPOM_KIN_RATE = r.slab(RPOM_INDEX);
    BOD_CONC = c.slabs(BOD_FIRST_INDEX, BOD_LAST_INDEX);
    BOD_KIN_RATE = r.slabs(BOD_FIRST_INDEX, BOD_LAST_INDEX);
    ALGAE_CONC = c.slabs(ALGAE_FIRST_INDEX, ALGAE_LAST_INDEX);
    ALGAE_KIN_RATE = r.slabs(ALGAE_FIRST_INDEX, ALGAE_LAST_INDEX);
    DO_CONC = c.slab(DO_INDEX);
    DO_KIN_RATE = r.slab(DO_INDEX);
    TIC_CONC = c.slab(TIC_INDEX);
    TIC_KIN_RATE = r.slab(TIC_INDEX);
    ALKALINITY_CONC = c.slab(ALKALINITY_INDEX);
    ZOOPLANKTON_CONC = c.slab(ZOOPLANKTON_INDEX);
    ZOOPLANKTON_KIN_RATE = r.slab(ZOOPLANKTON_INDEX);

    // Hydrodynamic fields, in the order of the field list.
    Array<double, 3>& h = HYDRO_FIELDS;
    // The literal slab numbers are the field positions: TEMPERATURE is slab 4, so entry 4 of
    // HYDRO_FIELD_NAME and HYDRO_FIELD_FORMAT belongs to it. Moving a field means changing all of
    // these together.
    STEP_LIMIT_COUNT = h.slab(1);
    HORIZONTAL_VELOCITY = h.slab(2);
    VERTICAL_VELOCITY = h.slab(3);
    TEMPERATURE = h.slab(4);
    CELL_DENSITY = h.slab(5);
    VERTICAL_VISCOSITY = h.slab(6);
    VERTICAL_SHEAR_SQ = h.slab(7);
    CELL_TOP_SHEAR = h.slab(8);
    INTERNAL_SHEAR = h.slab(9);
    MOMENTUM_ADVECTION_X = h.slab(10);
    MOMENTUM_DISPERSION_X = h.slab(11);
    HORIZ_PRESSURE_GRADIENT = h.slab(12);
    MOMENTUM_ADVECTION_Z = h.slab(13);
    HORIZ_PRESSURE_GRAD_NEW = h.slab(14);
    SLOPE_GRAVITY_FORCE = h.slab(15);

    // Derived constituents: one view per slab, five of them by name.
    DERIVED_VALUE_VIEW.allocate(DERIVED_COUNT);
    // Numbering starts at 1 and includes DERIVED_COUNT, so k is also the index into DERIVED_NAME
    // and the other derived lists.
    for (int k = 1; k <= DERIVED_COUNT; ++k) DERIVED_VALUE_VIEW(k) = DERIVED_VALUES.slab(k);
    // These alias slabs already bound by the loop: PH_VALUE and DERIVED_VALUE_VIEW(20) are the
    // same storage. DERIVED_COUNT must be at least 23 for the last one.
    TOTAL_SUSPENDED_SOLIDS = DERIVED_VALUES.slab(18);
    PH_VALUE = DERIVED_VALUES.slab(20);
    CO2_CONC = DERIVED_VALUES.slab(21);
    HCO3_CONC = DERIVED_VALUES.slab(22);
    CO3_CONC = DERIVED_VALUES.slab(23);

    // Kinetic fluxes, in the order of the flux labels.
    KINETIC_FLUX_VIEW.allocate(FLUX_COUNT);
    for (int k = 1; k <= FLUX_COUNT; ++k) KINETIC_FLUX_VIEW(k) = KINETIC_FLUX.slab(k);

    // Process terms of the kinetics; the group stays the third index.
    ALGAL_GROWTH_TERM = ALGAL_PROCESS_TERMS.slab(1);
    ALGAL_RESP_TERM = ALGAL_PROCESS_TERMS.slab(2);
    ALGAL_EXCRETION_TERM = ALGAL_PROCESS_TERMS.slab(3);
    ALGAL_MORTALITY_TERM = ALGAL_PROCESS_TERMS.slab(4);
    ALGAL_SETTLING_IN = ALGAL_PROCESS_TERMS.slab(5);
    ALGAL_SETTLING_OUT = ALGAL_PROCESS_TERMS.slab(6);
    // The first four processes follow the algal order, but slab 5 is a loss here and settling gain
    // there, so process numbers cannot be carried over between the tables.
    EPI_GROWTH_TERM = EPI_PROCESS_TERMS.slab(1);
    EPI_RESP_TERM = EPI_PROCESS_TERMS.slab(2);
    EPI_EXCRETION_TERM = EPI_PROCESS_TERMS.slab(3);
    EPI_MORTALITY_TERM = EPI_PROCESS_TERMS.slab(4);
    EPI_LOSS_TERM = EPI_PROCESS_TERMS.slab(5);
    // With no excretion slab, mortality is number 3 here rather than 4.
    ZOO_GRAZING_TERM = ZOO_PROCESS_TERMS.slab(1);
    ZOO_RESP_TERM = ZOO_PROCESS_TERMS.slab(2);
    ZOO_MORTALITY_TERM = ZOO_PROCESS_TERMS.slab(3);
    ZOO_SETTLING_TERM = ZOO_PROCESS_TERMS.slab(4);

    // Output units of each water body, one column per output kind; column 7 has no view.
    SNAPSHOT_UNIT = OUTPUT_UNIT_TABLE.slab(1);
    // Fixing the column leaves the water body as the only index: PROFILE_UNIT(3) is row 3, column
    // 2 of the table.
    PROFILE_UNIT = OUTPUT_UNIT_TABLE.slab(2);
    VECTOR_PLOT_UNIT = OUTPUT_UNIT_TABLE.slab(3);
    CONTOUR_PLOT_UNIT = OUTPUT_UNIT_TABLE.slab(4);
    SPREADSHEET_UNIT = OUTPUT_UNIT_TABLE.slab(5);
    FLUX_OUTPUT_UNIT = OUTPUT_UNIT_TABLE.slab(6);
}

}  // namespace kx
