// Formatted and list-directed writes: records produced, reversion, stopping rules, columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/record_writer.hpp"
#include "common/unit_table.hpp"
#include "support/scratch_dir.hpp"

namespace {

using kx::Array;
using kx::RecordWriter;
using kx::Text;
using kx::VectorSink;
using Records = std::vector<std::string>;

// Collects what one write produces: a fresh sink and writer per call, so no buffer or position
// carries over between cases, and each finished record becomes one string without its newline.
template <typename... Items>
Records write(std::string_view layout, const Items&... items) {
    Records out;
    VectorSink sink(out);
    RecordWriter(sink).write(layout, items...);
    return out;
}

// Built once on first use and returned by const reference, so the section taken from it below is
// tried on a read-only array.
const Array<int, 1>& seg_list() {
    static const Array<int, 1> a = [] {
        Array<int, 1> x(4);
        for (int k = 1; k <= 4; ++k) x(k) = k;
        return x;
    }();
    return a;
}

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}
std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int k = 0; k < n; ++k) r += s;
    return r;
}

// When values remain at the end of the layout, a new record starts and the last inner group is
// taken again, not the label before it. Here the 17 values fill records of 8, 8 and 1 fields after
// the label record.
TEST(RecordWriter, reversion_takes_the_last_top_level_group_again) {
    Array<double, 1> t(17);
    // Multiples of 1.125 are exact in binary, so a third decimal of 5 is a true tie: 1.125 must
    // print as 1.12, since the even digit wins.
    for (int k = 1; k <= 17; ++k) t(k) = k + 0.125 * k;
    const Records r = write("(A8,I4,/,(8F10.2))", "TEMP    ", 17, t);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], "TEMP      17");
    EXPECT_EQ(r[1].size(), 80u);
    EXPECT_EQ(r[1].substr(0, 20), "      1.12      2.25");
    EXPECT_EQ(r[2].substr(70, 10), "     18.00");  // t(16) = 18
    EXPECT_EQ(r[3], "     19.12");                 // t(17) = 19.125, tie to even

    Array<int, 1> v(25);
    for (int k = 1; k <= 25; ++k) v(k) = k;
    const Records q = write("(10I8)", v);  // no inner group: the whole layout again
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].size(), 80u);
    EXPECT_EQ(q[1].substr(0, 8), "      11");
    EXPECT_EQ(q[2], "      21      22      23      24      25");
}

