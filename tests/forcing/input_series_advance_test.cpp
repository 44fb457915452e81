// Advancing the input series by date and interpolating them to the current day: records consumed
// per call, the next input day, files that do not bound the step, the switch-offs, linear
// interpolation, the shorter arc of the wind direction, equal days and the end of a file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/io_error.hpp"
#include "forcing/input_series_reader_support.hpp"

namespace kx {
namespace {

using test::InputSeriesTest;
using test::one_line;
using test::scalar_series;
using test::series_header;

class Advancing : public InputSeriesTest {
  protected:
    // One branch with an upstream inflow whose flow file holds the given records; its
    // temperature file is constant and far-reaching.
    void with_inflow(const std::vector<std::pair<double, double>>& flows) {
        allocate();
        m.BRANCH_UP_FLOW_BC(1) = 1;
        dir.write("qin1.npt", scalar_series(flows));
        dir.write("tin1.npt", scalar_series({{0, 15}, {1000, 15}}));
    }
};

// Several records dated at or before JDAY are consumed in one call; the last of them is current
// and the one after it is the next record.
TEST_F(Advancing, consumes_every_record_up_to_jday_in_one_call) {
    with_inflow({{1, 10}, {2, 20}, {3, 30}, {4, 40}, {6, 60}, {9, 90}});
    open();
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 10.0);
    EXPECT_EQ(advance_to(4.5), 6.0);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 40.0);
    EXPECT_EQ(reader.QIN_PREV(1), 40.0);
    EXPECT_EQ(reader.inflow_files(1).prev_day, 4.0);
    EXPECT_EQ(reader.inflow_files(1).next_day, 6.0);
    EXPECT_EQ(reader.QIN_NEXT(1), 60.0);
    EXPECT_EQ(m.QIN(1), 10.0);  // the state copy is set at opening only
}

// A record dated exactly JDAY is consumed; two records on the same day are both consumed.
TEST_F(Advancing, a_record_dated_jday_and_equal_days_are_consumed) {
    with_inflow({{1, 10}, {2, 20}, {3, 30}, {3, 31}, {5, 50}});
    open();
    EXPECT_EQ(advance_to(2.0), 3.0);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 20.0);
    EXPECT_EQ(advance_to(3.0), 5.0);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 31.0);
    EXPECT_EQ(reader.inflow_files(1).prev_day, 3.0);
}

// A file whose next record lies ahead is left as it is but still bounds the next input day;
// the result is the earliest next-record day of all bounding files.
TEST_F(Advancing, next_input_day_is_the_earliest_next_record) {
    with_inflow({{0, 10}, {7, 20}, {8, 30}});
    write_met(1, {{0, {20, 10, 3, 1, 5}}, {0.5, {21, 10, 3, 1, 5}}, {9, {22, 10, 3, 1, 5}}});
    open();
    EXPECT_EQ(advance_to(0.0), 0.5);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 10.0);
    EXPECT_EQ(advance_to(0.5), 7.0);
    EXPECT_EQ(m.TAIR(1), 21.0);
}

// Wind sheltering and light extinction do not bound the step: a change in them takes effect at
// the next call that another file's record brings about, not at their own day.
TEST_F(Advancing, sheltering_and_extinction_wait_for_another_files_record) {
    with_inflow({{0, 10}, {5, 20}, {1000, 30}});
    m.EXTINCTION_FROM_FILE(1) = 1;
    write_shelter({{0, 1.0}, {2, 0.5}, {1000, 0.2}});
    dir.write("ext1.npt", scalar_series({{0, 0.4}, {3, 0.9}, {1000, 1.0}}));
    open();
    EXPECT_EQ(advance_to(0.0), 5.0);  // neither day 2 nor day 3 is reported
    EXPECT_EQ(m.WIND_SHELTERING(1), 1.0);
    EXPECT_EQ(m.WATER_EXTINCTION(1), 0.4);
    // The time loop does not call again before day 5; then both changes arrive together.
    EXPECT_EQ(advance_to(5.0), 1000.0);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 20.0);
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) EXPECT_EQ(m.WIND_SHELTERING(i), 0.5);
    EXPECT_EQ(m.WATER_EXTINCTION(1), 0.9);
}

