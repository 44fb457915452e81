/*
 * Loads a restart file into the model, refuses one that does not fit this run, and collects or
 * puts back the extra state of record 13. read_restart_file writes records 1 to 12 straight into
 * the Model but keeps record 13 in a RestartContinuation. check_restored_indices then judges both,
 * and apply copies the continuation into the model and its components once the initial state has
 * been set up. take is the opposite direction and fills a continuation from a running model. take
 * and apply walk the same pairing lists with the copy direction reversed, so an item added to a
 * list travels both ways.
 */
#include "input/restart_input.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "common/io_error.hpp"
#include "common/list_reader.hpp"
#include "forcing/surface_heat_exchange.hpp"
#include "grid/layer_adjustment.hpp"
#include "output/output_schedule.hpp"
#include "output/snapshot.hpp"
#include "kinetics/water_quality_kinetics.hpp"
#include "structures/pipe_flow.hpp"
#include "state/constants.hpp"

namespace kx {

namespace {

// The teens are tested first, on the last two digits, because they break the last-digit rule: 111
// gives "th", while 121 falls through to the switch and gives "st".
const char* ordinal_suffix(std::size_t n) {
    if (n % 100 >= 11 && n % 100 <= 13) return "th";
    switch (n % 10) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

// Shared ending of the refusal messages, kept as a std::string so that it can be joined to
// literals with +.
const std::string kForeign = "the restart file does not match the dimensions of this run";

// The record as the messages name it: the second part of record 13 is record 13 too.
std::string record_name(int record) {
    // Part 14 exists only inside the program, so it is mapped back to 13 before a user sees it;
    // every other number is printed as it is.
    return "restart record " +
           std::to_string(record == RESTART_STEP_STATE_PART ? RESTART_CONTINUATION_RECORD : record);
}

// Refuses a record that the reader could not take exactly.
void check_record(const ListReadCount& c, int record, int unit, const std::string& file,
                  UnitTable& units) {
    // The two failures are told apart by where the count went wrong. A record of 120 wanted values
    // that stops after 100 reports "ends after 100 of the 120 values". One with 121 wanted and 3
    // extra on its last line reports that the 121st value is followed by 3 more.
    const std::string name = record_name(record);
    if (c.end_of_file)
        throw IoError(IoErrorKind::EndOfFile, unit, file, units.record_number(unit) + 1, 0, 0, {},
                      name + " ends after " + std::to_string(c.values) + " of the " +
                          std::to_string(c.wanted) + " values that the dimensions call for; " +
                          kForeign);
    // Only surplus values on the line of the last wanted value show up here. Surplus that starts
    // on a new line is taken as the start of the next record, or is caught by the trailing-line
    // test of read_restart_file after the last part.
    if (c.values_after > 0)
        throw InputError(file, name, c.last_record, "values", std::to_string(c.wanted),
                         "the " + std::to_string(c.wanted) + ordinal_suffix(c.wanted) +
                             " value, the last that the dimensions call for, is followed by " +
                             std::to_string(c.values_after) + " more on its line; " + kForeign);
}

// The names of the items of each record, in the order of visit_restart_records and
// visit_continuation_record, for the messages that name a refused value.
const char* const kItemNames[][29] = {
    {},
    {"NIT", "NV", "KMIN", "IMIN", "KLIM", "ILIM", "PROFILES_WRITTEN"},
    {"TIMESTEP_WINDOW_INDEX", "SNAPSHOT_DATE_INDEX", "TIME_SERIES_DATE_INDEX",
     "VECTOR_PLOT_DATE_INDEX", "PROFILE_DATE_INDEX", "CONTOUR_PLOT_DATE_INDEX",
     "SPREADSHEET_DATE_INDEX", "RESTART_DATE_INDEX", "SCREEN_DATE_INDEX", "FLUX_OUTPUT_DATE_INDEX"},
    {"JDAY", "YEAR", "ELAPSED_SECONDS", "FLUX_SUM_TIME", "DLT", "DLTAV", "PREVIOUS_DLT", "MINDLT",
     "JDMIN", "STABLE_DLT_LIMIT"},
    {"NEXT_SNAPSHOT_DAY", "NEXT_TIME_SERIES_DAY", "NEXT_PROFILE_DAY", "NEXT_CONTOUR_PLOT_DAY",
     "NEXT_VECTOR_PLOT_DAY", "NEXT_RESTART_DAY", "NEXT_SCREEN_DAY", "NEXT_SPREADSHEET_DAY",
     "NEXT_FLUX_OUTPUT_DAY"},
    {"INFLOW_VOLUME_SUM", "OUTFLOW_VOLUME_SUM", "UP_HEAD_VOLUME_SUM", "DOWN_HEAD_VOLUME_SUM",
     "PRECIP_VOLUME_SUM", "TRIB_VOLUME_SUM", "DIST_TRIB_VOLUME_SUM", "WITHDRAWAL_VOLUME_SUM",
     "VOLEV", "VOLSBR", "CMBRT", "VOLTR", "VOLSR"},
    {"EVAP_HEAT_SUM", "PRECIP_HEAT_SUM", "TRIB_HEAT_SUM", "DIST_TRIB_HEAT_SUM",
     "WITHDRAWAL_HEAT_SUM", "UP_HEAD_HEAT_SUM", "DOWN_HEAD_HEAT_SUM", "INFLOW_HEAT_SUM",
     "OUTFLOW_HEAT_SUM", "SURFACE_HEAT_SUM", "SOLAR_HEAT_SUM", "ICE_HEAT_SUM", "ESBR", "ETBR",
     "BRANCH_HEAT_CONTENT"},
    {"UP_HEAD_HEAT_STEP", "DOWN_HEAD_HEAT_STEP", "UP_HEAD_MASS_STEP", "DOWN_HEAD_MASS_STEP",
     "UP_HEAD_FLOW", "DOWN_HEAD_FLOW"},
    {"Z", "SEGMENT_RESTART_REAL", "ELWS", "SAVED_SURF_LOWER_SPACING"},
    {"KT", "SEGMENT_SURFACE_LAYER", "SEGMENT_RESTART_INT", "SAVED_SURFACE_CELL_AUX"},
    {"SEGMENT_ICE_COVERED", "ICETH"},
    {"HORIZONTAL_VELOCITY", "VERTICAL_VELOCITY", "SAVED_HORIZ_VELOCITY", "SAVED_VERT_VELOCITY",
     "VERTICAL_VISCOSITY", "SAVED_HYDRO_FIELD_6"},
    {"T2", "TEMPERATURE", "CONSTITUENT_CONC_NEW", "CONSTITUENT_CONC", "CONSTITUENT_CONC_OLD",
     "EPI_BIOMASS", "SEDIMENT", "KINETIC_FLUX_SUMS", "STEP_LIMIT_COUNT", "CONSTITUENT_KIN_RATE"},
    {"OUTFLOW_FILE_DATE_INDEX", "NEXT_OUTFLOW_FILE_DAY", "ICE_SEASON_SWITCH", "MIN_ACTIVE_CELLS",
     "MAX_ACTIVE_CELLS", "CELL_DENSITY", "DEPTH_TO_LAYER_BOTTOM", "DEPTH_TO_LAYER_MIDDLE",
     "SURFACE_CELL_AREA_OLD", "SURFACE_FACE_AREA_OLD", "DO_PRESENT_SWITCH", "EPI_CONCENTRATION",
     "KINETIC_FLUX", "DERIVED_VALUES", "EPI_TEMP_MULT", "EPI_RISE_FACTOR", "EPI_FALL_FACTOR",
     "PIPE_LAST_FLOW", "PIPE_SOLVER_SAVE", "PIPE_NODE_TABLE_1",
     "PIPE_NODE_TABLE_2", "PIPE_NODE_TABLE_3", "PIPE_NODE_TABLE_4", "PIPE_FIRST_SOLUTION",
     "PIPE_RESTART_PROFILE", "PIPE_MAX_VELOCITY", "OUTPUT_FILE_LENGTH", "TIME_SERIES_FILE_LENGTH",
     "OUTFLOW_FILE_LENGTH"},
    {"KLOC", "ILOC", "MAX_LIMIT_COUNT", "ACTIVE_CELL_COUNT", "FLUX_PAGE_LINES",
     "FLUX_REPORT_NEW_PAGE", "WIND_UNIT_MULTIPLIER", "SNAPSHOT_VOLUME_PERCENT",
     "SNAPSHOT_ENERGY_PERCENT", "SNAPSHOT_MASS_PERCENT", "OUTSIDE_SEGMENT_VALUES"},
};

// The step lengths that the time loop steps or divides with.
bool must_be_positive(int record, int item) {
    // The item numbers count from 0 along record 3: 4 to 7 are DLT, DLTAV, PREVIOUS_DLT and
    // MINDLT, and 9 is STABLE_DLT_LIMIT. Item 8, JDMIN, is left out because it is not a step
    // length. Reordering record 3 requires changing these numbers as well as kItemNames.
    return record == 3 && (item == 4 || item == 5 || item == 6 || item == 7 || item == 9);
}

// Text of a refused value for the messages. The non-finite cases are spelled out here so that
// their wording does not depend on the standard library; other values get the six decimals of
// std::to_string, so -0.5 reads "-0.500000".
std::string number_text(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    std::string t = std::to_string(v);
    return t;
}

// Refuses a real of a record that is not a finite number, or a step length that is not above 0:
// the loop would step by it or divide by it, and every later value would be wrong.
template <typename... T>
void check_values(const std::string& file, int record, const T&... items) {
    // Position within the record, counted from 0, which selects both the name in kItemNames and
    // the rule in must_be_positive. The comma fold at the end calls check from left to right, so
    // the position follows the order of the arguments.
    int item = 0;
    auto check = [&](const auto& x) {
        using I = std::remove_cvref_t<decltype(x)>;
        // Row 0 of the table is empty so that the record number can index it directly; the
        // step-state part uses row 14.
        const char* name = kItemNames[record][item];
        auto refuse = [&](double v, std::size_t entry, std::size_t size, const char* why) {
            std::string field = name;
            // Entries are numbered from 1 in storage order across all dimensions, so the fifth
            // element of ICETH is named "ICETH(entry 5)". An item with a single value keeps its
            // bare name.
            if (size > 1) field += "(entry " + std::to_string(entry + 1) + ")";
            throw InputError(file, record_name(record), 0, field, number_text(v), why);
        };
        auto one = [&](double v, std::size_t entry, std::size_t size) {
            // Finiteness is tested first, so an infinite step length is reported as damage instead
            // of passing the test for a positive value.
            if (!std::isfinite(v))
                refuse(v, entry, size, "not a finite number; the file is damaged");
            if (must_be_positive(record, item) && !(v > 0.0))
                refuse(v, entry, size, "a time step must be above 0 s");
        };
        // Only doubles are examined, alone or in arrays. Integers and byte flags pass through
        // unexamined, since they cannot hold NaN or infinity; the ranges of those that matter are
        // left to check_restored_indices.
        if constexpr (std::is_same_v<I, double>) {
            one(x, 0, 1);
        } else if constexpr (!std::is_arithmetic_v<I>) {
            using E = std::remove_cvref_t<decltype(*x.data())>;
            if constexpr (std::is_same_v<E, double>)
                for (std::size_t k = 0; k < x.size(); ++k) one(x.data()[k], k, x.size());
        }
        // Advances for skipped items too; otherwise every name after an integer item would be
        // shifted.
        ++item;
    };
    (check(items), ...);
}

// Length of the file open on `unit`, its buffer written out first; -1 when none is open.
double open_file_length(UnitTable& units, int unit) {
    // A unit number of 0 or below counts as not open and is never passed to the unit table.
    if (unit <= 0 || !units.is_open(unit)) return -1.0;
    // Without the flush, text still in the buffer would be missing from the size, and the recorded
    // length would fall short of what the run had written.
    units.flush(unit);
    std::error_code ec;
    const auto size = std::filesystem::file_size(units.file_name(unit), ec);
    // A failed size query gives the same -1 as a closed file, so taking the state never fails
    // because of it. The length is held as a double, which is exact for whole numbers up to 2 to
    // the power 53.
    return ec ? -1.0 : static_cast<double>(size);
}

}  // namespace

// Fixes how many values record 13 must hold, so it has to run before the record is read and before
// state is copied in. Reader and writer must arrive at the same extents, or the value count of the
// record no longer matches.
void RestartContinuation::allocate(const Model& m, int epiphyton_groups) {
    const int L = m.LAYER_COUNT;
    const int S = m.SEGMENT_COUNT;
    CELL_DENSITY.allocate(L, S);
    DEPTH_TO_LAYER_BOTTOM.allocate(L, S);
    DEPTH_TO_LAYER_MIDDLE.allocate(L, S);
    SURFACE_CELL_AREA_OLD.allocate(S);
    SURFACE_FACE_AREA_OLD.allocate(S);
    DO_PRESENT_SWITCH.allocate(L, S);
    // The third extent comes from the model's own array, not from a count, so the copy has the
    // same shape as its source whatever sized that source.
    EPI_CONCENTRATION.allocate(L, S, m.EPI_CONCENTRATION.extent(3));
    KINETIC_FLUX.allocate(L, S, m.KINETIC_FLUX.extent(3));
    DERIVED_VALUES.allocate(L, S, m.DERIVED_VALUES.extent(3));
    // These three mirror arrays of the kinetics component, not of the model, so their group count
    // is handed in by the caller.
    EPI_TEMP_MULT.allocate(L, S, epiphyton_groups);
    EPI_RISE_FACTOR.allocate(L, S, epiphyton_groups);
    EPI_FALL_FACTOR.allocate(L, S, epiphyton_groups);
    PIPE_LAST_FLOW.allocate(m.PIPE_LAST_FLOW.extent(1));
    PIPE_SOLVER_SAVE.allocate(m.PIPE_SOLVER_SAVE.extent(1));
    // Each node table takes both extents from its own counterpart in the model, so the four need
    // not share one shape.
    for (auto [to, from] : {std::pair{&PIPE_NODE_TABLE_1, &m.PIPE_NODE_TABLE_1},
                            std::pair{&PIPE_NODE_TABLE_2, &m.PIPE_NODE_TABLE_2},
                            std::pair{&PIPE_NODE_TABLE_3, &m.PIPE_NODE_TABLE_3},
                            std::pair{&PIPE_NODE_TABLE_4, &m.PIPE_NODE_TABLE_4}})
        to->allocate(from->extent(1), from->extent(2));
    PIPE_FIRST_SOLUTION.allocate(m.PIPE_COUNT);
    PIPE_RESTART_PROFILE.allocate(m.PIPE_COUNT);
    PIPE_MAX_VELOCITY.allocate(m.PIPE_COUNT);
    // File kind comes first here and water body second, the reverse of OUTPUT_UNIT_TABLE, which is
    // indexed by water body and then kind.
    OUTPUT_FILE_LENGTH.allocate(RESTART_FILE_KINDS, m.WB_COUNT);
    TIME_SERIES_FILE_LENGTH.allocate(m.TIME_SERIES_POINT_COUNT);
    OUTFLOW_FILE_LENGTH.allocate(m.OUTFLOW_FILE_SEG_COUNT, 4);
    // A length of 0 would mean an open but empty file, so the three tables start at -1, the mark
    // for a file that is not open.
    OUTPUT_FILE_LENGTH.fill(-1.0);
    TIME_SERIES_FILE_LENGTH.fill(-1.0);
    OUTFLOW_FILE_LENGTH.fill(-1.0);
    OUTSIDE_SEGMENT_VALUES.allocate(S, OUTSIDE_SEGMENT_ARRAY_COUNT);
}

namespace {

// Copies a scalar or a whole array.
template <typename To, typename From>
void assign(To& to, const From& from) {
    // Scalars are assigned directly; anything else goes to copy_whole, which takes the source
    // first, the opposite of this function's argument order.
    if constexpr (std::is_arithmetic_v<To>)
        to = from;
    else
        copy_whole(from, to);
}

// Calls f(state item, carried item) for every item of record 13 that mirrors an item of the
// model or of a component (those of a component that is not given, or was sized otherwise, are
// left out). The same list serves the writer (state to record) and the restarted run (record to
// state), so the two cannot drift apart.
template <typename M, typename K, typename P, typename C, typename F>
void pair_carried_items(M& m, K* kinetics, P* pipes, C& c, F&& f) {
    // M, K and P may be const or not, which lets take read from a const model while apply writes
    // to a mutable one. Items that need a conversion, such as ICE_SEASON_SWITCH, and the file
    // lengths are not in this list and are handled by the callers.
    f(m.OUTFLOW_FILE_DATE_INDEX, c.OUTFLOW_FILE_DATE_INDEX);
    f(m.NEXT_OUTFLOW_FILE_DAY, c.NEXT_OUTFLOW_FILE_DAY);
    f(m.MIN_ACTIVE_CELLS, c.MIN_ACTIVE_CELLS);
    f(m.MAX_ACTIVE_CELLS, c.MAX_ACTIVE_CELLS);
    f(m.CELL_DENSITY, c.CELL_DENSITY);
    f(m.DEPTH_TO_LAYER_BOTTOM, c.DEPTH_TO_LAYER_BOTTOM);
    f(m.DEPTH_TO_LAYER_MIDDLE, c.DEPTH_TO_LAYER_MIDDLE);
    f(m.SURFACE_CELL_AREA_OLD, c.SURFACE_CELL_AREA_OLD);
    f(m.SURFACE_FACE_AREA_OLD, c.SURFACE_FACE_AREA_OLD);
    f(m.DO_PRESENT_SWITCH, c.DO_PRESENT_SWITCH);
    f(m.EPI_CONCENTRATION, c.EPI_CONCENTRATION);
    f(m.KINETIC_FLUX, c.KINETIC_FLUX);
    f(m.DERIVED_VALUES, c.DERIVED_VALUES);
    // The size of the first array stands for all three, since allocate gives them the same
    // extents. A mismatch skips the group quietly and leaves the component's values as they were.
    if (kinetics && kinetics->EPI_TEMP_MULT.size() == c.EPI_TEMP_MULT.size()) {
        f(kinetics->EPI_TEMP_MULT, c.EPI_TEMP_MULT);
        f(kinetics->EPI_RISE_FACTOR, c.EPI_RISE_FACTOR);
        f(kinetics->EPI_FALL_FACTOR, c.EPI_FALL_FACTOR);
    }
    f(m.PIPE_LAST_FLOW, c.PIPE_LAST_FLOW);
    f(m.PIPE_SOLVER_SAVE, c.PIPE_SOLVER_SAVE);
    f(m.PIPE_NODE_TABLE_1, c.PIPE_NODE_TABLE_1);
    f(m.PIPE_NODE_TABLE_2, c.PIPE_NODE_TABLE_2);
    f(m.PIPE_NODE_TABLE_3, c.PIPE_NODE_TABLE_3);
    f(m.PIPE_NODE_TABLE_4, c.PIPE_NODE_TABLE_4);
    // The same test for the pipe component: its three per-pipe arrays are copied together or not
    // at all.
    if (pipes && pipes->PIPE_FIRST_SOLUTION.size() == c.PIPE_FIRST_SOLUTION.size()) {
        f(pipes->PIPE_FIRST_SOLUTION, c.PIPE_FIRST_SOLUTION);
        f(pipes->PIPE_RESTART_PROFILE, c.PIPE_RESTART_PROFILE);
        f(pipes->PIPE_MAX_VELOCITY, c.PIPE_MAX_VELOCITY);
    }
}

}  // namespace

// Calls f(state item, carried item) for the items of the second part of record 13 that mirror
// an item of the model.
template <typename M, typename C, typename F>
void pair_step_state_items(M& m, C& c, F&& f) {
    // Only items with a plain counterpart in the model belong here. The flag, the per-segment
    // arrays and the values owned by components are copied one by one in take and apply.
    f(m.KLOC, c.KLOC);
    f(m.ILOC, c.ILOC);
    f(m.MAX_LIMIT_COUNT, c.MAX_LIMIT_COUNT);
    f(m.FLUX_PAGE_LINES, c.FLUX_PAGE_LINES);
}

// Brings an output schedule that starts afresh up to the restored day: every output that the
// earlier run made up to that day is passed over, as its due tests passed them.
void catch_up_schedule(double JDAY, const double* dates, const double* freqs, int slots,
                       int& index, double& next_day) {
    // The bound of slots + 5 passes guarantees an end even if the due test keeps answering true;
    // with 3 slots there are at most 8 passes.
    for (int pass = 0; pass <= slots + 4; ++pass) {
        // The index counts from 1 while the C arrays count from 0, so dates[index] is the date
        // after the current one and freqs[index - 1] is the current interval. The jump below is
        // made only while that next date has not been reached, because a later date brings its own
        // interval.
        const bool next_date_reached = index >= 1 && index < slots && JDAY >= dates[index];
        if (!next_date_reached && index >= 1 && index <= slots) {
            // Whole intervals at once, so that a short interval on a long run costs no time.
            const double f = freqs[index - 1];
            // With day 100.3, next output 10 and interval 0.5, the 90.3 days behind hold 180 whole
            // intervals, so next_day becomes 100 in one step. What is left is less than one
            // interval and is passed by the ordinary due test. The test for f above 0 also
            // prevents a division by zero.
            if (f > 0 && JDAY - next_day > f) next_day += std::floor((JDAY - next_day) / f) * f;
        }
        // The loop relies on schedule_due to move the cursor past each due output and stops at the
        // first test that finds nothing due.
        if (!schedule_due(JDAY, dates, freqs, slots, index, next_day)) return;
    }
}

// Fills the continuation from the running model, replacing whatever it held. Every component may
// be null; its scalars then become 0 and its arrays keep what allocate gave them.
void RestartContinuation::take(const Model& m, const WaterQualityKinetics* kinetics,
                               const PipeFlow* pipes, UnitTable& units,
                               const LayerAdjustment* layers, const SurfaceHeatExchange* heat,
                               const SnapshotReport* snapshot) {
    // With a kinetics component given, its own group extent is used, so that the size test in
    // pair_carried_items matches and its arrays are really copied.
    allocate(m, kinetics ? kinetics->EPI_TEMP_MULT.extent(3) : m.EPIPHYTON_GROUP_COUNT);
    present = true;
    pair_carried_items(m, kinetics, pipes, *this,
                       [](const auto& state, auto& carried) { assign(carried, state); });
    // Stored as a number 0 or 1, because the record holds only numbers; apply turns it back with a
    // test against 0.
    ICE_SEASON_SWITCH = m.ICE_SEASON_SWITCH ? 1 : 0;
    for (int jw = 1; jw <= m.WB_COUNT; ++jw)
        for (int kind = 1; kind <= RESTART_FILE_KINDS; ++kind)
            OUTPUT_FILE_LENGTH(kind, jw) = open_file_length(units, m.OUTPUT_UNIT_TABLE(jw, kind));
    for (int j = 1; j <= m.TIME_SERIES_POINT_COUNT; ++j)
        TIME_SERIES_FILE_LENGTH(j) = open_file_length(units, m.TIME_SERIES_UNIT(j));
    for (int n = 1; n <= m.OUTFLOW_FILE_SEG_COUNT; ++n)
        for (int f = 1; f <= 4; ++f)
            OUTFLOW_FILE_LENGTH(n, f) = open_file_length(units, m.OUTFLOW_FILE_UNIT(n, f));
    step_state_present = true;
    pair_step_state_items(m, *this, [](const auto& state, auto& carried) { assign(carried, state); });
    ACTIVE_CELL_COUNT = layers ? layers->ACTIVE_CELL_COUNT : 0;
    FLUX_REPORT_NEW_PAGE = m.FLUX_REPORT_NEW_PAGE ? 1 : 0;
    WIND_UNIT_MULTIPLIER = heat ? heat->wind_unit_multiplier() : 0.0;
    SNAPSHOT_VOLUME_PERCENT = snapshot ? snapshot->volume_percent() : 0.0;
    SNAPSHOT_ENERGY_PERCENT = snapshot ? snapshot->energy_percent() : 0.0;
    SNAPSHOT_MASS_PERCENT = snapshot ? snapshot->mass_percent() : 0.0;
    int k = 0;
    // Column k belongs to the k-th array of outside_segment_arrays, counted from 1. apply walks
    // the same list, so the order of that list is part of the file format.
    for (const Array<double, 1>* a : outside_segment_arrays(m)) {
        ++k;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) OUTSIDE_SEGMENT_VALUES(I, k) = (*a)(I);
    }
}

// Must run after the set-up of the initial state, and the continuation should have passed
// check_restored_indices first, since its values are copied without a range test. The kinetics
// flag is set before the test for record 13, so files without that record get it too: with an
// interval of 5, NIT 15 makes the step an update step and NIT 12 does not.
void RestartContinuation::apply(Model& m, WaterQualityKinetics& kinetics, PipeFlow& pipes,
                                LayerAdjustment* layers, SurfaceHeatExchange* heat,
                                SnapshotReport* snapshot) const {
    // The kinetics update of a step follows the count of accepted steps, which the file carries.
    if (m.CONSTITUENTS_ON && m.KINETICS_UPDATE_INTERVAL > 0)
        m.KINETICS_UPDATE_STEP = m.NIT % m.KINETICS_UPDATE_INTERVAL == 0;
    // Without record 13 the file says nothing about the outflow-file schedule, so its cursor is
    // advanced from where the set-up left it, and nothing else is changed.
    if (!present) {
        catch_up_schedule(m.JDAY, m.OUTFLOW_FILE_DATES.data(), m.OUTFLOW_FILE_FREQ.data(),
                          m.OUTFLOW_FILE_DATES.extent(1), m.OUTFLOW_FILE_DATE_INDEX,
                          m.NEXT_OUTFLOW_FILE_DAY);
        return;
    }
    pair_carried_items(m, &kinetics, &pipes, *this,
                       [](auto& state, const auto& carried) { assign(state, carried); });
    m.ICE_SEASON_SWITCH = ICE_SEASON_SWITCH != 0;
    // A file whose record 13 ends after the file lengths stops here with the first part already in
    // place; the step state keeps the values of the set-up.
    if (!step_state_present) return;
    pair_step_state_items(m, *this, [](auto& state, const auto& carried) { assign(state, carried); });
    if (layers) layers->ACTIVE_CELL_COUNT = ACTIVE_CELL_COUNT;
    m.FLUX_REPORT_NEW_PAGE = FLUX_REPORT_NEW_PAGE != 0;
    if (heat) heat->restore_wind_unit_multiplier(WIND_UNIT_MULTIPLIER);
    if (snapshot)
        snapshot->restore_percents(SNAPSHOT_VOLUME_PERCENT, SNAPSHOT_ENERGY_PERCENT,
                                   SNAPSHOT_MASS_PERCENT);
    int k = 0;
    for (Array<double, 1>* a : outside_segment_arrays(m)) {
        ++k;
        for (int I = 1; I <= m.SEGMENT_COUNT; ++I) (*a)(I) = OUTSIDE_SEGMENT_VALUES(I, k);
    }
}

// Call it after read_restart_file and before anything indexes with the restored values. The items
// of record 13 are judged in the continuation, because apply has not yet copied them into the
// model.
void check_restored_indices(const Model& m, const RestartContinuation* continuation) {
    if (!m.RESTART_IN_ON) return;
    const std::string file = m.RESTART_IN_FILE.trimmed();
    auto refuse = [&](int record, const std::string& field, int value, const std::string& why) {
        throw InputError(file, record_name(record), 0, field, std::to_string(value),
                         why + "; the file is damaged or " + kForeign);
    };
    // Both bounds are inclusive, and the first value out of range throws, so a damaged file is
    // reported by one item only.
    auto check = [&](int record, const std::string& field, int value, int lo, int hi) {
        if (value < lo || value > hi)
            refuse(record, field, value,
                   "outside " + std::to_string(lo) + ".." + std::to_string(hi));
    };
    auto not_negative = [&](int record, const std::string& field, int value) {
        if (value < 0) refuse(record, field, value, "below 0");
    };
    // A date index moves from 1 to the count of its list's dates (a list of none stays at 1).
    auto check_index = [&](int record, const std::string& field, int value, int count) {
        // The upper bound never drops below 1: a list of 4 dates allows 1 to 4, and an empty one
        // allows just 1.
        check(record, field, value, 1, count > 1 ? count : 1);
    };
    const int L = m.LAYER_COUNT;
    const int S = m.SEGMENT_COUNT;

    not_negative(1, "NIT", m.NIT);
    not_negative(1, "NV", m.NV);
    // KMIN and IMIN are 0 until a cell has limited a step below the smallest step so far.
    check(1, "KMIN", m.KMIN, 0, L);
    check(1, "IMIN", m.IMIN, 0, S);
    // Unlike KMIN and IMIN, these have no "none yet" value, so 0 is refused.
    check(1, "KLIM", m.KLIM, 1, L);
    check(1, "ILIM", m.ILIM, 1, S);
    check_index(2, "TIMESTEP_WINDOW_INDEX", m.TIMESTEP_WINDOW_INDEX, m.TIMESTEP_WINDOW_COUNT);
    check_index(2, "TIME_SERIES_DATE_INDEX", m.TIME_SERIES_DATE_INDEX, m.TIME_SERIES_DATE_COUNT);
    check_index(2, "RESTART_DATE_INDEX", m.RESTART_DATE_INDEX, m.RESTART_DATE_COUNT);
    not_negative(3, "YEAR", m.YEAR);
    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        std::string w = "(";
        w += std::to_string(jw);
        w += ")";
        not_negative(1, "PROFILES_WRITTEN" + w, m.PROFILES_WRITTEN(jw));
        check_index(2, "SNAPSHOT_DATE_INDEX" + w, m.SNAPSHOT_DATE_INDEX(jw),
                    m.SNAPSHOT_DATE_COUNT(jw));
        check_index(2, "VECTOR_PLOT_DATE_INDEX" + w, m.VECTOR_PLOT_DATE_INDEX(jw),
                    m.VECTOR_PLOT_DATE_COUNT(jw));
        check_index(2, "PROFILE_DATE_INDEX" + w, m.PROFILE_DATE_INDEX(jw),
                    m.PROFILE_DATE_COUNT(jw));
        check_index(2, "CONTOUR_PLOT_DATE_INDEX" + w, m.CONTOUR_PLOT_DATE_INDEX(jw),
                    m.CONTOUR_PLOT_DATE_COUNT(jw));
        check_index(2, "SPREADSHEET_DATE_INDEX" + w, m.SPREADSHEET_DATE_INDEX(jw),
                    m.SPREADSHEET_DATE_COUNT(jw));
        check_index(2, "SCREEN_DATE_INDEX" + w, m.SCREEN_DATE_INDEX(jw), m.SCREEN_DATE_COUNT(jw));
        check_index(2, "FLUX_OUTPUT_DATE_INDEX" + w, m.FLUX_OUTPUT_DATE_INDEX(jw),
                    m.FLUX_OUTPUT_DATE_COUNT(jw));
        // Keeps one layer above and one below the surface layer within the grid: with 20 layers KT
        // may be 2 to 19, so KT - 1 and KT + 1 are still valid indices.
        check(9, "KT" + w, m.KT(jw), 2, L - 1);
    }
    // Looser than the limits of KT: 0 and the last layer are both accepted for a single segment.
    for (int i = 1; i <= S; ++i)
        check(9, "SEGMENT_SURFACE_LAYER(" + std::to_string(i) + ")", m.SEGMENT_SURFACE_LAYER(i), 0,
              L);

