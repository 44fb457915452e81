// Restart input: a run whose restart-input word is "      ON" continues an earlier run from the
// restart file named on the first file-name card, read right after the first switches. The file
// holds 12 list-directed records (the clock and step statistics, the schedule positions, the
// volume, heat and mass sums, the water surface, ice, and the hydrodynamic, temperature,
// constituent, sediment, epiphyton, kinetic-rate and kinetic-flux state), every array whole in
// storage order with the extents of the reading run, and (written by this version) record 13:
// what else the first step after the restart takes from the step before it, the lengths of the
// output files, then on lines of their own the step state that the snapshot and the run
// statistics print, so that the restarted run continues exactly as the uninterrupted one. A file
// of the 12 records, or with a record 13 that ends after the lengths, still reads.
//
// `visit_restart_records` is the one list of the file's items, record by record, for the reader
// here and for the writer of the restart output, so that both sides stay in step:
//
//     visit_restart_records(m, [&](int record, const auto&... items) {
//         write_list(units, RESTART_OUT_UNIT, items...);
//     });
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

class LayerAdjustment;
class PipeFlow;
class SnapshotReport;
class SurfaceHeatExchange;
class WaterQualityKinetics;

inline constexpr int RESTART_RECORD_COUNT = 12;
inline constexpr int RESTART_CONTINUATION_RECORD = 13;
// The second part of record 13, on lines of its own after the lengths of the output files: the
// step state that the snapshot and the run statistics print. A record 13 without it (an earlier
// version) still reads. Numbered apart only to name its items; messages call it record 13.
inline constexpr int RESTART_STEP_STATE_PART = 14;
// Files of each water body whose lengths record 13 holds: the first six columns of
// OUTPUT_UNIT_TABLE (snapshot, profile, velocity plot, contour plot, spreadsheet, fluxes).
inline constexpr int RESTART_FILE_KINDS = 6;

// Record 13: what the first step after a restart takes from the step before it and records 1 to
// 12 do not carry, with the lengths of the output files when the file was written. A file of the
// 12 records alone (from an earlier version) still reads; the run then starts from the restored
// state as far as it goes. Every item is copied into place after the set-up of the initial
// state, which would otherwise recompute or zero it.
struct RestartContinuation {
    bool present = false;  // the file held record 13

    int OUTFLOW_FILE_DATE_INDEX = 0;     // schedule of the outflow files
    double NEXT_OUTFLOW_FILE_DAY = 0;
    std::uint8_t ICE_SEASON_SWITCH = 0;  // as the time advance left it
    int MIN_ACTIVE_CELLS = 0;            // run statistics so far
    int MAX_ACTIVE_CELLS = 0;
    Array<double, 2> CELL_DENSITY;           // read by the withdrawal before the hydrodynamics
    Array<double, 2> DEPTH_TO_LAYER_BOTTOM;  // kept up by the layer changes, not recomputed
    Array<double, 2> DEPTH_TO_LAYER_MIDDLE;
    Array<double, 1> SURFACE_CELL_AREA_OLD;  // surface cell and face areas of the last level
    Array<double, 1> SURFACE_FACE_AREA_OLD;
    // Results of the last kinetics update that the steps between two updates read.
    Array<double, 2> DO_PRESENT_SWITCH;
    Array<double, 3> EPI_CONCENTRATION;
    Array<double, 3> KINETIC_FLUX;
    Array<double, 3> DERIVED_VALUES;
    Array<double, 3> EPI_TEMP_MULT;
    Array<double, 3> EPI_RISE_FACTOR;
    Array<double, 3> EPI_FALL_FACTOR;
    // The state of the pipe solution, from which the next step's solution starts.
    Array<double, 1> PIPE_LAST_FLOW;
    Array<double, 1> PIPE_SOLVER_SAVE;
    Array<double, 2> PIPE_NODE_TABLE_1;
    Array<double, 2> PIPE_NODE_TABLE_2;
    Array<double, 2> PIPE_NODE_TABLE_3;
    Array<double, 2> PIPE_NODE_TABLE_4;
    Array<std::uint8_t, 1> PIPE_FIRST_SOLUTION;
    Array<std::uint8_t, 1> PIPE_RESTART_PROFILE;
    Array<double, 1> PIPE_MAX_VELOCITY;
    // Lengths in bytes of the output files (-1: not open): per water body the six files of
    // OUTPUT_UNIT_TABLE, the time-series file of each point, the four files of each outflow
    // segment.
    Array<double, 2> OUTPUT_FILE_LENGTH;       // (RESTART_FILE_KINDS, WB_COUNT)
    Array<double, 1> TIME_SERIES_FILE_LENGTH;  // (TIME_SERIES_POINT_COUNT)
    Array<double, 2> OUTFLOW_FILE_LENGTH;      // (OUTFLOW_FILE_SEG_COUNT, 4)

