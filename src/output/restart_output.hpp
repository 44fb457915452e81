// Restart output: at the end of an accepted step, after the time-series and outflow files, the
// restart file is written when the restart schedule is due. It is named "rso", the whole day and
// ".opt" (cut to 12 characters) and holds the 12 list-directed records that the restart input
// reads back, then record 13 with what else the next step takes from this one and the lengths
// of the output files (visit_restart_records and visit_continuation_record in
// input/restart_input.hpp are the one list of both sides).
//
// The schedule is advanced before the file is written, so the file holds the day of the next
// restart output. The records go to a temporary file that is renamed into place once complete:
// a run that stops while writing never leaves a half-written restart file, and an earlier file
// of the same name stays whole until the new one replaces it. Reals carry 17 significant digits,
// so a restarted run starts from exactly the state written.
#pragma once

#include <string>

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

class LayerAdjustment;
class PipeFlow;
class SnapshotReport;
class SurfaceHeatExchange;
class WaterQualityKinetics;

// "rso" + JDAY truncated towards zero + ".opt", cut to 12 characters (day 152.7 gives
// rso152.opt; day 123456 gives rso123456.op).
std::string restart_file_name(double jday);

// The name the records are written under before the file is renamed into place.
std::string restart_temporary_name(const std::string& name);

// The restart output of one accepted step: nothing unless RESTART_OUT_ON and the schedule is due.
// Throws IoError when the file cannot be created or written (the temporary file is removed).
void write_restart_output(Model& m, UnitTable& units,
                          const WaterQualityKinetics* kinetics = nullptr,
                          const PipeFlow* pipes = nullptr,
                          const LayerAdjustment* layers = nullptr,
                          const SurfaceHeatExchange* heat = nullptr,
                          const SnapshotReport* snapshot = nullptr);

// Writes the 12 records of the current state and record 13 (what else the next step takes from
// this one, with the lengths of the open output files and the step state; the items of the
// kinetics, the pipe driver, the layer adjustment, the surface heat exchange and the snapshot
// report are written as 0
// without them) under `name` (temporary file, then rename), on the restart-output unit, and
// closes it. Throws IoError with the system's reason when a write, the close or the rename fails;
// the temporary file is then removed and an earlier file of the name stays as it was.
void write_restart_file(const Model& m, UnitTable& units, const std::string& name,
                        const WaterQualityKinetics* kinetics = nullptr,
                        const PipeFlow* pipes = nullptr,
                        const LayerAdjustment* layers = nullptr,
                        const SurfaceHeatExchange* heat = nullptr,
                        const SnapshotReport* snapshot = nullptr);

}  // namespace kx