    // With no record 13 the continuation holds only defaults, such as a date index of 0, which the
    // checks below would wrongly refuse.
    if (!continuation || !continuation->present) return;
    const RestartContinuation& c = *continuation;
    constexpr int R = RESTART_CONTINUATION_RECORD;
    check_index(R, "OUTFLOW_FILE_DATE_INDEX", c.OUTFLOW_FILE_DATE_INDEX, m.OUTFLOW_FILE_DATE_COUNT);
    // apply would take any nonzero number as true, so a 2 is refused here as a sign of damage.
    check(R, "ICE_SEASON_SWITCH", c.ICE_SEASON_SWITCH, 0, 1);
    not_negative(R, "MIN_ACTIVE_CELLS", c.MIN_ACTIVE_CELLS);
    not_negative(R, "MAX_ACTIVE_CELLS", c.MAX_ACTIVE_CELLS);
    // The second part is judged only when the file held it, as it can be absent while the first
    // part is present.
    if (!c.step_state_present) return;
    check(R, "KLOC", c.KLOC, 1, L);
    check(R, "ILOC", c.ILOC, 1, S);
    not_negative(R, "MAX_LIMIT_COUNT", c.MAX_LIMIT_COUNT);
    not_negative(R, "ACTIVE_CELL_COUNT", c.ACTIVE_CELL_COUNT);
    not_negative(R, "FLUX_PAGE_LINES", c.FLUX_PAGE_LINES);
    check(R, "FLUX_REPORT_NEW_PAGE", c.FLUX_REPORT_NEW_PAGE, 0, 1);
}