// Days need not increase: a record dated before the one in effect is consumed as soon as it is
// the next record.
TEST_F(Advancing, a_decreasing_day_is_consumed_at_once) {
    with_inflow({{0, 10}, {4, 40}, {2, 20}, {8, 80}});
    open();
    EXPECT_EQ(advance_to(5.0), 8.0);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 20.0);
    EXPECT_EQ(reader.inflow_files(1).prev_day, 2.0);
}

// A file that ends before the record the run needs stops the run with its unit and file named.
TEST_F(Advancing, a_file_that_ends_early_stops_the_run) {
    with_inflow({{0, 10}, {2, 20}});
    open();
    try {
        advance_to(2.0);
        FAIL() << "the end of the inflow file must stop the run";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
        EXPECT_EQ(e.unit(), reader.inflow_files(1).file().unit());
        EXPECT_EQ(e.file(), "qin1.npt");
    }
}

// A gate record becoming current: a "     ZGT" gate takes the value as its crest elevation.
TEST_F(Advancing, gate_records_become_current_by_date) {
    m.GATE_COUNT = 2;
    allocate();
    m.GATES_PRESENT = true;
    m.GATE_CONTROL_WORD(2) = "     ZGT";
    dir.write("gates.npt", series_header() + one_line(0, {1, 10}) + one_line(2, {2, 12.5}) +
                               one_line(4, {3, 14}));
    open();
    EXPECT_EQ(advance_to(2.0), 4.0);
    EXPECT_EQ(m.GATE_OPENING(1), 2.0);
    EXPECT_EQ(m.GATE_CREST_ELEV(2), 12.5);
    EXPECT_EQ(m.GATE_OPENING(2), 1.0);
}

// A head concentration file with "AGE" as the only active constituent has nothing to read: it
// is opened in its place of the unit order (its header lines passed over), but no data record is
// read at opening or when advancing and it does not bound the step, so the advance ends.
TEST_F(Advancing, an_age_only_head_concentration_file_is_treated_as_absent) {
    allocate();
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 1;
    m.ACTIVE_CONST_LIST(1) = 2;
    m.CONSTITUENT_TYPED_NAME(2) = "AGE     ";  // as typed on the constituent card
    m.CONSTITUENT_SHORT_NAME(2) = "     AGE";  // as set-up leaves it
    m.BRANCH_UP_EXTERNAL_HEAD(1) = 1;
    dir.write("euh1.npt", scalar_series({{0, 50}, {20, 51}}));
    dir.write("tuh1.npt",
              series_header() + test::wrapped(0, {1, 2, 3}) + test::wrapped(20, {1, 2, 3}));
    dir.write("cuh1.npt", series_header());
    open();
    EXPECT_EQ(reader.up_head_conc_files(1).file().unit(), 55);
    EXPECT_EQ(units.record_number(55), 3);
    EXPECT_EQ(advance_to(5.0), 20.0);
    EXPECT_EQ(units.record_number(55), 3);
    m.HEAD_INTERP(1) = 1;
    reader.interpolate_input_series(m);
    EXPECT_EQ(m.UP_HEAD_CONC_PROFILE(2, 2, 1), 0.0);
    EXPECT_TRUE(std::isfinite(m.UP_HEAD_CONC_PROFILE(3, 2, 1)));
}

// With "AGE" second of three active constituents, the rows of "AGE" copy its never-filled next
// copy (zero) at every record change, while the other two follow their records.
TEST_F(Advancing, the_age_rows_stay_zero_while_the_others_follow_their_records) {
    allocate();
    m.CONSTITUENTS_ON = true;
    m.ACTIVE_CONSTITUENT_COUNT = 3;
    m.ACTIVE_CONST_LIST(1) = 1;
    m.ACTIVE_CONST_LIST(2) = 2;
    m.ACTIVE_CONST_LIST(3) = 3;
    m.CONSTITUENT_TYPED_NAME(2) = "AGE     ";  // as typed on the constituent card
    m.CONSTITUENT_SHORT_NAME(2) = "     AGE";  // as set-up leaves it
    m.BRANCH_UP_EXTERNAL_HEAD(1) = 1;
    for (int i = 1; i <= m.SEGMENT_COUNT; ++i) m.SEGMENT_BOTTOM_LAYER(i) = 2;
    dir.write("euh1.npt", scalar_series({{0, 50}, {20, 51}}));
    dir.write("tuh1.npt", series_header() + test::wrapped(0, {1}) + test::wrapped(20, {2}));
    std::string c = series_header();
    for (int d = 0; d <= 3; ++d) c += test::wrapped(d, {10.0 + d}) + test::wrapped(d, {30.0 + d});
    dir.write("cuh1.npt", c);
    m.UP_HEAD_CONC_PROFILE(2, 2, 1) = 7.0;  // overwritten by the zero copy
    open();
    EXPECT_EQ(advance_to(2.0), 3.0);
    EXPECT_EQ(m.UP_HEAD_CONC_PROFILE(2, 1, 1), 12.0);
    EXPECT_EQ(m.UP_HEAD_CONC_PROFILE(2, 2, 1), 0.0);
    EXPECT_EQ(m.UP_HEAD_CONC_PROFILE(2, 3, 1), 32.0);
}