    // The second part: the cell that limited the last step and the count of the cell that
    // limited most often (KLIM, ILIM of record 1), the active cells of the grid, the page of the
    // text flux report, the unit multiplier of the equilibrium temperature's wind term, the last
    // percents of the snapshot's balances, and the per-segment values that segments outside
    // their branch (removed head segments) keep from when they were in it, with those that an
    // ice cover holds.
    bool step_state_present = false;
    int KLOC = 1;
    int ILOC = 1;
    int MAX_LIMIT_COUNT = 0;
    int ACTIVE_CELL_COUNT = 0;
    int FLUX_PAGE_LINES = 0;  // the page of the text flux report, which goes on across the restart
    std::uint8_t FLUX_REPORT_NEW_PAGE = 1;
    // The surface heat exchange keeps it from the last equilibrium whose wind exponent was 1 or 2
    // and uses it for the other exponents; which water body computed last depends on the run so
    // far (an ice cover stops the computation), so it is carried.
    double WIND_UNIT_MULTIPLIER = 0.0;
    // The snapshot's percent lines whose denominator is 0 repeat the last percent computed (of
    // the branch volume, energy and mass lines), which the run so far has set.
    double SNAPSHOT_VOLUME_PERCENT = 0.0;
    double SNAPSHOT_ENERGY_PERCENT = 0.0;
    double SNAPSHOT_MASS_PERCENT = 0.0;
    // (SEGMENT_COUNT, OUTSIDE_SEGMENT_ARRAY_COUNT): the arrays of outside_segment_arrays, whole.
    // The set-up recomputes most of them from the restored state, which gives the earlier run's
    // values except on a segment outside its branch, which kept them from when it left; the
    // set-up does not rebuild the ice's hold on them at all (see outside_segment_arrays).
    Array<double, 2> OUTSIDE_SEGMENT_VALUES;

    // Sizes every array from the dimensions of the model (the epiphyton groups of the kinetics
    // arrays from EPIPHYTON_GROUP_COUNT as the dimension record gave it).
    void allocate(const Model& m, int epiphyton_groups);
    // The current state of the run, with the lengths of its open output files (flushed first).
    // The items of a component that is not given are written as 0.
    // The active cells are those of `layers` (0 without it), the wind multiplier that of `heat`,
    // the last percents those of `snapshot`.
    void take(const Model& m, const WaterQualityKinetics* kinetics, const PipeFlow* pipes,
              UnitTable& units, const LayerAdjustment* layers = nullptr,
              const SurfaceHeatExchange* heat = nullptr,
              const SnapshotReport* snapshot = nullptr);
    // Puts the restored items in place after the set-up of the initial state. Without record 13,
    // the outflow-file schedule is brought up to the restored day, as the earlier run advanced
    // it, so that the files do not get a record every step until it catches up.
    void apply(Model& m, WaterQualityKinetics& kinetics, PipeFlow& pipes,
               LayerAdjustment* layers = nullptr, SurfaceHeatExchange* heat = nullptr,
               SnapshotReport* snapshot = nullptr) const;
};

// The per-segment arrays that a segment keeps while it is outside its branch (a removed head
// segment): its surface cell, flows and surface exchange as they were when it left. Under an
// ice cover a segment in its branch keeps some of them as well: the equilibrium temperature
// and exchange coefficient of its last open-water step (which the simple ice growth reads), and
// the wind factor that the ice set (0 under the detailed ice balance: no wind stress). The
// set-up starts the wind factor at 1 everywhere, and a segment that left its branch, or came
// back to it, keeps the factor of the ice it had, so it is carried rather than rebuilt from the
// restored ice cover. M is Model or const Model.
inline constexpr int OUTSIDE_SEGMENT_ARRAY_COUNT = 15;
template <typename M>
auto outside_segment_arrays(M& m) {
    return std::array{&m.SURFACE_THICKNESS_NEW, &m.SURFACE_THICKNESS_OLD,
                      &m.SURFACE_LOWER_SPACING, &m.SURFACE_CELL_AUX,
                      &m.SURFACE_CELL_AREA_NEW,  &m.SURFACE_CELL_VOLUME,
                      &m.SURFACE_FACE_AREA_NEW,  &m.SURFACE_FACE_THICKNESS,
                      &m.Q,                      &m.SEGMENT_EVAPORATION,
                      &m.SEGMENT_REAERATION_RATE, &m.ET,
                      &m.CSHE,                   &m.SEGMENT_SHORTWAVE,
                      &m.WIND_ICE_FACTOR};
}

