// Kinetic flux output: on the flux schedule of a water body, the running sums of its requested
// kinetic fluxes (grams, summed over FLUX_SUM_TIME seconds) become mean daily amounts, are
// written to the water body's flux file and are cleared for the next period.
//
// The text report shows each requested flux as a table of kilograms per day over the layers
// KT..SNAPSHOT_MAX_LAYER and the snapshot segments, under a heading with the date and the flux
// label; the pages of all water bodies' reports share one line count, and a page that would pass
// 72 lines is begun with the title. The unformatted file gets one record of the whole sum array
// (layer fastest, then segment, then flux; 8-byte reals), framed like a sequential unformatted
// record: the byte count of the data as a 4-byte integer before and after it.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

// For w = CURRENT_WB, when FLUX_OUTPUT_ON(w) and the flux schedule is due: rescales, writes and
// clears the water body's sums and FLUX_SUM_TIME(w). A period of no time (FLUX_SUM_TIME(w) of 0,
// two outputs in one step) reports zero rates. Uses CURRENT_BRANCH and CURRENT_SEGMENT as loop
// variables. Throws IoError when the unformatted record is too long for its 4-byte length.
void write_kinetic_fluxes(Model& m, UnitTable& units);

}  // namespace kx
