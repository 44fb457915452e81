// Run banner: line 11 of the title, which every snapshot file prints at its head, tells when the
// run was started ("Model run at hh:mm:ss on mm/dd/yy", or "Model restarted at ..." for a run
// that continues from a restart file). The local date and time come from the platform clock, so
// that tests can fix them. The phase also sets the two printer characters of the text outputs.
#pragma once

#include <string>

#include "common/platform.hpp"
#include "state/model.hpp"

namespace kx {

// The 72-character banner line for a start at `now`.
std::string run_banner_line(bool restart, const LocalDateTime& now);

// Reads the local date and time once and writes the banner into TITLE(11); with no water body the
// line stays as the reset left it (blank). Sets DEGREES_C_TEXT and ESCAPE_CHAR.
void write_run_banner(Model& m);

}  // namespace kx