// After the last item the writer still emits literals, blanks and slashes, until it meets a
// descriptor that needs a value, a colon, or the end of the layout. The record in progress is then
// written even if it is empty.
TEST(RecordWriter, items_running_out_stop_at_the_next_data_descriptor) {
    struct Case {
        const char* name;
        Records got;
        Records expected;
    };
    // The branch-line case shows how a closing slash and reversion add up. The slash after 0.5
    // ends the record of branch 1, then going back to the group for the next pair ends the record
    // just begun, which is empty. After 1.25 the slash opens one more record, and the end of the
    // write puts it out empty.
    const std::vector<Case> cases = {
        {"slashes around a text",
         write("(/,A,/)", "Normal termination"),
         {"", "Normal termination", ""}},
        {"label alone without items", write("(5X,'  Layer',12I7,/,(33X,12I7))"), {"       Layer"}},
        {"label then a continuation record",
         write("(5X,'  Layer',12I7,/,(33X,12I7))", Array<int, 1>(13)),
         {"       Layer" + repeat("      0", 12), blanks(33) + "      0"}},
        {"empty record after every branch line",
         write("(3X,'Precipitation [PR]',/,(3X,'  Branch ',I0,' =',F8.2,/))", 1, 0.5, 2, 1.25),
         {"   Precipitation [PR]", "     Branch 1 =    0.50", "", "     Branch 2 =    1.25", ""}},
        {"colon with no items writes one empty record",
         write("(:,/,3X,'Tributaries',/,5X,'Segment     [ITR] =',11I8,:,/,(T25,11I8))"),
         {""}},
        {"layout without items writes its literals",
         write("(/,'Water Balance')"),
         {"", "Water Balance"}},
        {"a write with no items still writes its record", write("(A)"), {""}},
        {"two slashes leave an empty record",
         write("(A,I0,//,A)", "Flow file for segment ", 27, "    JDAY     QWD"),
         {"Flow file for segment 27", "", "    JDAY     QWD"}},
        {"blanks of nX stay at the end of a record", write("(I2,3X)", 7), {" 7   "}},
        {"groups write their blanks before the next field",
         write("(1000(2X,A))", "    JDAY", "     DLT"),
         {"      JDAY       DLT  "}},
        {"colon stops a group",
         write("(3X,'Evaporation rate [EV]',/,(:,3X,'  Branch ',I0,' =',F0.4,' m/s'))", 1, 2.5e-8),
         {"   Evaporation rate [EV]", "     Branch 1 =0.0000 m/s"}},
    };
    // The table has already run every layout while it was being built, so an exception from one of
    // them ends the test before this loop compares anything.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// The leading colon lets the heading through only if there is an item, and the slash after it
// gives the empty first record. Eleven of the 13 values fit behind the label. The second colon
// would stop a shorter list there, without a blank continuation record.
TEST(RecordWriter, continuation_records_start_at_a_tab_column) {
    Array<int, 1> seg(13);
    for (int k = 1; k <= 13; ++k) seg(k) = 100 + k;
    const Records r =
        write("(:,/,3X,'Tributaries',/,5X,'Segment     [ITR] =',11I8,:,/,(T25,11I8))", seg);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], "");
    EXPECT_EQ(r[1], "   Tributaries");
    EXPECT_EQ(r[2].substr(0, 32), "     Segment     [ITR] =     101");
    // The label takes 24 columns (5 blanks and 19 characters) and is followed by eleven fields of
    // 8. T25 therefore puts the continuation fields directly under the first ones.
    EXPECT_EQ(r[2].size(), 24u + 88u);
    EXPECT_EQ(r[3], blanks(24) + "     112     113");

    // Pairs inside a repeated inner group, the group's trailing blanks written before it stops.
    const Records p = write(
        "(:,5X,'Layer      [KTWB] = ',11(I3,'-',I3,2X),:,/,(T25,11(I3,'-',I3,2X)))", 2, 5, 3, 6);
    // The third repetition stops at its first I3 for want of a value, so neither the slash nor the
    // continuation group is reached and there is a single record.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], "     Layer      [KTWB] =   2-  5    3-  6  ");
}

// A tab only moves the write position, counted from column 1. T3 after "abcdef" replaces "cd" and
// leaves "ef", while a tab past the end fills the gap with blanks.
TEST(RecordWriter, tab_moving_left_overwrites_and_keeps_the_rest) {
    EXPECT_EQ(write("(A,T3,A)", "abcdef", "XY"), Records{"abXYef"});
    EXPECT_EQ(write("(A,T10,A)", "ab", "c"), Records{"ab       c"});
    EXPECT_EQ(write("(A,T2,1X)", "abc"), Records{"a c"});  // nX after a left tab writes blanks
    EXPECT_EQ(write("(5X,A,T25,'=',F9.3,1X,A)", "Dissolved oxygen", 8.25, "g/m^3"),
              Records{"     Dissolved oxygen   =    8.250 g/m^3"});

    // The console progress line: tabs to columns 30, 46 and 60.
    const char* line =
        "('JDAY = ',F9.3,' DLT = ',I0,T30,' DLTAV = ',I0,T46,' NIT = ',I0,T60,' NV = ',I0)";
    const Records a = write(line, 123.4567, 59, 45, 1000, 2);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], "JDAY =   123.457 DLT = 59     DLTAV = 45      NIT = 1000    NV = 2");
    EXPECT_EQ(a[0].find(" DLTAV"), 29u);
    EXPECT_EQ(a[0].find(" NV"), 59u);
    // A step of 7 digits runs past column 29 and " DLTAV = " overwrites its last digit.
    const Records b = write(line, 1.0, 1234567, 45, 1, 0);
    EXPECT_EQ(b[0].substr(16, 23), " DLT = 123456 DLTAV = 4");
    // 123456.000 needs 10 columns and F9.3 has 9, so the whole field turns into asterisks and the
    // columns after it do not shift.
    EXPECT_EQ(write(line, 123456.0, 1, 1, 1, 1)[0].substr(0, 16), "JDAY = *********");
}

