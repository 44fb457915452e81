// The reading of a card table: one read per card (per group for GroupLists) through the record
// reader, then the checks of the values just read.
#include "input/card_table.hpp"

#include <charconv>
#include <cstdint>
#include <cmath>

#include "common/io_error.hpp"
#include "input/option_fields.hpp"

namespace kx {

namespace {

// Joins several lambdas into one visitor for std::visit by inheriting the call operator of each.
// In the visits below a lambda for an exact member type wins over the generic auto one, so the
// auto lambda catches just the alternatives its function does not handle.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduction guide: Overloaded{...} takes the lambda types from its arguments, since the type of a
// lambda cannot be written out.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

template <typename T>
ReadItem one(T& x) {
    return detail::make_read_item(x);
}

// Writes a refused value much as it would stand in the file: a whole number below 1e15 in size
// goes through long long and loses its decimals (12.0 gives "12"), anything else takes the
// shortest form that reads back the same (0.25 gives "0.25"). The isfinite test comes first
// because converting an infinity or NaN to an integer is undefined.
std::string number_text(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        return std::to_string(static_cast<long long>(v));
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// The 1-based record, counted from the record `base` before the values, that holds value j of a
// list of 9 values per record.
long list_record(long base, int j) { return base + (j + 8) / 9; }

}  // namespace

// Resolves the count when the card is read, not when the table is built, so it sees values stored
// by earlier cards. Each constructor sets one source: a state scalar replaces the fixed number,
// and a per-group array is indexed with the 1-based group.
int CardCount::value(const Model& m, int group) const {
    int n = fixed_;
    if (scalar_) n = m.*scalar_;
    if (per_group_) n = (m.*per_group_)(group);
    return n > 0 ? n : 0;
}

// A field whose type does not suit the shape of its card is a mistake in a table, not in the
// input, hence logic_error; read_cards catches IoError only and lets it through.
ReadItem CardTarget::scalar(Model& m) const {
    return std::visit(Overloaded{
                          [&](int Model::*p) { return one(m.*p); },
                          [&](double Model::*p) { return one(m.*p); },
                          [&](Text<8> Model::*p) { return one(m.*p); },
                          [&](Text<72> Model::*p) { return one(m.*p); },
                          [](auto) -> ReadItem { throw std::logic_error("card field is not a scalar"); },
                      },
                      member_);
}

ReadItem CardTarget::element(Model& m, int i) const {
    return std::visit(Overloaded{
                          [&](Array<int, 1> Model::*p) { return one((m.*p)(i)); },
                          [&](Array<double, 1> Model::*p) { return one((m.*p)(i)); },
                          [&](Array<Text<8>, 1> Model::*p) { return one((m.*p)(i)); },
                          [&](Array<Text<72>, 1> Model::*p) { return one((m.*p)(i)); },
                          [](auto) -> ReadItem { throw std::logic_error("card field is not a 1-D array"); },
                      },
                      member_);
}

// A 1-D array ignores the group. For a 2-D array the group fixes one index and the list runs along
// the other: with group 2 and n 3, a group-first array fills (2,1), (2,2), (2,3), any other (1,2),
// (2,2), (3,2). Arrays of 72-character text have no case here and end in the logic_error.
ReadItem CardTarget::run(Model& m, int group, int n) const {
    auto run2 = [&](auto& a) {
        return group_first_ ? detail::make_read_item(row(a, group, 1, n))
                            : detail::make_read_item(column(a, group, 1, n));
    };
    return std::visit(Overloaded{
                          [&](Array<int, 1> Model::*p) { return detail::make_read_item(section(m.*p, 1, n)); },
                          [&](Array<double, 1> Model::*p) { return detail::make_read_item(section(m.*p, 1, n)); },
                          [&](Array<Text<8>, 1> Model::*p) { return detail::make_read_item(section(m.*p, 1, n)); },
                          [&](Array<int, 2> Model::*p) { return run2(m.*p); },
                          [&](Array<double, 2> Model::*p) { return run2(m.*p); },
                          [&](Array<Text<8>, 2> Model::*p) { return run2(m.*p); },
                          [](auto) -> ReadItem { throw std::logic_error("card field is not an array"); },
                      },
                      member_);
}

const Text<72>* CardTarget::name(const Model& m, int i) const {
    if (const auto* p = std::get_if<Text<72> Model::*>(&member_)) return &(m.**p);
    if (const auto* p = std::get_if<Array<Text<72>, 1> Model::*>(&member_)) return &(m.**p)(i);
    return nullptr;
}

const Text<8>* CardTarget::word(const Model& m, int i, int group) const {
    if (const auto* p = std::get_if<Text<8> Model::*>(&member_)) return &(m.**p);
    if (const auto* p = std::get_if<Array<Text<8>, 1> Model::*>(&member_)) return &(m.**p)(i);
    if (const auto* p = std::get_if<Array<Text<8>, 2> Model::*>(&member_))
        return group_first_ ? &(m.**p)(group, i) : &(m.**p)(i, group);
    return nullptr;
}

bool CardTarget::is_word() const {
    return std::holds_alternative<Text<8> Model::*>(member_) ||
           std::holds_alternative<Array<Text<8>, 1> Model::*>(member_) ||
           std::holds_alternative<Array<Text<8>, 2> Model::*>(member_);
}

// File names count as neither words nor numbers, so this is not the opposite of is_word.
bool CardTarget::numeric() const {
    return !std::holds_alternative<Text<8> Model::*>(member_) &&
           !std::holds_alternative<Text<72> Model::*>(member_) &&
           !std::holds_alternative<Array<Text<8>, 1> Model::*>(member_) &&
           !std::holds_alternative<Array<Text<72>, 1> Model::*>(member_) &&
           !std::holds_alternative<Array<Text<8>, 2> Model::*>(member_);
}

// Integers are widened to double so that one check signature serves both kinds of number. A scalar
// ignores i and group.
double CardTarget::value(const Model& m, int i, int group) const {
    auto at2 = [&](const auto& a) { return static_cast<double>(group_first_ ? a(group, i) : a(i, group)); };
    return std::visit(Overloaded{
                          [&](int Model::*p) { return static_cast<double>(m.*p); },
                          [&](double Model::*p) { return m.*p; },
                          [&](Array<int, 1> Model::*p) { return static_cast<double>((m.*p)(i)); },
                          [&](Array<double, 1> Model::*p) { return (m.*p)(i); },
                          [&](Array<int, 2> Model::*p) { return at2(m.*p); },
                          [&](Array<double, 2> Model::*p) { return at2(m.*p); },
                          [](auto) -> double { throw std::logic_error("card field is not numeric"); },
                      },
                      member_);
}

// Keeps the index order of the state array: i 3 in group 2 gives "(3,2)", or "(2,3)" when the
// group is the first index. Group 0 gives "(3)", and i 0, a scalar, gives nothing.
std::string CardTarget::index_text(int i, int group) const {
    if (i == 0) return {};
    std::string s(1, '(');
    if (group == 0) {
        s += std::to_string(i);
    } else {
        s += std::to_string(group_first_ ? group : i);
        s += ',';
        s += std::to_string(group_first_ ? i : group);
    }
    s += ')';
    return s;
}

namespace {

// Runs the checks of `field` on values 1..n (0: the scalar), value j lying in record record_of(j).
template <typename RecordOf>
void check_values(const Model& m, const UnitTable& units, int unit, const CardSpec& card, const CardField& field,
                  int first, int last, int group, RecordOf record_of) {
    // Leaves before value() is called: for a word or a file name that call would throw.
    if (!field.check && !field.group_check) return;
    // With first 0 and last 0 this runs once, for the scalar; with first 1 and last 0, an empty
    // list, not at all. The first refused value throws, so a check can rely on the entries before
    // its own.
    for (int j = first; j <= last; ++j) {
        const double v = field.target.value(m, j, group);
        // A plain check takes precedence; group_check is called only when there is none.
        const std::string reason = field.check ? field.check(m, j, v) : field.group_check(m, j, group, v);
        if (!reason.empty()) {
            throw InputError(units.file_name(unit), card.name, record_of(j),
                             std::string(field.name) + field.target.index_text(j, group), number_text(v), reason);
        }
    }
}

// Checks the words of an option field, values first..last (0: the scalar), against the field's
// words; the first unknown word of the card field (`warned` is set then) adds a warning.
template <typename RecordOf>
void check_words(Model& m, const UnitTable& units, int unit, const CardSpec& card, const CardField& field,
                 int first, int last, int group, std::uint8_t& warned, RecordOf record_of) {
    // The flag lives in read_card for the whole card, so a GroupLists card, which comes here once
    // per group, still reports a field once.
    if (warned) return;
    const OptionField* option = find_option_field(field.name);
    if (!option) return;
    for (int j = first; j <= last; ++j) {
        const Text<8>* w = field.target.word(m, j, group);
        if (!w) return;
        if (is_known_word(*option, *w)) continue;
        m.INPUT_WARNINGS.push_back(unknown_word_warning(*option, *w, units.file_name(unit), card.name, record_of(j),
                                                        std::string(field.name) + field.target.index_text(j, group)));
        warned = 1;
        return;
    }
}

// Tells the unit table where the file names of `field`, values first..last (0: the scalar), were
// read, so that the message of a missing file can name its card and record.
template <typename RecordOf>
void note_file_names(const Model& m, UnitTable& units, int unit, const CardSpec& card, const CardField& field,
                     int first, int last, RecordOf record_of) {
    for (int j = first; j <= last; ++j) {
        const Text<72>* name = field.target.name(m, j);
        if (!name) return;
        const std::string item = field.name + field.target.index_text(j, 0);
        units.note_file_origin(name->trimmed(),
                               "named in \"" + units.file_name(unit) + "\", card \"" + card.name + "\", record " +
                                   std::to_string(record_of(j)) + ", field \"" + item + "\"",
                               item);
    }
}

void read_card(Model& m, UnitTable& units, RecordReader& reader, int unit, const CardSpec& card) {
    // Taken before the read moves the unit on. Two header records follow it, so the first data
    // record is base + 3.
    const long base = units.record_number(unit);  // the record before the card
    std::vector<ReadItem> items;
    std::vector<std::uint8_t> warned(card.fields.size(), 0);  // an unknown word of the field was reported
    auto field_warned = [&](const CardField& f) -> std::uint8_t& {
        // The index comes from the address of the field, so the argument must be the element of
        // card.fields itself; a copy would give a meaningless offset.
        return warned[static_cast<std::size_t>(&f - card.fields.data())];
    };
    switch (card.shape) {
        case CardShape::Single: {
            for (const auto& f : card.fields) items.push_back(f.target.scalar(m));
            reader.execute(unit, parse_layout(card.layout), items.data(), items.size(), true);
            for (const auto& f : card.fields) {
                check_values(m, units, unit, card, f, 0, 0, 0, [&](int) { return base + 3; });
                check_words(m, units, unit, card, f, 0, 0, 0, field_warned(f), [&](int) { return base + 3; });
                note_file_names(m, units, unit, card, f, 0, 0, [&](int) { return base + 3; });
            }
            break;
        }
        case CardShape::PerRecord: {
            const int n = card.count.value(m, 0);
            // All items go into one read, so the whole card is in the state before its checks run;
            // then one field is checked over all items before the next. A check may therefore use
            // the other fields of any item, and the numeric fields listed before its own have
            // already passed theirs.
            for (int i = 1; i <= n; ++i)
                for (const auto& f : card.fields) items.push_back(f.target.element(m, i));
            reader.execute(unit, parse_layout(card.layout), items.data(), items.size(), true);
            for (const auto& f : card.fields) {
                check_values(m, units, unit, card, f, 1, n, 0, [&](int i) { return base + 2 + i; });
                check_words(m, units, unit, card, f, 1, n, 0, field_warned(f), [&](int i) { return base + 2 + i; });
                note_file_names(m, units, unit, card, f, 1, n, [&](int i) { return base + 2 + i; });
            }
            break;
        }
        case CardShape::List: {
            const int n = card.count.value(m, 0);
            for (const auto& f : card.fields) items.push_back(f.target.run(m, 0, n));
            reader.execute(unit, parse_layout(card.layout), items.data(), items.size(), true);
            for (const auto& f : card.fields) {
                // Value 9 gives base + 2 + 17 / 9, record base + 3; value 10 gives base + 2 + 18 /
                // 9, record base + 4.
                check_values(m, units, unit, card, f, 1, n, 0, [&](int j) { return list_record(base + 2, j); });
                check_words(m, units, unit, card, f, 1, n, 0, field_warned(f),
                            [&](int j) { return list_record(base + 2, j); });
            }
            break;
        }
        case CardShape::GroupLists: {
            // Stores nothing: it passes the two header records, which stand once before all the
            // groups.
            reader.execute(unit, parse_layout("(/)"), nullptr, 0, true);
            const int groups = card.group_count ? m.*card.group_count : card.groups;
            const Layout& layout = parse_layout(card.layout);
            for (int g = 1; g <= groups; ++g) {
                // Taken again for each group because a list of more than 9 values fills several
                // records, so the start of a group does not follow from g alone.
                const long group_base = units.record_number(unit);
                const int n = card.count.value(m, g);
                items.clear();
                // Items keep the order of the fields, so a name heading the list must be listed
                // before the field that holds the list.
                for (const auto& f : card.fields)
                    items.push_back(f.per_group ? f.target.element(m, g) : f.target.run(m, g, n));
                reader.execute(unit, layout, items.data(), items.size(), true);
                for (const auto& f : card.fields) {
                    if (f.per_group) {
                        check_values(m, units, unit, card, f, g, g, 0, [&](int) { return group_base + 1; });
                        check_words(m, units, unit, card, f, g, g, 0, field_warned(f),
                                    [&](int) { return group_base + 1; });
                    } else {
                        check_values(m, units, unit, card, f, 1, n, g, [&](int j) { return list_record(group_base, j); });
                        check_words(m, units, unit, card, f, 1, n, g, field_warned(f),
                                    [&](int j) { return list_record(group_base, j); });
                    }
                }
            }
            break;
        }
    }
}

}  // namespace

namespace {

// What a conversion error found: the record that did not convert, without its trailing blanks,
// and, when it holds no digit from column 9 on (a heading, a label or a name rather than data),
// the likely cause: the card before holds a record more than it should, so this card reads its
// data from a heading.
std::string found_text(UnitTable& units, int unit, const IoError& e, const CardSpec* before) {
    // The record can be shown only while the unit still stands right after the one that failed;
    // otherwise the backspace below would bring back a different record.
    if (e.kind() != IoErrorKind::Conversion || e.record() == 0 || e.record() != units.record_number(unit))
        return {};
    units.backspace(unit);
    std::string_view record;
    if (!units.next_record(unit, record)) return {};
    const std::size_t end = record.find_last_not_of(' ');
    const std::string_view text = end == std::string_view::npos ? std::string_view() : record.substr(0, end + 1);
    std::string s = ", which found \"" + std::string(text) + "\" in that record";
    const std::string_view data = text.size() > 8 ? text.substr(8) : std::string_view();
    // Columns 1 to 8 are left out, so a digit in a label does not count as data. A record of 8
    // characters or fewer leaves nothing to search and gets the hint too.
    if (data.find_first_of("0123456789") == std::string_view::npos) {
        s += " (no data: a heading or label where a data record was expected; ";
        s += before ? "the \"" + std::string(before->name) + "\" before it" : "the card before it";
        s += " may hold a record too many)";
    }
    return s;
}

}  // namespace

void read_cards(Model& m, UnitTable& units, int unit, std::span<const CardSpec> cards) {
    // One reader serves all the cards, and each card starts where the one before it stopped.
    // Nothing repositions the unit in between, so a wrong count shifts the reading of the cards
    // after it.
    RecordReader reader(units);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const CardSpec& card = cards[i];
        try {
            read_card(m, units, reader, unit, card);
        } catch (const IoError& e) {
            // The reader's message names the unit, file, record and columns; add the card and,
            // for a field that does not convert, what the record holds.
            std::string reason = e.reason();
            reason += reason.empty() ? "reading the " : ", reading the ";
            reason += card.name;
            reason += found_text(units, unit, e, i > 0 ? &cards[i - 1] : nullptr);
            throw IoError(e.kind(), e.unit(), e.file(), e.record(), e.first_column(), e.last_column(), e.field(),
                          reason);
        }
    }
}

}  // namespace kx