// External head temperature profiles at both ends follow their records across an advance:
// layers 2..4 of the head column take the record in effect.
TEST_F(Advancing, head_temperature_profiles_take_the_record_in_effect) {
    allocate();
    m.BRANCH_UP_EXTERNAL_HEAD(1) = 1;
    m.BRANCH_DN_EXTERNAL_HEAD(1) = 1;
    dir.write("euh1.npt", scalar_series({{0, 50}, {20, 51}}));
    dir.write("edh1.npt", scalar_series({{0, 49}, {20, 48}}));
    dir.write("tuh1.npt", series_header() + test::wrapped(0, {1, 2, 3}) + test::wrapped(1, {4, 5, 6}) +
                              test::wrapped(5, {7, 8, 9}));
    dir.write("tdh1.npt", series_header() + test::wrapped(0, {11, 12, 13}) +
                              test::wrapped(1, {14, 15, 16}) + test::wrapped(5, {17, 18, 19}));
    open();
    EXPECT_EQ(m.UP_HEAD_TEMP_PROFILE(3, 1), 2.0);
    EXPECT_EQ(advance_to(1.5), 5.0);
    for (int k = 2; k <= 4; ++k) {
        EXPECT_EQ(m.UP_HEAD_TEMP_PROFILE(k, 1), 2.0 + k) << k;
        EXPECT_EQ(m.DN_HEAD_TEMP_PROFILE(k, 1), 12.0 + k) << k;
    }
}

using SwitchOffs = InputSeriesTest;

