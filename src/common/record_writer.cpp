// Execution of one formatted or list-directed write (see record_writer.hpp).
#include "common/record_writer.hpp"

#include <cstring>
#include <stdexcept>

#include "common/number_format.hpp"
#include "common/platform.hpp"

namespace kx {

void ConsoleSink::put_record(std::string_view record) {
    console_line(record);
}

namespace detail {

// One string per thread is enough because a computed item assigns it only after its function has
// returned. A write made inside that function has by then finished with its own generated texts,
// so the two uses don't overlap. The next generated text overwrites the string, so a view of it
// must not be kept.
std::string& generated_text() {
    thread_local std::string s;
    return s;
}

// Call only while has_next() holds, since items_[i_] is read unchecked. Text values are views into
// the caller's data or into generated_text(), so each must be used before the next call.
OutValue ItemCursor::next() {
    const OutItem& it = items_[i_];
    const char* base = static_cast<const char*>(it.p) + static_cast<std::ptrdiff_t>(k_) * it.stride;
    OutValue v;
    switch (it.kind) {
        case OutItem::Kind::Int32:
            v.kind = OutValue::Kind::Integer;
            v.i = *reinterpret_cast<const std::int32_t*>(base);
            break;
        case OutItem::Kind::Int64:
            v.kind = OutValue::Kind::Integer;
            v.i = *reinterpret_cast<const std::int64_t*>(base);
            break;
        case OutItem::Kind::Double:
            v.kind = OutValue::Kind::Real;
            v.x = *reinterpret_cast<const double*>(base);
            break;
        case OutItem::Kind::Float:
            v.kind = OutValue::Kind::Real;
            v.x = *reinterpret_cast<const float*>(base);
            break;
        case OutItem::Kind::Bool:
            v.kind = OutValue::Kind::Logical;
            v.b = *reinterpret_cast<const bool*>(base);
            break;
        case OutItem::Kind::Logical8:
            v.kind = OutValue::Kind::Logical;
            v.b = *reinterpret_cast<const std::uint8_t*>(base) != 0;
            break;
        case OutItem::Kind::Chars:
            v.kind = OutValue::Kind::Text;
            v.s = std::string_view(base, it.len);
            break;
        case OutItem::Kind::StdString:
            v.kind = OutValue::Kind::Text;
            v.s = *reinterpret_cast<const std::string*>(base);
            break;
        case OutItem::Kind::CStr:
            v.kind = OutValue::Kind::Text;
            // The length is found here by scanning for the terminator, so the pointer must be
            // non-null and the string terminated.
            v.s = std::string_view(static_cast<const char*>(it.p));
            break;
        case OutItem::Kind::Gen:
            // Generators count from 1 while k_ counts from 0. They receive the untouched context
            // pointer and do their own indexing, so stride plays no part.
            v = it.gen(it.p, static_cast<int>(k_) + 1);
            break;
    }
    ++k_;
    // Moves past a finished item and any empty ones after it, so that has_next() can be a plain
    // index comparison. It runs no generator, so the text view in v stays valid.
    settle();
    return v;
}

namespace {

// Scratch for the minimal-width real form, which can be long; grown once, then reused.
std::string& scratch(std::size_t n) {
    // The string never shrinks and keeps old characters, so callers must use the length the
    // formatter returns, not size().
    thread_local std::string s;
    if (s.size() < n) s.resize(n);
    return s;
}

const char* kind_name(OutValue::Kind k) {
    switch (k) {
        case OutValue::Kind::Integer:
            return "an integer";
        case OutValue::Kind::Real:
            return "a real";
        case OutValue::Kind::Logical:
            return "a logical";
        case OutValue::Kind::Text:
            return "a text";
    }
    return "an item";
}

class FormatRun {
  public:
    FormatRun(const Layout& layout, ItemCursor& items, std::string& record, RecordSink& sink)
        : layout_(layout), items_(items), rec_(record), sink_(sink) {}

    // Example: "(A8,I4,/,(8F10.2))" with a text, an integer and 10 reals. The first pass writes
    // the text and integer as record 1 and eight reals into record 2. Two reals remain, so record
    // 2 ends and the group is taken again; it writes two and stops at the third, and the final
    // end_record() sends record 3. With exactly 8 reals the loop is not entered and two records
    // result.
    void run() {
        // The buffer is reused, and a write that threw may have left a partial record in it.
        rec_.clear();
        pos_ = 0;
        bool reached_end = list(layout_.root.items, 0);
        while (reached_end && items_.has_next()) {
            // Without a data descriptor in the reverted part no pass would consume an item, and
            // the loop would send records forever.
            if (!layout_.reversion_has_data)
                throw std::logic_error("record layout \"" + layout_.source +
                                       "\" has items left but no data descriptor to revert to");
            end_record();
            reached_end = list(layout_.root.items, layout_.reversion);
        }
        end_record();
    }

