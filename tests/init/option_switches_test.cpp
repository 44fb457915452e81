// Option words to switches: exact word matching, the switches that need constituents, internal
// weir cells, the ice season and the classification of branch ends.
#include "init/option_switches.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "init/option_words.hpp"
#include "init/state_reset.hpp"
#include "init_model.hpp"

namespace kx {
namespace {

using test::small_model;

// Every word of the option table against its exact right-justified form and the forms that must
// not match: left-justified, lower case, one blank short, and blanks.
TEST(OptionWords, OnlyTheExactRightJustifiedFormMatches) {
    // Each word is stored at the full field width of eight with its blanks in front, so "      ON"
    // carries six blanks and ULTIMATE none. The number of leading blanks decides below which wrong
    // forms can be built from a word.
    const std::string_view words[] = {
        WORD_ON,     WORD_OFF,    WORD_II,       WORD_III,  WORD_IV,   WORD_SPECIFY, WORD_DENSITY,
        WORD_IMP,    WORD_UPWIND, WORD_ULTIMATE, WORD_TERM, WORD_MANN, WORD_DOWN,    WORD_ASCII,
        WORD_BINARY, WORD_DETAIL, WORD_FRESH,    WORD_SALT, WORD_POINT};
    for (std::string_view exact : words) {
        // This assertion stops the test at once, because the near misses below are built on the
        // assumption that the word fills the field.
        ASSERT_EQ(exact.size(), 8u) << exact;
        // A word of blanks alone would give npos here and make substr throw, so the table may hold
        // only words with at least one letter.
        const std::size_t first = exact.find_first_not_of(' ');
        const std::string bare(exact.substr(first));
        std::string lower = bare;
        // The cast to unsigned char is needed because tolower is undefined for a negative char
        // value other than EOF.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(word_is(Text<8>(exact), exact)) << exact;
        // A word without leading blanks is already left-justified: for ULTIMATE, bare equals exact
        // and would rightly match, so the check is skipped.
        if (first > 0) {
            EXPECT_FALSE(word_is(Text<8>(bare), exact)) << "left-justified " << bare;
        }
        // The original number of blanks is put back so that letter case is the single difference
        // from the exact word.
        EXPECT_FALSE(word_is(Text<8>(std::string(first, ' ') + lower), exact))
            << "lower case " << lower;
        // With exactly one leading blank, as in " SPECIFY", adding one blank rebuilds the exact
        // word. From two blanks on the result is misplaced: "  UPWIND" becomes " UPWIND", which
        // must not match.
        if (first > 1) {
            EXPECT_FALSE(word_is(Text<8>(" " + bare), exact)) << "one blank " << bare;
        }
        EXPECT_FALSE(word_is(Text<8>(), exact)) << "blank against " << exact;
    }
}

// Pairs an option word with the value that every switch fed from it must have afterwards.
struct WordCase {
    const char* word;
    bool on;
};

// The same table through the phase: a switch of each kind follows only the exact word.
TEST(OptionSwitches, SwitchesFollowTheExactWordOnly) {
    // Only the first row is right-justified. The fourth has the correct letters one column too far
    // left, which a comparison that trims blanks would wrongly accept.
    const WordCase cases[] = {{"      ON", true},
                              {"ON      ", false},
                              {"      on", false},
                              {"     ON ", false},
                              {"        ", false}};
    for (const WordCase& c : cases) {
        // A fresh model for each word keeps a switch set by the "      ON" row from surviving into
        // the rows that expect false.
        auto m = small_model();
        m->EVAPORATION_WORD(1) = c.word;
        m->ICE_CALC_WORD(1) = c.word;
        m->SNAPSHOT_WORD(1) = c.word;
        m->HYDRO_PRINT_WORD(1, 1) = c.word;
        m->TIME_SERIES_WORD = c.word;
        m->BRANCH_INFLOW_INTERP_WORD(2) = c.word;
        m->STRUCT_INTERP_WORD(2, 1) = c.word;
        set_option_switches(*m);
        EXPECT_EQ(m->EVAPORATION_ON(1), c.on) << c.word;
        EXPECT_EQ(m->ICE_CALC_ON(1), c.on) << c.word;
        // Only the word of water body 1 is set, so this also shows that a single water body with
        // ice is enough to raise the overall switch.
        EXPECT_EQ(m->ICE_CALC_ANY, c.on) << c.word;
        EXPECT_EQ(m->SNAPSHOT_ON(1), c.on) << c.word;
        EXPECT_EQ(m->HYDRO_PRINT_ON(1, 1), c.on) << c.word;
        // No word is assigned above under this switch's own name; it is expected to follow from
        // one of the others that were set.
        EXPECT_EQ(m->LIMITING_DLT_OUTPUT(1), c.on) << c.word;
        EXPECT_EQ(m->TIME_SERIES_ON, c.on) << c.word;
        EXPECT_EQ(m->BRANCH_INFLOW_INTERP(2), c.on) << c.word;
        // Branch 1 never receives the word, so its switch must stay false even when branch 2 is
        // on. A mix-up of the branch index would show here.
        EXPECT_FALSE(m->BRANCH_INFLOW_INTERP(1));
        EXPECT_EQ(m->STRUCT_INTERP(2, 1), c.on) << c.word;
    }
}

TEST(OptionSwitches, OffWordsAndChoiceWords) {
    // One model serves three calls in this test. Words are changed between the calls, so the
    // switches have to be recomputed from the words each time and may not merely be raised.
    auto m = small_model();
    m->WIND_OFF_WORD(1) = "     OFF";
    m->INFLOW_OFF_WORD(1) = "      ON";  // any word but "     OFF" leaves the inflow on
    m->HEAT_METHOD_WORD(1) = "    TERM";
    // Left-justified on purpose: the friction word must sit at the right edge too, so Manning
    // friction stays off below.
    m->FRICTION_WORD(1) = "MANN    ";
    m->TRANSPORT_SCHEME_WORD(1) = "ULTIMATE";
    m->PRINTER_WORD = "      IV";
    set_option_switches(*m);
    EXPECT_TRUE(m->WIND_OFF(1));
    EXPECT_FALSE(m->INFLOW_OFF(1));
    EXPECT_TRUE(m->HEAT_TERM_BY_TERM(1));
    EXPECT_FALSE(m->MANNING_ON(1));
    EXPECT_TRUE(m->ULTIMATE_ON(1));
    EXPECT_FALSE(m->UPWIND_ON(1));
    EXPECT_FALSE(m->PRINTER_II);
    EXPECT_FALSE(m->PRINTER_III);
    EXPECT_TRUE(m->PRINTER_IV);

    // Replacing ULTIMATE by UPWIND must raise one scheme switch and also clear the other, which
    // the previous call had set to true.
    m->TRANSPORT_SCHEME_WORD(1) = "  UPWIND";
    m->ICE_METHOD_WORD(1) = "  DETAIL";  // without ice the detailed balance selects nothing
    set_option_switches(*m);
    EXPECT_TRUE(m->UPWIND_ON(1));
    EXPECT_FALSE(m->ULTIMATE_ON(1));
    EXPECT_FALSE(m->ICE_DETAIL_ON(1));
    // The method word still holds "  DETAIL" from the step before, so turning on the ice
    // calculation is the one change that makes the detailed balance take effect.
    m->ICE_CALC_WORD(1) = "      ON";
    set_option_switches(*m);
    EXPECT_TRUE(m->ICE_DETAIL_ON(1));
}

// Each off switch of a water body follows its own word, "     OFF" exactly; the others stay on.
TEST(OptionSwitches, EachOffWordSwitchesOffItsOwnProcessOnly) {
    for (int which = 0; which < 4; ++which) {
        auto m = small_model();
        // The order of these pointers must match the numbers in the expectations below: 0 is wind,
        // 1 inflow, 2 outflow and 3 heat exchange.
        Array<Text<8>, 1>* words[] = {&m->WIND_OFF_WORD, &m->INFLOW_OFF_WORD, &m->OUTFLOW_OFF_WORD,
                                      &m->HEAT_EXCHANGE_WORD};
        // Giving the four words a definite value other than off first means that the one
        // overwritten next is the sole cause of a raised switch.
        for (Array<Text<8>, 1>* w : words) (*w)(1) = "      ON";
        (*words[which])(1) = "     OFF";
        set_option_switches(*m);
        // Comparing with zero turns the stored switch into a bool, so that both sides of the
        // expectation have the same type.
        EXPECT_EQ(m->WIND_OFF(1) != 0, which == 0) << which;
        EXPECT_EQ(m->INFLOW_OFF(1) != 0, which == 1) << which;
        EXPECT_EQ(m->OUTFLOW_OFF(1) != 0, which == 2) << which;
        EXPECT_EQ(m->HEAT_EXCHANGE_OFF(1) != 0, which == 3) << which;
    }
}

TEST(OptionSwitches, OnlyDownMakesAStructureAnEndStructure) {
    test::SmallCounts c;
    c.gates = 1;
    c.pipes = 1;
    c.pumps = 2;
    c.spillways = 1;
    c.tribs = 2;
    auto m = small_model(c);
    // Four ways to fill a position word are covered: the exact word, the word left-justified, a
    // blank field and a different word. Everything but the exact "    DOWN" leaves the structure
    // lateral.
    m->GATE_POSITION_WORD(1) = "    DOWN";
    m->PIPE_POSITION_WORD(1) = "DOWN    ";
    m->PUMP_POSITION_WORD(1) = "        ";
    m->PUMP_POSITION_WORD(2) = "    DOWN";
    m->SPILLWAY_POSITION_WORD(1) = " LATERAL";
    m->INFLOW_ITEM_PLACEMENT(1) = " DENSITY";
    m->INFLOW_ITEM_PLACEMENT(2) = " SPECIFY";
    set_option_switches(*m);
    EXPECT_FALSE(m->GATE_IS_LATERAL(1));
    EXPECT_TRUE(m->PIPE_IS_LATERAL(1));
    EXPECT_TRUE(m->PUMP_IS_LATERAL(1));
    EXPECT_FALSE(m->PUMP_IS_LATERAL(2));
    EXPECT_TRUE(m->SPILLWAY_IS_LATERAL(1));
    EXPECT_TRUE(m->INFLOW_PLACE_DENSITY(1));
    EXPECT_FALSE(m->INFLOW_PLACE_SPECIFY(1));
    EXPECT_TRUE(m->INFLOW_PLACE_SPECIFY(2));
    // Items from the third on get no placement word in this test, and they must end with neither
    // placement flag set.
    for (int i = 3; i <= m->INFLOW_ITEM_COUNT; ++i) {
        EXPECT_FALSE(m->INFLOW_PLACE_DENSITY(i));
        EXPECT_FALSE(m->INFLOW_PLACE_SPECIFY(i));
    }
}

// Every constituent word on, then the constituents switched off: each switch that needs them is
// false whatever its word says; the balances of water and energy still follow their words.
TEST(OptionSwitches, ConstituentsOffForcesTheirSwitchesFalse) {
    // The same words are used in both passes, so any difference in the results can come only from
    // the constituent switch.
    for (bool constituents : {true, false}) {
        auto m = small_model();
        Model& s = *m;
        s.CONSTITUENTS_ON = constituents;
        for (auto& w : s.CONST_ACTIVE_WORD) w = "      ON";
        for (auto& w : s.CONSTITUENT_WB_WORD) w = "      ON";
        for (auto& w : s.DERIVED_WB_WORD) w = "      ON";
        for (auto& w : s.EPIPHYTON_CALC_WORD) w = "      ON";
        for (auto& w : s.EPIPHYTON_PRINT_WORD) w = "      ON";
        s.MASS_BALANCE_WORD(1) = "      ON";
        s.VOLUME_BALANCE_WORD(1) = "      ON";
        s.ENERGY_BALANCE_WORD(1) = "      ON";
        s.FLUX_OUTPUT_WORD(1) = "   ASCII";
        s.WATER_TYPE_WORD(1) = "   FRESH";
        s.SEDIMENT_CALC_WORD(1) = "      ON";
        s.SEDIMENT_PRINT_WORD(1) = "      ON";
        s.LIMITING_FACTOR_WORD = "      ON";
        set_option_switches(s);
        const bool on = constituents;
        // Volume and energy balances are expected to be true in both passes, unlike the mass
        // balance, which follows the constituent switch.
        EXPECT_TRUE(s.VOLUME_BALANCE_ON(1));
        EXPECT_TRUE(s.ENERGY_BALANCE_ON(1));
        EXPECT_EQ(s.MASS_BALANCE_ON(1), on);
        EXPECT_EQ(s.FLUX_OUTPUT_ASCII(1), on);
        // False in both passes, since the word asks for ASCII; the sums and the general output
        // switch below must be on for that format alone.
        EXPECT_FALSE(s.FLUX_OUTPUT_BINARY(1));
        EXPECT_EQ(s.FLUX_SUMS_ON(1), on);
        EXPECT_EQ(s.FLUX_OUTPUT_ON(1), on);
        EXPECT_EQ(s.CONSTITUENT_PRINT_ON(3, 1), on);
        EXPECT_EQ(s.DERIVED_PRINT_ON(7, 1), on);
        EXPECT_EQ(s.DERIVED_CALC_ON, on);
        EXPECT_EQ(s.PH_CALC_ON(1), on);
        EXPECT_EQ(s.SEDIMENT_CALC_ON(1), on);
        EXPECT_EQ(s.SEDIMENT_PRINT_ON(1), on);
        EXPECT_EQ(s.EPIPHYTON_CALC_ON(1, 1), on);
        EXPECT_EQ(s.EPIPHYTON_PRINT_ON(1, 1), on);
        EXPECT_EQ(s.FRESH_WATER(1), on);
        // Stays false in both passes because the water type word is FRESH, whereas the fresh water
        // switch above depends on the constituents as well.
        EXPECT_FALSE(s.SALT_WATER(1));
        EXPECT_EQ(s.SUSPENDED_SOLIDS_ON, on);
        EXPECT_EQ(s.KINETIC_RATES_ON, on);
        EXPECT_EQ(s.DISSOLVED_OXYGEN_ON, on);
        EXPECT_EQ(s.ZOOPLANKTON_ON, on);
        EXPECT_EQ(s.ALGAL_LIMIT_OUTPUT(1), on);
        EXPECT_EQ(s.KINETICS_UPDATE_STEP, on);
    }
}

TEST(OptionSwitches, ConstituentConditions) {
    auto m = small_model();
    Model& s = *m;
    s.CONSTITUENTS_ON = true;
    s.WATER_TYPE_WORD(1) = "   FRESH";
    s.CONST_ACTIVE_WORD(1) = "     OFF";    // water type needs the dissolved solids computed
    s.SEDIMENT_PRINT_WORD(1) = "      ON";  // the sediment table needs dissolved oxygen
    // Phosphate is the only constituent switched on here. That is enough for kinetic rates, but it
    // provides neither the suspended solids nor the oxygen that the sediment table needs.
    s.CONST_ACTIVE_WORD(s.PO4_INDEX) = "      ON";
    // Any one derived constituent raises the general derived switch. Number 19 is the neighbour of
    // the one that brings in pH, so an index off by one would show.
    s.DERIVED_WB_WORD(19, 1) = "      ON";
    set_option_switches(s);
    EXPECT_FALSE(s.FRESH_WATER(1));
    EXPECT_FALSE(s.SALT_WATER(1));
    EXPECT_FALSE(s.SEDIMENT_PRINT_ON(1));
    EXPECT_FALSE(s.SUSPENDED_SOLIDS_ON);
    EXPECT_TRUE(s.KINETIC_RATES_ON);
    EXPECT_TRUE(s.DERIVED_CALC_ON);
    EXPECT_FALSE(s.PH_CALC_ON(1));  // only the twentieth derived constituent switches pH

    // Generic constituents and dissolved solids do not make kinetics.
    auto g = small_model();
    g->CONSTITUENTS_ON = true;
    g->CONST_ACTIVE_WORD(1) = "      ON";
    g->CONST_ACTIVE_WORD(2) = "      ON";
    set_option_switches(*g);
    EXPECT_FALSE(g->KINETIC_RATES_ON);
}

TEST(OptionSwitches, ExtinctionFileReplacesBothContributions) {
    auto m = small_model();
    m->EXTINCTION_WORD(1) = "      ON";
    // Both contributions start above zero so that the zeros expected below prove that the call
    // overwrote them. The values held before are gone from the model afterwards.
    m->ORGANIC_EXTINCTION(1) = 0.2;
    m->INORGANIC_EXTINCTION(1) = 0.1;
    set_option_switches(*m);
    EXPECT_TRUE(m->EXTINCTION_FROM_FILE(1));
    EXPECT_EQ(m->ORGANIC_EXTINCTION(1), 0.0);
    EXPECT_EQ(m->INORGANIC_EXTINCTION(1), 0.0);
}

TEST(OptionSwitches, LeapYearIsDivisibilityByFour) {
    // The year 1900 is 475 times 4 and therefore counts as a leap year here, although the
    // Gregorian calendar excepts it. 2003 leaves a remainder of 3.
    const std::pair<int, bool> years[] = {{1900, true}, {2003, false}, {2004, true}};
    for (auto [year, leap] : years) {
        auto m = small_model();
        m->YEAR = year;
        set_option_switches(*m);
        EXPECT_EQ(m->LEAP_YEAR, leap) << year;
    }
}

// A weir at segment 7 with top layer 3 and bottom layer 6 blocks layers 2..6; a weir in the last
// two segments or at segment 1 blocks nothing.
TEST(OptionSwitches, InternalWeirCells) {
    test::SmallCounts c;
    c.weirs = 3;
    auto m = small_model(c);
    // Each row holds segment, top layer and bottom layer. Blocking starts one layer above the
    // given top, so top 3 and bottom 6 give layers 2 to 6. The other two rows span layers 2 to 7,
    // so a missing segment check would block many cells.
    const int weirs[3][3] = {{7, 3, 6}, {11, 2, 7}, {1, 2, 7}};
    for (int j = 1; j <= 3; ++j) {
        m->INTERNAL_WEIR_SEGMENT(j) = weirs[j - 1][0];
        m->INTERNAL_WEIR_TOP_LAYER(j) = weirs[j - 1][1];
        m->INTERNAL_WEIR_BOT_LAYER(j) = weirs[j - 1][2];
    }
    reset_start_values(*m);
    set_option_switches(*m);
    // The whole grid is compared, so a cell blocked by mistake at segment 1 or 11 fails just as a
    // missing one at segment 7 does.
    for (int i = 1; i <= m->SEGMENT_COUNT; ++i)
        for (int k = 1; k <= m->LAYER_COUNT; ++k)
            EXPECT_EQ(m->INTERNAL_WEIR_CELL(k, i), i == 7 && k >= 2 && k <= 6) << k << "," << i;
}

TEST(OptionSwitches, IceSeasonFromTheStartDayOrTheRestoredDay) {
    // The season lies after day 300 or before day 40, with both limits excluded: 300.0 and 40.0
    // are outside, while 300.01 and 39.99 are inside.
    const std::pair<double, bool> days[] = {{300.0, false}, {300.01, true}, {40.0, false},
                                            {39.99, true},  {120.0, false}, {350.0, true}};
    for (auto [day, season] : days) {
        auto m = small_model();
        m->START_DAY = day;
        // Day 200 is outside the season. It goes into the day that must be ignored, so reading the
        // wrong one would fail for each row that expects true.
        m->JDAY = 200.0;
        set_option_switches(*m);
        EXPECT_EQ(m->ICE_SEASON_SWITCH, season) << day;
        m->RESTART_IN_ON = true;  // a restart looks at the restored day instead
        m->START_DAY = 200.0;
        m->JDAY = day;
        set_option_switches(*m);
        EXPECT_EQ(m->ICE_SEASON_SWITCH, season) << "restart " << day;
    }
}

// The classification of the upstream end of branch 2 (segments 12..16) for every kind of join,
// with branch 1 (segments 2..10) upstream of it and a downstream end that joins back or not.
struct EndCase {
    const char* kind;
    // Zero means no join, -1 an external head, a positive number the joined segment, and a number
    // below -1 a segment whose branch feeds this one through its outlets.
    int up_join;      // BRANCH_UP_JOIN_SEGMENT of branch 2
    int down_join_1;  // BRANCH_DOWN_JOIN_SEGMENT of branch 1
    int down_join_2;  // BRANCH_DOWN_JOIN_SEGMENT of branch 2
    // Expected flags for the upstream end. In every row exactly one of flow and head is true, and
    // the remaining flags refine that choice.
    bool flow, head, internal, external, mutual, from_branch, negative;
    int stored_up_join;  // BRANCH_UP_JOIN_SEGMENT of branch 2 afterwards
    int receiving_1;     // OUTFLOW_RECEIVING_BRANCH of branch 1
    bool dn_flow, dn_head, dn_internal, dn_external;
};

TEST(OptionSwitches, BranchEndClassification) {
    // In the mutual join, branch 2 names segment 10, the end of branch 1, and branch 1 names
    // segment 12, the start of branch 2, so the end becomes a flow boundary instead of an internal
    // head. In the negative join, -10 is stored back as 10 and branch 2 is recorded as the
    // receiver of branch 1. Segment 30 belongs to no branch, yet is still an internal head.
    const EndCase cases[] = {
        {"flow boundary", 0, 0, 0, true, false, false, false, false, false, false, 0, 0, true,
         false, false, false},
        {"internal head", 5, 0, 0, false, true, true, false, false, false, false, 5, 0, true, false,
         false, false},
        {"external head", -1, 0, -1, false, true, false, true, false, false, false, -1, 0, false,
         true, false, true},
        {"mutual join", 10, 12, 0, true, false, false, false, true, true, false, 10, 0, true, false,
         false, false},
        {"negative join", -10, 0, 3, true, false, false, false, false, true, true, 10, 2, false,
         true, true, false},
        {"join in no branch", 30, 0, 0, false, true, true, false, false, false, false, 30, 0, true,
         false, false, false},
    };
    for (const EndCase& c : cases) {
        // Branch 2 ends at segment 16, so 18 segments leave room for the boundary segment behind
        // it.
        auto m = small_model(test::SmallCounts{.segments = 18});
        test::set_branch(*m, 1, 2, 10);
        test::set_branch(*m, 2, 12, 16);
        test::one_water_body_of_all_branches(*m);
        m->BRANCH_UP_JOIN_SEGMENT(2) = c.up_join;
        m->BRANCH_DOWN_JOIN_SEGMENT(1) = c.down_join_1;
        m->BRANCH_DOWN_JOIN_SEGMENT(2) = c.down_join_2;
        reset_start_values(*m);
        set_option_switches(*m);
        const Model& s = *m;
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(s.BRANCH_UP_FLOW_BC(2), c.flow);
        EXPECT_EQ(s.BRANCH_UP_HEAD_BC(2), c.head);
        EXPECT_EQ(s.BRANCH_UP_INTERNAL_HEAD(2), c.internal);
        EXPECT_EQ(s.BRANCH_UP_EXTERNAL_HEAD(2), c.external);
        EXPECT_EQ(s.BRANCH_UP_MUTUAL_JOIN(2), c.mutual);
        EXPECT_EQ(s.BRANCH_UP_FROM_BRANCH(2), c.from_branch);
        EXPECT_EQ(s.BRANCH_UP_FED_BY_OUTLETS(2), c.negative);
        EXPECT_EQ(s.BRANCH_UP_JOIN_SEGMENT(2), c.stored_up_join);
        EXPECT_EQ(s.OUTFLOW_RECEIVING_BRANCH(1), c.receiving_1);
        EXPECT_EQ(s.OUTFLOW_RECEIVING_BRANCH(2), 0);
        EXPECT_EQ(s.BRANCH_DN_FLOW_BC(2), c.dn_flow);
        EXPECT_EQ(s.BRANCH_DN_HEAD_BC(2), c.dn_head);
        EXPECT_EQ(s.BRANCH_DN_INTERNAL_HEAD(2), c.dn_internal);
        EXPECT_EQ(s.BRANCH_DN_EXTERNAL_HEAD(2), c.dn_external);
        // The working copy must keep the join exactly as given, including the -1 of an external
        // head.
        EXPECT_EQ(s.BRANCH_DOWN_JOIN_WORK(2), c.down_join_2);
        // An external head at either end of branch 2 marks the whole water body; branch 1 has none
        // in any row.
        EXPECT_EQ(s.WB_EXTERNAL_HEAD_ANY(1), c.external || c.dn_external);
        // Branch 1 itself is a flow boundary upstream in every case.
        EXPECT_TRUE(s.BRANCH_UP_FLOW_BC(1));
        EXPECT_FALSE(s.BRANCH_UP_HEAD_BC(1));
    }
}

TEST(OptionSwitches, AnySlopeOtherThanZeroMakesTheWaterBodySloped) {
    // Negative zero compares equal to zero and counts as flat, while NaN compares unequal to
    // everything and so counts as sloped. Rewriting the comparison as a test for greater than zero
    // would change the NaN result.
    const double slopes[] = {0.0, -0.0, 0.001, std::numeric_limits<double>::quiet_NaN()};
    const bool zero[] = {true, true, false, false};
    for (int n = 0; n < 4; ++n) {
        auto m = small_model();
        test::set_branch(*m, 1, 2, 5);
        test::set_branch(*m, 2, 7, 10);
        test::one_water_body_of_all_branches(*m);
        // Only the second branch gets a slope, so the result must take in every branch of the
        // water body and not just its first.
        m->BRANCH_SLOPE(2) = slopes[n];
        reset_start_values(*m);
        set_option_switches(*m);
        EXPECT_EQ(m->WB_ZERO_SLOPE(1), zero[n]) << slopes[n];
    }
}

}  // namespace
}  // namespace kx