// Arrays, slices, callables and scalars are all flattened into one stream of values, and the
// descriptors take them one by one without regard to where one argument ends.
TEST(RecordWriter, items_of_every_kind_in_index_order) {
    Array<double, 2> thick(2, 3);  // layer x water body, layer fastest
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 2; ++k) thick(k, j) = 10 * j + k;
    EXPECT_EQ(write("(10F5.1)", thick), Records{" 11.0 12.0 21.0 22.0 31.0 32.0"});
    // The column helper takes the second index, then the first and last value of the first index:
    // only 22 comes from column 2, followed by both layers of column 3.
    EXPECT_EQ(write("(10F5.1)", kx::column(thick, 2, 2, 2), thick.slab(3)),
              Records{" 22.0 31.0 32.0"});
    EXPECT_EQ(write("(10F5.1)", kx::row(thick, 1, 1, 3)), Records{" 11.0 21.0 31.0"});
    // A range whose last index is below its first holds no values, so this counts as a write
    // without items and yields one empty record.
    EXPECT_EQ(write("(10F5.1)", kx::column(thick, 1, 2, 1)), Records{""});
    const Array<int, 1>& list = seg_list();
    EXPECT_EQ(write("(10I3)", kx::section(list, 2, 3)), Records{"  2  3"});

    Array<Text<8>, 1> names(2);
    names(1) = "     TDS";
    names(2) = "  PO4";
    EXPECT_EQ(write("(A,100A)", "    JDAY", names), Records{"    JDAY     TDS  PO4   "});
    // A width shorter than the text keeps its leftmost characters: four blanks from the first
    // name, then two blanks and "PO" from the second.
    EXPECT_EQ(write("(2A4)", names), Records{"      PO"});

    // A std::uint8_t is accepted as a logical value just as bool is, whereas a plain int given to
    // L is an error, as programming_errors_throw checks.
    const std::uint8_t on = 1;
    const bool off = false;
    EXPECT_EQ(write("(3I8,L2,L3)", 1, 2L, 3LL, on, off), Records{"       1       2       3 T  F"});

    const std::string s = "Seg_1234";
    const std::string_view sv = "text";
    EXPECT_EQ(write("(A7,1X,A,1X,A)", s, sv, Text<4>("ab")), Records{"Seg_123 text ab  "});

    const double mult = 1000.0;
    // The callable is given indices from 1 up to the count, not from 0.
    EXPECT_EQ(write("(8F8.1)", kx::elements(3, [&](int k) { return k * mult; })),
              Records{"  1000.0  2000.0  3000.0"});
    // A count of zero supplies no value and uses up no descriptor, so the 7 lands in the first
    // field.
    EXPECT_EQ(write("(3I4)", kx::elements(0, [](int k) { return k; }), 7), Records{"   7"});

    // Names picked through a list, returned by value or by reference.
    Array<int, 1> pick(2);
    pick(1) = 2;
    pick(2) = 1;
    EXPECT_EQ(write("(A,100A)", "    JDAY", kx::elements(2, [&](int c) { return names(pick(c)); })),
              Records{"    JDAY  PO4        TDS"});
    EXPECT_EQ(
        write("(2A)", kx::elements(2, [&](int c) -> const Text<8>& { return names(pick(c)); })),
        Records{"  PO4        TDS"});
    // Each string is a temporary made by the callable, so its characters must get into the record
    // before it is destroyed. Index 1 gives 'b' because k is added to 'a'.
    EXPECT_EQ(
        write("(2(A,1X))",
              kx::elements(2, [](int k) { return std::string(20, static_cast<char>('a' + k)); })),
        Records{std::string(20, 'b') + " " + std::string(20, 'c') + " "});
}

TEST(RecordWriter, formats_of_the_report_files) {
    EXPECT_EQ(write("(A,F0.3,/,A,I0)", "Day ", 0.5, "Count ", -12),
              (Records{"Day 0.500", "Count -12"}));
    EXPECT_EQ(write("(8(E13.6,2X))", 1.0, -2.5), Records{" 0.100000E+01  -0.250000E+01  "});
    // 0.05 is below 0.1, so G switches to the exponent form. With its leading zero that would take
    // 9 columns, and the zero is dropped to fit 8.
    EXPECT_EQ(write("(G8.3)", 0.05), Records{".500E-01"});
    EXPECT_EQ(write("(F8.2)", 1e5), Records{"********"});
    EXPECT_EQ(write("('''quoted''',I2)", 5), Records{"'quoted' 5"});
}

