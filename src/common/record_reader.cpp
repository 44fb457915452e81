// Execution of one read: walks the layout tree over the records of a unit, converting fields
// into the items of the list.
#include "common/record_reader.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/io_error.hpp"

namespace kx {

namespace {

constexpr const char* kNotInteger = "not an integer";
constexpr const char* kNotNumber = "not a number";
constexpr const char* kTab = "tab character in a numeric field (fixed-column files need blanks)";
constexpr const char* kIntRange = "integer beyond the 32-bit range";
constexpr const char* kRealRange = "real beyond the range of a double";
constexpr const char* kNoExponentDigits = "exponent without digits";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// An Iw field: an optional sign and digits, blanks ignored; only blanks or a sign read 0.
const char* convert_integer(std::string_view f, int& out) {
    long long v = 0;
    bool neg = false;
    bool sign_seen = false;
    bool digit_seen = false;
    for (const char c : f) {
        if (c == ' ') continue;
        if (is_digit(c)) {
            digit_seen = true;
            v = v * 10 + (c - '0');
            if (v > 2147483648LL) return kIntRange;
        } else if ((c == '+' || c == '-') && !sign_seen && !digit_seen) {
            sign_seen = true;
            neg = c == '-';
        } else {
            return c == '\t' ? kTab : kNotInteger;
        }
    }
    if (neg) v = -v;
    if (v > INT_MAX || v < INT_MIN) return kIntRange;
    out = static_cast<int>(v);
    return nullptr;
}

// An Fw.d (Ew.d, Gw.d) field: optional sign, digits with an optional point, optional exponent
// (E, D in either case, or a bare sign); blanks ignored. Without a written point the last d digits
// are the fraction. The digits and the combined exponent go through one correctly rounded
// conversion. `digits` is a reused buffer.
const char* convert_real(std::string_view f, int d, std::string& digits, double& out) {
    digits.clear();
    bool neg = false;
    bool sign_seen = false;
    bool point_seen = false;
    bool mantissa_digit = false;
    int fraction_digits = 0;
    bool in_exponent = false;
    bool exp_sign_seen = false;
    bool exp_neg = false;
    bool exp_digit = false;
    long exp_value = 0;
    for (const char c : f) {
        if (c == ' ') continue;
        if (c == '\t') return kTab;
        if (!in_exponent) {
            if (is_digit(c)) {
                mantissa_digit = true;
                // Leading zeros carry no value; dropping them keeps the buffer short.
                if (!(c == '0' && digits.empty())) digits.push_back(c);
                if (point_seen) ++fraction_digits;
            } else if (c == '.') {
                if (point_seen) return kNotNumber;
                point_seen = true;
            } else if (c == '+' || c == '-') {
                if (!sign_seen && !mantissa_digit && !point_seen) {
                    sign_seen = true;
                    neg = c == '-';
                } else if (mantissa_digit) {
                    in_exponent = true;  // "1.5+3": a signed exponent without a letter
                    exp_sign_seen = true;
                    exp_neg = c == '-';
                } else {
                    return kNotNumber;
                }
            } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
                if (!mantissa_digit) return kNotNumber;
                in_exponent = true;
            } else {
                return kNotNumber;
            }
        } else {
            if (is_digit(c)) {
                exp_digit = true;
                if (exp_value < 1000000) exp_value = exp_value * 10 + (c - '0');
            } else if ((c == '+' || c == '-') && !exp_sign_seen && !exp_digit) {
                exp_sign_seen = true;
                exp_neg = c == '-';
            } else {
                return kNotNumber;
            }
        }
    }
    if (in_exponent && !exp_digit) return kNoExponentDigits;
    if (!mantissa_digit) {  // only blanks, a sign or a point
        out = 0.0;
        return nullptr;
    }
    if (digits.empty()) {  // zeros keep their sign: "-0.0" is -0
        out = neg ? -0.0 : 0.0;
        return nullptr;
    }
    const long exponent = (exp_neg ? -exp_value : exp_value) - (point_seen ? fraction_digits : d);
    digits.push_back('e');
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, exponent);
    (void)ec;
    digits.append(buf, end);

