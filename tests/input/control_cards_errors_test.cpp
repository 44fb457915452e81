// Bad input in the first control-file cards: fields that do not convert, values that would index
// outside their arrays, and a file that ends inside a card.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/io_error.hpp"
#include "input/control_test_support.hpp"

namespace kx::test {
namespace {

TEST(ControlCardErrors, a_letter_in_a_numeric_field_names_the_record_the_columns_and_the_card) {
    ControlFile file = Deck().control_file();
    const int rec = file.data_record("branch card");
    file.set_field(rec, 2, "     6x ");
    ControlDeckReader r(file);
    try {
        r.read_cards();
        FAIL() << "the letter was read";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::Conversion);
        EXPECT_EQ(e.unit(), 10);
        EXPECT_EQ(e.record(), rec);
        EXPECT_EQ(e.first_column(), 17);
        EXPECT_EQ(e.last_column(), 24);
        const std::string what = e.what();
        EXPECT_NE(what.find("kx_con.npt"), std::string::npos) << what;
        EXPECT_NE(what.find("record " + std::to_string(rec)), std::string::npos) << what;
        EXPECT_NE(what.find("columns 17-24"), std::string::npos) << what;
        EXPECT_NE(what.find("branch card"), std::string::npos) << what;
    }
}

TEST(ControlCardErrors, the_file_ending_inside_a_card_is_an_end_of_file_at_the_next_record) {
    Deck deck;
    deck.water_bodies.resize(2);
    deck.water_bodies[1].first_branch = deck.water_bodies[1].last_branch = deck.water_bodies[1].downstream_branch = 2;
    deck.branches.resize(2);
    deck.branches[1].up_segment = 9;
    deck.branches[1].down_segment = 12;
    ControlFile file = deck.control_file();
    const int last = file.data_record("water-body card", 1);  // the second water body's record is missing
    file.truncate(last);
    ControlDeckReader r(file);
    try {
        r.read_cards();
        FAIL() << "the cut file was read";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
        EXPECT_EQ(e.record(), last + 1);
        const std::string what = e.what();
        EXPECT_NE(what.find("end of file"), std::string::npos) << what;
        EXPECT_NE(what.find("record " + std::to_string(last + 1)), std::string::npos) << what;
        EXPECT_NE(what.find("water-body card"), std::string::npos) << what;
    }
}

struct BadValue {
    const char* what;
    std::function<void(Deck&)> change;
    const char* card;
    int data_record;  // which data record of the card holds the value
    const char* field;
    const char* value;
};

// The control file of `deck` with the change of `c`, read whole, stops with the card, its
// record, the field and the value of the case.
void expect_refused(const BadValue& c, Deck deck) {
    SCOPED_TRACE(c.what);
    c.change(deck);
    const ControlFile file = deck.control_file();
    ControlDeckReader r(file);
    try {
        r.read_all();
        ADD_FAILURE() << "the value was accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(e.card(), c.card);
        EXPECT_EQ(e.record(), file.data_record(c.card, c.data_record));
        EXPECT_EQ(e.field(), c.field);
        EXPECT_EQ(e.value(), c.value);
        EXPECT_FALSE(e.reason().empty());
        const std::string what = e.what();
        EXPECT_NE(what.find("kx_con.npt"), std::string::npos) << what;
    }
}

// Each bad value stops the run with the card, its record, the field and the value.
TEST(ControlCardErrors, values_that_would_index_outside_their_arrays_are_refused) {
    const BadValue cases[] = {
        {"a branch segment beyond SEGMENT_COUNT", [](Deck& d) { d.dimensions.segment_count = 7; d.branches[0].down_segment = 9; },
         "branch card", 1, "BRANCH_DOWN_SEGMENT(1)", "9"},
        {"a branch ending at the last segment", [](Deck& d) { d.dimensions.segment_count = 6; },
         "branch card", 1, "BRANCH_DOWN_SEGMENT(1)", "6"},
        {"a branch starting at segment 1", [](Deck& d) { d.branches[0].up_segment = 1; },
         "branch card", 1, "BRANCH_INPUT_UP_SEGMENT(1)", "1"},
        {"a join to a segment outside the grid", [](Deck& d) { d.branches[0].up_join = -8; },
         "branch card", 1, "BRANCH_UP_JOIN_SEGMENT(1)", "-8"},
        {"a date count above MAX_DATE_ENTRIES",
         [](Deck& d) {
             d.dimensions.max_date_entries = 2;
             d.water_bodies[0].snapshot = {ON, {100.0, 100.5, 101.0}, {0.1, 0.1, 0.1}, {}};
         },
         "snapshot control", 1, "SNAPSHOT_DATE_COUNT(1)", "3"},
        {"a time-series date count above MAX_DATE_ENTRIES",
         [](Deck& d) {
             d.dimensions.max_date_entries = 2;
             d.time_series.dates = {1, 2, 3};
             d.time_series.intervals = {1, 2, 3};
         },
         "time-series control", 1, "TIME_SERIES_DATE_COUNT", "3"},
        {"a window count of 0", [](Deck& d) { d.windows.clear(); }, "time-step control", 1, "TIMESTEP_WINDOW_COUNT", "0"},
        {"a window count above MAX_DATE_ENTRIES",
         [](Deck& d) {
             d.dimensions.max_date_entries = 2;
             d.windows.resize(3);
         },
         "time-step control", 1, "TIMESTEP_WINDOW_COUNT", "3"},
        {"a window fraction of 0",
         [](Deck& d) {
             d.windows.resize(2);
             d.windows[1].fraction = 0.0;
         },
         "time-step window fractions", 1, "WINDOW_DLT_FRACTION(2)", "0"},
        // Values that would hang the run: a step that the control rejects for ever, a clock that
        // does not move, a next output day that stays where it is.
        {"a window fraction above 1", [](Deck& d) { d.windows[0].fraction = 1.5; },
         "time-step window fractions", 1, "WINDOW_DLT_FRACTION(1)", "1.5"},
        {"a negative window fraction", [](Deck& d) { d.windows[0].fraction = -0.5; },
         "time-step window fractions", 1, "WINDOW_DLT_FRACTION(1)", "-0.5"},
        {"a maximum step of 0", [](Deck& d) { d.windows[0].max_dlt = 0.0; },
         "time-step window maximum steps", 1, "WINDOW_MAX_DLT(1)", "0"},
        {"a profile interval lost in the precision of the day",
         [](Deck& d) { d.water_bodies[0].profile = {ON, {100.0}, {1e-30}, {2}}; },
         "profile intervals", 1, "PROFILE_FREQ(1,1)", "1e-30"},
        {"an end day before the start day", [](Deck& d) { d.end_day = 99.5; }, "time control", 1, "END_DAY", "99.5"},
        // Day 100 to 101 in steps of 1E-8 day: 1e8 profile times, one more than the header counts.
        {"a profile interval that gives more times than the profile header counts",
         [](Deck& d) { d.water_bodies[0].profile = {ON, {100.0}, {1e-8}, {2}}; },
         "profile intervals", 1, "PROFILE_FREQ(1,1)", "1e-08"},
        {"a second profile interval that gives more times than the profile header counts",
         [](Deck& d) { d.water_bodies[0].profile = {ON, {100.0, 100.5}, {0.25, 1e-9}, {2}}; },
         "profile intervals", 1, "PROFILE_FREQ(2,1)", "1e-09"},
        {"a negative second snapshot interval",
         [](Deck& d) { d.water_bodies[0].snapshot = {ON, {100.0, 100.5}, {0.1, -0.1}, {2}}; },
         "snapshot intervals", 1, "SNAPSHOT_FREQ(2,1)", "-0.1"},
        {"a console-line interval of 0",
         [](Deck& d) { d.water_bodies[0].screen = {ON, {100.0}, {0.0}, {}}; },
         "console-line intervals", 1, "SCREEN_FREQ(1,1)", "0"},
        {"a restart interval of 0", [](Deck& d) { d.restart = {ON, {100.0}, {0.0}, OFF}; },
         "restart intervals", 1, "RESTART_FREQ(1)", "0"},
        {"a time-series interval lost in the precision of the day",
         [](Deck& d) {
             d.time_series = {ON, {100.0}, {1e-15}, {2}, {0.0}};
         },
         "time-series intervals", 1, "TIME_SERIES_FREQ(1)", "1e-15"},
        {"more outlet structures than MAX_STRUCT_PER_BRANCH",
         [](Deck& d) {
             d.dimensions.max_struct_per_branch = 1;
             d.branches[0].outlets.resize(2);
         },
         "structures per branch", 1, "BRANCH_STRUCT_COUNT(1)", "2"},
        {"an outlet layer below the grid", [](Deck& d) { d.branches[0].outlets = {{ON, 0, 8}}; },
         "structure top layers", 1, "STRUCTURE_TOP_LAYER(1,1)", "0"},
        {"a last branch beyond BRANCH_COUNT", [](Deck& d) { d.water_bodies[0].last_branch = 2; },
         "water-body card", 1, "WB_LAST_BRANCH(1)", "2"},
        {"a gate upstream segment beyond the grid", [](Deck& d) { d.gates = {{8, 3}}; },
         "gate card", 1, "GATE_UPSTREAM_SEGMENT(1)", "8"},
        {"a pump layer beyond the grid", [](Deck& d) { d.pumps = {{}}; d.pumps[0].outlet.bottom_layer = 11; },
         "pump outlet card", 1, "PUMP_BOT_LAYER(1)", "11"},
        {"a spillway downstream layer while the downstream end lies in the grid",
         [](Deck& d) { d.spillways = {{}}; d.spillways[0].down.top_layer = 0; },
         "spillway downstream-end card", 1, "SPILLWAY_DOWN_TOP_LAYER(1)", "0"},
        {"an internal weir segment beyond the grid", [](Deck& d) { d.internal_weirs = {{8, 2, 4}}; },
         "internal weir segments", 1, "INTERNAL_WEIR_SEGMENT(1)", "8"},
        {"a withdrawal layer beyond the grid",
         [](Deck& d) { d.withdrawals = {{ON, 4, 103.0, 2, 8}, {ON, 3, 102.0, 2, 11}}; },
         "withdrawal bottom layers", 1, "OUTFLOW_ITEM_BOT_LAYER(2)", "11"},
        {"a tributary segment of 0", [](Deck& d) { d.tributaries = {{" DENSITY", ON, 0}}; },
         "tributary segments", 1, "INFLOW_ITEM_SEGMENT(1)", "0"},
        {"a linked branch beyond BRANCH_COUNT", [](Deck& d) { d.link = {1, 2, 8, 2, 2, 8}; },
         "outflow link", 1, "LINK_TARGET_BRANCH", "2"},
        {"more snapshot segments than SEGMENT_COUNT",
         [](Deck& d) { d.water_bodies[0].snapshot.segments = {1, 2, 3, 4, 5, 6, 7, 7}; },
         "snapshot control", 1, "SNAPSHOT_SEG_COUNT(1)", "8"},
        {"a tenth profile segment beyond the grid",
         [](Deck& d) {
             d.dimensions.segment_count = 10;
             d.water_bodies[0].profile.segments = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
         },
         "profile segments", 2, "PROFILE_SEGMENTS(10,1)", "11"},
        {"more time-series points than LAYER_COUNT x SEGMENT_COUNT",
         [](Deck& d) {
             d.layer_count = 3;
             d.time_series.segments.assign(22, 2);
             d.time_series.depths.assign(22, 0.0);
         },
         "time-series control", 1, "TIME_SERIES_POINT_COUNT", "22"},
        {"more outflow-file segments than MAX_DATE_ENTRIES",
         [](Deck& d) {
             d.dimensions.max_date_entries = 2;
             d.outflow_files.segments = {2, 3, 4};
         },
         "outflow-file control", 1, "OUTFLOW_FILE_SEG_COUNT", "3"},
        {"a kinetics update interval of 0 with constituents on",
         [](Deck& d) { d.constituent_control = {ON, OFF, 0}; },
         "constituent control", 1, "KINETICS_UPDATE_INTERVAL", "0"},
    };
    for (const BadValue& c : cases) expect_refused(c, Deck());
}

// Two branches in one water body, the second (segments 9-12) joining the first (2-6) at its head.
Deck two_branches() {
    Deck d;
    d.branches.resize(2);
    d.branches[1].up_segment = 9;
    d.branches[1].down_segment = 12;
    d.water_bodies[0].last_branch = 2;
    return d;
}

// Topology that the set-up cannot handle, and a coefficient that a formula divides by, stop the
// run with the card, its record, the field and the value (whole control file read).
TEST(ControlCardErrors, topology_and_coefficients_the_model_cannot_use_are_refused) {
    const BadValue cases[] = {
        {"a negative join into the middle of a branch",
         [](Deck& d) { d.branches[1].up_join = -4; }, "branch card", 2, "BRANCH_UP_JOIN_SEGMENT(2)", "-4"},
        {"a negative join into a segment of no branch",
         [](Deck& d) { d.branches[1].up_join = -8; }, "branch card", 2, "BRANCH_UP_JOIN_SEGMENT(2)", "-8"},
        {"a negative join at a downstream end",
         [](Deck& d) { d.branches[1].down_join = -6; }, "branch card", 2, "BRANCH_DOWN_JOIN_SEGMENT(2)", "-6"},
        {"a branch whose upstream segment comes after its downstream segment",
         [](Deck& d) {
             d.dimensions.segment_count = 13;
             d.branches[1].up_segment = 12;
             d.branches[1].down_segment = 9;
         },
         "branch card", 2, "BRANCH_DOWN_SEGMENT(2)", "9"},
        {"a water body whose first branch comes after its last",
         [](Deck& d) { d.water_bodies[0].first_branch = 2; d.water_bodies[0].last_branch = 1; },
         "water-body card", 1, "WB_LAST_BRANCH(1)", "1"},
        {"a sediment decay rate of 0 with the sediment computed",
         [](Deck& d) {
             d.constituent_control.constituents = ON;
             d.water_bodies[0].wq.sediment_calc = ON;
             d.water_bodies[0].wq.sediment_decay = 0.0;
         },
         "sediment", 1, "SEDIMENT_DECAY_RATE(1)", "0"},
    };
    for (const BadValue& c : cases) expect_refused(c, two_branches());
    // What the set-up does handle reads: a negative join that names another branch's last
    // segment, and a sediment decay rate of 0 while the sediment is not computed.
    Deck fed = two_branches();
    fed.branches[1].up_join = -6;
    fed.water_bodies[0].wq.sediment_decay = 0.0;
    const ControlFile file = fed.control_file();
    ControlDeckReader r(file);
    ASSERT_NO_THROW(r.read_all());
    EXPECT_EQ(r.m.BRANCH_UP_JOIN_SEGMENT(2), -6);
}

// The same fields at the edges of what they may hold read as written.
TEST(ControlCardErrors, values_at_their_limits_are_accepted) {
    Deck deck;
    deck.dimensions.max_date_entries = 3;
    deck.dimensions.max_struct_per_branch = 2;
    deck.windows.resize(3);                      // as many windows as dates
    deck.branches[0].outlets = {{ON, 1, 10}, {ON, 10, 10}};  // layers 1 and LAYER_COUNT
    deck.water_bodies[0].snapshot = {ON, {1, 2, 3}, {1, 2, 3}, {1, 2, 3, 4, 5, 6, 7}};
    deck.branches[0].up_join = -6;               // minus the branch's own last segment
    deck.spillways = {{3, 0}};                   // discharges out of the grid: its downstream
    deck.spillways[0].down.top_layer = 0;        // layers do not count
    deck.spillways[0].down.bottom_layer = 0;
    deck.link = {0, 0, 0, 0, 0, 0};
    deck.constituent_control = {OFF, OFF, 0};  // the interval is not used with constituents off
    deck.windows[0].fraction = 1.0;            // a step at the stable limit itself
    // An output that is off, and a later entry dated after the end day, do not use their interval.
    deck.water_bodies[0].profile = {OFF, {100.0}, {0.0}, {2}};
    deck.restart = {ON, {100.0, 500.0}, {0.5, 0.0}, OFF};
    deck.end_day = deck.start_day;  // a run that ends on its start day
    const ControlFile file = deck.control_file();
    ControlDeckReader r(file);
    ASSERT_NO_THROW(r.read_cards());
    EXPECT_EQ(r.record(), output_control_end(file));
    EXPECT_EQ(r.m.TIMESTEP_WINDOW_COUNT, 3);
    EXPECT_EQ(r.m.STRUCTURE_TOP_LAYER(1, 1), 1);
    EXPECT_EQ(r.m.STRUCTURE_BOTTOM_LAYER(2, 1), 10);
    EXPECT_EQ(r.m.SNAPSHOT_SEGMENTS(7, 1), 7);
    EXPECT_EQ(r.m.BRANCH_UP_JOIN_SEGMENT(1), -6);
    EXPECT_EQ(r.m.SPILLWAY_DOWNSTREAM_SEG(1), 0);
    EXPECT_EQ(r.m.KINETICS_UPDATE_INTERVAL, 0);
    EXPECT_EQ(r.m.WINDOW_DLT_FRACTION(1), 1.0);
    EXPECT_EQ(r.m.RESTART_FREQ(2), 0.0);
    EXPECT_EQ(r.m.END_DAY, r.m.START_DAY);
}

// A list runs nine values to a record: a bad value is named with the record that holds it, the
// ninth with the first record, the tenth with the second, the nineteenth with the third; on a
// card of one list, and on one of a list per water body.
TEST(ControlCardErrors, a_bad_value_in_a_long_list_names_the_record_that_holds_it) {
    for (const int p : {1, 9, 10, 18, 19}) {
        const std::string n = std::to_string(p);
        const std::string fraction = "WINDOW_DLT_FRACTION(" + n + ")";
        const std::string profile = "PROFILE_SEGMENTS(" + n + ",1)";
        const BadValue window{"a window fraction of 0",
                              [p](Deck& d) {
                                  d.windows.resize(19);
                                  d.windows[p - 1].fraction = 0.0;
                              },
                              "time-step window fractions", (p + 8) / 9,
                              fraction.c_str(), "0"};
        expect_refused(window, Deck());
        const BadValue segment{"a profile segment beyond the grid",
                               [p](Deck& d) {
                                   d.dimensions.segment_count = 22;
                                   d.water_bodies[0].profile.segments.assign(19, 3);
                                   d.water_bodies[0].profile.segments[p - 1] = 23;
                               },
                               "profile segments", (p + 8) / 9,
                               profile.c_str(), "23"};
        expect_refused(segment, Deck());
    }
}

}  // namespace
}  // namespace kx::test