// A value that its descriptor cannot write is named with the layout, the whole descriptor and
// the kind of the value.
TEST(RecordWriter, a_mismatched_value_names_its_layout_descriptor_and_kind) {
    const struct {
        const char* layout;
        // Selects the literal 3 or 3.0 in the loop: the type of an item is fixed at compile time,
        // so the table cannot hold the value itself.
        bool integer;
        const char* message;
    } cases[] = {
        {"(F8.2)", true, "record layout \"(F8.2)\": descriptor F8.2 cannot write an integer"},
        {"(I8)", false, "record layout \"(I8)\": descriptor I8 cannot write a real"},
        {"(A)", true, "record layout \"(A)\": descriptor A cannot write an integer"},
    };
    for (const auto& c : cases) {
        try {
            if (c.integer) write(c.layout, 3);
            else write(c.layout, 3.0);
            ADD_FAILURE() << c.layout;
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(RecordWriter, programming_errors_throw) {
    EXPECT_THROW(write("(F8.2)", 3), std::logic_error);
    EXPECT_THROW(write("(I8)", 3.0), std::logic_error);
    EXPECT_THROW(write("(A)", 3), std::logic_error);
    EXPECT_THROW(write("(L2)", 1), std::logic_error);
    // Without a data descriptor, repeating the layout would never use up the item, so the write
    // has to fail instead of going round for ever.
    EXPECT_THROW(write("('no fields')", 1), std::logic_error);  // nothing to revert to
    EXPECT_THROW(write("(I8", 1), std::logic_error);
}

// The short second record must come out without the tail of the longer first one. The third write
// passes a layout parsed beforehand, which the same writer takes as well as a string.
TEST(RecordWriter, writer_reuses_its_buffer_across_writes) {
    Records out;
    VectorSink sink(out);
    RecordWriter w(sink);
    w.write("(A)", "a much longer first record than the next one");
    w.write("(A)", "b");
    w.write(kx::parse_layout("(I3)"), 4);
    EXPECT_EQ(out, (Records{"a much longer first record than the next one", "b", "  4"}));
}

// Each item is preceded by one blank, and a Text keeps its padding: "title 1" fills 8 columns,
// hence the two blanks before the second title and the one at the end.
TEST(ListDirected, items_separated_by_blanks_with_record_breaks) {
    Records out;
    VectorSink sink(out);
    RecordWriter w(sink);
    w.write_list(Text<8>("title 1"), Text<8>("title 2"));
    EXPECT_EQ(out, Records{" title 1  title 2 "});

    out.clear();
    Array<Text<72>, 1> title(3);
    title(1) = "first";
    w.write_list(title);  // 73 columns each: one per record
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], " " + Text<72>("first").str());

    out.clear();
    // The real gets 17 significant digits, enough to recover any double exactly. The bit-for-bit
    // test below depends on that.
    w.write_list(1, -2, true, false, 0.5);
    EXPECT_EQ(out, Records{" 1 -2 T F 0.50000000000000000"});

    out.clear();
    w.write_list();
    EXPECT_EQ(out, Records{""});
}

TEST(ListDirected, reals_read_back_bit_for_bit) {
    Array<double, 1> x(200);
    double v = 1.0 / 3.0;
    for (int k = 1; k <= 200; ++k) {
        // Alternates the sign and scales some elements by 1e-200 or 1e250, so that three-digit
        // exponents of both signs occur while every value stays finite.
        x(k) = (k % 2 ? v : -v) * (k % 7 == 0 ? 1e-200 : 1.0) * (k % 11 == 0 ? 1e250 : 1.0);
        v = v * 1.37 + 0.1;
    }
    // Three special values replace the first elements: a decimal with no exact binary form, a
    // negative zero and the smallest subnormal.
    x(1) = 0.1;
    x(2) = -0.0;
    x(3) = 4.9406564584124654e-324;
    Records out;
    VectorSink sink(out);
    RecordWriter w(sink);
    // The short line forces many record breaks. They must fall between items, because a number
    // split over two records would read back as two tokens.
    w.set_line_length(80);
    w.write_list(x);
    std::vector<double> back;
    for (const auto& rec : out) {
        EXPECT_LE(rec.size(), 80u) << rec;
        std::istringstream in(rec);
        // Tokens go through std::strtod, which returns a subnormal result, where std::stod may
        // throw for being out of range.
        std::string tok;
        while (in >> tok) back.push_back(std::strtod(tok.c_str(), nullptr));
    }
    ASSERT_EQ(back.size(), 200u);
    for (int k = 1; k <= 200; ++k) {
        std::uint64_t a, b;
        // The bits are compared because == treats -0.0 and 0.0 as equal and would miss a lost
        // sign.
        std::memcpy(&a, &x(k), 8);
        std::memcpy(&b, &back[static_cast<std::size_t>(k - 1)], 8);
        EXPECT_EQ(a, b) << "element " << k;
    }
}

}  // namespace

