// The control-file reference (docs/control-file.md) against the card tables that read the file:
// every card in file order with a section of its own, and every field of a card in that card's
// table, so that a card or a field added, renamed or moved in the code shows here.
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "input/control_cards.hpp"
#include "input/option_fields.hpp"

namespace kx::test {
namespace {

std::string reference_text() {
    std::ifstream in(std::string(KX_SOURCE_DIR) + "/docs/control-file.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<const CardSpec*> every_card() {
    std::vector<const CardSpec*> cards;
    for (std::span<const CardSpec> phase : {time_and_branch_cards(), structure_cards(), output_control_cards(),
                                            constituent_cards(), file_name_cards()})
        for (const CardSpec& card : phase) cards.push_back(&card);
    return cards;
}

// The sections of the reference: the text of each "### " heading of a card, with the text that
// follows it up to the next heading.
struct Section {
    std::string heading;
    std::string body;
};

std::vector<Section> card_sections(const std::string& text) {
    std::vector<Section> sections;
    std::size_t at = text.find("\n### ");
    while (at != std::string::npos) {
        const std::size_t line_end = text.find('\n', at + 1);
        const std::size_t next = text.find("\n### ", at + 1);
        sections.push_back({text.substr(at + 5, line_end - at - 5),
                            text.substr(line_end, next == std::string::npos ? std::string::npos : next - line_end)});
        at = next;
    }
    return sections;
}

TEST(ControlFileReference, describes_every_card_of_the_tables_in_file_order_with_every_field_in_its_table) {
    const std::string text = reference_text();
    ASSERT_FALSE(text.empty()) << "docs/control-file.md is missing";
    const std::vector<const CardSpec*> cards = every_card();
    const std::vector<Section> sections = card_sections(text);
    ASSERT_EQ(sections.size(), cards.size()) << "one section per card of the control file";
    for (std::size_t n = 0; n < cards.size(); ++n) {
        const CardSpec& card = *cards[n];
        const Section& section = sections[n];
        SCOPED_TRACE(card.name);
        // "### 7. "branch card"": the card's place in the file and its name as messages give it.
        EXPECT_EQ(section.heading, std::to_string(n + 1) + ". \"" + card.name + "\"");
        // A card read with implied decimals says so, and only such a card.
        for (const char* decimals : {"F8.3", "F8.2"}) {
            const bool read_so = std::string(card.layout).find(decimals) != std::string::npos;
            const bool said_so = section.body.find(std::string("implied decimals (") + decimals + ")") != std::string::npos;
            EXPECT_EQ(said_so, read_so) << decimals;
        }
        for (const CardField& field : card.fields) {
            EXPECT_NE(section.body.find("\n| `" + std::string(field.name) + "` |"), std::string::npos)
                << "field " << field.name << " has no row in its card's table";
        }
    }
}

// The row of an option field ends with the field's words, in the order of the field's table, and
// what another word or a blank is taken as: the word named first in the table's "taken as", or
// "none of them" where the table names no word of the field. A word added to or removed from a
// field, or a changed default, shows here.
TEST(ControlFileReference, lists_the_words_of_every_option_field_and_what_another_word_is_taken_as) {
    const std::string text = reference_text();
    for (const OptionField& field : option_fields()) {
        SCOPED_TRACE(std::string(field.field));
        const std::size_t at = text.find("\n| `" + std::string(field.field) + "` |");
        ASSERT_NE(at, std::string::npos);
        const std::string row = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        std::string words = "Words: ";
        for (std::size_t i = 0; i < field.words.size(); ++i)
            words += (i > 0 ? ", \"" : "\"") + std::string(field.words[i]) + "\"";
        const std::string_view taken = field.taken_as;
        const std::string as = taken.front() == '"' ? std::string(taken.substr(0, 10)) : std::string("none of them");
        EXPECT_NE(row.find(words + "; another word or a blank: as " + as), std::string::npos) << row;
    }
    // Only the rows of option fields carry such a list.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `", 0) != 0 || line.find("; another word or a blank: as ") == std::string::npos) continue;
        const std::string name = line.substr(3, line.find('`', 3) - 3);
        EXPECT_NE(find_option_field(name), nullptr) << name;
    }
}

TEST(ControlFileReference, names_the_dimension_records_of_the_head) {
    const std::string text = reference_text();
    for (const char* name : {"WB_COUNT", "BRANCH_COUNT", "SEGMENT_COUNT", "LAYER_COUNT", "TRIB_COUNT",
                             "MAX_STRUCT_PER_BRANCH", "INTERNAL_WEIR_COUNT", "WITHDRAWAL_COUNT", "GATE_COUNT",
                             "SPILLWAY_COUNT", "PIPE_COUNT", "PUMP_COUNT", "GENERIC_COUNT", "SOLIDS_GROUP_COUNT",
                             "ALGAL_GROUP_COUNT", "EPIPHYTON_GROUP_COUNT", "BOD_GROUP_COUNT", "MAX_DATE_ENTRIES"})
        EXPECT_NE(text.find("| `" + std::string(name) + "` |"), std::string::npos) << name;
}

}  // namespace
}  // namespace kx::test
