// Restart input: a run whose restart-input word is "      ON" continues an earlier run from the
// restart file named on the first file-name card, read right after the first switches. The file
// holds 12 list-directed records (the clock and step statistics, the schedule positions, the
// volume, heat and mass sums, the water surface, ice, and the hydrodynamic, temperature,
// constituent, sediment, epiphyton, kinetic-rate and kinetic-flux state), every array whole in
// storage order with the extents of the reading run.
//
// `visit_restart_records` is the one list of the file's items, record by record, for the reader
// here and for the writer of the restart output, so that both sides stay in step:
//
//     visit_restart_records(m, [&](int record, const auto&... items) {
//         write_list(units, RESTART_OUT_UNIT, items...);
//     });
#pragma once

#include <cstddef>

#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

inline constexpr int RESTART_RECORD_COUNT = 12;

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

// When RESTART_IN_ON: clears VERT_PROFILE_USED and LONG_PROFILE_USED (a restarted run reads no
// initial profile), opens RESTART_IN_FILE (trailing blanks trimmed) on RESTART_IN_UNIT as an
// existing file, reads the 12 records and closes it. Each record must hold exactly the values
// that the dimensions of this run call for, its last value ending its last line, and nothing but
// blank lines may follow record 12: a file written for another grid is refused, never read out of
// step. Throws IoError for a missing file, a value that does not convert or a record that the end
// of the file cuts short; InputError for a record whose values run on past its count.
// Does nothing when RESTART_IN_ON is false.
void read_restart_file(Model& m, UnitTable& units);

// When RESTART_IN_ON: refuses restored values that index arrays but lie outside them (the
// surface layers KT and SEGMENT_SURFACE_LAYER outside the grid, a schedule cursor outside its
// list). Such a file passes the count checks but is damaged; using it would read and write
// outside the state. Throws InputError naming the restart record, the item and its value.
void check_restored_indices(const Model& m);

}  // namespace kx