namespace kx {
namespace {

TEST(RecordWriterUnits, writes_records_to_a_file_unit) {
    test::ScratchDir dir;
    UnitTable units;
    units.open(21, dir.file("qwo_27.opt"), FileStatus::Unknown);
    write(units, 21, "(A,I0,//,A)", "Flow file for segment ", 27, "    JDAY     QWD");
    write(units, 21, parse_layout("(F8.3,F8.2)"), 1.5, 12.25);
    write_list(units, 21, 1, 0.5, true, "text");
    // Counts records, not calls: the double slash makes the first write three records, and the
    // other two writes add one each.
    EXPECT_EQ(units.record_number(21), 5);
    units.close(21);
    EXPECT_EQ(dir.read("qwo_27.opt"),
              "Flow file for segment 27\n\n    JDAY     QWD\n   1.500   12.25\n 1 "
              "0.50000000000000000 T text\n");

    // A computed item that writes while the outer write runs gets its own record buffer.
    units.open(22, dir.file("nested.opt"), FileStatus::Unknown);
    units.open(23, dir.file("inner.opt"), FileStatus::Unknown);
    // The callable runs in the middle of the outer write, once per value. With a shared buffer the
    // "inner" text would end up in the record being built for unit 22.
    write(units, 22, "(3I4)", elements(3, [&](int k) {
              write(units, 23, "(A,I0)", "inner ", k);
              return 10 * k;
          }));
    units.close_all();
    EXPECT_EQ(dir.read("nested.opt"), "  10  20  30\n");
    EXPECT_EQ(dir.read("inner.opt"), "inner 1\ninner 2\ninner 3\n");
}

TEST(RecordWriterUnits, records_written_read_back_through_the_reader) {
    // A restarted run re-reads its own output files: the day of a spreadsheet line and the
    // values of a time-series record come back as written.
    test::ScratchDir dir;
    UnitTable units;
    units.open(31, dir.file("spr.opt"), FileStatus::Unknown);
    // "Constituent" has 11 characters and 27X brings the line to column 38, so "Julian_day" stands
    // in the same ten columns as the day in the data line.
    write(units, 31, "(A,27X,A,5X,A,1000(1X,'Elevation',2X,A7))", "Constituent", "Julian_day",
          "Depth", "Seg_12");
    write(units, 31, "(A38,2F10.3,1000(F10.3,A))", "Temperature", 120.5, 3.25, -0.0004, "  ");
    Array<double, 1> v(9);
    // The extra 0.004 is lost when F10.2 rounds: -1.496 is written as -1.50. No value is near a
    // tie, so std::round in the check below gives the same two decimals.
    for (int k = 1; k <= 9; ++k) v(k) = -1.5 * k + 0.004;
    write(units, 31, "(F10.3,9F10.2,1000A)", 121.0, v);
    units.rewind(31);

    RecordReader reader(units);
    double day = 0;
    // The failed conversion still uses up the header record, so the next read gets the data line.
    EXPECT_EQ(reader.try_read(31, "(38X,F10.0)", day), ReadStatus::ConversionError);  // header
    reader.read(31, "(38X,F10.0)", day);
    EXPECT_EQ(day, 120.5);
    // Holds one element more than v because the day comes first, which is why the comparison is
    // shifted by one. The decimal point in each field overrides the zero decimals of F10.0.
    Array<double, 1> back(10);
    reader.read(31, "(10F10.0)", back);
    EXPECT_EQ(back(1), 121.0);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(back(k + 1), std::round(v(k) * 100) / 100) << k;
}

TEST(RecordWriterUnits, console_writes_are_lines_of_standard_output) {
    testing::internal::CaptureStdout();
    write_console("(/,A,/)", " Normal termination");
    write_console("('JDAY = ',F9.3)", 1.5);
    // The slashes give an empty line on each side of the message, and every record ends with a
    // newline, the empty ones included.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n Normal termination\n\nJDAY =     1.500\n");
}

// The error has the same type as a layout mismatch, so a caller handles both in the same way.
TEST(RecordWriterUnits, a_write_to_a_unit_that_is_not_open_is_a_programming_error) {
    UnitTable units;
    EXPECT_THROW(write(units, 99, "(I4)", 1), std::logic_error);
}

}  // namespace
}  // namespace kx