// The per-water-body switches zero what they name after every call: INFLOW_OFF the inflows,
// distributed tributaries and precipitation of its branches and, in every water body, the
// tributaries and withdrawals; OUTFLOW_OFF every outlet slot; WIND_OFF the wind speed; measured
// radiation with HEAT_EXCHANGE_OFF the radiation. Water body 1 keeps its values.
TEST_F(SwitchOffs, zero_what_each_switch_names) {
    m.WB_COUNT = 2;
    m.BRANCH_COUNT = 2;
    m.TRIB_COUNT = 1;
    m.WITHDRAWAL_COUNT = 1;
    m.MAX_STRUCT_PER_BRANCH = 2;
    allocate();
    m.INFLOW_ITEMS_PRESENT = true;
    for (int jw = 1; jw <= 2; ++jw) {
        m.SOLAR_FROM_MET_FILE(jw) = 1;
        m.PRECIPITATION_ON(jw) = 1;
        write_met(jw, {{0, {20, 10, 3, 1, 5, 100}}, {100, {20, 10, 3, 1, 5, 100}}});
    }
    for (int jb = 1; jb <= 2; ++jb) {
        const std::string b = std::to_string(jb);
        m.BRANCH_UP_FLOW_BC(jb) = 1;
        m.BRANCH_DN_FLOW_BC(jb) = 1;
        m.BRANCH_STRUCT_COUNT(jb) = 2;
        m.BRANCH_DIST_TRIB_ON(jb) = 1;
        for (const char* f : {"qin", "tin", "pre", "tpr", "qdt", "tdt"})
            dir.write(f + b + ".npt", scalar_series({{0, 5}, {100, 5}}));
        dir.write("qot" + b + ".npt",
                  series_header() + test::wrapped(0, {7, 8}) + test::wrapped(100, {7, 8}));
    }
    for (const char* f : {"qtr1.npt", "ttr1.npt", "qwd.npt"})
        dir.write(f, scalar_series({{0, 3}, {100, 3}}));
    m.WITHDRAWAL_INTERP(1) = 1;
    m.INFLOW_OFF(2) = 1;
    m.OUTFLOW_OFF(2) = 1;
    m.WIND_OFF(2) = 1;
    m.HEAT_EXCHANGE_OFF(2) = 1;
    open();
    advance_to(0.0);
    Array<double, 2>& qstr = m.QSTR;

    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 5.0);
    EXPECT_EQ(m.QDTR(1), 5.0);
    EXPECT_EQ(m.PRECIP_RATE(1), 5.0);
    EXPECT_EQ(qstr(2, 1), 8.0);
    EXPECT_EQ(m.WIND_SPEED(1), 3.0);
    EXPECT_DOUBLE_EQ(m.SRON(1), 94.0);

    EXPECT_EQ(m.QIN(2), 0.0);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(2), 0.0);
    EXPECT_EQ(reader.QIN_NEXT(2), 0.0);
    EXPECT_EQ(m.QDTR(2), 0.0);
    EXPECT_EQ(reader.QDTR_PREV(2), 0.0);
    EXPECT_EQ(m.PRECIP_RATE(2), 0.0);
    EXPECT_EQ(m.PRECIP_TEMP(2), 5.0);  // temperatures are not switched off
    EXPECT_EQ(qstr(1, 2), 0.0);
    EXPECT_EQ(qstr(2, 2), 0.0);
    EXPECT_EQ(reader.QSTR_NEXT(2, 2), 0.0);
    EXPECT_EQ(m.WIND_SPEED(2), 0.0);
    EXPECT_EQ(reader.WIND_SPEED_NEXT(2), 0.0);
    EXPECT_EQ(m.SRON(2), 0.0);
    EXPECT_EQ(reader.SRON_PREV(2), 0.0);
    // One water body with its inflows off stops the tributaries and withdrawals of all.
    EXPECT_EQ(m.QTR(1), 0.0);
    EXPECT_EQ(reader.QTR_NEXT(1), 0.0);
    EXPECT_EQ(m.QWD(1), 0.0);
    EXPECT_EQ(reader.QWD_PREV(1), 0.0);
    EXPECT_EQ(reader.QWD_NEXT(1), 0.0);
    EXPECT_EQ(m.TTR(1), 3.0);
    // Interpolated between the zeroed records, the withdrawal stays stopped.
    m.JDAY = 50.0;
    reader.interpolate_input_series(m);
    EXPECT_EQ(m.QWD(1), 0.0);
}

using Interpolation = InputSeriesTest;

// Records (day 10, 2) and (day 12, 4) at JDAY 10.5: r = 0.75 and the value is 2.5. At the
// previous record's day the value is the previous record's; calling twice changes nothing.
TEST_F(Interpolation, is_linear_in_time_between_the_two_records) {
    allocate();
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_INFLOW_INTERP(1) = 1;
    dir.write("qin1.npt", scalar_series({{10, 2}, {12, 4}, {20, 0}}));
    dir.write("tin1.npt", scalar_series({{0, 15}, {1000, 15}}));
    open();
    m.JDAY = 10.5;
    reader.interpolate_input_series(m);
    EXPECT_DOUBLE_EQ(m.BRANCH_IN_FLOW_SERIES(1), 2.5);
    reader.interpolate_input_series(m);
    EXPECT_DOUBLE_EQ(m.BRANCH_IN_FLOW_SERIES(1), 2.5);
    m.JDAY = 10.0;
    reader.interpolate_input_series(m);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 2.0);
}

// With the interpolation switch off, the value of the record in effect holds between records.
TEST_F(Interpolation, switched_off_holds_the_record_in_effect) {
    allocate();
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_INFLOW_INTERP(1) = 0;
    dir.write("qin1.npt", scalar_series({{10, 2}, {12, 4}, {20, 0}}));
    dir.write("tin1.npt", scalar_series({{0, 15}, {1000, 15}}));
    open();
    m.JDAY = 11.5;
    reader.interpolate_input_series(m);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 2.0);
}