    double v = 0.0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v,
                                   std::chars_format::scientific);
    if (r.ec == std::errc::result_out_of_range) {
        // The digits are non-zero here, so this is an overflow or an underflow: the magnitude
        // (the decimal exponent of the leading digit) tells which. Underflow reads as 0.
        const std::size_t mantissa_len = digits.find('e');
        if (static_cast<long>(mantissa_len) + exponent > 0) return kRealRange;
        v = 0.0;
    } else if (r.ec != std::errc()) {
        return kNotNumber;
    }
    out = neg ? -v : v;
    return nullptr;
}

// Aw into a variable of `len` characters: a wider field keeps its rightmost len characters, a
// narrower one fills from the left and is padded with blanks. Columns past the record are blanks.
void convert_text(std::string_view field, int w, char* dst, int len) {
    const int n = static_cast<int>(field.size());  // characters present, the rest are blanks
    if (w >= len) {
        const int off = w - len;
        for (int k = 0; k < len; ++k) {
            const int src = off + k;
            dst[k] = src < n ? field[static_cast<std::size_t>(src)] : ' ';
        }
    } else {
        for (int k = 0; k < len; ++k)
            dst[k] = k < w && k < n ? field[static_cast<std::size_t>(k)] : ' ';
    }
}

std::string trim_blanks(std::string_view s) {
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return std::string(s.substr(a, b - a));
}

// The state of one read in progress.
class ReadRun {
  public:
    ReadRun(UnitTable& units, int unit, const Layout& layout, const ReadItem* items, std::size_t n,
            bool throw_errors, std::string& digits)
        : units_(units),
          unit_(unit),
          layout_(layout),
          items_(items),
          n_items_(n),
          throw_(throw_errors),
          digits_(digits) {
        for (std::size_t i = 0; i < n; ++i) remaining_ += items[i].count;
        skip_empty_items();
    }

    ReadStatus run() {
        if (!next_record()) return status_;
        bool go_on = run_list(layout_.root.items, 0);
        while (go_on && remaining_ > 0) {
            if (!layout_.reversion_has_data)
                throw std::logic_error("record layout \"" + layout_.source +
                                       "\" has items left but no data descriptor to revert to");
            if (!next_record()) return status_;
            go_on = run_list(layout_.root.items, layout_.reversion);
        }
        return status_;
    }

  private:
    // Returns false when the read ends (no items, end of file or a bad field).
    bool run_list(const std::vector<LayoutNode>& nodes, std::size_t from) {
        for (std::size_t i = from; i < nodes.size(); ++i) {
            if (!run_node(nodes[i])) return false;
        }
        return true;
    }

    bool run_node(const LayoutNode& n) {
        switch (n.kind) {
            case LayoutNode::Slash:
                for (int r = 0; r < n.repeat; ++r) {
                    if (!next_record()) return false;
                }
                return true;
            case LayoutNode::Skip:
                col_ += n.w;
                return true;
            case LayoutNode::Tab:
                col_ = n.w - 1;
                return true;
            case LayoutNode::Colon:
                return remaining_ > 0;
            case LayoutNode::Literal:
                throw std::logic_error("record layout \"" + layout_.source +
                                       "\" has a literal, which a read cannot take");
            case LayoutNode::Group:
                for (int r = 0; r < n.repeat; ++r) {
                    if (!run_list(n.items, 0)) return false;
                }
                return true;
            case LayoutNode::Data:
                for (int r = 0; r < n.repeat; ++r) {
                    if (remaining_ == 0) return false;
                    if (!fill(n)) return false;
                }
                return true;
        }
        return true;
    }

