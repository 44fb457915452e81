// Model state: per-constituent, per-derived-constituent, per-hydrodynamic-field and per-kinetic-
// flux lists: names, units and output multipliers, the selection lists that drive every
// per-constituent loop, and the small work vectors of the output writers. Entry k of every
// per-constituent array belongs to constituent position k of the constituent layout.
#pragma once

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct Lists {
    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_lists(const Dimensions& d);

    // Per constituent (CONSTITUENT_COUNT)
    Array<Text<8>, 1> CONSTITUENT_SHORT_NAME;  // short name from the constituent card, right-adjusted at set-up
    Array<Text<8>, 1> CONSTITUENT_TYPED_NAME;  // short name as typed on the constituent card (columns 1-8)
    Array<Text<8>, 1> CONST_ACTIVE_WORD;       // computation word of the constituent card ("      ON": computed)
    Array<Text<43>, 1> CONSTITUENT_NAME;       // long name "label, unit" from "graph.npt"
    Array<Text<19>, 1> CONSTITUENT_LABEL;      // the long name before its first comma: column titles of the outputs
    Array<Text<6>, 1> RAW_UNIT_TEXT;           // unit text after the comma and blank of the long name
    Array<Text<6>, 1> CONSTITUENT_UNIT;        // unit text shown by the snapshot
    Array<Text<4>, 1> CONSTITUENT_MASS_UNIT;   // mass unit of the snapshot's mass balance ("g   " or blank)
    Array<double, 1> CONSTITUENT_OUTPUT_MULT;  // multiplier applied to the values when written [-]
    Array<int, 1> ACTIVE_CONST_LIST;           // positions of the computed constituents, increasing; first ACTIVE_CONSTITUENT_COUNT used
    // Per constituent and branch (CONSTITUENT_COUNT, BRANCH_COUNT): each branch keeps its own list,
    // entries 1 to the branch's count used, so no branch reads another branch's columns.
    Array<int, 2> BRANCH_IN_CONST_LIST;  // constituents of the branch's upstream-inflow concentration file
    Array<int, 2> DIST_TRIB_CONST_LIST;  // constituents of the branch's distributed-tributary concentration file
    Array<int, 2> PRECIP_CONST_LIST;     // constituents of the branch's precipitation concentration file
    Array<double, 1> OUTFLOW_MASS_SUM;          // work sums of flow x concentration while an outflow is mixed [g s-1]
    Array<Text<10>, 1> TIME_SERIES_CONC_TEXT;  // value at the current time-series point as "(E10.3)" text
    Array<Text<8>, 1> OUTFLOW_CONC_TEXT;       // outflow concentration as text for the concentration outflow files

    // Per hydrodynamic field (HYDRO_FIELD_COUNT)
    Array<Text<43>, 1> HYDRO_FIELD_NAME;   // name of the field from "graph.npt"
    Array<Text<9>, 1> HYDRO_FIELD_FORMAT;  // left-justified edit descriptor of the field's snapshot values

    // Per derived constituent (DERIVED_COUNT)
    Array<Text<8>, 1> DERIVED_SHORT_NAME;         // short name from the control file, right-adjusted at set-up
    Array<Text<43>, 1> DERIVED_NAME;              // long name from "graph.npt"
    Array<double, 1> DERIVED_OUTPUT_MULT;         // multiplier applied to the values when written [-]
    Array<Text<10>, 1> TIME_SERIES_DERIVED_TEXT;  // value at the current time-series point as "(E10.3)" text
    Array<Text<8>, 1> OUTFLOW_DERIVED_TEXT;       // outflow value as text for the derived outflow files
    Array<double, 1> OUTFLOW_DERIVED_SUM;         // work sums of the outflow-file output [derived unit x m3 s-1]
    Array<double, 1> OUTFLOW_DERIVED_VALUE;       // resulting outflow values [derived unit]

    // Per kinetic flux (FLUX_COUNT)
    Array<Text<45>, 1> KINETIC_FLUX_LABEL;  // label of each flux, in flux order; ends in the unit kg/day

    // Outflow-file tables: second index is the position in the outflow-file segment list
    Array<double, 2> OUTFLOW_FILE_CONC;     // flow-weighted concentrations (CONSTITUENT_COUNT, MAX_DATE_ENTRIES) [g m-3]
    Array<double, 2> OUTFLOW_FILE_DERIVED;  // flow-weighted derived values (DERIVED_COUNT, MAX_DATE_ENTRIES)
};

}  // namespace kx
