/*
 * Gives the name, unit, selection and output work arrays of Lists their extents in a single call.
 * Constituent, branch and date extents come from the Dimensions argument, while the hydrodynamic,
 * derived and flux extents are counts not read through it.
 */
#include "state/lists.hpp"

namespace kx {

void Lists::allocate_lists(const Dimensions& d) {
    const int C = d.CONSTITUENT_COUNT;
    const int B = d.BRANCH_COUNT;

    CONSTITUENT_SHORT_NAME.allocate(C);
    CONSTITUENT_TYPED_NAME.allocate(C);
    CONST_ACTIVE_WORD.allocate(C);
    CONSTITUENT_NAME.allocate(C);
    CONSTITUENT_LABEL.allocate(C);
    RAW_UNIT_TEXT.allocate(C);
    CONSTITUENT_UNIT.allocate(C);
    CONSTITUENT_MASS_UNIT.allocate(C);
    CONSTITUENT_OUTPUT_MULT.allocate(C);
    ACTIVE_CONST_LIST.allocate(C);
    // One column per branch, C entries long, so a branch can list every constituent; with C = 20
    // and B = 3 each table holds 60 entries.
    BRANCH_IN_CONST_LIST.allocate(C, B);
    DIST_TRIB_CONST_LIST.allocate(C, B);
    PRECIP_CONST_LIST.allocate(C, B);
    OUTFLOW_MASS_SUM.allocate(C);
    TIME_SERIES_CONC_TEXT.allocate(C);
    OUTFLOW_CONC_TEXT.allocate(C);

    HYDRO_FIELD_NAME.allocate(HYDRO_FIELD_COUNT);
    HYDRO_FIELD_FORMAT.allocate(HYDRO_FIELD_COUNT);

    DERIVED_SHORT_NAME.allocate(DERIVED_COUNT);
    DERIVED_NAME.allocate(DERIVED_COUNT);
    DERIVED_OUTPUT_MULT.allocate(DERIVED_COUNT);
    TIME_SERIES_DERIVED_TEXT.allocate(DERIVED_COUNT);
    OUTFLOW_DERIVED_TEXT.allocate(DERIVED_COUNT);
    OUTFLOW_DERIVED_SUM.allocate(DERIVED_COUNT);
    OUTFLOW_DERIVED_VALUE.allocate(DERIVED_COUNT);

    KINETIC_FLUX_LABEL.allocate(FLUX_COUNT);

    // MAX_DATE_ENTRIES also bounds the outflow-file segment list here, since a position in that
    // list is the second index.
    OUTFLOW_FILE_CONC.allocate(C, d.MAX_DATE_ENTRIES);
    OUTFLOW_FILE_DERIVED.allocate(DERIVED_COUNT, d.MAX_DATE_ENTRIES);
}

}  // namespace kx
