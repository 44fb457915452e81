// Model state: per-branch arrays. Branch geometry and connections from the control file, the
// boundary-condition switches made from them, the inflow and boundary values of the step, the
// outlet structures at the branch's downstream end and the volume, heat and mass sums of the
// balances.
#pragma once

#include <cstdint>

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct BranchArrays {
    // ---- Branch geometry and connections (BRANCH_COUNT) ----
    Array<int, 1> BRANCH_INPUT_UP_SEGMENT;   // upstream segment as given in the control file [-]
    Array<int, 1> BRANCH_DOWN_SEGMENT;       // downstream segment [-]
    Array<int, 1> BRANCH_UP_SEGMENT;         // current first active segment [-]
    Array<int, 1> BRANCH_UP_JOIN_SEGMENT;    // segment joined by the upstream end (0 none, -1 external head) [-]
    Array<int, 1> BRANCH_DOWN_JOIN_SEGMENT;  // segment joined by the downstream end (0 none, -1 external head) [-]
    Array<int, 1> BRANCH_DOWN_JOIN_WORK;     // working copy of BRANCH_DOWN_JOIN_SEGMENT [-]
    Array<int, 1> BRANCH_CARD_INT5;          // fifth integer of the branch card [-]
    Array<int, 1> BRANCH_CARD_INT6;          // sixth integer of the branch card [-]
    Array<int, 1> BRANCH_MIN_LAYERS;         // minimum number of active layers of a segment [-]
    Array<int, 1> BRANCH_UP_HEAD_BRANCH;     // branch holding the join segment of an upstream internal head [-]
    Array<int, 1> BRANCH_DN_HEAD_BRANCH;     // branch holding the join segment of a downstream internal head [-]
    Array<int, 1> OUTFLOW_RECEIVING_BRANCH;  // branch whose upstream end receives this branch's outlet outflow (0 none) [-]
    Array<double, 1> BRANCH_SLOPE;           // slope of the branch [-]
    Array<double, 1> BRANCH_ANGLE;           // arctangent of the slope [rad]
    Array<double, 1> BRANCH_SLOPE_COSINE;    // cosine of BRANCH_ANGLE [-]
    Array<double, 1> BRANCH_SLOPE_SINE;      // sine of BRANCH_ANGLE [-]
    Array<int, 1> BRANCH_ELEVATION_SET;      // 1 once the branch's bottom elevations are set, else 0 [-]
    Array<double, 2> FETCH_FROM_UPSTREAM;    // distance from the branch's upstream end to each segment (SEGMENT_COUNT x B) [m]
    Array<double, 2> FETCH_FROM_DOWNSTREAM;  // distance from the branch's downstream end to each segment (S x B) [m]

    // ---- Boundary-condition switches (BRANCH_COUNT) ----
    Array<std::uint8_t, 1> BRANCH_UP_EXTERNAL_HEAD;   // upstream end is an external head
    Array<std::uint8_t, 1> BRANCH_DN_EXTERNAL_HEAD;   // downstream end is an external head
    Array<std::uint8_t, 1> BRANCH_UP_INTERNAL_HEAD;   // upstream end is an internal head
    Array<std::uint8_t, 1> BRANCH_DN_INTERNAL_HEAD;   // downstream end is an internal head
    Array<std::uint8_t, 1> BRANCH_UP_FLOW_BC;         // upstream end is a flow boundary
    Array<std::uint8_t, 1> BRANCH_DN_FLOW_BC;         // downstream end is a flow boundary
    Array<std::uint8_t, 1> BRANCH_UP_HEAD_BC;         // upstream end is a head boundary
    Array<std::uint8_t, 1> BRANCH_DN_HEAD_BC;         // downstream end is a head boundary
    Array<std::uint8_t, 1> BRANCH_UP_FROM_BRANCH;     // upstream end is fed from another branch
    Array<std::uint8_t, 1> BRANCH_UP_FED_BY_OUTLETS;  // upstream end is fed by the outlets of another branch
    Array<std::uint8_t, 1> BRANCH_UP_MUTUAL_JOIN;     // upstream end joins a branch whose downstream end joins this one
    Array<std::uint8_t, 1> BRANCH_UP_LINK_INFLOW;     // the branch receives the linked outlet flow this step
    Array<std::uint8_t, 1> BRANCH_UP_LINK_OUTFLOW;    // the branch loses the linked outlet flow this step
    Array<std::uint8_t, 1> BRANCH_STRUCT_INFLOW;      // an outlet structure of the branch has a negative flow this step
    Array<std::uint8_t, 1> BRANCH_ICE_COVERED;        // every segment carries at least ICE_COVER_MIN_THICK of ice
    Array<int, 1> BRANCH_UP_LINK_TOP_LAYER;           // top layer of the upstream link [-]
    Array<int, 1> BRANCH_UP_LINK_BOT_LAYER;           // bottom layer of the upstream link [-]

    // ---- Option words of the branch and their switches ----
    Array<Text<8>, 1> BRANCH_INFLOW_INTERP_WORD;     // interpolation word of the inflow series [-]
    Array<std::uint8_t, 1> BRANCH_INFLOW_INTERP;     // the inflow inputs are interpolated
    Array<Text<8>, 1> DIST_TRIB_INTERP_WORD;         // interpolation word of the distributed-tributary series [-]
    Array<std::uint8_t, 1> DIST_TRIB_INTERP;         // the distributed-tributary inputs are interpolated
    Array<Text<8>, 1> HEAD_INTERP_WORD;              // interpolation word of the head series [-]
    Array<std::uint8_t, 1> HEAD_INTERP;              // the head inputs are interpolated
    Array<Text<8>, 1> DIST_TRIB_WORD;                // distributed-tributary word [-]
    Array<std::uint8_t, 1> BRANCH_DIST_TRIB_ON;      // the branch has a distributed tributary
    Array<Text<8>, 2> BRANCH_IN_CONST_WORD;          // constituent is in the inflow concentration file (CONSTITUENT_COUNT x B) [-]
    Array<Text<8>, 2> DIST_TRIB_CONST_WORD;          // constituent is in the distributed-tributary concentration file (C x B) [-]
    Array<Text<8>, 2> PRECIP_CONST_WORD;             // constituent is in the precipitation concentration file (C x B) [-]
    Array<int, 1> BRANCH_IN_CONST_COUNT;             // entries of the branch's inflow constituent list [-]
    Array<int, 1> DIST_TRIB_CONST_COUNT;             // entries of the distributed-tributary constituent list [-]
    Array<int, 1> PRECIP_CONST_COUNT;                // entries of the precipitation constituent list [-]

    // ---- File names (BRANCH_COUNT) ----
    Array<Text<72>, 1> BRANCH_INFLOW_FILE;       // upstream inflow file [-]
    Array<Text<72>, 1> BRANCH_INFLOW_TEMP_FILE;  // upstream inflow temperature file [-]
    Array<Text<72>, 1> BRANCH_INFLOW_CONC_FILE;  // upstream inflow concentration file [-]
    Array<Text<72>, 1> BRANCH_OUTFLOW_FILE;      // outlet-structure outflow file [-]
    Array<Text<72>, 1> PRECIP_FILE;              // precipitation file [-]
    Array<Text<72>, 1> PRECIP_TEMP_FILE;         // precipitation temperature file [-]
    Array<Text<72>, 1> PRECIP_CONC_FILE;         // precipitation concentration file [-]
    Array<Text<72>, 1> DIST_TRIB_FLOW_FILE;      // distributed-tributary flow file [-]
    Array<Text<72>, 1> DIST_TRIB_TEMP_FILE;      // distributed-tributary temperature file [-]
    Array<Text<72>, 1> DIST_TRIB_CONC_FILE;      // distributed-tributary concentration file [-]
    Array<Text<72>, 1> UP_HEAD_ELEV_FILE;        // upstream head elevation file [-]
    Array<Text<72>, 1> UP_HEAD_TEMP_FILE;        // upstream head temperature file [-]
    Array<Text<72>, 1> UP_HEAD_CONC_FILE;        // upstream head concentration file [-]
    Array<Text<72>, 1> DN_HEAD_ELEV_FILE;        // downstream head elevation file [-]
    Array<Text<72>, 1> DN_HEAD_TEMP_FILE;        // downstream head temperature file [-]
    Array<Text<72>, 1> DN_HEAD_CONC_FILE;        // downstream head concentration file [-]

    // ---- Inputs and boundary values of the step ----
    Array<double, 1> BRANCH_IN_FLOW_SERIES;   // upstream inflow as read [m3 s-1]
    Array<double, 1> BRANCH_IN_TEMP_SERIES;   // its temperature as read [degC]
    Array<double, 2> BRANCH_IN_CONC_SERIES;   // its concentrations as read (C x B) [g m-3]
    Array<double, 1> QIN;                     // upstream inflow used in the step [m3 s-1]
    Array<double, 1> TIN;                     // upstream inflow temperature used in the step [degC]
    Array<double, 2> CIN;                     // upstream inflow concentrations used in the step (C x B) [g m-3]
    Array<double, 1> RECEIVED_INFLOW;         // flow delivered to the upstream end by the outlets of feeding branches [m3 s-1]
    Array<double, 1> RECEIVED_INFLOW_TEMP;    // its temperature [degC]
    Array<double, 2> RECEIVED_INFLOW_CONC;    // its concentrations (C x B) [g m-3]
    Array<double, 2> UP_INFLOW_FRACTION;      // share of the upstream inflow entering each layer (LAYER_COUNT x B) [-]
    Array<double, 1> QDTR;                    // distributed-tributary inflow [m3 s-1]
    Array<double, 1> TDTR;                    // distributed-tributary temperature [degC]
    Array<double, 2> CDT;                     // distributed-tributary concentrations (C x B) [g m-3]
    Array<double, 1> PRECIP_RATE;             // precipitation rate [m s-1]
    Array<double, 1> PRECIP_TEMP;             // precipitation temperature [degC]
    Array<double, 2> PRECIP_CONC;             // precipitation concentrations (C x B) [g m-3]
    Array<double, 1> BRANCH_PRECIPITATION;    // precipitation of the branch this step [m3 s-1]
    Array<double, 1> BRANCH_EVAPORATION;      // evaporation of the branch this step [m3 s-1]
    Array<double, 1> ELUH;                    // water-surface elevation of the upstream external head [m]
    Array<double, 1> ELDH;                    // water-surface elevation of the downstream external head [m]
    Array<double, 2> UP_HEAD_TEMP_PROFILE;    // temperature per layer at the upstream external head (L x B) [degC]
    Array<double, 2> DN_HEAD_TEMP_PROFILE;    // temperature per layer at the downstream external head (L x B) [degC]
    Array<double, 3> UP_HEAD_CONC_PROFILE;    // concentration per layer at the upstream external head (L x C x B) [g m-3]
    Array<double, 3> DN_HEAD_CONC_PROFILE;    // concentration per layer at the downstream external head (L x C x B) [g m-3]
    Array<double, 2> UP_HEAD_FLOW;            // volume per layer that crossed the upstream head in the previous step (L x B) [m3]
    Array<double, 2> DOWN_HEAD_FLOW;          // volume per layer that crossed the downstream head in the previous step (L x B) [m3]
    Array<double, 2> DOWN_HEAD_FLUX_WORK;     // flow through the downstream head face, positive out of the branch (L x B) [m3 s-1]
    Array<double, 2> UP_HEAD_FLUX_WORK;       // flow through the upstream head face, positive into the branch (L x B) [m3 s-1]
    Array<double, 2> UP_HEAD_HEAT_FLUX;       // heat flux per layer at the upstream internal head (L x B) [m3 degC s-1]
    Array<double, 2> DOWN_HEAD_HEAT_FLUX;     // heat flux per layer at the downstream internal head (L x B) [m3 degC s-1]
    Array<double, 2> UP_HEAD_HEAT_STEP;       // step value of the upstream head heat flux (L x B) [m3 degC]
    Array<double, 2> DOWN_HEAD_HEAT_STEP;     // step value of the downstream head heat flux (L x B) [m3 degC]
    Array<double, 3> UP_HEAD_MASS_FLUX;       // constituent flux per layer at the upstream internal head (L x C x B) [g s-1]
    Array<double, 3> DOWN_HEAD_MASS_FLUX;     // constituent flux per layer at the downstream internal head (L x C x B) [g s-1]
    Array<double, 3> UP_HEAD_MASS_STEP;       // step value of the upstream head constituent flux (L x C x B) [g]
    Array<double, 3> DOWN_HEAD_MASS_STEP;     // step value of the downstream head constituent flux (L x C x B) [g]

    // ---- Outlet structures at the downstream end ----
    Array<int, 1> BRANCH_STRUCT_COUNT;            // outlet structures of the branch [-]
    Array<int, 1> BRANCH_STRUCT_IN_USE;           // outlet structures in use this step [-]
    Array<Text<8>, 2> STRUCT_INTERP_WORD;         // interpolation word of each structure's outflow (MAX_STRUCT_PER_BRANCH x B) [-]
    Array<std::uint8_t, 2> STRUCT_INTERP;         // the structure's outflow is interpolated (MS x B)
    Array<int, 2> STRUCTURE_TOP_LAYER;            // top layer of each structure's withdrawal zone (MS x B) [-]
    Array<int, 2> STRUCTURE_BOTTOM_LAYER;         // bottom layer of each structure's withdrawal zone (MS x B) [-]
    Array<Text<8>, 2> STRUCT_SINK_WORD;           // point or line sink (MS x B) [-]
    Array<double, 2> STRUCT_ELEVATION;            // centre-line elevation of each structure (MS x B) [m]
    Array<double, 2> STRUCT_WIDTH;                // width of each structure (MS x B) [m]
    // Created again, with the raised MAX_STRUCT_PER_BRANCH, when the structures are linked to their branches
    Array<double, 2> QSTR;                        // flow of each outlet structure, positive out of the branch (MS x B) [m3 s-1]
    Array<std::uint8_t, 2> STRUCT_POINT_SINK;     // the structure is a point sink, else a line sink (MS x B)
    Array<double, 1> STRUCT_LAYER_OUTFLOW;        // per-layer outflow of the outlet withdrawal profile (LAYER_COUNT) [m3 s-1]
    Array<double, 2> QOUT;                        // outflow per layer at the downstream end (L x B) [m3 s-1]
    Array<double, 1> BRANCH_TOTAL_OUTFLOW;        // total outflow through the outlet structures this step [m3 s-1]
    Array<double, 1> BRANCH_OUTFLOW_TEMP;         // flow-weighted temperature of the outlet outflow [degC]
    Array<double, 1> STRUCT_INFLOW_TEMP;          // flow-weighted temperature of the flow entering through the outlets [degC]
    Array<double, 2> BRANCH_OUTFLOW_CONC;         // concentrations of the outlet outflow (C x B) [g m-3]
    Array<double, 2> STRUCT_INFLOW_CONC;          // concentrations of the flow entering through the outlets (C x B) [g m-3]

    // ---- Balance sums, cumulative since the start of the run (BRANCH_COUNT) ----
    Array<double, 1> VOLEV;                   // evaporated volume [m3]
    Array<double, 1> PRECIP_VOLUME_SUM;       // precipitation volume [m3]
    Array<double, 1> TRIB_VOLUME_SUM;         // tributary volume [m3]
    Array<double, 1> DIST_TRIB_VOLUME_SUM;    // distributed-tributary volume [m3]
    Array<double, 1> UP_HEAD_VOLUME_SUM;      // volume across the upstream head [m3]
    Array<double, 1> DOWN_HEAD_VOLUME_SUM;    // volume across the downstream head [m3]
    Array<double, 1> INFLOW_VOLUME_SUM;       // upstream inflow volume [m3]
    Array<double, 1> OUTFLOW_VOLUME_SUM;      // outlet outflow volume [m3]
    Array<double, 1> WITHDRAWAL_VOLUME_SUM;   // withdrawn volume [m3]
    Array<double, 1> VOLSBR;                  // spatial volume change [m3]
    Array<double, 1> VOLTBR;                  // temporal volume change [m3]
    Array<double, 1> BRANCH_STEP_VOLUME;      // volume change in the current step [m3]
    Array<double, 1> EVAP_HEAT_SUM;           // heat lost by evaporation [m3 degC]
    Array<double, 1> PRECIP_HEAT_SUM;         // heat of precipitation [m3 degC]
    Array<double, 1> TRIB_HEAT_SUM;           // heat of tributaries [m3 degC]
    Array<double, 1> DIST_TRIB_HEAT_SUM;      // heat of distributed tributaries [m3 degC]
    Array<double, 1> WITHDRAWAL_HEAT_SUM;     // heat withdrawn [m3 degC]
    Array<double, 1> UP_HEAD_HEAT_SUM;        // heat across the upstream head [m3 degC]
    Array<double, 1> DOWN_HEAD_HEAT_SUM;      // heat across the downstream head [m3 degC]
    Array<double, 1> INFLOW_HEAT_SUM;         // heat of the upstream inflow [m3 degC]
    Array<double, 1> OUTFLOW_HEAT_SUM;        // heat of the outlet outflow [m3 degC]
    Array<double, 1> SURFACE_HEAT_SUM;        // heat of the surface exchange [m3 degC]
    Array<double, 1> SOLAR_HEAT_SUM;          // heat of short-wave radiation [m3 degC]
    Array<double, 1> ICE_HEAT_SUM;            // heat exchanged with ice [m3 degC]
    Array<double, 1> ESBR;                    // spatially integrated energy [m3 degC]
    Array<double, 1> ETBR;                    // temporally integrated energy [m3 degC]
    Array<double, 1> BRANCH_HEAT_CONTENT;     // heat content of the branch [m3 degC]
    Array<double, 2> CMBRS;                   // spatially integrated mass of each constituent (C x B) [g]
    Array<double, 2> CMBRT;                   // temporally integrated mass of each constituent (C x B) [g]

    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_branch_arrays(const Dimensions& d);
};

}  // namespace kx
