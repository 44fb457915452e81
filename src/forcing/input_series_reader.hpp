// InputSeriesReader: the component that owns every time-varying input file of a run (wind
// sheltering, shade, meteorology, light extinction, withdrawals, tributaries, branch inflows and
// outflows, precipitation, distributed tributaries, upstream and downstream heads, gates).
//
// Start-up calls `open_input_series` once, at the end of the initial state: it allocates the
// reader's storage, opens the files the run's switches call for on units numbered upward from
// NEXT_FILE_UNIT, reads the shade file whole and the first two dated records of every other file
// (the first becomes current and is held as the record in effect, the second is held as the next
// record). At the top of every step the time loop calls `advance_input_series` when JDAY has
// reached NEXT_INPUT_UPDATE_DAY (it makes the last record dated at or before JDAY current and
// returns the earliest next-record day), then `interpolate_input_series` (linear in time between
// the record in effect and the next one, where the interpolation switch is on).
//
// Every file is a DatedSeries: it keeps the day of the record in effect and of the next record,
// and knows the values it fills. Per quantity the reader holds a next-record copy (ending _NEXT)
// and, where the quantity is interpolated, a copy of the record in effect (ending _PREV). The
// current values are the model arrays that every other subsystem reads. File kinds, record
// layouts and the places every value goes to are decided when the files are opened; the
// per-step entries allocate nothing and compare no texts.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/array.hpp"
#include "common/io_error.hpp"
#include "common/record_reader.hpp"
#include "common/text.hpp"
#include "common/unit_table.hpp"
#include "forcing/dated_series.hpp"
#include "forcing/input_series_file.hpp"
#include "state/model.hpp"

namespace kx {

class InputSeriesReader {
  public:
    // Opens and starts every input file of the run (see above). Reads the dimension counts,
    // NEXT_FILE_UNIT (unchanged), the file names, switches, selection lists and gate words of
    // the model; writes the current values, the shade arrays, SHADE and SEGMENT_DYNAMIC_SHADE.
    // Throws IoError for a missing file, a field that does not convert or a file that ends
    // before its second data record; a second call throws std::logic_error.
    void open_input_series(Model& m, UnitTable& units);

    // Moves every file forward to JDAY and applies the switch-offs of the water bodies.
    // `next_input_day` (the time loop's NEXT_INPUT_UPDATE_DAY) returns the smallest next-record
    // day of the files that bound the step (all but wind sheltering and light extinction).
    // Throws IoError when a file ends before the record the run needs.
    void advance_input_series(Model& m, double& next_input_day);

    // The current values of every quantity whose interpolation switch is on, interpolated to
    // JDAY between the record in effect and the next record.
    void interpolate_input_series(Model& m);

    bool is_open() const { return opened_; }

    // ---- Concentration-file flags, one per item ----
    Array<std::uint8_t, 1> TRIB_CONC_ON;  // the tributary has a concentration file (TRIB_COUNT)
    Array<std::uint8_t, 1>
        INFLOW_CONC_ON;  // the branch inflow has a concentration file (BRANCH_COUNT)
    Array<std::uint8_t, 1> DIST_TRIB_CONC_ON;  // the distributed tributary has one (BRANCH_COUNT)
    Array<std::uint8_t, 1> PRECIP_CONC_ON;     // the precipitation has one (BRANCH_COUNT)

    // ---- The files, with their units and record days (a file not open has unit 0) ----
    DatedSeries shelter_file;                                            // wind sheltering
    DatedSeriesList met_files, extinction_files;                         // per water body
    DatedSeries withdrawal_file;                                         // every withdrawal
    DatedSeriesList trib_flow_files, trib_temp_files, trib_conc_files;   // per tributary
    DatedSeriesList inflow_files, inflow_temp_files, inflow_conc_files;  // per branch from here on
    DatedSeriesList outflow_files;
    DatedSeriesList precip_files, precip_temp_files, precip_conc_files;
    DatedSeriesList dist_trib_files, dist_trib_temp_files, dist_trib_conc_files;
    DatedSeriesList up_head_files, up_head_temp_files, up_head_conc_files;
    DatedSeriesList dn_head_files, dn_head_temp_files, dn_head_conc_files;
    DatedSeries gate_file;  // every gate

