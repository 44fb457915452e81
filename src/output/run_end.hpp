// Run end: the normal end, entered from the top of the time loop when the end-of-run flag is set,
// and the two fatal ends of the model checks (an unstable water surface at the minimum step, a
// branch left with too few segments) and the end of a state that is not finite.
//
// The normal end writes the termination time and the run statistics to every snapshot file,
// closes the output files, deletes "kx.err", deletes "kx.wrn" unless a warning asked to keep it,
// and shows "Normal termination" on the console; the driver then returns and the process exits
// with status 0.
//
// A fatal end writes its report to "kx.err", prints the console line
// " Abnormal termination - see the file kx.err for more information", flushes every open file and
// the console, and throws ModelFatalEnd. Nothing is closed or deleted: "kx.err", "kx.wrn" and the
// output files keep everything written so far. `main` turns ModelFatalEnd into exit status 1.
#pragma once

#include <stdexcept>

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// Thrown by the fatal ends once their report is written and every stream is flushed. The report
// is in "kx.err" and the console line is already shown, so the handler prints nothing more.
class ModelFatalEnd : public std::runtime_error {
  public:
    explicit ModelFatalEnd(const std::string& what) : std::runtime_error(what) {}
};

inline constexpr const char* ABNORMAL_TERMINATION_LINE =
    " Abnormal termination - see the file kx.err for more information";

// The console line that closes a run whose "kx.wrn" is kept with `count` warnings in it
// (" 2 warnings written to the file kx.wrn"); nothing when `count` is 0.
void write_warning_count(long count);

// The normal end. Reads the wall-clock time and the CPU time through the installed clock
// (platform.hpp). Throws IoError when a write or a close fails.
void normal_end(Model& m, UnitTable& units);

// The fatal end of an unstable water surface at the minimum step, with CURRENT_WB and
// CURRENT_BRANCH set to the water body and branch being tested: reports the water surface,
// bottom and their difference at every segment of the branch from its current upstream segment.
[[noreturn]] void fatal_end_unstable_surface(Model& m, UnitTable& units);

// The fatal end of a branch left with too few segments, with CURRENT_WB, CURRENT_BRANCH and
// CURRENT_SURFACE_LAYER set.
[[noreturn]] void fatal_end_too_few_segments(Model& m, UnitTable& units);

// The fatal end of a state that is not finite after an accepted step, or of a next step that no
// longer moves the clock: `quantity` ("temperature", "concentration of TDS", "time step") with
// its value, the day and iteration, and the segment and layer (0 for a value of the run).
[[noreturn]] void fatal_end_bad_state(Model& m, UnitTable& units, const char* quantity, int segment,
                                      int layer, double value);

}  // namespace kx
