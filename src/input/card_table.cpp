// The reading of a card table: one read per card (per group for GroupLists) through the record
// reader, then the checks of the values just read.
#include "input/card_table.hpp"

#include <charconv>
#include <cmath>

#include "common/io_error.hpp"

namespace kx {

namespace {

template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

template <typename T>
ReadItem one(T& x) {
    return detail::make_read_item(x);
}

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

int CardCount::value(const Model& m, int group) const {
    int n = fixed_;
    if (scalar_) n = m.*scalar_;
    if (per_group_) n = (m.*per_group_)(group);
    return n > 0 ? n : 0;
}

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

bool CardTarget::numeric() const {
    return !std::holds_alternative<Text<8> Model::*>(member_) &&
           !std::holds_alternative<Text<72> Model::*>(member_) &&
           !std::holds_alternative<Array<Text<8>, 1> Model::*>(member_) &&
           !std::holds_alternative<Array<Text<72>, 1> Model::*>(member_) &&
           !std::holds_alternative<Array<Text<8>, 2> Model::*>(member_);
}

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
    if (!field.check && !field.group_check) return;
    for (int j = first; j <= last; ++j) {
        const double v = field.target.value(m, j, group);
        const std::string reason = field.check ? field.check(m, j, v) : field.group_check(m, j, group, v);
        if (!reason.empty()) {
            throw InputError(units.file_name(unit), card.name, record_of(j),
                             std::string(field.name) + field.target.index_text(j, group), number_text(v), reason);
        }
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
    const long base = units.record_number(unit);  // the record before the card
    std::vector<ReadItem> items;
    switch (card.shape) {
        case CardShape::Single: {
            for (const auto& f : card.fields) items.push_back(f.target.scalar(m));
            reader.execute(unit, parse_layout(card.layout), items.data(), items.size(), true);
            for (const auto& f : card.fields) {
                check_values(m, units, unit, card, f, 0, 0, 0, [&](int) { return base + 3; });
                note_file_names(m, units, unit, card, f, 0, 0, [&](int) { return base + 3; });
            }
            break;
        }
        case CardShape::PerRecord: {
            const int n = card.count.value(m, 0);
            for (int i = 1; i <= n; ++i)
                for (const auto& f : card.fields) items.push_back(f.target.element(m, i));
            reader.execute(unit, parse_layout(card.layout), items.data(), items.size(), true);
            for (const auto& f : card.fields) {
                check_values(m, units, unit, card, f, 1, n, 0, [&](int i) { return base + 2 + i; });
                note_file_names(m, units, unit, card, f, 1, n, [&](int i) { return base + 2 + i; });
            }
            break;
        }
        case CardShape::List: {
            const int n = card.count.value(m, 0);
            for (const auto& f : card.fields) items.push_back(f.target.run(m, 0, n));
            reader.execute(unit, parse_layout(card.layout), items.data(), items.size(), true);
            for (const auto& f : card.fields)
                check_values(m, units, unit, card, f, 1, n, 0, [&](int j) { return list_record(base + 2, j); });
            break;
        }
        case CardShape::GroupLists: {
            reader.execute(unit, parse_layout("(/)"), nullptr, 0, true);
            const int groups = card.group_count ? m.*card.group_count : card.groups;
            const Layout& layout = parse_layout(card.layout);
            for (int g = 1; g <= groups; ++g) {
                const long group_base = units.record_number(unit);
                const int n = card.count.value(m, g);
                items.clear();
                for (const auto& f : card.fields)
                    items.push_back(f.per_group ? f.target.element(m, g) : f.target.run(m, g, n));
                reader.execute(unit, layout, items.data(), items.size(), true);
                for (const auto& f : card.fields) {
                    if (f.per_group)
                        check_values(m, units, unit, card, f, g, g, 0, [&](int) { return group_base + 1; });
                    else
                        check_values(m, units, unit, card, f, 1, n, g, [&](int j) { return list_record(group_base, j); });
                }
            }
            break;
        }
    }
}

}  // namespace

void read_cards(Model& m, UnitTable& units, int unit, std::span<const CardSpec> cards) {
    RecordReader reader(units);
    for (const CardSpec& card : cards) {
        try {
            read_card(m, units, reader, unit, card);
        } catch (const IoError& e) {
            // The reader's message names the unit, file, record and columns; add the card.
            std::string reason = e.reason();
            reason += reason.empty() ? "reading the " : ", reading the ";
            reason += card.name;
            throw IoError(e.kind(), e.unit(), e.file(), e.record(), e.first_column(), e.last_column(), e.field(),
                          reason);
        }
    }
}

}  // namespace kx