    bool next_record() {
        if (units_.next_record(unit_, record_)) {
            col_ = 0;
            return true;
        }
        status_ = ReadStatus::EndOfFile;
        if (throw_)
            throw IoError(IoErrorKind::EndOfFile, unit_, units_.file_name(unit_),
                          units_.record_number(unit_) + 1, 0, 0, {},
                          "the read needs a record beyond the end of the file");
        return false;
    }

    [[noreturn]] void wrong_kind(const LayoutNode& n, const char* item) const {
        throw std::logic_error("record layout \"" + layout_.source + "\": descriptor " +
                               std::string(1, n.code) + " cannot fill " + item);
    }

    // The characters of the record in columns [col, col + w); fewer when the record is shorter.
    std::string_view columns(int w) const {
        const auto c = static_cast<std::size_t>(col_);
        if (c >= record_.size()) return {};
        return record_.substr(c, static_cast<std::size_t>(w));
    }

    bool fill(const LayoutNode& n) {
        const ReadItem& it = items_[item_];
        char* p = it.first + it.stride * elem_;
        if (it.type == ReadItem::Chars) {
            if (n.code != 'A') wrong_kind(n, "a text");
            const int w = n.has_w ? n.w : it.length;
            convert_text(columns(w), w, p, it.length);
            col_ += w;
        } else {
            if (n.code == 'A') wrong_kind(n, "a number");
            if (n.code == 'L') wrong_kind(n, "an item on input");
            std::string_view f = columns(n.w);
            int advance = n.w;
            if (const std::size_t comma = f.find(','); comma != std::string_view::npos) {
                f = f.substr(0, comma);  // a comma ends the field; the next starts after it
                advance = static_cast<int>(comma) + 1;
            }
            const char* why = nullptr;
            if (it.type == ReadItem::Int) {
                if (n.code != 'I') wrong_kind(n, "an integer");
                int v = 0;
                why = convert_integer(f, v);
                if (!why) std::memcpy(p, &v, sizeof v);
            } else {
                if (n.code == 'I') wrong_kind(n, "a real");
                double v = 0.0;
                why = convert_real(f, n.d, digits_, v);
                if (!why) std::memcpy(p, &v, sizeof v);
            }
            if (why) return bad_field(f, advance == n.w ? n.w : advance - 1, why);
            col_ += advance;
        }
        --remaining_;
        if (++elem_ == it.count) {
            elem_ = 0;
            ++item_;
            skip_empty_items();
        }
        return true;
    }

    // Reports the field of `width` columns from the current column that holds the text `f`.
    bool bad_field(std::string_view f, int width, const char* why) {
        status_ = ReadStatus::ConversionError;
        if (throw_) {
            const int first = col_ + 1;
            const int last = col_ + std::max(1, width);
            throw IoError(IoErrorKind::Conversion, unit_, units_.file_name(unit_),
                          units_.record_number(unit_), first, last, trim_blanks(f), why);
        }
        return false;
    }

    void skip_empty_items() {
        while (item_ < n_items_ && items_[item_].count == 0) ++item_;
    }

    UnitTable& units_;
    int unit_;
    const Layout& layout_;
    const ReadItem* items_;
    std::size_t n_items_;
    bool throw_;
    std::string& digits_;

    std::size_t item_ = 0;  // the item being filled
    int elem_ = 0;          // its element being filled
    long remaining_ = 0;    // elements still to fill
    std::string_view record_;
    int col_ = 0;  // 0-based column position in the current record
    ReadStatus status_ = ReadStatus::Ok;
};

}  // namespace

bool convert_real_field(std::string_view field, int decimals, double& out) {
    std::string digits;
    return convert_real(field, decimals, digits, out) == nullptr;
}

ReadStatus RecordReader::execute(int unit, const Layout& layout, const ReadItem* items,
                                 std::size_t n, bool throw_errors) {
    return ReadRun(units_, unit, layout, items, n, throw_errors, digits_).run();
}

}  // namespace kx
