// Profile output and the per-water-body pass of the machine-readable files: after the snapshot
// of water body CURRENT_WB, the profile, spreadsheet, velocity plot and block plot files are
// written, each under its switch and on its own schedule; after the kinetic fluxes, the console
// line ends the water body's pass.
//
// A profile is a date record (day, month, day of the month, year, surface layer, the surface
// deviation at the downstream end of the first branch and the profile number), then one block per
// profile segment of the temperature of layers KT..KB, then the same blocks for every printed
// active constituent and every selected derived constituent.
#pragma once

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

class RecordSink;

// For w = CURRENT_WB: the profile, spreadsheet, velocity plot and block plot outputs, in this
// order, each written when its switch is on and its schedule is due.
void write_profile_outputs(Model& m, UnitTable& units);

// The profile record of water body w (PROFILES_WRITTEN(w) grows by 1). No switch or due test.
void write_profile(Model& m, UnitTable& units, int w);

// For w = CURRENT_WB, when SCREEN_ON(w) and the console schedule is due: CURRENT_SURFACE_LAYER =
// KT(w) and the progress line goes to `console`.
void write_console_line(Model& m, RecordSink& console);
// The same, to standard output.
void write_console_line(Model& m);

}  // namespace kx
