// Physical and numerical constants of the model, and the fixed file units: the one place where
// every fixed number that the formulas share is written down.
#pragma once

namespace kx {

// Constants of the formulas
inline constexpr double PI = 3.14159265359;  // pi to 12 significant digits, as the model has always used it [-]
inline constexpr double GRAVITY = 9.81;      // acceleration of gravity [m s-2]
inline constexpr double WATER_VOL_HEAT_CAPACITY = 4186000.0;  // volumetric heat capacity of water [J m-3 degC-1]
inline constexpr double REFERENCE_DENSITY = 1000.0;  // reference density of water in the Richardson number and pressure gradient [kg m-3]
inline constexpr double MIN_VERTICAL_VISCOSITY = 1.4e-6;    // floor of the vertical eddy viscosity [m2 s-1]
inline constexpr double MIN_VERTICAL_DIFFUSIVITY = 1.4e-7;  // floor of the vertical eddy diffusivity [m2 s-1]
inline constexpr double DENOMINATOR_GUARD = 1.0e-20;  // added to denominators that can vanish [-]
inline constexpr double SECONDS_PER_DAY = 86400.0;    // [s day-1]
inline constexpr double PER_DAY_TO_PER_SECOND = 1.1574074074074073e-05;  // 1/86400: rates per day to per second [day s-1]

// Fixed file units
inline constexpr int CONTROL_FILE_UNIT = 10;      // control file "kx_con.npt"
inline constexpr int RESTART_IN_UNIT = 11;        // restart file of an earlier run
inline constexpr int RESTART_OUT_UNIT = 31;       // restart file written by this run
inline constexpr int WARNING_FILE_UNIT = 32;      // warnings "kx.wrn"
inline constexpr int ERROR_FILE_UNIT = 33;        // errors "kx.err"
inline constexpr int CULVERT_WARNING_UNIT = 391;  // pipe warnings "culvert.wrn"
inline constexpr int FIRST_NUMBERED_UNIT = 40;    // first unit of the counter that numbers all other files

// Per-water-body output files: the columns of OUTPUT_UNIT_TABLE
inline constexpr int OUTPUT_FILE_KINDS = 7;  // snapshot, profile, velocity plot, contour plot, spreadsheet, kinetic fluxes, unused
// Outflow files per listed segment ("qwo_", "two_", "cwo_", "dwo_")
inline constexpr int OUTFLOW_FILES_PER_SEGMENT = 4;
// Horizon sectors of the topographic shading
inline constexpr int SHADE_SECTOR_COUNT = 18;
// Title lines: 10 from the control file and the run banner
inline constexpr int TITLE_LINE_COUNT = 11;

}  // namespace kx
