// Model state: file-unit numbers. Besides the fixed units (constants.hpp), every file of the run
// takes its unit from one counter that starts at 40: first the three input files of each water
// body and "graph.npt" (numbered at allocation), then, once the control file and the bathymetry
// are read, the per-water-body output files, the time-series points and the outflow-file
// segments, and last the time-varying input files, which take theirs as they open.
#pragma once

#include "common/array.hpp"
#include "state/constants.hpp"
#include "state/dimensions.hpp"

namespace kx {

struct Model;

struct FileUnits {
    int GRAPH_FILE_UNIT = 0;           // unit of "graph.npt" [-]
    int NEXT_FILE_UNIT = 0;            // next free unit of the counter [-]
    Array<int, 1> TIME_SERIES_UNIT;    // unit of each time-series point's file (TIME_SERIES_POINT_COUNT) [-]
    Array<int, 2> OUTFLOW_FILE_UNIT;   // units of the four outflow files of each listed segment (OUTFLOW_FILE_SEG_COUNT x 4) [-]

    // Sizes every array of this family from the dimension counts and zeroes it. The unit lists
    // of the time series and outflow files are sized later, by number_output_units.
    void allocate_file_units(const Dimensions& d);
};

// First numbering, at allocation: the bathymetry, vertical-profile and longitudinal-profile
// units of every water body (three each from 40 upward), then "graph.npt"; NEXT_FILE_UNIT is left
// one past it.
void number_first_units(Model& m);

// Second numbering, after the control file is closed and the bathymetry is read: the output-unit
// table column by column (all seven columns), then one unit per time-series point, then four per
// outflow-file segment, each taking the next free unit. Creates TIME_SERIES_UNIT and
// OUTFLOW_FILE_UNIT from TIME_SERIES_POINT_COUNT and OUTFLOW_FILE_SEG_COUNT.
void number_output_units(Model& m);

// Takes the next free unit of the counter (the time-varying input files).
int take_next_file_unit(Model& m);

}  // namespace kx
