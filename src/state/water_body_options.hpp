// Model state: per-water-body options, output control and schedules. The option words of each
// water body as read from the control file and the switches made from them once at set-up, the
// per-constituent, field, flux and epiphyton print words, the water body's branches and surface
// layer, its file names and units, its output lists, the schedules of its seven output kinds and
// the run-wide date lists and time-step windows.
//
// Every date list, frequency list and time-step window table holds one entry more than
// MAX_DATE_ENTRIES: a list filled to its capacity still has a "next date" past the end of the
// run for the due tests that look one entry ahead.
#pragma once

#include <cstdint>

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/constants.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct WaterBodyOptions {
    // ---- Option words (right-justified 8-character words) and their switches, per water body ----
    Array<Text<8>, 1> VOLUME_BALANCE_WORD;            // volume-balance word [-]
    Array<std::uint8_t, 1> VOLUME_BALANCE_ON;         // the volume balance is computed and tested
    Array<Text<8>, 1> ENERGY_BALANCE_WORD;            // energy-balance word [-]
    Array<std::uint8_t, 1> ENERGY_BALANCE_ON;         // the energy balance is computed
    Array<Text<8>, 1> MASS_BALANCE_WORD;              // mass-balance word [-]
    Array<std::uint8_t, 1> MASS_BALANCE_ON;           // the constituent mass balance is computed
    Array<Text<8>, 1> SOLIDS_DENSITY_WORD;            // inflow placement word [-]
    Array<std::uint8_t, 1> UP_INFLOW_BY_DENSITY;      // branch upstream inflows are placed by their density
    Array<Text<8>, 1> EVAPORATION_WORD;               // evaporation word [-]
    Array<std::uint8_t, 1> EVAPORATION_ON;            // evaporation is computed
    Array<Text<8>, 1> PRECIPITATION_WORD;             // precipitation word [-]
    Array<std::uint8_t, 1> PRECIPITATION_ON;          // precipitation is added
    Array<Text<8>, 1> WIND_OFF_WORD;                  // wind word [-]
    Array<std::uint8_t, 1> WIND_OFF;                  // no wind stress
    Array<Text<8>, 1> INFLOW_OFF_WORD;                // inflow word [-]
    Array<std::uint8_t, 1> INFLOW_OFF;                // inflows are switched off
    Array<Text<8>, 1> OUTFLOW_OFF_WORD;               // outflow word [-]
    Array<std::uint8_t, 1> OUTFLOW_OFF;               // outflows are switched off
    Array<Text<8>, 1> HEAT_EXCHANGE_WORD;             // surface heat-exchange word [-]
    Array<std::uint8_t, 1> HEAT_EXCHANGE_OFF;         // no surface heat exchange, radiation or shading
    Array<Text<8>, 1> HEAT_METHOD_WORD;               // heat-exchange method word [-]
    Array<std::uint8_t, 1> HEAT_TERM_BY_TERM;         // term-by-term heat fluxes instead of equilibrium temperature
    Array<Text<8>, 1> SOLAR_WORD;                     // short-wave radiation source word [-]
    Array<std::uint8_t, 1> SOLAR_FROM_MET_FILE;       // short-wave radiation is read from the meteorological file
    Array<Text<8>, 1> EVAP_WIND_WORD;                 // evaporation wind-function word [-]
    Array<std::uint8_t, 1> EVAP_DEFAULT_WIND_FUNC;    // evaporation uses the built-in wind function
    Array<Text<8>, 1> MET_INTERP_WORD;                // meteorological interpolation word [-]
    Array<std::uint8_t, 1> MET_INTERP;                // meteorological inputs are interpolated
    Array<Text<8>, 1> WIND_PROFILE_WORD;              // wind-height correction word [-]
    Array<std::uint8_t, 1> WIND_PROFILE_ON;           // wind speed is corrected for the measurement height
    Array<Text<8>, 1> EXTINCTION_WORD;                // light-extinction source word [-]
    Array<std::uint8_t, 1> EXTINCTION_FROM_FILE;      // light extinction is read from the extinction file
    Array<Text<8>, 1> EXTINCTION_INTERP_WORD;         // extinction interpolation word [-]
    Array<std::uint8_t, 1> EXTINCTION_INTERP;         // extinction inputs are interpolated
    Array<Text<8>, 1> ICE_CALC_WORD;                  // ice-cover word [-]
    Array<std::uint8_t, 1> ICE_CALC_ON;               // ice cover is computed
    Array<Text<8>, 1> ICE_METHOD_WORD;                // ice heat-balance method word [-]
    Array<std::uint8_t, 1> ICE_DETAIL_ON;             // the detailed ice heat balance is used
    Array<Text<8>, 1> TRANSPORT_SCHEME_WORD;          // transport-scheme word [-]
    Array<std::uint8_t, 1> UPWIND_ON;                 // upwind transport
    Array<std::uint8_t, 1> ULTIMATE_ON;               // third-order transport with limiter (neither: without limiter)
    Array<Text<8>, 1> FRICTION_WORD;                  // bottom-friction word [-]
    Array<std::uint8_t, 1> MANNING_ON;                // segment friction values are Manning's n, else Chezy coefficients
    Array<Text<8>, 1> WATER_TYPE_WORD;                // water-type word [-]
    Array<std::uint8_t, 1> FRESH_WATER;               // dissolved solids are total dissolved solids in the density
    Array<std::uint8_t, 1> SALT_WATER;                // dissolved solids are salinity in the density
    Array<Text<8>, 1> EDDY_VISCOSITY_WORD;            // vertical eddy-viscosity formulation [-]
    Array<Text<8>, 1> VERT_IMPLICIT_WORD;             // implicit vertical viscosity word [-]
    Array<std::uint8_t, 1> IMPLICIT_VERT_VISCOSITY;   // vertical viscosity treated implicitly
    Array<Text<8>, 1> VISCOUS_LIMIT_WORD;             // viscous time-step limit word [-]
    Array<std::uint8_t, 1> DLT_VISCOUS_LIMIT;         // viscosity and diffusivity enter the stable time step
    Array<Text<8>, 1> CELERITY_LIMIT_WORD;            // celerity time-step limit word [-]
    Array<std::uint8_t, 1> DLT_CELERITY_LIMIT;        // internal-wave celerity enters the stable time step
    Array<Text<8>, 1> SEDIMENT_CALC_WORD;             // sediment compartment word [-]
    Array<std::uint8_t, 1> SEDIMENT_CALC_ON;          // the sediment compartment is computed
    Array<Text<8>, 1> SEDIMENT_PRINT_WORD;            // sediment print word [-]
    Array<std::uint8_t, 1> SEDIMENT_PRINT_ON;         // the sediment is printed
    Array<Text<8>, 1> REAERATION_TYPE_WORD;           // reaeration formula family (river, lake, estuary) [-]
    Array<Text<8>, 1> SNAPSHOT_WORD;                  // snapshot output word [-]
    Array<std::uint8_t, 1> SNAPSHOT_ON;               // snapshot output
    Array<Text<8>, 1> SCREEN_WORD;                    // console line word [-]
    Array<std::uint8_t, 1> SCREEN_ON;                 // console progress line
    Array<Text<8>, 1> PROFILE_WORD;                   // profile output word [-]
    Array<std::uint8_t, 1> PROFILE_ON;                // profile output
    Array<Text<8>, 1> SPREADSHEET_WORD;               // spreadsheet output word [-]
    Array<std::uint8_t, 1> SPREADSHEET_ON;            // spreadsheet output
    Array<Text<8>, 1> CONTOUR_PLOT_WORD;              // contour-plot output word [-]
    Array<std::uint8_t, 1> CONTOUR_PLOT_ON;           // contour (block) plot output
    Array<Text<8>, 1> VECTOR_PLOT_WORD;               // velocity-plot output word [-]
    Array<std::uint8_t, 1> VECTOR_PLOT_ON;            // velocity plot output
    Array<Text<8>, 1> FLUX_OUTPUT_WORD;               // kinetic-flux output word [-]
    Array<std::uint8_t, 1> FLUX_OUTPUT_ASCII;         // kinetic fluxes are written as text
    Array<std::uint8_t, 1> FLUX_OUTPUT_BINARY;        // kinetic fluxes are written unformatted
    Array<std::uint8_t, 1> FLUX_SUMS_ON;              // kinetic fluxes are accumulated
    Array<std::uint8_t, 1> FLUX_OUTPUT_ON;            // kinetic fluxes are written

    // ---- Further switches of the water body ----
    Array<std::uint8_t, 1> LIMITING_DLT_OUTPUT;   // the limiting cell of the time step is recorded and printed
    Array<std::uint8_t, 1> PH_CALC_ON;            // inorganic carbon and pH are computed
    Array<std::uint8_t, 1> WB_ZERO_SLOPE;         // no branch of the water body is sloped
    Array<std::uint8_t, 1> WB_EXTERNAL_HEAD_ANY;  // a branch of the water body has an external head
    Array<std::uint8_t, 1> TEMP_UNIFORM_IC;       // initial temperature is a uniform value
    Array<std::uint8_t, 1> TEMP_VERT_IC;          // initial temperature from the vertical-profile file
    Array<std::uint8_t, 1> TEMP_LONG_IC;          // initial temperature from the longitudinal-profile file
    Array<std::uint8_t, 1> SED_UNIFORM_IC;        // initial sediment is a uniform value
    Array<std::uint8_t, 1> SED_VERT_IC;           // initial sediment from the vertical-profile file
    Array<std::uint8_t, 1> SED_LONG_IC;           // initial sediment from the longitudinal-profile file
    Array<std::uint8_t, 1> VERT_PROFILE_USED;     // the vertical-profile file is needed
    Array<std::uint8_t, 1> LONG_PROFILE_USED;     // the longitudinal-profile file is needed

    // ---- Per constituent, field, flux and epiphyton group ----
    Array<Text<8>, 2> CONSTITUENT_WB_WORD;        // print word of each constituent (CONSTITUENT_COUNT x WB_COUNT) [-]
    Array<std::uint8_t, 2> CONSTITUENT_PRINT_ON;  // the constituent is in the water body's outputs (C x W)
    Array<std::uint8_t, 2> CONST_UNIFORM_IC;      // initial concentration is a uniform value (C x W)
    Array<std::uint8_t, 2> CONST_VERT_IC;         // initial concentration from the vertical profile (C x W)
    Array<std::uint8_t, 2> CONST_LONG_IC;         // initial concentration from the longitudinal profile (C x W)
    Array<Text<8>, 2> HYDRO_PRINT_WORD;           // print word of each hydrodynamic field (HYDRO_FIELD_COUNT x W) [-]
    Array<std::uint8_t, 2> HYDRO_PRINT_ON;        // the field is printed (15 x W)
    Array<Text<8>, 2> DERIVED_WB_WORD;            // print word of each derived constituent (DERIVED_COUNT x W) [-]
    Array<std::uint8_t, 2> DERIVED_PRINT_ON;      // the derived constituent is printed (23 x W)
    Array<int, 2> DERIVED_SELECTED;               // numbers of the derived constituents switched on, in list order (23 x W) [-]
    Array<int, 1> DERIVED_SELECTED_COUNT;         // entries of DERIVED_SELECTED used [-]
    Array<Text<8>, 2> FLUX_WB_WORD;               // word of each kinetic flux (FLUX_COUNT x W) [-]
    Array<int, 2> SELECTED_FLUX_LIST;             // numbers 1..79 of the fluxes switched on, in flux order (79 x W) [-]
    Array<int, 1> SELECTED_FLUX_COUNT;            // entries of SELECTED_FLUX_LIST used [-]
    Array<Text<8>, 2> EPIPHYTON_CALC_WORD;        // computation word of each epiphyton group (W x EPIPHYTON_SLOT_COUNT) [-]
    Array<std::uint8_t, 2> EPIPHYTON_CALC_ON;     // the group is computed (W x E)
    Array<std::uint8_t, 2> EPI_UNIFORM_IC;        // initial epiphyton is a uniform value (W x E)
    Array<std::uint8_t, 2> EPI_VERT_IC;           // initial epiphyton from the vertical profile (W x E)
    Array<std::uint8_t, 2> EPI_LONG_IC;           // initial epiphyton from the longitudinal profile (W x E)
    Array<Text<8>, 2> EPIPHYTON_PRINT_WORD;       // print word of each epiphyton group (W x E) [-]
    Array<std::uint8_t, 2> EPIPHYTON_PRINT_ON;    // the group is printed (W x E)

    // ---- Branches and layers of the water body ----
    Array<int, 1> WB_FIRST_BRANCH;       // first branch of the water body [-]
    Array<int, 1> WB_LAST_BRANCH;        // last branch of the water body [-]
    Array<int, 1> WB_DOWNSTREAM_BRANCH;  // branch whose downstream segment the geometry uses [-]
    Array<int, 1> KT;                    // surface layer of the water body [-]
    Array<int, 1> WB_MAX_DEV_SEGMENT;    // segment of WB_MAX_DEVIATION [-]
    Array<int, 1> REAERATION_EQUATION;   // equation number within the reaeration family [-]

    // ---- Files and units ----
    Array<Text<72>, 1> BATHYMETRY_FILE;    // bathymetry file [-]
    Array<Text<72>, 1> MET_FILE;           // meteorological file [-]
    Array<Text<72>, 1> EXTINCTION_FILE;    // light-extinction file [-]
    Array<Text<72>, 1> VERT_PROFILE_FILE;  // initial vertical-profile file [-]
    Array<Text<72>, 1> LONG_PROFILE_FILE;  // initial longitudinal-profile file [-]
    Array<Text<72>, 1> SNAPSHOT_FILE;      // snapshot output file [-]
    Array<Text<72>, 1> PROFILE_FILE;       // profile output file [-]
    Array<Text<72>, 1> VECTOR_PLOT_FILE;   // velocity-plot output file [-]
    Array<Text<72>, 1> CONTOUR_PLOT_FILE;  // contour-plot output file [-]
    Array<Text<72>, 1> SPREADSHEET_FILE;   // spreadsheet output file [-]
    Array<Text<72>, 1> FLUX_OUTPUT_FILE;   // kinetic-flux output file [-]
    Array<int, 1> BATHYMETRY_UNIT;         // unit of the bathymetry file [-]
    Array<int, 1> VERT_PROFILE_UNIT;       // unit of the vertical-profile file [-]
    Array<int, 1> LONG_PROFILE_UNIT;       // unit of the longitudinal-profile file [-]
    Array<int, 2> OUTPUT_UNIT_TABLE;       // units of the output files (W x 7): snapshot, profile, velocity plot, contour plot, spreadsheet, fluxes, unused [-]

    // ---- Output lists ----
    Array<int, 2> SNAPSHOT_SEGMENTS;      // segments of the snapshot, in card order (SEGMENT_COUNT x W) [-]
    Array<int, 2> PROFILE_SEGMENTS;       // segments of the profile output (S x W) [-]
    Array<int, 2> SPREADSHEET_SEGMENTS;   // segments of the spreadsheet (S x W) [-]
    Array<int, 1> SNAPSHOT_SEG_COUNT;     // entries of SNAPSHOT_SEGMENTS [-]
    Array<int, 1> PROFILE_SEGMENT_COUNT;  // entries of PROFILE_SEGMENTS [-]
    Array<int, 1> SPREADSHEET_SEG_COUNT;  // entries of SPREADSHEET_SEGMENTS [-]
    Array<int, 2> SNAPSHOT_SKIP_LIST;     // positions of the snapshot list skipped, upstream of their branch's first segment (S x W) [-]
    Array<int, 1> SNAPSHOT_SKIP_COUNT;    // entries of SNAPSHOT_SKIP_LIST [-]
    Array<int, 1> SNAPSHOT_FIRST_SHOWN;   // first position of the snapshot list shown [-]
    Array<int, 1> SNAPSHOT_MAX_LAYER;     // deepest layer shown in the snapshot tables [-]
    Array<int, 1> SPREADSHEET_MAX_LAYER;  // deepest bottom layer among the spreadsheet segments [-]
    Array<int, 1> PROFILES_WRITTEN;       // profile records written so far [-]

    // ---- Output schedules per water body: dates ((MAX_DATE_ENTRIES + 1) x W), frequencies (same), count, index, next day ----
    Array<double, 2> SNAPSHOT_DATES;             // days from which each snapshot frequency applies [day]
    Array<double, 2> SNAPSHOT_FREQ;              // snapshot interval from that day on [day]
    Array<int, 1> SNAPSHOT_DATE_COUNT;           // snapshot dates given [-]
    Array<int, 1> SNAPSHOT_DATE_INDEX;           // current entry of SNAPSHOT_DATES [-]
    Array<double, 1> NEXT_SNAPSHOT_DAY;          // day of the next snapshot [day]
    Array<double, 2> SCREEN_DATES;               // days from which each console-line frequency applies [day]
    Array<double, 2> SCREEN_FREQ;                // console-line interval [day]
    Array<int, 1> SCREEN_DATE_COUNT;             // console-line dates given [-]
    Array<int, 1> SCREEN_DATE_INDEX;             // current entry of SCREEN_DATES [-]
    Array<double, 1> NEXT_SCREEN_DAY;            // day of the next console line [day]
    Array<double, 2> PROFILE_DATES;              // days from which each profile frequency applies [day]
    Array<double, 2> PROFILE_FREQ;               // profile interval [day]
    Array<int, 1> PROFILE_DATE_COUNT;            // profile dates given [-]
    Array<int, 1> PROFILE_DATE_INDEX;            // current entry of PROFILE_DATES [-]
    Array<double, 1> NEXT_PROFILE_DAY;           // day of the next profile [day]
    Array<double, 2> SPREADSHEET_DATES;          // days from which each spreadsheet frequency applies [day]
    Array<double, 2> SPREADSHEET_FREQ;           // spreadsheet interval [day]
    Array<int, 1> SPREADSHEET_DATE_COUNT;        // spreadsheet dates given [-]
    Array<int, 1> SPREADSHEET_DATE_INDEX;        // current entry of SPREADSHEET_DATES [-]
    Array<double, 1> NEXT_SPREADSHEET_DAY;       // day of the next spreadsheet record [day]
    Array<double, 2> CONTOUR_PLOT_DATES;         // days from which each contour-plot frequency applies [day]
    Array<double, 2> CONTOUR_PLOT_FREQ;          // contour-plot interval [day]
    Array<int, 1> CONTOUR_PLOT_DATE_COUNT;       // contour-plot dates given [-]
    Array<int, 1> CONTOUR_PLOT_DATE_INDEX;       // current entry of CONTOUR_PLOT_DATES [-]
    Array<double, 1> NEXT_CONTOUR_PLOT_DAY;      // day of the next contour plot [day]
    Array<double, 2> VECTOR_PLOT_DATES;          // days from which each velocity-plot frequency applies [day]
    Array<double, 2> VECTOR_PLOT_FREQ;           // velocity-plot interval [day]
    Array<int, 1> VECTOR_PLOT_DATE_COUNT;        // velocity-plot dates given [-]
    Array<int, 1> VECTOR_PLOT_DATE_INDEX;        // current entry of VECTOR_PLOT_DATES [-]
    Array<double, 1> NEXT_VECTOR_PLOT_DAY;       // day of the next velocity plot [day]
    Array<double, 2> FLUX_OUTPUT_DATES;          // days from which each flux-output frequency applies [day]
    Array<double, 2> FLUX_OUTPUT_FREQ;           // flux-output interval [day]
    Array<int, 1> FLUX_OUTPUT_DATE_COUNT;        // flux-output dates given [-]
    Array<int, 1> FLUX_OUTPUT_DATE_INDEX;        // current entry of FLUX_OUTPUT_DATES [-]
    Array<double, 1> NEXT_FLUX_OUTPUT_DAY;       // day of the next flux output [day]

    // ---- Run-wide schedules and time-step windows (MAX_DATE_ENTRIES + 1 entries each) ----
    Array<double, 1> TIME_SERIES_DATES;    // days from which each time-series frequency applies [day]
    Array<double, 1> TIME_SERIES_FREQ;     // time-series interval [day]
    Array<double, 1> OUTFLOW_FILE_DATES;   // days from which each outflow-file frequency applies [day]
    Array<double, 1> OUTFLOW_FILE_FREQ;    // outflow-file interval [day]
    Array<double, 1> RESTART_DATES;        // days from which each restart frequency applies [day]
    Array<double, 1> RESTART_FREQ;         // restart interval [day]
    Array<double, 1> WINDOW_START_DAY;     // day from which each time-step window applies [day]
    Array<double, 1> WINDOW_MAX_DLT;       // maximum step of each window [s]
    Array<double, 1> WINDOW_DLT_FRACTION;  // fraction of the stability limit taken as the step [-]

    // ---- Outflow-file values, indexed by the entry of the outflow-file segment list (MAX_DATE_ENTRIES) ----
    Array<double, 1> OUTFLOW_FILE_FLOW;  // total outflow at the listed segment [m3 s-1]
    Array<double, 1> OUTFLOW_FILE_TEMP;  // its flow-weighted temperature [degC]

    // Sizes every array of this family from the dimension counts and zeroes it.
    void allocate_water_body_options(const Dimensions& d);
};

}  // namespace kx