    // ---- Next-record copies and copies of the record in effect ----
    Array<double, 1> WIND_SHELTERING_NEXT;                          // per segment [-]
    Array<double, 1> TAIR_NEXT, TAIR_PREV, TDEW_NEXT, TDEW_PREV;    // per water body [degC]
    Array<double, 1> WIND_SPEED_NEXT, WIND_SPEED_PREV;              // [m s-1]
    Array<double, 1> PHI_NEXT, PHI_PREV;                            // [rad]
    Array<double, 1> CLOUD_NEXT, CLOUD_PREV;                        // [-]
    Array<double, 1> SRON_NEXT, SRON_PREV;                          // 0.94 x the file value [W m-2]
    Array<double, 1> WATER_EXTINCTION_NEXT, WATER_EXTINCTION_PREV;  // per water body [m-1]
    Array<double, 1> QWD_NEXT, QWD_PREV;                            // per withdrawal [m3 s-1]
    Array<double, 1> QTR_NEXT, QTR_PREV;                            // per tributary [m3 s-1]
    Array<double, 1> TTR_NEXT, TTR_PREV;                            // [degC]
    Array<double, 2> CTR_NEXT, CTR_PREV;    // (constituent, tributary) [g m-3]
    Array<double, 1> QIN_NEXT, QIN_PREV;    // per branch [m3 s-1]
    Array<double, 1> TIN_NEXT, TIN_PREV;    // [degC]
    Array<double, 2> CIN_NEXT, CIN_PREV;    // (constituent, branch) [g m-3]
    Array<double, 2> QSTR_NEXT, QSTR_PREV;  // (structure, branch) [m3 s-1]
    Array<double, 1> PRECIP_RATE_NEXT;      // per branch [m s-1]
    Array<double, 1> PRECIP_TEMP_NEXT;      // [degC]
    Array<double, 2> PRECIP_CONC_NEXT;      // (constituent, branch) [g m-3]
    Array<double, 1> QDTR_NEXT, QDTR_PREV;  // per branch [m3 s-1]
    Array<double, 1> TDTR_NEXT, TDTR_PREV;  // [degC]
    Array<double, 2> CDT_NEXT, CDT_PREV;    // (constituent, branch) [g m-3]
    Array<double, 1> ELUH_NEXT, ELUH_PREV, ELDH_NEXT, ELDH_PREV;  // per branch [m]
    Array<double, 2> UP_TEMP_PROFILE_NEXT, UP_TEMP_PROFILE_PREV;  // (layer, branch) [degC]
    Array<double, 2> DN_TEMP_PROFILE_NEXT, DN_TEMP_PROFILE_PREV;
    Array<double, 3> UP_CONC_PROFILE_NEXT,
        UP_CONC_PROFILE_PREV;  // (layer, constituent, branch) [g m-3]
    Array<double, 3> DN_CONC_PROFILE_NEXT, DN_CONC_PROFILE_PREV;
    Array<double, 1> GATE_OPENING_NEXT;  // per gate [m]

  private:
    void allocate(const Model& m);
    void open_files(Model& m, UnitTable& units);
    DatedSeries& open_next(DatedSeries& s, UnitTable& units, const Text<72>& name);
    void open_met_files(Model& m, UnitTable& units, int jw);
    void open_tributary_files(Model& m, UnitTable& units, int j);
    void open_branch_files(Model& m, UnitTable& units, int jw, int jb);
    void open_head_files(Model& m, UnitTable& units, int jb, bool upstream);
    void read_shade_file(Model& m, UnitTable& units, int unit);
    void copy_first_records(Model& m);
    void read_second_records(Model& m);
    void apply_switch_offs(Model& m);
    void set_gates_current(Model& m);
    // The IoError of a file that ends before the record the run needs, naming the day the run
    // reached, the file's last day and where the control file names it.
    IoError series_end_error(const Model& m, const UnitTable& units, const IoError& e) const;
    // Runs `read`, the reading of the files; an end of file on the way throws series_end_error.
    template <typename Read>
    void naming_series_end(const Model& m, const UnitTable& units, Read read) const {
        try {
            read();
        } catch (const IoError& e) {
            if (e.kind() == IoErrorKind::EndOfFile) throw series_end_error(m, units, e);
            throw;
        }
    }
    // A warning in "kx.wrn" for every file whose last record is dated before the end day.
    void warn_of_short_series(Model& m, UnitTable& units) const;

    bool opened_ = false;
    std::optional<RecordReader> reader_;
    int next_unit_ = 0;  // the unit the next input file opens on
    const UnitTable* units_ = nullptr;     // the units the files are open on
    std::vector<const DatedSeries*> series_;  // every dated file opened, in the order of its unit

    // Decided at opening so that the per-step entries compare no texts.
    Array<std::uint8_t, 1>
        gate_sets_crest_;  // the gate's record value is its crest elevation ("     ZGT")
    Array<std::uint8_t, 1>
        age_constituent_;  // the constituent has no record in the head concentration files
};

}  // namespace kx