namespace detail {

// Calls f with the items of one record, checking at compile time that it has `Items` of them.
template <std::size_t Items, typename F, typename... T>
void restart_record(F& f, int record, T&... items) {
    static_assert(sizeof...(T) == Items, "a restart record lost or gained an item");
    f(record, items...);
}

}  // namespace detail

// Calls f(record, items...) for the records 1 to 12 in order. M is Model or const Model.
template <typename M, typename F>
void visit_restart_records(M& m, F&& f) {
    using detail::restart_record;
    restart_record<7>(f, 1, m.NIT, m.NV, m.KMIN, m.IMIN, m.KLIM, m.ILIM, m.PROFILES_WRITTEN);
    restart_record<10>(f, 2, m.TIMESTEP_WINDOW_INDEX, m.SNAPSHOT_DATE_INDEX,
                       m.TIME_SERIES_DATE_INDEX, m.VECTOR_PLOT_DATE_INDEX, m.PROFILE_DATE_INDEX,
                       m.CONTOUR_PLOT_DATE_INDEX, m.SPREADSHEET_DATE_INDEX, m.RESTART_DATE_INDEX,
                       m.SCREEN_DATE_INDEX, m.FLUX_OUTPUT_DATE_INDEX);
    restart_record<10>(f, 3, m.JDAY, m.YEAR, m.ELAPSED_SECONDS, m.FLUX_SUM_TIME, m.DLT, m.DLTAV,
                       m.PREVIOUS_DLT, m.MINDLT, m.JDMIN, m.STABLE_DLT_LIMIT);
    // The order of the next output days differs from that of the date indices of record 2.
    restart_record<9>(f, 4, m.NEXT_SNAPSHOT_DAY, m.NEXT_TIME_SERIES_DAY, m.NEXT_PROFILE_DAY,
                      m.NEXT_CONTOUR_PLOT_DAY, m.NEXT_VECTOR_PLOT_DAY, m.NEXT_RESTART_DAY,
                      m.NEXT_SCREEN_DAY, m.NEXT_SPREADSHEET_DAY, m.NEXT_FLUX_OUTPUT_DAY);
    restart_record<13>(f, 5, m.INFLOW_VOLUME_SUM, m.OUTFLOW_VOLUME_SUM, m.UP_HEAD_VOLUME_SUM,
                       m.DOWN_HEAD_VOLUME_SUM, m.PRECIP_VOLUME_SUM, m.TRIB_VOLUME_SUM,
                       m.DIST_TRIB_VOLUME_SUM, m.WITHDRAWAL_VOLUME_SUM, m.VOLEV, m.VOLSBR, m.CMBRT,
                       m.VOLTR, m.VOLSR);
    restart_record<15>(f, 6, m.EVAP_HEAT_SUM, m.PRECIP_HEAT_SUM, m.TRIB_HEAT_SUM,
                       m.DIST_TRIB_HEAT_SUM, m.WITHDRAWAL_HEAT_SUM, m.UP_HEAD_HEAT_SUM,
                       m.DOWN_HEAD_HEAT_SUM, m.INFLOW_HEAT_SUM, m.OUTFLOW_HEAT_SUM,
                       m.SURFACE_HEAT_SUM, m.SOLAR_HEAT_SUM, m.ICE_HEAT_SUM, m.ESBR, m.ETBR,
                       m.BRANCH_HEAT_CONTENT);
    restart_record<6>(f, 7, m.UP_HEAD_HEAT_STEP, m.DOWN_HEAD_HEAT_STEP, m.UP_HEAD_MASS_STEP,
                      m.DOWN_HEAD_MASS_STEP, m.UP_HEAD_FLOW, m.DOWN_HEAD_FLOW);
    restart_record<4>(f, 8, m.Z, m.SEGMENT_RESTART_REAL, m.ELWS, m.SAVED_SURF_LOWER_SPACING);
    restart_record<4>(f, 9, m.KT, m.SEGMENT_SURFACE_LAYER, m.SEGMENT_RESTART_INT,
                      m.SAVED_SURFACE_CELL_AUX);
    restart_record<2>(f, 10, m.SEGMENT_ICE_COVERED, m.ICETH);
    restart_record<6>(f, 11, m.HORIZONTAL_VELOCITY, m.VERTICAL_VELOCITY, m.SAVED_HORIZ_VELOCITY,
                      m.SAVED_VERT_VELOCITY, m.VERTICAL_VISCOSITY, m.SAVED_HYDRO_FIELD_6);
    restart_record<10>(f, 12, m.T2, m.TEMPERATURE, m.CONSTITUENT_CONC_NEW, m.CONSTITUENT_CONC,
                       m.CONSTITUENT_CONC_OLD, m.EPI_BIOMASS, m.SEDIMENT, m.KINETIC_FLUX_SUMS,
                       m.STEP_LIMIT_COUNT, m.CONSTITUENT_KIN_RATE);
}

