// How many records the cards take (empty lists, lists of 9 and 10, per-branch lists, the long gate
// record), and a deck with two water bodies, three branches and every kind of item.
#include <gtest/gtest.h>

#include <string>

#include "input/control_test_support.hpp"

namespace kx::test {
namespace {

// Each test describes a model run as a Deck, turns it into a ControlFile, sometimes edits single
// records, and lets ControlDeckReader read the cards into the state items of r.m. Since the
// records are read in sequence, a wrong record count on one card shifts the cards after it, which
// is why the final record position is compared with output_control_end as well as the values.
// State items count from 1, with the item first and its water body or branch second, while the
// deck's vectors count from 0, hence the "- 1" in the comparisons.
TEST(ControlCardRecords, a_card_with_a_count_of_zero_still_takes_one_record_which_is_not_read) {
    // Every one of these cards has nothing to read in the default deck; its one data record is
    // filled with text that would not convert, and the cards after it still read correctly.
    for (const char* card : {"structure interpolation words", "structure top layers",
                             "structure widths", "pipe card", "spillway gas-transfer card", "gate card", "pump card",
                             "internal weir segments", "withdrawal elevations", "tributary segments",
                             "snapshot dates", "snapshot segments", "kinetic-flux intervals", "time-series dates",
                             "outflow-file segments", "restart intervals"}) {
        SCOPED_TRACE(card);
        // A fresh file for each card, so that one record is spoiled at a time and the trace names
        // the card that failed.
        ControlFile file = Deck().control_file();
        // The text replaces the whole record, label columns included. For the cards that hold
        // words no conversion could fail, so there it is the record position checked below that
        // counts.
        file.at(file.data_record(card)) = "LABEL   xxxxxxxx1.2.3.4yyyyyyyy,,,,zzzzzzzzqqqqqqqqwwwwwwwweeeeeeee";
        ControlDeckReader r(file);
        // A failed ASSERT leaves the test at once: after an exception the deck is half read, and
        // the checks below would mean nothing.
        ASSERT_NO_THROW(r.read_cards());
        EXPECT_EQ(r.record(), output_control_end(file));
        EXPECT_EQ(r.m.CONSTITUENTS_WORD, OFF);  // the last card still lines up
        EXPECT_EQ(r.m.KINETICS_UPDATE_INTERVAL, 1);
    }
}

TEST(ControlCardRecords, lists_of_nine_values_take_one_record_and_of_ten_two) {
    // A record holds eight label columns and nine fields of eight, 80 columns in all. Nine values
    // just fill it, and ten is the first count that needs a second record.
    for (int n : {9, 10}) {
        SCOPED_TRACE(n);
        Deck deck;
        deck.dimensions.segment_count = 12;
        // With ten entries the snapshot segments below run from 2 to 11, so the branch is
        // stretched to reach segment 11.
        deck.branches[0].down_segment = 11;
        // The default deck's own windows must go, or the count would not be n.
        deck.windows.clear();
        // The values are whole numbers or sixteenths, which a double holds exactly and eight
        // columns can show (0.0625 * 9 = 0.5625), so they can be compared with EXPECT_EQ after the
        // trip through text.
        for (int j = 1; j <= n; ++j) deck.windows.push_back({100.0 + j, 10.0 * j, 0.0625 * j});
        for (int j = 1; j <= n; ++j) deck.water_bodies[0].snapshot.segments.push_back(j + 1);
        ControlFile file = deck.control_file();
        const int records = n == 9 ? 1 : 2;
        // This measures the builder, not the reader: from one card's first data record to the next
        // card's lie the card's own records plus two more, 3 for nine values and 4 for ten.
        EXPECT_EQ(file.data_record("time-step window maximum steps") - file.data_record("time-step window start days"),
                  records + 2);
        ControlDeckReader r(file);
        r.read_cards();
        EXPECT_EQ(r.record(), output_control_end(file));
        EXPECT_EQ(r.m.TIMESTEP_WINDOW_COUNT, n);
        // For n = 10 the last pass is the telling one, as value 10 stands in the first field of
        // the second record.
        for (int j = 1; j <= n; ++j) {
            EXPECT_EQ(r.m.WINDOW_START_DAY(j), 100.0 + j);
            EXPECT_EQ(r.m.WINDOW_MAX_DLT(j), 10.0 * j);
            EXPECT_EQ(r.m.WINDOW_DLT_FRACTION(j), 0.0625 * j);
            EXPECT_EQ(r.m.SNAPSHOT_SEGMENTS(j, 1), j + 1);
        }
        EXPECT_EQ(r.m.VISCOUS_LIMIT_WORD(1), ON);  // the card after the window lists
    }
}

TEST(ControlCardRecords, per_branch_structure_lists_start_on_a_new_record) {
    Deck deck;
    deck.dimensions.segment_count = 20;
    // The new branches start with default segments, so both get their own range. The branches
    // cover 2-5, 8-12 and 15-18, with two segments left between neighbours.
    deck.branches.resize(3);
    deck.branches[0].down_segment = 5;
    deck.branches[1].up_segment = 8;
    deck.branches[1].down_segment = 12;
    deck.branches[2].up_segment = 15;
    deck.branches[2].down_segment = 18;
    // The water body must span the three branches, or the added ones would belong to none.
    deck.water_bodies[0].last_branch = 3;
    // Derives the fields from branch and structure number, so that a swapped index shows.
    // Structure 10 of branch 3 gets OFF, top layer 2 + 1 = 3, bottom layer 9 - 2 = 7, LINE,
    // elevation 310 and width 5. The top layer is at most 4 and the bottom layer at least 6, so
    // they never cross.
    auto outlet = [](int b, int s) {
        return OutletStructure{s % 2 ? ON : OFF, 2 + s % 3, 9 - s % 4, s % 2 ? "   POINT" : "    LINE", 100.0 * b + s,
                               0.5 * s};
    };
    for (int s = 1; s <= 2; ++s) deck.branches[0].outlets.push_back(outlet(1, s));
    for (int s = 1; s <= 10; ++s) deck.branches[2].outlets.push_back(outlet(3, s));  // 9 + 1 values
    const ControlFile file = deck.control_file();
    // Branch 1 takes one record, branch 2 (no structures) one, branch 3 two.
    EXPECT_EQ(file.data_record("structure top layers") - file.data_record("structure interpolation words"), 4 + 2);
    ControlDeckReader r(file);
    r.read_cards();
    EXPECT_EQ(r.record(), output_control_end(file));
    // Branch 1 fills two of the nine fields in its record. A reader that went on from the third
    // field instead of a new record would hand branch 3 the wrong values. Branch 2 has no
    // structures to compare, and its count is checked after the loop.
    for (int b : {1, 3}) {
        const auto& outlets = deck.branches[b - 1].outlets;
        EXPECT_EQ(r.m.BRANCH_STRUCT_COUNT(b), static_cast<int>(outlets.size()));
        for (int s = 1; s <= static_cast<int>(outlets.size()); ++s) {
            SCOPED_TRACE("branch " + std::to_string(b) + " structure " + std::to_string(s));
            EXPECT_EQ(r.m.STRUCT_INTERP_WORD(s, b), outlets[s - 1].interp);
            EXPECT_EQ(r.m.STRUCTURE_TOP_LAYER(s, b), outlets[s - 1].top_layer);
            EXPECT_EQ(r.m.STRUCTURE_BOTTOM_LAYER(s, b), outlets[s - 1].bottom_layer);
            EXPECT_EQ(r.m.STRUCT_SINK_WORD(s, b), outlets[s - 1].sink);
            EXPECT_EQ(r.m.STRUCT_ELEVATION(s, b), outlets[s - 1].elevation);
            EXPECT_EQ(r.m.STRUCT_WIDTH(s, b), outlets[s - 1].width);
        }
    }
    EXPECT_EQ(r.m.BRANCH_STRUCT_COUNT(2), 0);
}

TEST(ControlCardRecords, the_gate_card_runs_to_column_88) {
    Deck deck;
    deck.gates.push_back({});
    deck.gates[0].position = "    DOWN";
    ControlFile file = deck.control_file();
    const int rec = file.data_record("gate card");
    // Eight label columns and ten fields of eight make 88. The cut below relies on the position
    // word being the tenth field, in columns 81 to 88, so the test stops here if the length
    // differs.
    ASSERT_EQ(file.at(rec).size(), 88u);
    {
        // This reader lives in its own block, so it is gone before the record is shortened.
        ControlDeckReader r(file);
        r.read_cards();
        EXPECT_EQ(r.m.GATE_POSITION_WORD(1), "    DOWN");
        EXPECT_EQ(r.m.GATE_SUBM_OPEN_EXP(1), deck.gates[0].subm_open_exp);
    }
    // Cut at column 80 the record holds no position word: blank, so the gate is lateral.
    file.at(rec).resize(80);
    ControlDeckReader r(file);
    r.read_cards();
    EXPECT_TRUE(r.m.GATE_POSITION_WORD(1).blank());
    // The submerged opening exponent is the ninth field and ends at column 80, so the cut must
    // leave it whole.
    EXPECT_EQ(r.m.GATE_SUBM_OPEN_EXP(1), deck.gates[0].subm_open_exp);
}

TEST(ControlCardRecords, the_outflow_link_reads_six_integers_and_ignores_the_rest_of_its_record) {
    Deck deck;
    deck.branches.resize(2);
    deck.branches[1].up_segment = 9;
    deck.branches[1].down_segment = 12;
    deck.water_bodies[0].last_branch = 2;
    // Source branch, top and bottom layer, then the same three for the target: layers 2 to 8 of
    // branch 1 lead to layers 3 to 9 of branch 2.
    deck.link = {1, 2, 8, 2, 3, 9};
    ControlFile file = deck.control_file();
    const int rec = file.data_record("outflow link");
    // Fields count from 1 after the label, so 7 is the first one past the six integers. Text there
    // would fail to convert if it were read as a number.
    file.set_field(rec, 7, "    TEXT");
    file.set_field(rec, 9, "      42");
    ControlDeckReader r(file);
    r.read_cards();
    EXPECT_EQ(r.m.LINK_SOURCE_BRANCH, 1);
    EXPECT_EQ(r.m.LINK_SOURCE_BOT_LAYER, 8);
    EXPECT_EQ(r.m.LINK_TARGET_BRANCH, 2);
    EXPECT_EQ(r.m.LINK_TARGET_BOT_LAYER, 9);
    // The printer card comes next, so its word shows that the link took one record in spite of the
    // extra fields.
    EXPECT_EQ(r.m.PRINTER_WORD, deck.printer);
}

// Two water bodies: branches 1 and 2 in the first, branch 3 in the second, with every kind of
// structure and item, and per-water-body output lists of different lengths.
Deck two_water_body_deck() {
    Deck d;
    // The deepest layer used below is 11, the last segment 17 and the longest date list three
    // entries. The sizes here have to cover them when items are added.
    d.layer_count = 12;
    d.dimensions.segment_count = 18;
    d.dimensions.max_date_entries = 3;
    d.water_bodies.resize(2);
    d.water_bodies[0] = {};
    d.water_bodies[0].first_branch = 1;
    d.water_bodies[0].last_branch = 2;
    d.water_bodies[0].downstream_branch = 1;
    d.water_bodies[1].first_branch = d.water_bodies[1].last_branch = d.water_bodies[1].downstream_branch = 3;
    d.water_bodies[1].latitude = 36.75;
    d.water_bodies[1].bottom_elevation = 95.5;
    d.water_bodies[1].initial_temp = -1.0;
    d.water_bodies[1].friction = "    CHEZ";
    // Index 3 here is print word 4 of water body 2. The words belong to a water body, so the first
    // one must not pick this up.
    d.water_bodies[1].hydro_print[3] = ON;
    d.water_bodies[0].snapshot = {ON, {100.0, 100.5}, {0.25, 0.5}, {2, 3, 4}};
    // Switched on but without dates: the date and interval cards still take a record for this
    // water body, and four segments follow where the first water body has three.
    d.water_bodies[1].snapshot = {ON, {}, {}, {14, 15, 16, 17}};
    d.water_bodies[1].profile = {ON, {101.0, 102.0, 103.0}, {1.0, 2.0, 3.0}, {15}};

    d.branches.resize(3);
    // The fields are upstream and downstream segment, the two join segments, two further integers,
    // the minimum layers and the slope. Branch 2 joins segment 4 of branch 1 at its downstream
    // end. Branch 3 joins segment 6 at its upstream end, which lies in the other water body.
    d.branches[0] = {2, 6, 0, 0, 0, 0, 1, 0.0};
    d.branches[1] = {9, 11, 0, 4, 0, 0, 2, 0.002};
    d.branches[2] = {14, 17, 6, -1, 0, 0, 3, 0.0};
    d.branches[0].outlets = {{ON, 2, 10, "   POINT", 101.5, 3.0}};
    d.branches[2].dist_trib = ON;

    // Upstream and downstream segment; the rest keeps its defaults until set below. The first gate
    // leads from branch 1 to branch 3, across the water bodies, and the second has 0 downstream.
    d.gates = {{4, 15}, {16, 0}};
    d.gates[0].crest = 101.25;
    d.gates[0].position = "    DOWN";
    d.gates[0].control = "     ZGT";
    d.gates[1].crest = 96.5;
    d.gates[1].gas = {ON, 3, 0.1, 0.2, 0.3};
    d.spillways = {{5, 10}, {10, 0}};
    d.spillways[0].crest = 103.75;
    d.spillways[1].free_exp = 1.25;
    // Placement word, top and bottom inflow elevation, then top and bottom layer. Only the second
    // spillway gets this, so a mix-up of the two shows against the defaults of the first.
    d.spillways[1].up = {" SPECIFY", 104.0, 102.0, 3, 7};
    d.pipes = {{11, 14}};
    d.pipes[0].diameter = 1.75;
    d.pumps = {{6, 9}, {17, 2}};
    d.pumps[1].flow = 0.75;
    d.pumps[1].outlet = {" SPECIFY", 103.0, 101.0, 4, 9};
    d.internal_weirs = {{3, 2, 5}, {15, 4, 11}};
    d.withdrawals = {{ON, 3, 102.0, 2, 8}, {OFF, 10, 99.0, 3, 9}, {ON, 16, 97.5, 4, 11}};
    d.tributaries = {{" DENSITY", ON, 4, 0.0, 0.0}, {" SPECIFY", OFF, 15, 98.0, 96.0}};
    return d;
}

TEST(ControlCardRecords, two_water_bodies_three_branches_and_every_kind_of_item) {
    const Deck d = two_water_body_deck();
    const ControlFile file = d.control_file();
    ControlDeckReader r(file);
    r.read_cards();
    const Model& m = r.m;
    EXPECT_EQ(r.record(), output_control_end(file));

    for (int w = 1; w <= 2; ++w) {
        SCOPED_TRACE("water body " + std::to_string(w));
        const WaterBody& wb = d.water_bodies[w - 1];
        EXPECT_EQ(m.WB_FIRST_BRANCH(w), wb.first_branch);
        EXPECT_EQ(m.WB_LAST_BRANCH(w), wb.last_branch);
        EXPECT_EQ(m.WB_DOWNSTREAM_BRANCH(w), wb.downstream_branch);
        EXPECT_EQ(m.LATITUDE(w), wb.latitude);
        EXPECT_EQ(m.WB_BOTTOM_ELEVATION(w), wb.bottom_elevation);
        EXPECT_EQ(m.INITIAL_TEMP(w), wb.initial_temp);
        EXPECT_EQ(m.FRICTION_WORD(w), wb.friction);
        for (int k = 1; k <= 15; ++k) EXPECT_EQ(m.HYDRO_PRINT_WORD(k, w), wb.hydro_print[k - 1]);
        EXPECT_EQ(m.SNAPSHOT_DATE_COUNT(w), static_cast<int>(wb.snapshot.dates.size()));
        EXPECT_EQ(m.SNAPSHOT_SEG_COUNT(w), static_cast<int>(wb.snapshot.segments.size()));
        // For water body 2 the count is 0 and the loop does not run.
        for (int j = 1; j <= m.SNAPSHOT_DATE_COUNT(w); ++j) {
            EXPECT_EQ(m.SNAPSHOT_DATES(j, w), wb.snapshot.dates[j - 1]);
            EXPECT_EQ(m.SNAPSHOT_FREQ(j, w), wb.snapshot.intervals[j - 1]);
        }
        for (int j = 1; j <= m.SNAPSHOT_SEG_COUNT(w); ++j) EXPECT_EQ(m.SNAPSHOT_SEGMENTS(j, w), wb.snapshot.segments[j - 1]);
        EXPECT_EQ(m.PROFILE_DATE_COUNT(w), static_cast<int>(wb.profile.dates.size()));
        for (int j = 1; j <= m.PROFILE_DATE_COUNT(w); ++j) EXPECT_EQ(m.PROFILE_FREQ(j, w), wb.profile.intervals[j - 1]);
        for (int j = 1; j <= m.PROFILE_SEGMENT_COUNT(w); ++j)
            EXPECT_EQ(m.PROFILE_SEGMENTS(j, w), wb.profile.segments[j - 1]);
    }
    for (int b = 1; b <= 3; ++b) {
        SCOPED_TRACE("branch " + std::to_string(b));
        const Branch& br = d.branches[b - 1];
        EXPECT_EQ(m.BRANCH_INPUT_UP_SEGMENT(b), br.up_segment);
        EXPECT_EQ(m.BRANCH_DOWN_SEGMENT(b), br.down_segment);
        EXPECT_EQ(m.BRANCH_UP_JOIN_SEGMENT(b), br.up_join);
        EXPECT_EQ(m.BRANCH_DOWN_JOIN_SEGMENT(b), br.down_join);
        EXPECT_EQ(m.BRANCH_MIN_LAYERS(b), br.min_layers);
        EXPECT_EQ(m.BRANCH_SLOPE(b), br.slope);
        EXPECT_EQ(m.BRANCH_STRUCT_COUNT(b), static_cast<int>(br.outlets.size()));
        EXPECT_EQ(m.DIST_TRIB_WORD(b), br.dist_trib);
    }
    EXPECT_EQ(m.STRUCT_ELEVATION(1, 1), 101.5);
    EXPECT_EQ(m.STRUCT_SINK_WORD(1, 1), "   POINT");

    for (int g = 1; g <= 2; ++g) {
        SCOPED_TRACE("gate " + std::to_string(g));
        const Gate& gt = d.gates[g - 1];
        EXPECT_EQ(m.GATE_UPSTREAM_SEGMENT(g), gt.up_segment);
        EXPECT_EQ(m.GATE_DOWNSTREAM_SEGMENT(g), gt.down_segment);
        EXPECT_EQ(m.GATE_CREST_ELEV(g), gt.crest);
        EXPECT_EQ(m.GATE_POSITION_WORD(g), gt.position);
        EXPECT_EQ(m.GATE_CONTROL_WORD(g), gt.control);
        EXPECT_EQ(m.GATE_FREE_WEIR_COEF(g), gt.free_weir_coef);
        EXPECT_EQ(m.GATE_GAS_WORD(g), gt.gas.word);
        EXPECT_EQ(m.GATE_GAS_EQUATION(g), gt.gas.equation);
        EXPECT_EQ(m.GATE_GAS_COEF_3(g), gt.gas.coef3);
        EXPECT_EQ(m.GATE_DOWN_BOT_LAYER(g), gt.down.bottom_layer);
    }
    for (int s = 1; s <= 2; ++s) {
        SCOPED_TRACE("spillway " + std::to_string(s));
        const Spillway& sp = d.spillways[s - 1];
        EXPECT_EQ(m.SPILLWAY_UPSTREAM_SEG(s), sp.up_segment);
        EXPECT_EQ(m.SPILLWAY_DOWNSTREAM_SEG(s), sp.down_segment);
        EXPECT_EQ(m.SPILLWAY_CREST_ELEV(s), sp.crest);
        EXPECT_EQ(m.SPILLWAY_FREE_EXP(s), sp.free_exp);
        EXPECT_EQ(m.SPILL_UP_PLACEMENT(s), sp.up.placement);
        EXPECT_EQ(m.SPILL_UP_INFLOW_TOP_ELEV(s), sp.up.inflow_top_elev);
        EXPECT_EQ(m.SPILLWAY_UP_BOT_LAYER(s), sp.up.bottom_layer);
    }
    EXPECT_EQ(m.PIPE_UPSTREAM_SEGMENT(1), 11);
    EXPECT_EQ(m.PIPE_DOWNSTREAM_SEGMENT(1), 14);
    EXPECT_EQ(m.PIPE_DIAMETER(1), 1.75);
    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE("pump " + std::to_string(p));
        const Pump& pu = d.pumps[p - 1];
        EXPECT_EQ(m.PUMP_UPSTREAM_SEGMENT(p), pu.up_segment);
        EXPECT_EQ(m.PUMP_DOWNSTREAM_SEGMENT(p), pu.down_segment);
        EXPECT_EQ(m.PUMP_FLOW(p), pu.flow);
        EXPECT_EQ(m.PUMP_PLACEMENT(p), pu.outlet.placement);
        EXPECT_EQ(m.PUMP_INFLOW_BOT_ELEV(p), pu.outlet.inflow_bot_elev);
        EXPECT_EQ(m.PUMP_TOP_LAYER(p), pu.outlet.top_layer);
    }
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(m.INTERNAL_WEIR_SEGMENT(i), d.internal_weirs[i - 1].segment);
        EXPECT_EQ(m.INTERNAL_WEIR_TOP_LAYER(i), d.internal_weirs[i - 1].top_layer);
        EXPECT_EQ(m.INTERNAL_WEIR_BOT_LAYER(i), d.internal_weirs[i - 1].bottom_layer);
    }
    // Withdrawal w is outflow item w, tributary t inflow item t; the items behind them belong to
    // the structures and stay untouched.
    for (int w = 1; w <= 3; ++w) {
        SCOPED_TRACE("withdrawal " + std::to_string(w));
        EXPECT_EQ(m.WITHDRAWAL_INTERP_WORD(w), d.withdrawals[w - 1].interp);
        EXPECT_EQ(m.OUTFLOW_ITEM_SEGMENT(w), d.withdrawals[w - 1].segment);
        EXPECT_EQ(m.OUTFLOW_ITEM_ELEVATION(w), d.withdrawals[w - 1].elevation);
        EXPECT_EQ(m.OUTFLOW_ITEM_TOP_LAYER(w), d.withdrawals[w - 1].top_layer);
        EXPECT_EQ(m.OUTFLOW_ITEM_BOT_LAYER(w), d.withdrawals[w - 1].bottom_layer);
    }
    // Three withdrawals were read, so item 4 is the first one that must still hold zero.
    EXPECT_EQ(m.OUTFLOW_ITEM_SEGMENT(4), 0);
    for (int t = 1; t <= 2; ++t) {
        SCOPED_TRACE("tributary " + std::to_string(t));
        EXPECT_EQ(m.INFLOW_ITEM_PLACEMENT(t), d.tributaries[t - 1].placement);
        EXPECT_EQ(m.TRIB_INTERP_WORD(t), d.tributaries[t - 1].interp);
        EXPECT_EQ(m.INFLOW_ITEM_SEGMENT(t), d.tributaries[t - 1].segment);
        EXPECT_EQ(m.INFLOW_ITEM_TOP_ELEV(t), d.tributaries[t - 1].top_elev);
        EXPECT_EQ(m.INFLOW_ITEM_BOT_ELEV(t), d.tributaries[t - 1].bottom_elev);
    }
    EXPECT_EQ(m.INFLOW_ITEM_SEGMENT(3), 0);
}

}  // namespace
}  // namespace kx::test
