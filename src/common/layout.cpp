// Parser of the record-layout notation and the process-wide cache of parsed layouts.
#include "common/layout.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace kx {

namespace {

// Recursive-descent parser for one layout string: parse_list and parse_item call each other for
// nested groups, and `pos_` is the one position they share. It holds only a view, so the text must
// outlive the parser; the resulting Layout owns copies of what it needs.
class Parser {
  public:
    explicit Parser(std::string_view s) : s_(s) {}

    Layout parse() {
        Layout out;
        out.source = std::string(s_);
        skip_blanks();
        expect('(');
        out.root.kind = LayoutNode::Group;
        out.root.repeat = 1;
        parse_list(out.root);
        skip_blanks();
        if (pos_ != s_.size()) fail("text after the closing parenthesis");

        const auto& items = out.root.items;
        // Searches backwards for the last group directly inside the outer parentheses; 0 stands
        // when there is none. In "(A8,I4,/,(8F10.2))" the items are A8, I4, the slash and the
        // group, so the reversion is index 3.
        out.reversion = 0;
        for (std::size_t i = items.size(); i-- > 0;) {
            if (items[i].kind == LayoutNode::Group) {
                out.reversion = i;
                break;
            }
        }
        // Looks only at the part that is taken again. "(I4,(2X))" reverts to the group at index 1,
        // which has no data, so the flag stays false although I4 is a data descriptor.
        for (std::size_t i = out.reversion; i < items.size(); ++i)
            if (items[i].has_data) out.reversion_has_data = true;
        return out;
    }

  private:
    [[noreturn]] void fail(const char* why) const {
        throw std::logic_error("malformed record layout \"" + std::string(s_) + "\" at column " +
                               std::to_string(pos_ + 1) + ": " + why);
    }

    void skip_blanks() {
        while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    }
    bool at_end() const { return pos_ >= s_.size(); }
    // Gives '\0' at the end, which matches no descriptor or digit, so callers can compare without
    // testing the end first.
    char peek() const { return at_end() ? '\0' : s_[pos_]; }
    void expect(char c) {
        skip_blanks();
        if (peek() != c) fail(c == '(' ? "expected '('" : "expected ')'");
        ++pos_;
    }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // An unsigned number at the current position, or -1 when none stands there.
    int number() {
        // Blanks are skipped before, between and after the digits, so "1 2" reads as 12 and the
        // position ends on the character that follows the number.
        skip_blanks();
        if (!is_digit(peek())) return -1;
        long v = 0;
        while (is_digit(peek())) {
            v = v * 10 + (s_[pos_] - '0');
            // Tested after each digit, so `v` stays small enough for both long and int however
            // many digits follow. 1000000 itself is accepted.
            if (v > 1000000) fail("number too large");
            ++pos_;
            skip_blanks();
        }
        return static_cast<int>(v);
    }

    // The list of a group up to and including its closing parenthesis.
    void parse_list(LayoutNode& group) {
        // Commas are simply skipped, so descriptors may stand with or without one between them.
        // The closing parenthesis is consumed here, for nested groups as well as the outer one.
        for (;;) {
            skip_blanks();
            if (at_end()) fail("missing ')'");
            const char c = peek();
            if (c == ')') {
                ++pos_;
                return;
            }
            if (c == ',') {
                ++pos_;
                continue;
            }
            parse_item(group);
            // parse_item either appends a node or throws, so back() is the item just read. The
            // flag climbs one level with each return and so reaches every enclosing group.
            if (group.items.back().has_data) group.has_data = true;
        }
    }

