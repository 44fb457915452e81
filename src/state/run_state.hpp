// Model state: the single values that every phase shares. The model clock and its statistics,
// the schedule cursors of the run-wide outputs, the run switches and the words they come from,
// the grid statistics, the values of single control-file cards, the run-wide file names, the
// title and the current indices through which a caller tells a routine what to work on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/text.hpp"
#include "state/constants.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct RunState {
    // ---- Title ----
    Array<Text<72>, 1> TITLE;  // lines 1-10 of the control file's title, line 11 the run banner [-]

    // ---- Model clock ----
    double JDAY = 0;                     // current model time, Julian day [day]
    double ELAPSED_SECONDS = 0;          // model time from day 0; JDAY = ELAPSED_SECONDS / 86400 [s]
    double DLT = 0;                      // current time step [s]
    double DLT_STEP_START = 0;           // step first tried in the current step, before any reduction [s]
    double MIN_DLT = 0;                  // minimum time step from the control file [s]
    double STABLE_DLT_LIMIT = 0;         // largest stable step found by the stability scan [s]
    double PREVIOUS_DLT = 0;             // last step not cut to meet the next input-update day [s]
    double SECONDS_TO_INPUT_UPDATE = 0;  // (NEXT_INPUT_UPDATE_DAY - JDAY) x 86400 [s]
    double START_DAY = 0;                // first day of the run [day]
    double END_DAY = 0;                  // last day of the run [day]
    bool END_OF_RUN = false;             // JDAY has reached END_DAY; tested at the top of the time loop
    int NIT = 0;                         // accepted time steps [-]
    int NV = 0;                          // rejected time steps ("violations") [-]
    double DLTAV = 0;                    // average accepted step (ELAPSED_SECONDS - START_DAY x 86400) / NIT [s]
    double ELTMJD = 0;                   // elapsed model time JDAY - START_DAY [day]
    double MINDLT = 0;                   // smallest step of the run so far [s]
    double JDMIN = 0;                    // day on which MINDLT occurred [day]
    int KLOC = 0;                        // layer of the cell that limited the current step [-]
    int ILOC = 0;                        // segment of the cell that limited the current step [-]
    int KMIN = 0;                        // layer of the limiting cell when MINDLT was recorded [-]
    int IMIN = 0;                        // segment of the limiting cell when MINDLT was recorded [-]
    int KLIM = 0;                        // layer of the cell that has limited the step most often [-]
    int ILIM = 0;                        // segment of the cell that has limited the step most often [-]
    int MAX_LIMIT_COUNT = 0;             // how often the cell KLIM, ILIM has limited the step [-]
    int DAY_OF_YEAR = 0;                 // whole day within the year [day]
    int WHOLE_DAY_COUNT = 0;             // counter raised with DAY_OF_YEAR [day]
    int YEAR = 0;                        // calendar year of the current step [-]
    bool LEAP_YEAR = false;              // YEAR is divisible by 4
    int DAY_OF_MONTH = 0;                // calendar day of the month [day]
    Text<9> MONTH_NAME;                  // month name, right-justified [-]
    Text<3> DAY_OF_MONTH_TEXT;           // day of the month as text [-]
    double START_CPU_TIME = 0;           // CPU time (user plus kernel) used when the main driver began [s]

    // ---- Schedule cursors of the run-wide outputs, the input updates and the time-step windows ----
    double NEXT_TIME_SERIES_DAY = 0;   // day of the next time-series output [day]
    double NEXT_OUTFLOW_FILE_DAY = 0;  // day of the next outflow-file output [day]
    double NEXT_RESTART_DAY = 0;       // day of the next restart file [day]
    double NEXT_INPUT_UPDATE_DAY = 0;  // day of the next record of the time-varying inputs [day]
    int TIME_SERIES_DATE_INDEX = 0;    // current entry of TIME_SERIES_DATES [-]
    int OUTFLOW_FILE_DATE_INDEX = 0;   // current entry of OUTFLOW_FILE_DATES [-]
    int RESTART_DATE_INDEX = 0;        // current entry of RESTART_DATES [-]
    int TIMESTEP_WINDOW_INDEX = 0;     // current entry of the time-step window table [-]
    int TIME_SERIES_DATE_COUNT = 0;    // dates given in TIME_SERIES_DATES [-]
    int OUTFLOW_FILE_DATE_COUNT = 0;   // dates given in OUTFLOW_FILE_DATES [-]
    int RESTART_DATE_COUNT = 0;        // dates given in RESTART_DATES [-]
    int TIMESTEP_WINDOW_COUNT = 0;     // time-step windows given [-]
    int TIME_SERIES_POINT_COUNT = 0;   // time-series points of the output-control card [-]
    int OUTFLOW_FILE_SEG_COUNT = 0;    // segments that get outflow files [-]
    int KINETICS_UPDATE_INTERVAL = 0;  // steps between kinetics updates [-]
    bool KINETICS_UPDATE_STEP = false; // NIT is a multiple of KINETICS_UPDATE_INTERVAL

    // ---- Current indices ----
    int CURRENT_WB = 0;             // water body being handled [-]
    int CURRENT_BRANCH = 0;         // branch being handled [-]
    int CURRENT_FIRST_SEGMENT = 0;  // first segment of the current branch [-]
    int CURRENT_LAST_SEGMENT = 0;   // last segment of the current branch [-]
    int CURRENT_SEGMENT = 0;        // segment being handled [-]
    int CURRENT_SURFACE_LAYER = 0;  // KT of the current water body [-]
    int CURRENT_CONSTITUENT = 0;    // constituent being handled [-]
    int OTHER_BRANCH = 0;           // a second branch, for searches over the branches that join the current one [-]
    int TEXT_POSITION = 0;          // scratch character position of the name and file-name splitting [-]

    // ---- Run switches and the words they come from ----
    Text<8> CONSTITUENTS_WORD;     // constituents are computed ("      ON") [-]
    bool CONSTITUENTS_ON = false;  // constituents are computed
    Text<8> RESTART_IN_WORD;       // the run starts from a restart file [-]
    bool RESTART_IN_ON = false;    // the run starts from a restart file
    Text<8> RESTART_OUT_WORD;      // restart files are written [-]
    bool RESTART_OUT_ON = false;   // restart files are written
    Text<8> TIME_SERIES_WORD;      // time-series files are written [-]
    bool TIME_SERIES_ON = false;   // time-series files are written
    Text<8> OUTFLOW_FILE_WORD;     // outflow files are written [-]
    bool OUTFLOW_FILES_ON = false; // outflow files are written
    Text<8> PRINTER_WORD;          // printer control of the snapshot [-]
    bool PRINTER_II = false;       // printer control II
    bool PRINTER_III = false;      // printer control III
    bool PRINTER_IV = false;       // printer control IV
    Text<8> LIMITING_FACTOR_WORD;  // feeds the per-algal-group switch ALGAL_LIMIT_OUTPUT [-]
    bool GATES_PRESENT = false;            // the grid has gates
    bool SPILLWAYS_PRESENT = false;        // the grid has spillways
    bool PIPES_PRESENT = false;            // the grid has pipes
    bool PUMPS_PRESENT = false;            // the grid has pumps
    bool INTERNAL_WEIRS_PRESENT = false;   // the grid has internal weirs
    bool INFLOW_ITEMS_PRESENT = false;     // there are inflow items (tributaries or two-ended structures)
    bool OUTFLOW_ITEMS_PRESENT = false;    // there are outflow items (withdrawals or two-ended structures)
    bool KINETIC_RATES_ON = false;         // kinetic rates are computed
    bool DERIVED_CALC_ON = false;          // derived constituents are computed
    bool ZOOPLANKTON_ON = false;           // zooplankton is active
    bool DISSOLVED_OXYGEN_ON = false;      // dissolved oxygen is active
    bool SUSPENDED_SOLIDS_ON = false;      // a suspended-solids group is active
    int ACTIVE_CONSTITUENT_COUNT = 0;      // entries of ACTIVE_CONST_LIST [-]
    bool ICE_SEASON_SWITCH = false;        // the date lies in the ice season
    bool ICE_CALC_ANY = false;             // some water body computes ice cover
    bool KEEP_WARNINGS = false;            // a warning was written after which "kx.wrn" survives a normal end
    long WARNING_COUNT = 0;                // warnings written to "kx.wrn" in this run [-]
    std::vector<std::string> INPUT_WARNINGS;  // warnings of the control file, written when "kx.wrn" opens

    // ---- Per-step values shared between routines ----
    int INFLOW_ITEMS_IN_USE = 0;         // entries of the inflow-item list in use this step [-]
    int OUTFLOW_ITEMS_IN_USE = 0;        // entries of the outflow-item list in use this step [-]
    double ALTITUDE_PRESSURE_RATIO = 0;  // air pressure at the water body's or structure's elevation over sea-level pressure [-]
    double GAS_TRANSFER_RESULT = 0;      // result of the structure gas transfer [g m-3]
    double JUNCTION_ANGLE = 0;           // angle of a branch junction [rad]
    double WAVE_PERIOD = 0;              // wave period at the current segment [s]
    double WAVE_DECAY_RATE = 0;          // wave decay rate at the current segment [m-1]
    bool LAYER_ADD_DUE = false;          // the layer-addition test asks for a new layer
    bool LAYER_REMOVE_DUE = false;       // the layer-subtraction test asks to remove a layer

    // ---- Grid statistics ----
    double MIN_SEGMENT_LENGTH = 0;      // shortest active segment [m]
    double MAX_SEGMENT_LENGTH = 0;      // longest active segment [m]
    double MIN_LAYER_HEIGHT = 0;        // thinnest layer [m]
    double MAX_LAYER_HEIGHT = 0;        // thickest layer [m]
    double MAX_LAYER_THICKNESS_SQ = 0;  // square of the thickest layer [m2]
    int MIN_ACTIVE_CELLS = 0;           // fewest active cells of the run [-]
    int MAX_ACTIVE_CELLS = 0;           // most active cells of the run [-]

    // ---- Output bookkeeping ----
    int FLUX_PAGE_LINES = 0;               // lines on the current page of the text flux report [-]
    bool FLUX_REPORT_NEW_PAGE = false;     // the text flux report starts a new page
    int PROFILE_TOTAL_COUNT = 0;           // profile times of the run [-]
    Text<2> DEGREES_C_TEXT;                // byte 248 followed by "C", for the snapshot [-]
    Text<1> ESCAPE_CHAR;                   // byte 27, for the snapshot [-]
    bool SURFACE_ABOVE_L2_WARNED = false;  // the warning of a surface above layer 2 has been written
    bool VOLUME_WARNING_ALLOWED = true;    // the volume-balance warning may still be written

    // ---- Outflow link of the control file ----
    int LINK_SOURCE_BRANCH = 0;     // branch whose outlet outflow is linked [-]
    int LINK_SOURCE_TOP_LAYER = 0;  // top layer of the linked outflow [-]
    int LINK_SOURCE_BOT_LAYER = 0;  // bottom layer of the linked outflow [-]
    int LINK_TARGET_BRANCH = 0;     // branch that receives the linked outflow [-]
    int LINK_TARGET_TOP_LAYER = 0;  // top layer of the receiving branch [-]
    int LINK_TARGET_BOT_LAYER = 0;  // bottom layer of the receiving branch [-]
    int LINK_TARGET_WB = 0;         // water body of the receiving branch [-]

    // ---- Zooplankton coefficients ----
    double ZOO_MAX_GRAZING_RATE = 0;   // maximum grazing rate [s-1]
    double ZOO_RESPIRATION_RATE = 0;   // respiration rate [s-1]
    double ZOO_MORTALITY_RATE = 0;     // mortality rate [s-1]
    double ZOO_ASSIM_EFFICIENCY = 0;   // assimilation efficiency [-]
    double ZOO_GRAZING_HALF_SAT = 0;   // half-saturation concentration of grazing [g m-3]
    double ZOO_FOOD_THRESHOLD = 0;     // food threshold of grazing [g m-3]
    double ZOO_MIN_CONC = 0;           // lowest zooplankton concentration [g m-3]
    double ZOO_POM_PREFERENCE = 0;     // preference for particulate organic matter [-]
    double ZOO_P_FRACTION = 0;         // phosphorus content [-]
    double ZOO_N_FRACTION = 0;         // nitrogen content [-]
    double ZOO_C_FRACTION = 0;         // carbon content [-]
    double ZOO_SETTLING_VELOCITY = 0;  // settling velocity [m s-1]
    double ZOO_RESP_OXYGEN_RATIO = 0;  // oxygen consumed per unit respired [-]
    double ZOO_RISE_TEMP_LOW = 0;      // lower temperature of the rising limb [degC]
    double ZOO_RISE_TEMP_HIGH = 0;     // upper temperature of the rising limb [degC]
    double ZOO_FALL_TEMP_LOW = 0;      // lower temperature of the falling limb [degC]
    double ZOO_FALL_TEMP_HIGH = 0;     // upper temperature of the falling limb [degC]
    double ZOO_RISE_MULT_LOW = 0;      // rate multiplier at ZOO_RISE_TEMP_LOW [-]
    double ZOO_RISE_MULT_HIGH = 0;     // rate multiplier at ZOO_RISE_TEMP_HIGH [-]
    double ZOO_FALL_MULT_LOW = 0;      // rate multiplier at ZOO_FALL_TEMP_LOW [-]
    double ZOO_FALL_MULT_HIGH = 0;     // rate multiplier at ZOO_FALL_TEMP_HIGH [-]
    double ANOXIC_DO_LIMIT = 0;        // dissolved oxygen below which the water counts as anoxic [g m-3]

    // ---- File names of the whole run ----
    Text<72> RESTART_IN_FILE;        // restart file of an earlier run [-]
    Text<72> TIME_SERIES_FILE_BASE;  // base name of the time-series files [-]
    Text<72> SHADE_FILE;             // shade file [-]
    Text<72> WIND_SHELTER_FILE;      // wind-sheltering file [-]
    Text<72> WITHDRAWAL_FILE;        // lateral withdrawal file [-]
    Text<72> GATE_FILE;              // gate-opening file [-]
    Text<72> SPARE_FILE_NAME;        // last name card, read and not used [-]

    // Creates TITLE, the first array of the state: it exists before the dimension records are read.
    void reserve_title();
    // Sizes every array of this family from the dimension counts and zeroes it (TITLE keeps its lines).
    void allocate_run_state(const Dimensions& d);
};

}  // namespace kx
