// Unknown option words: every word field of the cards knows its words, and a word that is none
// of them (a blank is no word) is kept as read and reported once per card field, naming the
// file, card, record, field, word and what it is taken as.
#include "input/option_fields.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/io_error.hpp"
#include "input/control_test_support.hpp"

namespace kx::test {
namespace {

TEST(OptionFields, every_word_field_of_the_cards_has_its_words_and_every_entry_is_a_card_field) {
    // The fields of 8 characters that are names, not options.
    const std::set<std::string> names = {"CONSTITUENT_SHORT_NAME", "DERIVED_SHORT_NAME"};
    std::set<std::string> card_fields;
    for (auto cards : {time_and_branch_cards(), structure_cards(), output_control_cards(), constituent_cards(),
                       file_name_cards()}) {
        for (const CardSpec& card : cards) {
            for (const CardField& f : card.fields) {
                card_fields.insert(f.name);
                if (!f.target.is_word() || names.count(f.name)) continue;
                EXPECT_NE(find_option_field(f.name), nullptr) << card.name << ", " << f.name;
            }
        }
    }
    for (const OptionField& o : option_fields()) {
        SCOPED_TRACE(std::string(o.field));
        EXPECT_TRUE(card_fields.count(std::string(o.field)));
        for (std::string_view w : o.words) {
            EXPECT_EQ(w.size(), 8u) << w;
            EXPECT_NE(w.back(), ' ') << w;  // right-justified
        }
        // A word taken as is one of the field's words.
        if (o.taken_as.front() == '"') {
            const std::string_view w = o.taken_as.substr(1, 8);
            EXPECT_NE(std::find(o.words.begin(), o.words.end(), w), o.words.end()) << o.taken_as;
        }
    }
}

struct WordCase {
    const char* card;
    int record;         // data record of the card (1: the first after its two headers)
    int field;          // 8-column field from column 9
    const char* word;   // as typed
    const char* field_name;  // with its index
    const char* taken_as;    // the start of what it is taken as
};

TEST(OptionFields, an_unknown_word_is_kept_as_read_and_reported_with_its_place_and_what_it_is_taken_as) {
    const WordCase cases[] = {
        {"time-step limit card", 1, 2, "ON      ", "CELERITY_LIMIT_WORD(1)", "\"     OFF\""},
        {"initial-condition card", 1, 3, "   FRESS", "WATER_TYPE_WORD(1)", "neither \"   FRESH\""},
        {"flows-off card", 1, 1, "     off", "WIND_OFF_WORD(1)", "\"      ON\""},
        {"heat-exchange card", 1, 1, "   TERM ", "HEAT_METHOD_WORD(1)", "\"      ET\""},
        {"ice card", 1, 2, "  DETAL ", "ICE_METHOD_WORD(1)", "\"     OFF\""},
        {"transport card", 1, 1, "  UPWIN ", "TRANSPORT_SCHEME_WORD(1)", "\"QUICKEST\""},
        {"hydraulic-coefficient card", 1, 7, "    MANX", "FRICTION_WORD(1)", "\"    CHEZ\""},
        {"vertical eddy-viscosity card", 1, 1, "    NIKU", "EDDY_VISCOSITY_WORD(1)", "\"      W2\""},
        {"vertical eddy-viscosity card", 1, 2, "     imp", "VERT_IMPLICIT_WORD(1)", "\"     EXP\""},
        {"distributed-tributary card", 1, 1, "      NO", "DIST_TRIB_WORD(1)", "\"     OFF\""},
        {"printer card", 1, 1, "       V", "PRINTER_WORD", "none of"},
        {"hydrodynamic print words", 3, 1, "ON      ", "HYDRO_PRINT_WORD(3,1)", "\"     OFF\""},
        {"kinetic-flux control", 1, 1, "      ON", "FLUX_OUTPUT_WORD(1)", "\"     OFF\" (no kinetic-flux file)"},
        {"time-series control", 1, 1, "ON      ", "TIME_SERIES_WORD", "\"     OFF\""},
        {"restart control", 1, 3, "     YES", "RESTART_IN_WORD", "\"     OFF\""},
        {"constituent control", 1, 1, "      0N", "CONSTITUENTS_WORD", "\"     OFF\""},
        {"constituent names", 2, 1, "ON      ", "CONST_ACTIVE_WORD(2)", "\"     OFF\""},
        {"derived-constituent words", 1, 1, "     0FF", "DERIVED_WB_WORD(1,1)", "\"     OFF\""},
        {"light extinction", 1, 5, "     FIL", "EXTINCTION_WORD(1)", "\"     OFF\""},
        {"sediment", 1, 2, "      0N", "SEDIMENT_PRINT_WORD(1)", "\"     OFF\""},
        {"reaeration", 1, 1, "   OCEAN", "REAERATION_TYPE_WORD(1)", "none of"},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(std::string(c.card) + ", " + c.field_name);
        ControlFile file = Deck().control_file();
        const int record = file.data_record(c.card, c.record);
        file.set_field(record, c.field, c.word);
        ControlDeckReader r(file);
        ASSERT_NO_THROW(r.read_all());
        ASSERT_EQ(r.m.INPUT_WARNINGS.size(), 1u);
        const std::string& w = r.m.INPUT_WARNINGS[0];
        const std::string place = "Unknown option word \"" + std::string(c.word) +
                                  "\" in file \"kx_con.npt\", card \"" + c.card + "\", record " +
                                  std::to_string(record) + ", field \"" + c.field_name + "\": ";
        EXPECT_EQ(w.substr(0, place.size()), place) << w;
        EXPECT_NE(w.find(std::string("; taken as ") + c.taken_as), std::string::npos) << w;
    }
}

TEST(OptionFields, blanks_and_known_words_are_silent_and_a_field_is_reported_once) {
    // The default deck: every word known, the structure words of branches without structures
    // and the empty lists blank.
    {
        ControlDeckReader r{Deck()};
        r.read_all();
        EXPECT_TRUE(r.m.INPUT_WARNINGS.empty()) << r.m.INPUT_WARNINGS.front();
    }
    // A blank word field is no word.
    {
        ControlFile file = Deck().control_file();
        file.set_field(file.data_record("transport card"), 1, "        ");
        ControlDeckReader r(file);
        r.read_all();
        EXPECT_TRUE(r.m.INPUT_WARNINGS.empty());
    }
    // Two unknown words in one card field, and one in another field of the same card: one
    // warning per field, the first word of each.
    {
        ControlFile file = Deck().control_file();
        file.set_field(file.data_record("hydrodynamic print words", 2), 1, "ON      ");
        file.set_field(file.data_record("hydrodynamic print words", 5), 1, "     0FF");
        file.set_field(file.data_record("calculation-option card"), 1, "ON      ");
        file.set_field(file.data_record("calculation-option card"), 6, "  0N    ");
        ControlDeckReader r(file);
        r.read_all();
        ASSERT_EQ(r.m.INPUT_WARNINGS.size(), 3u);
        EXPECT_NE(r.m.INPUT_WARNINGS[0].find("\"VOLUME_BALANCE_WORD(1)\""), std::string::npos);
        EXPECT_NE(r.m.INPUT_WARNINGS[1].find("\"PRECIPITATION_WORD(1)\""), std::string::npos);
        EXPECT_NE(r.m.INPUT_WARNINGS[2].find("\"HYDRO_PRINT_WORD(2,1)\""), std::string::npos);
        EXPECT_NE(r.m.INPUT_WARNINGS[2].find("\"ON      \""), std::string::npos);
        // The words stay as read: the switches take them as they always did.
        EXPECT_EQ(r.m.HYDRO_PRINT_WORD(2, 1), "ON      ");
        EXPECT_EQ(r.m.HYDRO_PRINT_WORD(5, 1), "     0FF");
    }
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

TEST(MisplacedRecord, one_record_too_many_in_a_card_names_the_card_read_what_it_found_and_the_card_before) {
    // A data record twice: the next card reads its second heading record as data. The first
    // card of the file has a card before the one that is read, too.
    const struct {
        const char* doubled;
        const char* read;
    } cases[] = {{"branch card", "water-body card"}, {"time control", "time-step control"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.doubled);
        ControlFile file = Deck().control_file();
        const int extra = file.data_record(k.doubled);
        std::vector<std::string> records = file.records();
        records.insert(records.begin() + extra, records[static_cast<std::size_t>(extra - 1)]);
        ControlFile edited;
        for (const std::string& r : records) edited.raw(r);
        ControlDeckReader r(edited);
        try {
            r.read_all();
            ADD_FAILURE() << "the misplaced record was read";
        } catch (const IoError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(std::string("reading the ") + k.read + ", which found \""), std::string::npos)
                << what;
            EXPECT_NE(what.find(std::string("the \"") + k.doubled + "\" before it may hold a record too many"),
                      std::string::npos)
                << what;
        }
    }
}

}  // namespace
}  // namespace kx::test
