// The option fields of the control file: for every card field that holds an option word, the
// words the field knows and what any other word is taken as. The card reader checks every word
// it reads against its field once, at set-up: a word that is none of the field's words (a blank
// field holds no word) is kept as read, so the switches take it exactly as before, and the first
// such word of each card field becomes a warning for "kx.wrn".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"

namespace kx {

struct OptionField {
    std::string_view field;               // the state item of the card field
    std::vector<std::string_view> words;  // the words of the field, 8 characters each
    std::string_view taken_as;            // what any other word is taken as
};

// Every option field of every card, in file order.
std::span<const OptionField> option_fields();

// The option field of a card field, or null when the field holds no option word (a number, a
// file name or a constituent name).
const OptionField* find_option_field(std::string_view field);

// True when `word` is blank or one of the field's words.
bool is_known_word(const OptionField& field, const Text<8>& word);

// The warning of an unknown word: where it stands, the word, the field's words and what it is
// taken as.
std::string unknown_word_warning(const OptionField& field, const Text<8>& word, std::string_view file,
                                 std::string_view card, long record, std::string_view field_with_index);

}  // namespace kx