// Wind direction 6.0 rad to 0.2 rad goes the short way round through 2 pi (values between 6.0 and
// 6.0 + (0.2 + 2 pi - 6.0)), in both directions; 1.0 to 2.0 rad is plain linear.
TEST_F(Interpolation, wind_direction_takes_the_shorter_arc) {
    struct Case {
        double from, to, expected_mid;
    };
    const double pi = 3.14159265359;
    const Case cases[] = {
        {6.0, 0.2, 0.5 * (6.0 + 0.2 + 2 * pi)},
        {0.2, 6.0, 0.5 * (6.0 + 0.2 + 2 * pi)},
        {1.0, 2.0, 1.5},
    };
    allocate();
    m.MET_INTERP(1) = 1;
    for (const Case& c : cases) {
        const std::vector<double> a{20, 10, 3, c.from, 5};
        const std::vector<double> b{20, 10, 3, c.to, 5};
        InputSeriesReader r;  // each case opens the rewritten file with a reader of its own
        UnitTable u;
        write_met(1, {{0, a}, {1, b}});
        r.open_input_series(m, u);
        m.JDAY = 0.5;
        r.interpolate_input_series(m);
        EXPECT_NEAR(m.PHI(1), c.expected_mid, 1e-12) << c.from << " to " << c.to;
        m.JDAY = 0.25;
        r.interpolate_input_series(m);
        if (c.from == 6.0) {
            EXPECT_GT(m.PHI(1), 6.0);
            EXPECT_LT(m.PHI(1), c.expected_mid);
        } else if (c.from == 0.2) {
            EXPECT_GT(m.PHI(1), c.expected_mid);  // from 0.2 + 2 pi down towards 6.0
            EXPECT_LT(m.PHI(1), 0.2 + 2 * pi);
        }
    }
}

// Two records on the same day ahead of JDAY give no zero divisor: the later record holds.
// Before a file's first record the value is extrapolated backwards.
TEST_F(Interpolation, equal_days_hold_the_later_record_and_early_days_extrapolate) {
    allocate();
    m.BRANCH_UP_FLOW_BC(1) = 1;
    m.BRANCH_INFLOW_INTERP(1) = 1;
    dir.write("qin1.npt", scalar_series({{5, 2}, {5, 4}, {9, 0}}));
    dir.write("tin1.npt", scalar_series({{10, 2}, {12, 4}, {20, 0}}));
    open();
    m.JDAY = 3.0;
    reader.interpolate_input_series(m);
    EXPECT_EQ(m.BRANCH_IN_FLOW_SERIES(1), 4.0);
    EXPECT_DOUBLE_EQ(m.BRANCH_IN_TEMP_SERIES(1), -5.0);  // r = 4.5 before day 10
}

// Measured radiation is interpolated between values already kept at 0.94; only the selected
// constituents of a tributary are interpolated, each file with its own weight.
TEST_F(Interpolation, each_file_uses_its_own_weight) {
    m.TRIB_COUNT = 1;
    allocate();
    m.SOLAR_FROM_MET_FILE(1) = 1;
    m.MET_INTERP(1) = 1;
    write_met(1, {{0, {20, 10, 3, 1, 5, 100}}, {2, {20, 10, 3, 1, 5, 200}}});
    m.CONSTITUENTS_ON = true;
    m.INFLOW_ITEMS_PRESENT = true;
    m.TRIB_INTERP(1) = 1;
    m.TRIB_CONST_COUNT(1) = 1;
    m.TRIB_CONST_LIST(1, 1) = 4;
    dir.write("qtr1.npt", scalar_series({{0, 0}, {4, 8}}));
    dir.write("ttr1.npt", scalar_series({{0, 0}, {1, 8}}));
    dir.write("ctr1.npt", scalar_series({{0, 0}, {8, 8}}));
    open();
    m.JDAY = 1.0;
    reader.interpolate_input_series(m);
    EXPECT_DOUBLE_EQ(m.SRON(1), 0.5 * (94.0 + 188.0));
    EXPECT_DOUBLE_EQ(m.QTR(1), 2.0);
    EXPECT_DOUBLE_EQ(m.TTR(1), 8.0);
    EXPECT_DOUBLE_EQ(m.CTR(4, 1), 1.0);
    EXPECT_EQ(m.CTR(3, 1), 0.0);
}

// The meteorology of a water body without interpolation holds the record in effect.
TEST_F(Interpolation, meteorology_without_interpolation_holds_the_record_in_effect) {
    allocate();
    write_met(1, {{0, {20, 10, 3, 1, 5}}, {2, {30, 14, 5, 1, 7}}, {4, {0, 0, 0, 0, 0}}});
    for (const bool interpolated : {false, true}) {
        InputSeriesReader r;
        UnitTable u;
        m.MET_INTERP(1) = interpolated;
        r.open_input_series(m, u);
        m.JDAY = 1.0;
        r.interpolate_input_series(m);
        EXPECT_DOUBLE_EQ(m.TAIR(1), interpolated ? 25.0 : 20.0);
        EXPECT_DOUBLE_EQ(m.CLOUD(1), interpolated ? 6.0 : 5.0);
    }
}