// Records 1 to 12 overwrite the model's items as they are read, so the arrays must already have
// the dimensions of this run: their sizes decide how many values each record must hold.
void read_restart_file(Model& m, UnitTable& units, RestartContinuation* continuation) {
    if (!m.RESTART_IN_ON) return;

    for (int jw = 1; jw <= m.WB_COUNT; ++jw) {
        m.VERT_PROFILE_USED(jw) = 0;
        m.LONG_PROFILE_USED(jw) = 0;
    }

    const int unit = RESTART_IN_UNIT;
    const std::string file = m.RESTART_IN_FILE.trimmed();
    units.open(unit, file, FileStatus::Old);
    ListReader list(units);
    // Reads one record for both the model's and the continuation's items, in three steps: read
    // with a count, compare the count, then judge the values. The visitors call it once per
    // record.
    auto read_record = [&](int record, auto&... items) {
        ListReadCount count;
        try {
            count = list.read_counted(unit, items...);
        } catch (const IoError& e) {
            // A value of the wrong kind is where a file of another grid usually shows first.
            if (e.kind() != IoErrorKind::Conversion) throw;
            // The error is rebuilt with the same position and field, and only its reason grows by
            // the record name and the hint about the dimensions. Errors of other kinds pass on
            // unchanged.
            throw IoError(e.kind(), e.unit(), e.file(), e.record(), e.first_column(),
                          e.last_column(), e.field(),
                          e.reason() + " in " + record_name(record) +
                              "; the file is damaged or " + kForeign);
        }
        // The count comes first, because in a record that was cut short the remaining items were
        // never read and judging them would give a misleading message.
        check_record(count, record, unit, file, units);
        check_values(file, record, items...);
    };
    visit_restart_records(m, read_record);

    // Record 13 follows in a file of this version; a file of an earlier one ends after record 12.
    // The record is read into a copy of its own: the set-up of the initial state would overwrite
    // its items, so they are put in place after it.
    RestartContinuation local;
    // Without a continuation from the caller, record 13 is still read and checked in full, then
    // dropped with the local copy.
    RestartContinuation& c = continuation ? *continuation : local;
    // Both marks are cleared before reading, so an object used earlier cannot claim parts that
    // this file lacks.
    c.present = false;
    c.step_state_present = false;
    std::string_view line;
    // The last part read, which decides what a further line of values means: after 12 the first
    // part of record 13, after 13 its second part, and after 14 an error.
    int last = RESTART_RECORD_COUNT;
    while (units.next_record(unit, line)) {
        // Lines of blanks, tabs and commas hold no value, so they neither start a part nor count
        // as leftover data.
        if (line.find_first_not_of(" \t,") == std::string_view::npos) continue;
        if (last == RESTART_STEP_STATE_PART)
            // Values after the last record mean a file of a larger grid whose last record
            // happened to end at the end of a line.
            throw InputError(file, "after " + record_name(last), units.record_number(unit),
                             "line", std::string(line.substr(0, 24)),
                             "values follow the last record; " + kForeign);
        // The line was fetched only to see whether anything follows. It is given back so that the
        // list reader starts the record at its first value.
        units.backspace(unit);
        if (last == RESTART_RECORD_COUNT) {
            // The arrays must be sized before the visitor runs, since an unsized array would ask
            // for no values and the count check would then fail.
            c.allocate(m, m.EPIPHYTON_GROUP_COUNT);
            visit_continuation_record(c, read_record);
            c.present = true;
            last = RESTART_CONTINUATION_RECORD;
        } else {
            visit_continuation_step_state(c, read_record);
            // Set only after read_record has returned, so the mark stands for a part that was read
            // completely and passed its checks.
            c.step_state_present = true;
            last = RESTART_STEP_STATE_PART;
        }
    }
    units.close(unit);
}

}  // namespace kx
