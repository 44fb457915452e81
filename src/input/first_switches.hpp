// First switches, derived once the control file, the bathymetry and "graph.npt" are read: whether
// the run continues from a restart file, whether constituents are computed, and for every water
// body where each initial value comes from (a uniform value, the vertical-profile file or the
// longitudinal-profile file) and so which of its two initial-profile files must be read.
#pragma once

#include "state/model.hpp"

namespace kx {

// The source an initial value asks for: >= 0 a uniform value, exactly -1 the vertical profile,
// below -1 the longitudinal profile; a value between -1 and 0, or NaN, asks for none.
enum class InitialSource { None, Uniform, Vertical, Longitudinal };
InitialSource initial_source(double value);

// Sets RESTART_IN_ON and CONSTITUENTS_ON from their words and, per water body, the three
// temperature, sediment, epiphyton (per group slot) and constituent switches and
// VERT_PROFILE_USED / LONG_PROFILE_USED as the OR of the water body's vertical and longitudinal
// switches. The sediment and epiphyton switches need their computation word "      ON", the
// constituent profile switches the constituent's computation word; the uniform constituent
// switch does not. CURRENT_WB and CURRENT_CONSTITUENT are the loop indices.
void derive_first_switches(Model& m);

}  // namespace kx