  private:
    // Takes nodes[from..] in order. Returns false when the write stopped for want of items.
    bool list(const std::vector<LayoutNode>& nodes, std::size_t from) {
        for (std::size_t j = from; j < nodes.size(); ++j) {
            const LayoutNode& n = nodes[j];
            switch (n.kind) {
                case LayoutNode::Data:
                    for (int r = 0; r < n.repeat; ++r) {
                        // Tested before each repetition: 3I4 with two items left writes two fields
                        // and stops. The false passes up through enclosing groups, so nothing
                        // after this point in the layout is written.
                        if (!items_.has_next()) return false;
                        field(n, items_.next());
                    }
                    break;
                case LayoutNode::Slash:
                    for (int r = 0; r < n.repeat; ++r) end_record();
                    break;
                case LayoutNode::Skip:
                    // The blanks are set explicitly because room() fills only newly added columns;
                    // after a T to the left these columns may already hold text.
                    std::memset(room(static_cast<std::size_t>(n.w)), ' ',
                                static_cast<std::size_t>(n.w));
                    break;
                case LayoutNode::Tab:
                    // Columns in a layout count from 1, so T9 gives pos_ 8 and a shorter record is
                    // padded to 8 characters at once, even if nothing follows. Moving left keeps
                    // the record's length.
                    pos_ = static_cast<std::size_t>(n.w - 1);
                    if (rec_.size() < pos_) rec_.resize(pos_, ' ');
                    break;
                case LayoutNode::Colon:
                    if (!items_.has_next()) return false;
                    break;
                case LayoutNode::Literal:
                    put(n.text.data(), n.text.size());
                    break;
                case LayoutNode::Group:
                    for (int r = 0; r < n.repeat; ++r)
                        if (!list(n.items, 0)) return false;
                    break;
            }
        }
        return true;
    }

    // Makes the next w columns writable and moves the column position past them.
    char* room(std::size_t w) {
        // Growing the string may move its storage, so the returned pointer is good only until the
        // next call that changes rec_.
        if (rec_.size() < pos_ + w) rec_.resize(pos_ + w, ' ');
        char* p = rec_.data() + pos_;
        pos_ += w;
        return p;
    }
    void put(const char* s, std::size_t n) {
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0) std::memcpy(room(n), s, n);
    }

    void end_record() {
        sink_.put_record(rec_);
        rec_.clear();
        pos_ = 0;
    }

    // Rebuilds the descriptor for the message, such as "descriptor F10.2 cannot write a text".
    // Width and decimals appear only if the layout gave them.
    [[noreturn]] void mismatch(const LayoutNode& n, const OutValue& v) const {
        std::string msg = "record layout \"";
        msg += layout_.source;
        msg += "\": descriptor ";
        msg += n.code;
        if (n.has_w) msg += std::to_string(n.w);
        if (n.has_d) {
            msg += '.';
            msg += std::to_string(n.d);
        }
        msg += " cannot write ";
        msg += kind_name(v.kind);
        throw std::logic_error(msg);
    }

    // The kind is checked before room() is called, so a mismatch throws without extending the
    // record.
    void field(const LayoutNode& n, const OutValue& v) {
        const int w = n.w;
        const auto uw = static_cast<std::size_t>(w);
        switch (n.code) {
            case 'I':
                if (v.kind != OutValue::Kind::Integer) mismatch(n, v);
                // The length of a minimal-width number is known only after formatting, so it goes
                // through a temporary and put() then advances by the actual length.
                if (w == 0) {
                    char buf[fmt::kIntMinCapacity];
                    put(buf, fmt::format_int_min(buf, v.i));
                } else {
                    fmt::format_int(room(uw), w, v.i);
                }
                break;
            case 'F':
                if (v.kind != OutValue::Kind::Real) mismatch(n, v);
                if (w == 0) {
                    std::string& s = scratch(fmt::fixed_min_capacity(n.d));
                    put(s.data(), fmt::format_fixed_min(s.data(), n.d, v.x));
                } else {
                    fmt::format_fixed(room(uw), w, n.d, v.x);
                }
                break;
            case 'E':
                if (v.kind != OutValue::Kind::Real) mismatch(n, v);
                fmt::format_exp(room(uw), w, n.d, v.x);
                break;
            case 'G':
                if (v.kind != OutValue::Kind::Real) mismatch(n, v);
                fmt::format_general(room(uw), w, n.d, v.x);
                break;
            case 'L':
                if (v.kind != OutValue::Kind::Logical) mismatch(n, v);
                fmt::format_logical(room(uw), w, v.b);
                break;
            case 'A':
                if (v.kind != OutValue::Kind::Text) mismatch(n, v);
                // Tests has_w, not a zero width: a plain A takes as many columns as the text has
                // characters.
                if (!n.has_w)
                    put(v.s.data(), v.s.size());
                else
                    fmt::format_text(room(uw), w, v.s);
                break;
            default:
                mismatch(n, v);
        }
    }