    // Reads the optional leading number first, because its meaning depends on the descriptor after
    // it: a repeat count for groups, slashes and data, a column count for X, and an error before a
    // colon, a literal or T.
    void parse_item(LayoutNode& group) {
        const std::size_t start = pos_;
        const int r = number();
        LayoutNode n;
        const char c = peek();
        if (c == '(') {
            ++pos_;
            n.kind = LayoutNode::Group;
            n.repeat = r < 0 ? 1 : r;
            if (n.repeat == 0) fail("repeat count 0");
            parse_list(n);
        } else if (c == '/') {
            ++pos_;
            n.kind = LayoutNode::Slash;
            n.repeat = r < 0 ? 1 : r;
            if (n.repeat == 0) fail("repeat count 0");
        } else if (c == ':') {
            if (r >= 0) fail("count before ':'");
            ++pos_;
            n.kind = LayoutNode::Colon;
        } else if (c == '\'') {
            if (r >= 0) fail("count before a literal");
            ++pos_;
            n.kind = LayoutNode::Literal;
            for (;;) {
                if (at_end()) fail("unterminated literal");
                // Takes characters as they stand, blanks included. A quote followed directly by
                // another adds one quote and goes on; any other quote ends the literal, so 'it''s'
                // yields it's.
                const char q = s_[pos_++];
                if (q == '\'') {
                    if (peek() == '\'') {
                        n.text.push_back('\'');
                        ++pos_;
                        continue;
                    }
                    break;
                }
                n.text.push_back(q);
            }
        } else if (c == 'X') {
            ++pos_;
            n.kind = LayoutNode::Skip;
            // The number before X is stored as the width, not as a repeat, so 8X becomes one node
            // that skips 8 columns.
            n.w = r < 0 ? 1 : r;
        } else if (c == 'T') {
            if (r >= 0) fail("count before T");
            ++pos_;
            n.kind = LayoutNode::Tab;
            n.w = number();
            // A missing number comes back as -1 and is refused by the same test as column 0.
            if (n.w < 1) fail("T needs a column of 1 or more");
        } else if (c == 'I' || c == 'F' || c == 'E' || c == 'G' || c == 'L' || c == 'A') {
            ++pos_;
            n.kind = LayoutNode::Data;
            n.code = c;
            n.has_data = true;
            n.repeat = r < 0 ? 1 : r;
            if (n.repeat == 0) fail("repeat count 0");
            const int w = number();
            // Keeps a written width of 0 apart from an absent one, as both store `w` as 0: F0.2
            // has a width, plain A has none. For 2F8.3 the node gets repeat 2, w 8 and d 3.
            n.has_w = w >= 0;
            n.w = w < 0 ? 0 : w;
            skip_blanks();
            if (peek() == '.') {
                ++pos_;
                const int d = number();
                if (d < 0) fail("missing digits after '.'");
                n.d = d;
                n.has_d = true;
            }
            switch (c) {
                case 'I':
                    if (!n.has_w || n.has_d) fail("I needs a width and no decimals");
                    break;
                case 'F':
                case 'E':
                case 'G':
                    if (!n.has_w || !n.has_d) fail("F, E and G need a width and decimals");
                    if (c != 'F' && n.w == 0) fail("E and G need a width above 0");
                    break;
                case 'L':
                    if (!n.has_w || n.w == 0 || n.has_d) fail("L needs a width");
                    break;
                case 'A':
                    if (n.has_d || (n.has_w && n.w == 0)) fail("A takes a width above 0 or none");
                    break;
            }
        } else {
            // Goes back to the start of the item so that the message names the column where it
            // begins, count included: "(3Q)" is reported at column 2.
            pos_ = start;
            fail("unknown descriptor");
        }
        group.items.push_back(std::move(n));
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

const Layout& parse_layout(std::string_view text) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<Layout>, std::less<>> cache;
    // The lock is held through lookup, parsing and insertion, so concurrent callers cannot parse
    // the same text twice. A malformed text throws before the insertion and leaves nothing in the
    // cache.
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(text);
    if (it != cache.end()) return *it->second;
    auto parsed = std::make_unique<Layout>(Parser(text).parse());
    // The reference is taken before ownership moves into the map. The Layout itself stays where it
    // was allocated, and entries are never removed, so the reference remains good.
    const Layout& ref = *parsed;
    cache.emplace(std::string(text), std::move(parsed));
    return ref;
}

}  // namespace kx
