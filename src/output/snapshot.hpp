// Snapshot file: the human-readable report of a water body's state, written to its snapshot file
// on the snapshot schedule. It is the first output of the per-water-body output pass that the
// time loop runs after every accepted step.
//
// One snapshot holds the title, the time and time-step figures, the meteorology, the inflows and
// outflows, the inflow concentrations, the surface fluxes, the external heads, the volume, energy
// and mass balances, the surface layer and current upstream segments, and then the layer tables
// (SnapshotTables), framed by the printer records that switch a printer to landscape and back.
#pragma once

#include "common/unit_table.hpp"
#include "report/snapshot_tables.hpp"
#include "state/model.hpp"

namespace kx {

class SnapshotReport {
  public:
    // Once at set-up, after "graph.npt" and the print switches: parses the hydrodynamic-field
    // edits (throws InputError naming "graph.npt" and the field for one that cannot be used).
    void prepare(const Model& m) { tables_.prepare(m); }

    // The snapshot of water body CURRENT_WB, called on every pass of the output phase for every
    // water body. Rebuilds the skip list of the water body, then, when SNAPSHOT_ON and the
    // snapshot is due, advances the schedule and writes the report to SNAPSHOT_UNIT. Leaves
    // CURRENT_BRANCH, CURRENT_SEGMENT and CURRENT_CONSTITUENT changed. Throws IoError when a
    // write fails.
    void write_snapshot(Model& m, UnitTable& units);

    // The report alone (no skip list, no due test): what write_snapshot writes when it is due.
    void write_report(Model& m, UnitTable& units);

    SnapshotTables& tables() { return tables_; }

    // The last percents computed (0 before the first), which a percent line whose denominator
    // is 0 repeats: a restarted run takes those of the run it continues.
    double volume_percent() const { return volume_percent_; }
    double energy_percent() const { return energy_percent_; }
    double mass_percent() const { return mass_percent_; }
    void restore_percents(double volume, double energy, double mass) {
        volume_percent_ = volume;
        energy_percent_ = energy;
        mass_percent_ = mass;
    }

  private:
    void write_volume_balance(const Model& m, UnitTable& units);
    void write_energy_balance(const Model& m, UnitTable& units);
    void write_mass_balance(const Model& m, UnitTable& units);
    void write_layer_tables(Model& m, UnitTable& units);
    SnapshotTables tables_;
    // Percent lines whose denominator is 0 repeat the last percent computed: one value for all
    // branch volume lines, one for all energy lines, one for all mass lines.
    double volume_percent_ = 0.0;
    double energy_percent_ = 0.0;
    double mass_percent_ = 0.0;
};

// The skip list of water body w: the positions of the snapshot list whose segment lies upstream
// of its branch's current upstream segment, with SNAPSHOT_FIRST_SHOWN one past the last of them.
void snapshot_skip_list(Model& m, int w);

// The due test of the snapshot schedule of water body w; advances the schedule when due.
bool snapshot_due(Model& m, int w);

}  // namespace kx