    const Layout& layout_;
    ItemCursor& items_;
    std::string& rec_;
    RecordSink& sink_;
    std::size_t pos_ = 0;  // 0-based column of the next character
};

}  // namespace

void run_write(const Layout& layout, const OutItem* items, std::size_t n, std::string& record,
               RecordSink& sink) {
    ItemCursor cursor(items, n);
    FormatRun(layout, cursor, record, sink).run();
}

void run_list_write(const OutItem* items, std::size_t n, std::size_t line_length,
                    std::string& record, RecordSink& sink) {
    ItemCursor cursor(items, n);
    record.clear();
    // Both number branches format into this buffer and t then points into it, so t must be
    // appended before the next item is formatted.
    char buf[fmt::kListRealCapacity];
    while (cursor.has_next()) {
        const OutValue v = cursor.next();
        std::string_view t;
        switch (v.kind) {
            case OutValue::Kind::Integer:
                t = std::string_view(buf, fmt::format_int_min(buf, v.i));
                break;
            case OutValue::Kind::Real:
                t = std::string_view(buf, fmt::format_list_real(buf, v.x));
                break;
            case OutValue::Kind::Logical:
                t = v.b ? "T" : "F";
                break;
            case OutValue::Kind::Text:
                t = v.s;
                break;
        }
        // The 1 is the leading blank. At a line length of 80, a record of 70 characters still
        // takes a 9-character item (70+1+9=80), while a 10-character one starts a new record. The
        // empty() test keeps an overlong first item from sending an empty record ahead of it.
        if (!record.empty() && record.size() + 1 + t.size() > line_length) {
            sink.put_record(record);
            record.clear();
        }
        record += ' ';
        record.append(t.data(), t.size());
    }
    // Reached with no items too, which sends one empty record.
    sink.put_record(record);
    record.clear();
}

namespace {

// The record buffer of the writes that have no RecordWriter of their own. A write started while
// another one runs (a computed item that writes) gets a buffer of its own.
class SharedRecord {
  public:
    SharedRecord() {
        if (!in_use_) {
            in_use_ = true;
            owner_ = true;
            rec_ = &buffer_;
        } else {
            rec_ = &local_;
        }
    }
    ~SharedRecord() {
        // Only the outermost write releases the buffer; a nested one must leave the flag set
        // because the outer write is still using it. As a destructor this also runs when a write
        // throws, so later writes get the shared buffer back.
        if (owner_) in_use_ = false;
    }
    // A copy would point at the other object's local_ and could release the buffer twice.
    SharedRecord(const SharedRecord&) = delete;
    SharedRecord& operator=(const SharedRecord&) = delete;
    std::string& get() { return *rec_; }

  private:
    static thread_local std::string buffer_;
    static thread_local bool in_use_;
    bool owner_ = false;
    std::string local_;
    std::string* rec_;
};

thread_local std::string SharedRecord::buffer_;
thread_local bool SharedRecord::in_use_ = false;

// Applies to the shared writes only; RecordWriter keeps its own line length.
constexpr std::size_t kListLineLength = 80;

}  // namespace

void run_write_shared(const Layout& layout, const OutItem* items, std::size_t n, RecordSink& sink) {
    SharedRecord rec;
    run_write(layout, items, n, rec.get(), sink);
}

void run_list_write_shared(const OutItem* items, std::size_t n, RecordSink& sink) {
    SharedRecord rec;
    run_list_write(items, n, kListLineLength, rec.get(), sink);
}

}  // namespace detail
}  // namespace kx
