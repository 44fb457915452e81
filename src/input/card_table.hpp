// Card tables: the control file described as data, and the one routine that reads it.
//
// The control file is a fixed sequence of cards with no keywords. Each card begins with two
// header records and holds its values in 8-column fields from column 9, in one of four shapes:
//
//   Single      one data record of scalars                      "(//8X,2F8.0,I8)"
//   PerRecord   one data record per item 1..n, one read          "(//(8X,7I8,F8.3))"
//   List        one list of n values, 9 per record               "(//(:8X,9F8.0))"
//   GroupLists  the two headers, then one list per group         "(/)" then "(:8X,9I8)" per group
//               (branch, water body or field), each on a new record; a field may instead hold
//               one value per group, read before the group's list (a name heading the list)
//
// A card names what it holds ("branch card", "snapshot dates"); each field names the state item it
// fills and, where the value counts or numbers something that indexes an array, the check that
// keeps it inside the grid and the capacities. A value that fails its check stops the run with an
// InputError naming the card, the record, the field and the value; a field that does not convert
// and an end of file stop it with the record reader's IoError, which then names the card too.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/array.hpp"
#include "common/record_reader.hpp"
#include "common/text.hpp"
#include "common/unit_table.hpp"
#include "state/model.hpp"

namespace kx {

enum class CardShape { Single, PerRecord, List, GroupLists };

// A count that sizes a card: a fixed number, a scalar of the state (a dimension count or a count
// read from an earlier card) or, for GroupLists, one entry per group of an integer array.
// Counts below 0 count as 0.
class CardCount {
public:
    constexpr CardCount(int fixed = 0) : fixed_(fixed) {}  // NOLINT: a literal count reads naturally
    template <typename C>
    CardCount(int C::*scalar) : scalar_(static_cast<int Model::*>(scalar)) {}  // NOLINT
    template <typename C>
    CardCount(Array<int, 1> C::*per_group) : per_group_(static_cast<Array<int, 1> Model::*>(per_group)) {}  // NOLINT

    int value(const Model& m, int group) const;

private:
    int fixed_ = 0;
    int Model::*scalar_ = nullptr;
    Array<int, 1> Model::*per_group_ = nullptr;
};

// A check of one numeric value after it is read. Returns the reason it is refused, or an empty
// string. `item` is the 1-based position of the value in its card (the item of a PerRecord card,
// the entry of a list; 0 in a Single card), so that a check may look at the item's other fields.
using CardCheck = std::string (*)(const Model& m, int item, double value);

// A check that also needs the group of a GroupLists card (the water body of a per-water-body
// list); `group` is 0 in the other shapes.
using CardGroupCheck = std::string (*)(const Model& m, int item, int group, double value);

// Where a field's values go: a scalar (Single), a 1-D array (PerRecord: element i; List:
// elements 1..n) or a 2-D array (GroupLists: column g, or row g when the group is the first index).
class CardTarget {
public:
    using Variant = std::variant<int Model::*, double Model::*, Text<8> Model::*, Text<72> Model::*,
                                 Array<int, 1> Model::*, Array<double, 1> Model::*, Array<Text<8>, 1> Model::*,
                                 Array<Text<72>, 1> Model::*, Array<int, 2> Model::*, Array<double, 2> Model::*,
                                 Array<Text<8>, 2> Model::*>;

    template <typename T, typename C>
    CardTarget(T C::*member, bool group_is_first_index = false)  // NOLINT
        : member_(static_cast<T Model::*>(member)), group_first_(group_is_first_index) {}

    ReadItem scalar(Model& m) const;                    // Single
    ReadItem element(Model& m, int i) const;            // PerRecord; GroupLists, one value per group
    ReadItem run(Model& m, int group, int n) const;     // List (group 0) and GroupLists
    bool numeric() const;                               // not a word
    bool is_word() const;                               // 8-character words
    double value(const Model& m, int i, int group) const;  // a numeric value read (i = 0: scalar)
    const Text<72>* name(const Model& m, int i) const;  // a file name read (i = 0: scalar), else null
    const Text<8>* word(const Model& m, int i, int group) const;  // a word read (i = 0: scalar), else null
    std::string index_text(int i, int group) const;     // "(3)", "(3,2)" or ""

private:
    Variant member_;
    bool group_first_ = false;
};

struct CardField {
    const char* name;  // the state item it fills
    CardTarget target;
    CardCheck check = nullptr;
    bool per_group = false;  // GroupLists: element g of a 1-D array, not a list of the group
    CardGroupCheck group_check = nullptr;
};

struct CardSpec {
    const char* name;    // what the card holds: "branch card", "snapshot dates"
    CardShape shape;
    const char* layout;  // the layout of the data (for GroupLists: of one group's read)
    CardCount count;     // PerRecord: items; List: values; GroupLists: values of group g
    int groups = 0;      // GroupLists: number of groups (a fixed number) ...
    int Model::*group_count = nullptr;  // ... or the dimension count that gives it
    std::vector<CardField> fields;
};

// Reads the cards in order from `unit` through the record reader, checking every value that has
// a check as soon as its card (for GroupLists: its group) is read. The first word of each option
// field that is none of the field's words (option_fields.hpp) adds a warning to INPUT_WARNINGS.
void read_cards(Model& m, UnitTable& units, int unit, std::span<const CardSpec> cards);

}  // namespace kx