// With interpolation asked for but the extinction taken from the control file (no extinction
// file), the card's value stays.
TEST_F(Interpolation, extinction_without_a_file_keeps_the_card_value) {
    allocate();
    m.EXTINCTION_INTERP(1) = 1;
    m.EXTINCTION_FROM_FILE(1) = 0;
    open();
    m.WATER_EXTINCTION(1) = 0.45;
    m.JDAY = 1.0;
    reader.interpolate_input_series(m);
    EXPECT_EQ(m.WATER_EXTINCTION(1), 0.45);
}

// A single withdrawal and a branch's outlet are interpolated like every other series; a
// distributed tributary is interpolated again between the new pair of records after an advance.
TEST_F(Interpolation, one_withdrawal_outlets_and_a_distributed_tributary_across_an_advance) {
    m.WITHDRAWAL_COUNT = 1;
    allocate();
    m.INFLOW_ITEMS_PRESENT = true;
    m.OUTFLOW_ITEMS_PRESENT = true;
    m.WITHDRAWAL_INTERP(1) = 1;
    dir.write("qwd.npt", scalar_series({{0, 2}, {2, 6}, {9, 0}}));
    m.BRANCH_DN_FLOW_BC(1) = 1;
    m.BRANCH_STRUCT_COUNT(1) = 1;
    m.STRUCT_INTERP(1, 1) = 1;
    dir.write("qot1.npt", scalar_series({{0, 7}, {2, 9}, {9, 0}}));
    m.BRANCH_DIST_TRIB_ON(1) = 1;
    m.DIST_TRIB_INTERP(1) = 1;
    dir.write("qdt1.npt", scalar_series({{0, 2}, {1, 4}, {2, 10}, {9, 0}}));
    dir.write("tdt1.npt", scalar_series({{0, 12}, {9, 12}}));
    open();
    m.JDAY = 0.5;
    reader.interpolate_input_series(m);
    EXPECT_DOUBLE_EQ(m.QWD(1), 3.0);
    EXPECT_DOUBLE_EQ(m.QSTR(1, 1), 7.5);
    EXPECT_DOUBLE_EQ(m.QDTR(1), 3.0);
    advance_to(1.5);
    reader.interpolate_input_series(m);
    EXPECT_DOUBLE_EQ(m.QWD(1), 5.0);
    EXPECT_DOUBLE_EQ(m.QSTR(1, 1), 8.5);
    EXPECT_DOUBLE_EQ(m.QDTR(1), 7.0);
}

// Two neighbouring constituents of a tributary (4 and 5) are read from their record together
// with a third one apart (the last of the layout); each takes its own column, at open and after
// an advance.
TEST_F(Advancing, neighbouring_constituents_of_a_record_take_their_own_columns) {
    m.TRIB_COUNT = 1;
    allocate();
    m.CONSTITUENTS_ON = true;
    m.INFLOW_ITEMS_PRESENT = true;
    m.TRIB_CONST_COUNT(1) = 3;
    m.TRIB_CONST_LIST(1, 1) = 4;
    m.TRIB_CONST_LIST(2, 1) = 5;
    m.TRIB_CONST_LIST(3, 1) = m.CONSTITUENT_COUNT;
    dir.write("qtr1.npt", scalar_series({{0, 1}, {10, 1}}));
    dir.write("ttr1.npt", scalar_series({{0, 12}, {10, 12}}));
    dir.write("ctr1.npt", series_header() + one_line(0, {1.5, 2.5, 3.5}) + one_line(2, {4.5, 5.5, 6.5}) +
                              one_line(10, {0, 0, 0}));
    open();
    EXPECT_EQ(m.CTR(4, 1), 1.5);
    EXPECT_EQ(m.CTR(5, 1), 2.5);
    EXPECT_EQ(m.CTR(m.CONSTITUENT_COUNT, 1), 3.5);
    advance_to(3.0);
    EXPECT_EQ(m.CTR(4, 1), 4.5);
    EXPECT_EQ(m.CTR(5, 1), 5.5);
    EXPECT_EQ(m.CTR(m.CONSTITUENT_COUNT, 1), 6.5);
}

}  // namespace
}  // namespace kx