// Calls f(13, items...) with the items of record 13. C is RestartContinuation or const.
template <typename C, typename F>
void visit_continuation_record(C& c, F&& f) {
    detail::restart_record<29>(
        f, RESTART_CONTINUATION_RECORD, c.OUTFLOW_FILE_DATE_INDEX, c.NEXT_OUTFLOW_FILE_DAY,
        c.ICE_SEASON_SWITCH, c.MIN_ACTIVE_CELLS, c.MAX_ACTIVE_CELLS, c.CELL_DENSITY,
        c.DEPTH_TO_LAYER_BOTTOM, c.DEPTH_TO_LAYER_MIDDLE, c.SURFACE_CELL_AREA_OLD,
        c.SURFACE_FACE_AREA_OLD, c.DO_PRESENT_SWITCH, c.EPI_CONCENTRATION, c.KINETIC_FLUX,
        c.DERIVED_VALUES, c.EPI_TEMP_MULT, c.EPI_RISE_FACTOR, c.EPI_FALL_FACTOR,
        c.PIPE_LAST_FLOW, c.PIPE_SOLVER_SAVE, c.PIPE_NODE_TABLE_1, c.PIPE_NODE_TABLE_2,
        c.PIPE_NODE_TABLE_3, c.PIPE_NODE_TABLE_4, c.PIPE_FIRST_SOLUTION, c.PIPE_RESTART_PROFILE,
        c.PIPE_MAX_VELOCITY, c.OUTPUT_FILE_LENGTH, c.TIME_SERIES_FILE_LENGTH,
        c.OUTFLOW_FILE_LENGTH);
}

// Calls f(RESTART_STEP_STATE_PART, items...) with the items of the second part of record 13.
template <typename C, typename F>
void visit_continuation_step_state(C& c, F&& f) {
    detail::restart_record<11>(f, RESTART_STEP_STATE_PART, c.KLOC, c.ILOC, c.MAX_LIMIT_COUNT,
                               c.ACTIVE_CELL_COUNT, c.FLUX_PAGE_LINES, c.FLUX_REPORT_NEW_PAGE,
                               c.WIND_UNIT_MULTIPLIER, c.SNAPSHOT_VOLUME_PERCENT,
                               c.SNAPSHOT_ENERGY_PERCENT, c.SNAPSHOT_MASS_PERCENT,
                               c.OUTSIDE_SEGMENT_VALUES);
}

// When RESTART_IN_ON: clears VERT_PROFILE_USED and LONG_PROFILE_USED (a restarted run reads no
// initial profile), opens RESTART_IN_FILE (trailing blanks trimmed) on RESTART_IN_UNIT as an
// existing file, reads the 12 records, and record 13 into `continuation` when the file holds it,
// and closes it. Each record must hold exactly the values that the dimensions of this run call
// for, its last value ending its last line, and nothing but blank lines may follow the last
// record: a file written for another grid is refused, never read out of step. Throws IoError for
// a missing file, a value that does not convert or a record that the end of the file cuts short;
// InputError for a record whose values run on past its count, and for a value that is not a
// finite number or a step length (DLT, DLTAV, PREVIOUS_DLT, MINDLT, STABLE_DLT_LIMIT) that is
// not above 0. Does nothing when RESTART_IN_ON is false.
void read_restart_file(Model& m, UnitTable& units, RestartContinuation* continuation = nullptr);

// When RESTART_IN_ON: refuses restored values that index arrays but lie outside them, and
// counters outside their range: the surface layers KT and SEGMENT_SURFACE_LAYER and the cells
// KMIN, IMIN, KLIM, ILIM (and KLOC, ILOC of record 13) outside the grid; a schedule cursor
// outside its list of dates (the outflow files' of record 13 included); a negative step or
// profile count, year or cell count. Such a file passes the count checks but is damaged; using
// it would read and write outside the state or print impossible values. Throws InputError
// naming the restart record, the item and its value.
void check_restored_indices(const Model& m, const RestartContinuation* continuation = nullptr);

}  // namespace kx
