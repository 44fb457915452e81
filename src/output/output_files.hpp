// Output files: the phase that opens every output file of the run after the initial state and
// before the first pass of the time loop, and the names of the files the system names itself.
//
// A new run creates every file and writes its header: the time-series files, then per water body
// the snapshot (printer record), profile (header with the initial profiles), spreadsheet, block
// plot and velocity plot files, and the kinetic-flux file (text or unformatted), then the
// per-segment outflow files. A restarted run continues the files of the earlier run, the outflow
// files included: each is cut back to where it stood at the restart point and opened for
// appending, so that it goes on without a gap or a duplicate. Every file stays open until the run
// ends.
#pragma once

#include <string>
#include <string_view>

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

struct RestartContinuation;

// File of time-series point j: the characters of `base` before its first "." (none when it has
// no "."), "_", j and ".opt" (ts.opt gives ts_1.opt, ts_2.opt; "series" gives _1.opt).
std::string time_series_file_name(std::string_view base, int j);

// Outflow file of a listed segment: `prefix` ("qwo_", "two_", "cwo_", "dwo_"), the segment and
// ".opt" (qwo_27.opt).
std::string outflow_file_name(std::string_view prefix, int segment);

// The four outflow files of listed segment n: file f = 1..4 ("qwo_", "two_", "cwo_", "dwo_"),
// each written only when outflow_file_on (flow and temperature always, concentrations with the
// constituents, derived constituents with their computation); outflow_file_name_of is its name.
bool outflow_file_on(const Model& m, int f);
std::string outflow_file_name_of(const Model& m, int n, int f);

// Whether water body jw writes a kinetic-flux file (text or unformatted).
bool flux_file_on(const Model& m, int jw);

// The first water body whose segment range (from the upstream boundary segment of its first
// branch to the downstream segment of its last) holds `segment`; 0 when none does.
int water_body_of_segment(const Model& m, int segment);

// Opens every output file of the run, writing the headers of a new run or positioning the files
// of a restarted run (RESTART_IN_ON; JDAY is the restored day). A restarted run first reads every
// file of the earlier run and decides where it ends, and only when all are decided cuts them
// and opens them: a restart refused on any file leaves every file as it was. A file ends at the
// length that the restart file recorded for it (its record 13), when that length ends a whole
// record within the file and, for a file whose records carry days, agrees with its last record up
// to the restart point (restart_extent); without a length (a restart file of the 12 records
// alone, a file that was not open when it was written) the file ends after its last record up to
// the restart point, a last record without its newline dropped. An outflow file that the earlier
// run did not leave is created with its header. The profile header's count of profile times is
// brought to the present run's. Leaves CURRENT_WB, CURRENT_BRANCH, CURRENT_SEGMENT and
// CURRENT_CONSTITUENT changed. Throws IoError when a file cannot be opened or cut, when a profile
// or time-series file of the earlier run is missing or does not hold the header it should;
// InputError (the restart file, record 13, the length's item and value) for a recorded length
// that does not fit its file, and when a profile interval that the header count would use is not
// positive (the count could never reach the end day).
void open_output_files(Model& m, UnitTable& units,
                       const RestartContinuation* continuation = nullptr);

}  // namespace kx
