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
// Every file kind keeps, per file, a next-record day (ending _NEXT_DAY), for most kinds the day of
// the record in effect (ending _PREV_DAY), and per quantity a next copy (ending _NEXT) and, where
// the quantity is interpolated, a copy of the record in effect (ending _PREV). The current values
// are the model arrays that every other subsystem reads. File kinds, record layouts and the
// places every value goes to are decided when the files are opened; the per-step entries
// allocate nothing and compare no texts.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/array.hpp"
#include "common/record_reader.hpp"
#include "common/unit_table.hpp"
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

    // ---- Units of the files (0 where a file is not open) ----
    int SHELTER_UNIT = 0;
    Array<int, 1> MET_UNIT, EXTINCTION_UNIT;  // per water body
    int WITHDRAWAL_UNIT = 0;
    Array<int, 1> TRIB_FLOW_UNIT, TRIB_TEMP_UNIT, TRIB_CONC_UNIT;            // per tributary
    Array<int, 1> INFLOW_UNIT, INFLOW_TEMP_UNIT, INFLOW_CONC_UNIT;           // per branch
    Array<int, 1> OUTFLOW_UNIT;                                              // per branch
    Array<int, 1> PRECIP_UNIT, PRECIP_TEMP_UNIT, PRECIP_CONC_UNIT;           // per branch
    Array<int, 1> DIST_TRIB_UNIT, DIST_TRIB_TEMP_UNIT, DIST_TRIB_CONC_UNIT;  // per branch
    Array<int, 1> UP_HEAD_UNIT, UP_HEAD_TEMP_UNIT, UP_HEAD_CONC_UNIT;        // per branch
    Array<int, 1> DN_HEAD_UNIT, DN_HEAD_TEMP_UNIT, DN_HEAD_CONC_UNIT;        // per branch
    int GATE_UNIT = 0;

    // ---- Record days [day] ----
    double SHELTER_NEXT_DAY = 0;
    Array<double, 1> MET_PREV_DAY, MET_NEXT_DAY;                // per water body
    Array<double, 1> EXTINCTION_PREV_DAY, EXTINCTION_NEXT_DAY;  // per water body
    double WITHDRAWAL_PREV_DAY = 0, WITHDRAWAL_NEXT_DAY = 0;
    Array<double, 1> TRIB_FLOW_PREV_DAY, TRIB_FLOW_NEXT_DAY;  // per tributary
    Array<double, 1> TRIB_TEMP_PREV_DAY, TRIB_TEMP_NEXT_DAY;
    Array<double, 1> TRIB_CONC_PREV_DAY, TRIB_CONC_NEXT_DAY;
    Array<double, 1> INFLOW_PREV_DAY, INFLOW_NEXT_DAY;  // per branch from here on
    Array<double, 1> INFLOW_TEMP_PREV_DAY, INFLOW_TEMP_NEXT_DAY;
    Array<double, 1> INFLOW_CONC_PREV_DAY, INFLOW_CONC_NEXT_DAY;
    Array<double, 1> OUTFLOW_PREV_DAY, OUTFLOW_NEXT_DAY;
    Array<double, 1> PRECIP_PREV_DAY, PRECIP_NEXT_DAY;
    Array<double, 1> PRECIP_TEMP_PREV_DAY, PRECIP_TEMP_NEXT_DAY;
    Array<double, 1> PRECIP_CONC_PREV_DAY, PRECIP_CONC_NEXT_DAY;
    Array<double, 1> DIST_TRIB_PREV_DAY, DIST_TRIB_NEXT_DAY;
    Array<double, 1> DIST_TRIB_TEMP_PREV_DAY, DIST_TRIB_TEMP_NEXT_DAY;
    Array<double, 1> DIST_TRIB_CONC_PREV_DAY, DIST_TRIB_CONC_NEXT_DAY;
    Array<double, 1> UP_HEAD_PREV_DAY, UP_HEAD_NEXT_DAY;
    Array<double, 1> UP_HEAD_TEMP_PREV_DAY, UP_HEAD_TEMP_NEXT_DAY;
    Array<double, 1> UP_HEAD_CONC_PREV_DAY, UP_HEAD_CONC_NEXT_DAY;
    Array<double, 1> DN_HEAD_PREV_DAY, DN_HEAD_NEXT_DAY;
    Array<double, 1> DN_HEAD_TEMP_PREV_DAY, DN_HEAD_TEMP_NEXT_DAY;
    Array<double, 1> DN_HEAD_CONC_PREV_DAY, DN_HEAD_CONC_NEXT_DAY;
    double GATE_NEXT_DAY = 0;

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
    void read_shade_file(Model& m, UnitTable& units, int unit);
    void copy_first_records(Model& m);
    void read_second_records(Model& m);
    void apply_switch_offs(Model& m);

    void read_met(Model& m, int wb);
    void set_gates_current(Model& m);

    // One file per item of a kind; index 1..n as the items.
    struct Files {
        std::vector<InputSeriesFile> f;
        void size(int n) { f.assign(static_cast<std::size_t>(n > 0 ? n : 0), InputSeriesFile{}); }
        InputSeriesFile& operator()(int i) { return f[static_cast<std::size_t>(i - 1)]; }
        const InputSeriesFile& operator()(int i) const {
            return f[static_cast<std::size_t>(i - 1)];
        }
        bool open(int i) const { return f[static_cast<std::size_t>(i - 1)].is_open(); }
    };

    bool opened_ = false;
    std::optional<RecordReader> reader_;

    InputSeriesFile shelter_file_, withdrawal_file_, gate_file_;
    Files met_files_, extinction_files_;
    Files trib_flow_files_, trib_temp_files_, trib_conc_files_;
    Files inflow_files_, inflow_temp_files_, inflow_conc_files_, outflow_files_;
    Files precip_files_, precip_temp_files_, precip_conc_files_;
    Files dist_trib_files_, dist_trib_temp_files_, dist_trib_conc_files_;
    Files up_head_files_, up_head_temp_files_, up_head_conc_files_;
    Files dn_head_files_, dn_head_temp_files_, dn_head_conc_files_;

    // Decided at opening so that the per-step entries compare no texts.
    Array<std::uint8_t, 1>
        gate_sets_crest_;  // the gate's record value is its crest elevation ("     ZGT")
    Array<std::uint8_t, 1>
        age_constituent_;  // the constituent has no record in the head concentration files
};

}  // namespace kx
