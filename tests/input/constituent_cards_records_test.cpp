// How many records the constituent, kinetic and file-name cards take (epiphyton slots, empty
// group cards, continuation records of ten water bodies, no tributaries), how their fields read
// (implied decimals, words as they stand), and bad input inside them: fields that do not convert
// and a file that ends inside a card.
#include <gtest/gtest.h>

#include <string>

#include "common/io_error.hpp"
#include "input/control_test_support.hpp"

namespace kx::test {
namespace {

// Put in place of records the reader must step over. Eight-column fields such as "xxxxxxxx" cannot
// convert to a number, so a numeric card that did parse this record would throw an IoError instead
// of quietly giving zeros.
constexpr const char* kJunk = "LABEL   xxxxxxxx1.2.3.4yyyyyyyy,,,,zzzzzzzzqqqqqqqqwwwwwwwweeeeeeee";

TEST(ConstituentCardRecords,
     without_epiphyton_groups_the_slot_cards_hold_one_record_and_the_group_cards_one_ignored) {
    Deck deck;  // no epiphyton group
    // One slot is filled although the group count is left as it is: the slot cards still carry
    // slot 1, so its word, initial value and respiration ratio must come back, while the cards
    // kept per group must not be parsed.
    deck.epiphyton = {EpiphytonGroup{}};
    deck.epiphyton[0].calc = ON;
    deck.epiphyton[0].initial = 7.5;
    deck.epiphyton[0].resp_o2 = 1.25;
    ControlFile file = deck.control_file();
    for (const char* card :
         {"epiphyton rates", "epiphyton light and crowding", "epiphyton temperature rates",
          "epiphyton composition", "algal rates", "algal composition", "generic constituent rates",
          "CBOD composition", "algal oxygen", "algal extinction", "suspended-solids settling"})
        file.at(file.data_record(card)) = kJunk;  // never read
    // One list per slot: slot 1 only.
    EXPECT_EQ(file.data_record("epiphyton output words") -
                  file.data_record("epiphyton computation words"),
              3);
    // The distance between the first data records of two neighbouring cards is the data records of
    // the first card plus two records ahead of the next card's data, so 3 means a single data
    // record.
    EXPECT_EQ(file.data_record("oxygen limits") - file.data_record("epiphyton oxygen"), 3);
    ControlDeckReader r(file);
    ASSERT_NO_THROW(r.read_all());
    EXPECT_EQ(r.m.EPIPHYTON_CALC_WORD(1, 1), ON);
    EXPECT_EQ(r.m.INITIAL_EPIPHYTON(1, 1), 7.5);
    EXPECT_EQ(r.m.EPI_RESP_O2_RATIO(1), 1.25);
    EXPECT_EQ(r.m.EPI_GROWTH_RATE(1), 0.0);  // the ignored record of the rates card
    // Values from later cards show that the reader stayed in step: one record too many or too few
    // taken by an empty group card would shift everything behind it.
    EXPECT_EQ(r.m.ANOXIC_DO_LIMIT, deck.anoxic_do_limit);
    EXPECT_EQ(r.m.SPARE_FILE_NAME.trimmed(), deck.file_name("last file name"));
}

TEST(ConstituentCardRecords, three_epiphyton_groups_take_three_lists_and_three_records_each) {
    Deck deck;
    deck.epiphyton_group_count = 3;
    // The values differ per group so that swapped or repeated records show up: the initial values
    // are 0, 0.5 and -1, and only the second group has its print word ON.
    for (int g = 0; g < 3; ++g) {
        EpiphytonGroup e;
        e.print = g == 1 ? ON : OFF;
        e.initial = g == 2 ? -1.0 : 0.5 * g;
        e.growth = 1.0 + g;
        e.growth_o2 = 2.0 + g;
        deck.epiphyton.push_back(e);
    }
    const ControlFile file = deck.control_file();
    EXPECT_EQ(file.data_record("epiphyton output words") -
                  file.data_record("epiphyton computation words"),
              5);
    // Three groups give 3 data records + 2 = 5 here, the same distance as for the word lists
    // above, though this card holds one record per group and not one list.
    EXPECT_EQ(
        file.data_record("epiphyton light and crowding") - file.data_record("epiphyton rates"), 5);
    ControlDeckReader r(file);
    ASSERT_NO_THROW(r.read_all());
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(r.m.EPIPHYTON_PRINT_WORD(1, g), g == 2 ? ON : OFF);
        EXPECT_EQ(r.m.INITIAL_EPIPHYTON(1, g), g == 3 ? -1.0 : 0.5 * (g - 1));
        EXPECT_EQ(r.m.EPI_GROWTH_RATE(g), 1.0 + (g - 1));
        EXPECT_EQ(r.m.EPI_GROWTH_O2_RATIO(g), 2.0 + (g - 1));
    }
}

// Ten water bodies, one single-segment branch each: the word lists spill onto a second record,
// which for the derived constituents starts at column 1 and for the fluxes at column 9.
TEST(ConstituentCardRecords,
     ten_water_bodies_continue_the_derived_card_from_column_1_and_the_flux_card_from_column_9) {
    // Nine is the largest count that fits one record, since a label of 8 columns and nine words of
    // 8 fill 80 columns; the tenth word is the first to need a continuation.
    for (int n : {9, 10}) {
        SCOPED_TRACE(n);
        Deck deck;
        deck.water_bodies.resize(static_cast<std::size_t>(n));
        deck.branches.resize(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            Branch& b = deck.branches[static_cast<std::size_t>(j)];
            // Single-segment branches at 2, 5, 8 and so on, up to 29 for the tenth, leave two
            // segments free between neighbours.
            b.up_segment = b.down_segment = 3 * j + 2;
            WaterBody& w = deck.water_bodies[static_cast<std::size_t>(j)];
            w.first_branch = w.last_branch = w.downstream_branch = j + 1;
            w.derived_print[19] = j % 2 ? ON : OFF;  // pH
            // The two word cards alternate with different periods, so words taken from the wrong
            // card or water body do not match. For the tenth water body (j = 9) the derived word
            // is ON and the flux word OFF. Index 78 here is flux 79 in the model, which counts
            // from 1.
            w.flux_print[78] = j % 3 ? ON : OFF;
            w.wq.sediment_decay = 0.125 * j;
        }
        deck.constituent("DO").initial_per_wb.assign(static_cast<std::size_t>(n), 0.0);
        // Only the last water body gets a value other than zero, so the check of INITIAL_CONC
        // below fails if the end of the list is lost.
        deck.constituent("DO").initial_per_wb.back() = 9.5;
        const ControlFile file = deck.control_file();
        // With 23 derived constituents the distance is 23 x 1 + 2 = 25 for nine water bodies and
        // 23 x 2 + 2 = 48 for ten.
        const int per_list = n == 9 ? 1 : 2;
        EXPECT_EQ(
            file.data_record("kinetic-flux words") - file.data_record("derived-constituent words"),
            23 * per_list + 2);
        // At two records per list, data record 40 is the second record of constituent 20, the one
        // set through derived_print[19]. Record numbers count from 1, hence the - 1 for the vector
        // index.
        if (n == 10) {
            // The tenth word of a derived constituent: columns 1-8 of its second record.
            EXPECT_EQ(file.records()[static_cast<std::size_t>(
                                         file.data_record("derived-constituent words", 40) - 1)]
                          .substr(0, 8),
                      ON);
        }
        ControlDeckReader r(file);
        ASSERT_NO_THROW(r.read_all());
        for (int j = 1; j <= n; ++j) {
            EXPECT_EQ(r.m.DERIVED_WB_WORD(20, j), (j - 1) % 2 ? ON : OFF) << j;
            EXPECT_EQ(r.m.FLUX_WB_WORD(79, j), (j - 1) % 3 ? ON : OFF) << j;
            EXPECT_EQ(r.m.SEDIMENT_DECAY_RATE(j), 0.125 * (j - 1)) << j;
        }
        EXPECT_EQ(r.m.DERIVED_SHORT_NAME(23), "CO3");
        EXPECT_EQ(r.m.INITIAL_CONC(r.m.DO_INDEX, n), 9.5);
        EXPECT_EQ(r.m.SNAPSHOT_FILE(n).trimmed(),
                  deck.file_name("snapshot file names", static_cast<std::size_t>(n - 1)));
    }
}

TEST(ConstituentCardRecords, without_tributaries_each_tributary_card_still_takes_its_records) {
    Deck deck;  // no tributary
    ControlFile file = deck.control_file();
    // One record per constituent holding only its label, and one name record read over.
    EXPECT_EQ(file.data_record("distributed-tributary constituent words") -
                  file.data_record("tributary constituent words"),
              deck.constituent_count() + 2);
    for (const char* card : {"tributary inflow file names", "tributary temperature file names",
                             "tributary concentration file names"}) {
        // The deck writes these name records blank. Junk then replaces them, and the
        // distributed-tributary name checked at the end is right only if each card used up exactly
        // its one record.
        EXPECT_EQ(file.at(file.data_record(card)).find_first_not_of(' '), std::string::npos);
        file.at(file.data_record(card)) = kJunk;
    }
    ControlDeckReader r(file);
    ASSERT_NO_THROW(r.read_all());
    EXPECT_EQ(r.m.DIST_TRIB_FLOW_FILE(1).trimmed(), "qdt_br1.npt");
}

TEST(ConstituentCardRecords, reaeration_coefficients_have_two_implied_decimals) {
    struct Case {
        const char* field;
        double value;
    };
    // Without a decimal point the last two digits are the decimals, so 150 reads as 1.50 and -5 as
    // -0.05. A written point overrides this, so "250." stays 250, and a blank field reads as 0.
    for (const Case c : {Case{"     150", 1.5}, Case{"    1.50", 1.5}, Case{"    250.", 250.0},
                         Case{"        ", 0.0}, Case{"      -5", -0.05}}) {
        SCOPED_TRACE(c.field);
        ControlFile file = Deck().control_file();
        file.set_field(file.data_record("reaeration"), 3, c.field);
        file.set_field(file.data_record("reaeration"), 6, c.field);
        ControlDeckReader r(file);
        r.read_all();
        EXPECT_EQ(r.m.REAERATION_COEF_1(1), c.value);
        EXPECT_EQ(r.m.REAERATION_COEF_4(1), c.value);
    }
}

TEST(ConstituentCardRecords, names_and_words_are_kept_as_they_stand) {
    Deck deck;
    deck.constituent("TDS").name = "AGE";         // columns 1-3: the name the head files skip
    deck.constituent("PO4").name = "     AGE";    // columns 6-8: another name
    deck.constituent("NH4").active = "ON      ";  // left-justified: a different word
    deck.constituent("DO").active = ON;
    ControlDeckReader r(deck);
    r.read_all();
    // The name comes back padded with blanks to eight characters, and the comparison covers the
    // blanks too.
    EXPECT_EQ(r.m.CONSTITUENT_SHORT_NAME(1), "AGE     ");
    EXPECT_EQ(r.m.CONSTITUENT_SHORT_NAME(r.m.PO4_INDEX), "     AGE");
    EXPECT_EQ(r.m.CONST_ACTIVE_WORD(r.m.NH4_INDEX), "ON      ");
    // Words compare over their full width, position included. Trimming them on reading would make
    // this one equal to ON and switch the constituent on.
    EXPECT_FALSE(r.m.CONST_ACTIVE_WORD(r.m.NH4_INDEX) == ON);
    EXPECT_EQ(r.m.CONST_ACTIVE_WORD(r.m.DO_INDEX), ON);
}

TEST(ConstituentCardErrors, a_field_that_does_not_convert_names_the_card_record_and_columns) {
    struct Case {
        const char* card;
        int field;
        const char* text;
        int first_column;
    };
    Deck deck;
    // One group is needed for the algal composition case: with none, the card's record is skipped
    // unparsed and the bad field would raise no error.
    deck.algal_group_count = 1;
    // Field n starts at column 8n + 1, behind the label in columns 1-8, so field 7 gives column 57
    // and field 2 column 17. The texts fail in different ways: a decimal point in an integer
    // field, a trailing letter, an exponent without digits and a lone letter.
    const Case cases[] = {
        {"algal composition", 7, "     1.5", 57},  // the integer field of the card
        {"initial concentrations", 1, "   1.0x ", 9},
        {"sediment oxygen demand", 7, "    0.5e", 57},
        {"reaeration", 2, "       A", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // A fresh file per case keeps the bad field of one case from stopping the next one early.
        ControlFile file = deck.control_file();
        const int rec = file.data_record(c.card);
        file.set_field(rec, c.field, c.text);
        ControlDeckReader r(file);
        try {
            r.read_all();
            ADD_FAILURE() << "the field was read";
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::Conversion);
            EXPECT_EQ(e.unit(), 10);
            EXPECT_EQ(e.record(), rec);
            EXPECT_EQ(e.first_column(), c.first_column);
            const std::string what = e.what();
            EXPECT_NE(what.find(c.card), std::string::npos) << what;
            EXPECT_NE(what.find("kx_con.npt"), std::string::npos) << what;
        }
    }
}

TEST(ConstituentCardErrors,
     the_file_ending_inside_these_cards_is_an_end_of_file_at_the_next_record) {
    Deck deck;
    deck.water_bodies.resize(2);
    deck.water_bodies[1].first_branch = deck.water_bodies[1].last_branch =
        deck.water_bodies[1].downstream_branch = 2;
    deck.branches.resize(2);
    deck.branches[1].up_segment = 9;
    deck.branches[1].down_segment = 12;
    struct Case {
        const char* card;
        int keep;  // data records of the card kept
    };
    // The cuts fall between the lists of a card, between the records of two water bodies, and,
    // where nothing is kept, directly before a card's first data record.
    for (const Case c :
         {Case{"kinetic-flux words", 40}, Case{"sediment", 1}, Case{"epiphyton oxygen", 0},
          Case{"meteorology file names", 1}, Case{"last file name", 0}}) {
        SCOPED_TRACE(c.card);
        ControlFile file = deck.control_file();
        // The first data record minus one is the last record ahead of the data; adding the records
        // kept gives the last record of the cut file. The error must then name the record after
        // it, the first one that cannot be read.
        const int last = file.data_record(c.card, 1) - 1 + c.keep;
        file.truncate(last);
        ControlDeckReader r(file);
        try {
            r.read_all();
            ADD_FAILURE() << "the cut file was read";
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
            EXPECT_EQ(e.record(), last + 1);
            const std::string what = e.what();
            EXPECT_NE(what.find("end of file"), std::string::npos) << what;
            EXPECT_NE(what.find(c.card), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace kx::test
