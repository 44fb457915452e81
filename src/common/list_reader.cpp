/*
 * Reads values separated by blanks, tabs or commas from the records of a unit and stores them in
 * the places the caller's items describe. ListReader::execute fetches the records, a ValueCursor
 * cuts each one into values, and a converter chosen by the item's type writes each value to its
 * destination. Values may run on over as many records as the items need. The returned counts tell
 * how much was read and what was left on the last record.
 */
#include "common/list_reader.hpp"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "common/io_error.hpp"

namespace kx {

namespace {

// A run of separators counts as one, so "1,,2" holds two values and no empty one between them.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The values of one record, taken one by one.
class ValueCursor {
  public:
    explicit ValueCursor(std::string_view record) : rec_(record) {}

    // The next value of the record and its first column (1-based); false when none is left.
    bool next(std::string_view& value, int& column) {
        while (pos_ < rec_.size() && is_separator(rec_[pos_])) ++pos_;
        if (pos_ >= rec_.size()) return false;
        const std::size_t start = pos_;
        while (pos_ < rec_.size() && !is_separator(rec_[pos_])) ++pos_;
        value = rec_.substr(start, pos_ - start);
        // In "  12,7" the values 12 and 7 start at columns 3 and 6.
        column = static_cast<int>(start) + 1;
        return true;
    }

    // Counts by consuming: the cursor stands at the end of the record afterwards, so this has to
    // be the last use of it.
    std::size_t remaining() {
        std::size_t n = 0;
        std::string_view v;
        int c = 0;
        while (next(v, c)) ++n;
        return n;
    }

  private:
    std::string_view rec_;
    std::size_t pos_ = 0;
};

// std::from_chars takes no leading plus sign, so one is removed first. The whole text must be used
// up, which refuses "12a" and "3.5"; a number outside the range of int fails through the error
// code.
bool convert_int(std::string_view v, int& out) {
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty() || v.front() == '+') return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

bool convert_real(std::string_view v, double& out) {
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty() || v.front() == '+') return false;
    // The longest value the writer produces has 24 characters; a longer text still converts when
    // it fits this buffer.
    char buf[128];
    if (v.size() >= sizeof buf) return false;
    // std::from_chars knows only E as the exponent letter, so D is rewritten in a copy: "1.5D3"
    // becomes "1.5E3" and gives 1500.
    for (std::size_t i = 0; i < v.size(); ++i) buf[i] = (v[i] == 'd' || v[i] == 'D') ? 'E' : v[i];
    const auto r = std::from_chars(buf, buf + v.size(), out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == buf + v.size();
}

// Only the first letter after an optional point decides, so "T", "true" and ".TRUE." all give 1.
// `out` is left alone when the text is refused.
bool convert_logical(std::string_view v, std::uint8_t& out) {
    if (!v.empty() && v.front() == '.') v.remove_prefix(1);
    if (v.empty()) return false;
    const char c = v.front();
    if (c == 'T' || c == 't') {
        out = 1;
        return true;
    }
    if (c == 'F' || c == 'f') {
        out = 0;
        return true;
    }
    return false;
}

}  // namespace

ListReadCount ListReader::execute(int unit, const ListItem* items, std::size_t n, bool throw_at_end) {
    ListReadCount count;
    for (std::size_t i = 0; i < n; ++i) count.wanted += items[i].count;

    std::string_view record;
    // Moves on to the next record and notes its number. At the end of the file it throws or
    // returns false, as the caller chose; in the second case execute returns the counts so far,
    // and the values already stored stay in place. The error names the record after the last one
    // read.
    auto next_record = [&]() {
        if (!units_.next_record(unit, record)) {
            count.end_of_file = true;
            if (throw_at_end)
                throw IoError(IoErrorKind::EndOfFile, unit, units_.file_name(unit),
                              units_.record_number(unit) + 1, 0, 0, {},
                              "the file ends after " + std::to_string(count.values) + " of " +
                                  std::to_string(count.wanted) + " values");
            return false;
        }
        if (count.first_record == 0) count.first_record = units_.record_number(unit);
        count.last_record = units_.record_number(unit);
        return true;
    };

    // Every read takes at least one record, also when it has no items.
    if (!next_record()) return count;
    ValueCursor cursor(record);

    for (std::size_t i = 0; i < n; ++i) {
        const ListItem& it = items[i];
        for (std::size_t k = 0; k < it.count; ++k) {
            std::string_view v;
            int column = 0;
            // A loop rather than a single test, because the new record may be blank or hold only
            // separators; such records are passed over.
            while (!cursor.next(v, column)) {
                if (!next_record()) return count;
                cursor = ValueCursor(record);
            }
            // The stride is in bytes, as `p` is a char pointer. With a stride of 8, value k = 2 is
            // stored 16 bytes after the first.
            char* p = it.first + static_cast<std::ptrdiff_t>(k) * it.stride;
            bool ok = false;
            const char* reason = "";
            switch (it.type) {
                case ListItem::Int:
                    ok = convert_int(v, *reinterpret_cast<int*>(p));
                    reason = "not an integer";
                    break;
                case ListItem::Double:
                    ok = convert_real(v, *reinterpret_cast<double*>(p));
                    reason = "not a real";
                    break;
                case ListItem::Logical:
                    ok = convert_logical(v, *reinterpret_cast<std::uint8_t*>(p));
                    reason = "not a logical (T or F)";
                    break;
            }
            // The last column is inclusive: "1x" starting at column 17 is reported as columns
            // 17-18. Values converted before the bad one have already been stored.
            if (!ok)
                throw IoError(IoErrorKind::Conversion, unit, units_.file_name(unit),
                              units_.record_number(unit), column,
                              column + static_cast<int>(v.size()) - 1, std::string(v), reason);
            ++count.values;
        }
    }
    // Values left on the last record are counted but not kept for later: the cursor ends with this
    // call, and the next read begins by taking a new record.
    count.values_after = cursor.remaining();
    return count;
}

}  // namespace kx
