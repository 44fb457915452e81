// Fixed-column reads: records consumed, reversion, ':', '/', 'nX', 'Tn', field conversion,
// text fields, short records, array sections, conversion errors and the end of the file.
#include "common/record_reader.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/io_error.hpp"
#include "common/text.hpp"
#include "support/scratch_dir.hpp"

namespace kx {
namespace {

using test::ScratchDir;

// A record of 8-column fields: `label` in columns 1-8, then each value right-justified in 8.
std::string card(std::string label, const std::vector<std::string>& fields) {
    // Pads a short label and cuts a long one, so that the first field starts in column 9 either
    // way.
    label.resize(8, ' ');
    // Each field may have at most 8 characters: the difference is unsigned, and a longer field
    // would wrap it to a huge count that std::string refuses with an exception.
    for (const std::string& f : fields) label += std::string(8 - f.size(), ' ') + f;
    return label;
}

std::string lines(const std::vector<std::string>& records) {
    std::string s;
    // Every record gets its line end, the last one too; an empty list makes an empty file.
    for (const auto& r : records) s += r + "\n";
    return s;
}

// A scratch directory holding one input file open on unit 10 as "kx_con.npt".
class ReadFixture : public ::testing::Test {
  protected:
    void open(const std::string& content, const char* name = "kx_con.npt") {
        // Lets a test open one file after another on the same unit, each read from its first
        // record. The first call in a test closes a unit that is not open yet, so close has to
        // accept that.
        units.close(10);
        dir.write(name, content);
        units.open(10, name, FileStatus::Old);
    }
    // Takes the next whole record past the reader, which shows where the last read stopped. It
    // also moves the unit on by one record.
    std::string next() { return std::string(units.read_record(10)); }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so the directory is there before the unit table and outlives it, and the reader
    // never outlives the table it was given. Changing into the directory lets open use a bare file
    // name, which is also the name the error messages are expected to show.
    ScratchDir dir{ScratchDir::ChangeInto};
    UnitTable units;
    RecordReader reader{units};
};

using RecordsConsumed = ReadFixture;

TEST_F(RecordsConsumed, list_cards_take_max_1_ceil_n_over_9_data_records) {
    struct Case {
        const char* layout;
        int n;
        int data_records;
    };
    // The two slashes pass the header records, then each data record gives up to 9 values and the
    // last group starts again on a new record. 19 values take three records, exactly 9 take one,
    // and an empty list still takes one, with or without the colon.
    const Case cases[] = {
        {"(//(:8X,9F8.0))", 0, 1},  {"(//(:8X,9F8.0))", 9, 1},  {"(//(:8X,9F8.0))", 10, 2},
        {"(//(:8X,9F8.0))", 18, 2}, {"(//(:8X,9F8.0))", 19, 3}, {"(//(8X,9F8.0))", 0, 1},
        {"(//(8X,9F8.0))", 10, 2},
    };
    for (const Case& c : cases) {
        // Record r holds the values 10r+1, 10r+2, ... so that each value shows where it came from.
        std::vector<std::string> recs = {"header one", "header two"};
        for (int r = 1; r <= 3; ++r) {
            std::vector<std::string> f;
            for (int k = 1; k <= 9; ++k) f.push_back(std::to_string(10 * r + k));
            recs.push_back(card("LABEL", f));
        }
        recs.push_back("NEXT CARD");
        open(lines(recs));
        Array<double, 1> v(c.n);
        // With n = 0 this section runs from 1 to 0 and is empty, so the read has no value to fill.
        reader.read(10, c.layout, section(v, 1, c.n));
        for (int i = 1; i <= c.n; ++i) {
            // Record and place within it, both from 1: value 10 gives r = 2 and k = 1, so 21 is
            // expected.
            const int r = (i - 1) / 9 + 1;
            const int k = (i - 1) % 9 + 1;
            EXPECT_EQ(v(i), 10 * r + k) << c.layout << " n=" << c.n << " i=" << i;
        }
        EXPECT_EQ(units.record_number(10), 2 + c.data_records) << c.layout << " n=" << c.n;
        // The file has three data records, so a label card follows unless all three were used.
        if (c.data_records < 3) {
            EXPECT_EQ(next().substr(0, 5), "LABEL") << c.n;
        }
    }
}

TEST_F(RecordsConsumed, dated_records_continue_only_when_items_remain) {
    // The label columns act as the first data field here: 10F8.0 begins in column 1 and reads
    // 100.5 from them.
    const std::string first = card("  100.5", {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    const std::string second = card("", {"10.25", "11", "12"});
    // Ten values use up 10F8.0, and the colon ends the read before the slash can move to the
    // second record. With an eleventh the colon lets it pass, and 8X puts that value in columns
    // 9-16 of the second record.
    for (int n : {10, 11, 12}) {
        open(lines({first, second, "after"}));
        Array<double, 1> v(n);
        reader.read(10, "(10F8.0:/(8X,9F8.0))", v);
        EXPECT_EQ(v(1), 100.5);
        EXPECT_EQ(v(10), 9.0);
        if (n >= 11) {
            EXPECT_EQ(v(11), 10.25) << "eleventh value in columns 9-16 of the second";
        }
        if (n == 12) {
            EXPECT_EQ(v(12), 11.0);
        }
        EXPECT_EQ(units.record_number(10), n == 10 ? 1 : 2) << n;
    }
}

TEST_F(RecordsConsumed, name_and_words_continue_from_column_one) {
    std::string r1 = "NAME1   ";
    // Each word is made exactly 8 characters wide, which holds only while k has one digit; the two
    // words of the second record are padded by hand.
    for (int k = 1; k <= 9; ++k) r1 += "   WORD" + std::to_string(k);
    const std::string r2 = "  WORD10  WORD11";
    open(lines({r1, r2, "after"}));
    Text<8> name;
    Array<Text<8>, 1> words(11);
    // Only the group (:9A8) is repeated, not the A8 for the name, so the tenth word comes from
    // columns 1-8 of the second record.
    reader.read(10, "(A8,(:9A8))", name, words);
    EXPECT_EQ(name, "NAME1");
    EXPECT_EQ(words(1), "   WORD1");
    EXPECT_EQ(words(9), "   WORD9");
    EXPECT_EQ(words(10), "  WORD10");
    EXPECT_EQ(words(11), "  WORD11");
    EXPECT_EQ(next(), "after");

    open(lines({r1, r2}));
    Array<Text<8>, 1> nine(9);
    reader.read(10, "(A8,(:9A8))", name, nine);
    EXPECT_EQ(units.record_number(10), 1) << "exactly 9 words stay on one record";
}

TEST_F(RecordsConsumed, slash_alone_and_item_by_item_lists) {
    open(lines({"h1", "h2", card("A", {"1", "2"}), card("B", {"3"}), card("C", {}), "tail"}));
    reader.read(10, "(/)");
    EXPECT_EQ(units.record_number(10), 2) << "(/) consumes the two header records";
    int a[2] = {0, 0};
    int b = 0;
    // The two items of one call share a record, whereas each new call starts on the next one.
    reader.read(10, "(:8X,9I8)", a[0], a[1]);
    reader.read(10, "(:8X,9I8)", b);
    reader.read(10, "(:8X,9I8)");  // an empty list still consumes its record
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(next(), "tail");
}

TEST_F(RecordsConsumed, title_lines_are_read_as_72_characters) {
    std::vector<std::string> recs = {"h1", "h2", "h3"};
    const std::string forty = "A title line of exactly forty characters";
    // Has to hold before going on, since the expected title below adds 32 blanks to reach 72
    // characters.
    ASSERT_EQ(forty.size(), 40u);
    recs.push_back("TITLE C " + forty);
    for (int k = 2; k <= 10; ++k) recs.push_back("        line " + std::to_string(k));
    open(lines(recs));
    Array<Text<72>, 1> title(10);
    // The three slashes pass h1 to h3; then each title takes a record of its own, because the
    // group (8X,A72) holds a single value. That makes 3 + 10 = 13 records.
    reader.read(10, "(///(8X,A72))", title);
    EXPECT_EQ(title(1).str(), forty + std::string(32, ' '));
    EXPECT_EQ(title(10), "line 10");
    EXPECT_EQ(units.record_number(10), 13);
}

TEST_F(RecordsConsumed, reversion_repeats_the_last_group_with_its_count) {
    std::string r1, r2;
    // Each word takes 4 columns, a blank and three characters, to match 1X and a plain A that
    // takes the width of Text<3>.
    for (int k = 1; k <= 20; ++k) r1 += " w" + std::string(1, static_cast<char>('a' + k - 1)) + " ";
    for (int k = 1; k <= 5; ++k) r2 += " v" + std::to_string(k) + " ";
    open(lines({r1, r2, "after"}));
    Array<Text<3>, 1> words(25);
    // The last group comes back with its count of 20, so words 21 to 25 all come from the second
    // record. Repeated without the count, it would need a record for each of them.
    reader.read(10, "(20(1X,A))", words);
    EXPECT_EQ(words(1), "wa");
    EXPECT_EQ(words(20), "wt");
    EXPECT_EQ(words(21), "v1");
    EXPECT_EQ(words(25), "v5");
    EXPECT_EQ(next(), "after");
}

TEST_F(RecordsConsumed, skips_and_tabs_move_the_column) {
    open(lines({"abcdefgh    12      34  5678"}));
    int x = 0;
    int y = 0;
    Text<4> t;
    // T9 and I6 read columns 9-14, 2X passes 15 and 16, and the second I6 reads 17-22. T3 then
    // goes back to the left, so columns already passed can be read again.
    reader.read(10, "(T9,I6,2X,I6,T3,A4)", x, y, t);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(t, "cdef");
}

TEST_F(RecordsConsumed, a_layout_without_data_to_revert_to_is_a_programming_error) {
    open(lines({"1", "2", "3"}));
    int x = 0;
    // A value is waiting, but the layout has no descriptor to take it, and repeating the slashes
    // would only use up records.
    EXPECT_THROW(reader.read(10, "(//)", x), std::logic_error);
}

TEST(FieldConversion, numeric_fields) {
    struct Case {
        const char* layout;
        const char* field;
        double expected;
    };
    // Without a written point the last d digits are decimals: F8.3 reads 1234 as 1.234, and 12E1
    // as 0.012 times ten, 0.12. A written point overrides d.
    const Case cases[] = {
        {"(F8.3)", "    1234", 1.234},  // implied decimals
        {"(F8.2)", "    1234", 12.34},
        {"(F8.0)", "    1234", 1234.0},
        {"(F8.3)", "    12.5", 12.5},  // a written point decides
        {"(F8.0)", "        ", 0.0},   // all blank
        {"(F8.0)", "", 0.0},           // past the end of a short record
        {"(F8.0)", "0.1", 0.1},        // correctly rounded
        {"(F8.0)", "  -12.75", -12.75},
        {"(F8.0)", "1 2 . 5 ", 12.5},  // blanks anywhere
        {"(F8.0)", "1.5E3", 1500.0},
        {"(F8.0)", "1.5e+3", 1500.0},
        {"(F8.0)", "1.5D3", 1500.0},
        {"(F8.0)", "1.5d-3", 0.0015},
        {"(F8.0)", "  1.5+3", 1500.0},  // signed exponent without a letter
        {"(F8.0)", "   1.5-3", 0.0015},
        {"(F8.3)", "12E1", 0.12},  // implied decimals before the exponent
        {"(F8.0)", "-", 0.0},
        {"(F8.0)", "  +", 0.0},
        {"(F8.0)", "   .", 0.0},
        {"(F8.0)", "  -.", 0.0},
        {"(F8.0)", "1e-400", 0.0},  // underflow reads 0
        {"(E10.3)", "0.123E+02", 12.3},
        {"(F8.0)", "00000.25", 0.25},
        {"(F20.0)", "1234567890123456789", 1234567890123456789.0},
        {"(F8.0)", "1.,5", 1.0},  // a comma ends the field
        {"(F8.0)", "    -0.0", -0.0},  // zeros keep their sign, a lone sign does not
        {"(F8.2)", "    -000", -0.0},
        {"(E10.3)", "-0.000E+00", -0.0},
        {"(F8.0)", "   +0.00", 0.0},
        {"(F8.0)", "-1e-400", -0.0},  // underflow keeps the sign
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("f", std::string(c.field) + "\n");
        UnitTable units;
        units.open(1, dir.file("f"), FileStatus::Old);
        // A start value no case expects, so a field the reader failed to store is noticed.
        double v = -99.0;
        RecordReader(units).read(1, c.layout, v);
        EXPECT_EQ(v, c.expected) << c.layout << " \"" << c.field << "\"";
        // -0.0 and 0.0 compare equal, so the sign of a zero needs a check of its own.
        EXPECT_EQ(std::signbit(v), std::signbit(c.expected)) << c.layout << " \"" << c.field << "\"";
    }

    struct IntCase {
        const char* layout;
        const char* field;
        int expected;
    };
    // Blanks are dropped wherever they stand, so "1 2" is 12 and a minus sign may stand apart from
    // its digits. The two I11 cases are the ends of the 32-bit range, which still have to be
    // accepted.
    const IntCase ints[] = {
        {"(I8)", "       1", 1},
        {"(I8)", "1 2", 12},
        {"(I8)", "        ", 0},
        {"(I8)", "  -   7 ", -7},
        {"(I8)", "+", 0},
        {"(I11)", " 2147483647", 2147483647},
        {"(I11)", "-2147483648", INT_MIN},
        {"(I8)", "     1,", 1},
    };
    for (const IntCase& c : ints) {
        ScratchDir dir;
        dir.write("f", std::string(c.field) + "\n");
        UnitTable units;
        units.open(1, dir.file("f"), FileStatus::Old);
        int v = -99;
        RecordReader(units).read(1, c.layout, v);
        EXPECT_EQ(v, c.expected) << c.layout << " \"" << c.field << "\"";
        EXPECT_EQ(std::signbit(v), std::signbit(c.expected)) << c.layout << " \"" << c.field << "\"";
    }
}

TEST_F(ReadFixture, a_comma_ends_a_field_and_the_next_starts_after_it) {
    open(lines({"1,22,-3  ", "1.5,2.5 7"}));
    int a = 0, b = 0, c = 0;
    // The comma in column 2 cuts the first I8 short and the second starts in column 3; the comma
    // in column 5 starts the third in column 6. Without a comma each field would take its full 8
    // columns.
    reader.read(10, "(3I8)", a, b, c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 22);
    EXPECT_EQ(c, -3);
    double x = 0, y = 0;
    // The comma is the last column of the first field here, so the second starts in column 5,
    // where it would have started anyway; it must not be moved a further column.
    reader.read(10, "(2F4.0)", x, y);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2.5) << "second field is columns 5-8 after the comma in column 4";
}

TEST_F(ReadFixture, text_fields_keep_every_character) {
    open(lines({"      ONON      ", "abcdefgh", "abc", "x\r"}));
    Text<8> on, off;
    reader.read(10, "(2A8)", on, off);
    EXPECT_TRUE(on == "      ON");
    EXPECT_FALSE(off == "      ON") << "a left-justified word is a different word";
    Text<3> right;
    reader.read(10, "(A8)", right);
    EXPECT_EQ(right, "fgh") << "a wider field keeps the rightmost characters";
    Text<8> padded;
    std::string s(6, '?');
    // A2 fills only two of the eight characters and the rest become blanks. The plain A takes its
    // width from the current size of s, 6, so the string has to be sized before the read.
    reader.read(10, "(A2,A)", padded, s);
    EXPECT_EQ(padded, "ab      ");
    EXPECT_EQ(s, "c     ") << "plain A takes the variable's width; the short record is blank";
    Text<4> cr;
    reader.read(10, "(A4)", cr);
    EXPECT_EQ(cr, "x   ") << "a final CR is not part of the record";
}

TEST_F(ReadFixture, cr_line_ends_read_like_plain_ones) {
    open("h1\r\nh2\r\n" + card("", {"1", "      ON"}) + "\r\n");
    int n = 0;
    Text<8> word;
    reader.read(10, "(//8X,I8,A8)", n, word);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(word, "      ON");
}

TEST_F(ReadFixture, sections_of_arrays_fill_in_index_order) {
    open(lines(
        {card("", {"1", "2", "3"}), card("", {"4", "5", "6"}), card("", {"7", "8", "9", "10"})}));
    Array<double, 2> a(3, 2);
    // Fills a(1,2) to a(3,2); the zero checked in a(1,1) shows that the other column is left
    // alone.
    reader.read(10, "(8X,9F8.0)", column(a, 2, 1, 3));
    EXPECT_EQ(a(1, 2), 1.0);
    EXPECT_EQ(a(3, 2), 3.0);
    EXPECT_EQ(a(1, 1), 0.0);
    Array<int, 2> b(2, 3);
    // Fills along the second index: b(2,1), b(2,2), b(2,3).
    reader.read(10, "(8X,9I8)", row(b, 2, 1, 3));
    EXPECT_EQ(b(2, 1), 4);
    EXPECT_EQ(b(2, 2), 5);
    EXPECT_EQ(b(2, 3), 6);
    EXPECT_EQ(b(1, 2), 0);
    Array<double, 3> c(2, 1, 2);
    Array<double, 1> none(3);
    double last = 0;
    // One list may mix sections and single variables: the slab takes 7 and 8, the empty section
    // takes nothing and uses up no field, and 9 and 10 go to the two scalars.
    reader.read(10, "(8X,9F8.0)", c.slab(2), section(none, 1, 0), last, a(1, 1));
    EXPECT_EQ(c(1, 1, 2), 7.0);
    EXPECT_EQ(c(2, 1, 2), 8.0);
    EXPECT_EQ(last, 9.0);
    EXPECT_EQ(a(1, 1), 10.0);
}

TEST_F(ReadFixture, short_records_read_as_blank_padded) {
    open(lines({"       5"}));
    // Starting from -1 shows that blank fields do store a 0 and do not leave the variable as it
    // was.
    double v[3] = {-1, -1, -1};
    Text<8> t("xxxxxxxx");
    reader.read(10, "(3F8.0,A8)", v[0], v[1], v[2], t);
    EXPECT_EQ(v[0], 5.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_TRUE(t.blank());
}

TEST_F(ReadFixture, conversion_errors_name_unit_file_record_columns_and_field) {
    struct Case {
        const char* layout;
        const char* field;
        const char* reason;
    };
    const Case cases[] = {
        {"(8X,I8,I8)", "1x", "not an integer"},
        {"(8X,I8,I8)", "1.5", "not an integer"},
        {"(8X,I8,I8)", "1E3", "not an integer"},
        {"(8X,I8,I8)", "1-", "not an integer"},
        {"(8X,I8,I12)", "2147483648", "integer beyond the 32-bit range"},
        {"(8X,I8,I12)", "-2147483649", "integer beyond the 32-bit range"},
        {"(8X,F8.0,F8.0)", "NaN", "not a number"},
        {"(8X,F8.0,F8.0)", "Inf", "not a number"},
        {"(8X,F8.0,F8.0)", "1Q5", "not a number"},
        {"(8X,F8.0,F8.0)", "1.2.3", "not a number"},
        {"(8X,F8.0,F8.0)", "E5", "not a number"},
        {"(8X,F8.0,F8.0)", "1.5E", "exponent without digits"},
        {"(8X,F8.0,F8.0)", "1.5E+", "exponent without digits"},
        {"(8X,F8.0,F8.0)", "1.5+", "exponent without digits"},
        {"(8X,F8.0,F8.0)", "1.5E+-3", "not a number"},
        {"(8X,F8.0,F8.0)", "1e400", "real beyond the range of a double"},
        {"(8X,F8.0,F8.0)", "1\t2",
         "tab character in a numeric field (fixed-column files need blanks)"},
        {"(8X,I8,I8)", "\t1", "tab character in a numeric field (fixed-column files need blanks)"},
    };
    for (const Case& c : cases) {
        std::string field(c.field);
        // The out-of-range integers have 10 and 11 characters and would not fit into 8 columns.
        const int width = std::string(c.layout).find("I12") != std::string::npos ? 12 : 8;
        field.insert(0, static_cast<std::size_t>(width) - field.size(), ' ');
        // The literal is 16 characters long: the label, then a valid 7 at the end of columns 9-16.
        // The field under test therefore starts in column 17 and is the only one that can fail.
        open(lines({"h1", "h2", "LABEL          7" + field}));
        // Passing the two header records by hand makes the failing one record 3, the number
        // expected below.
        units.read_record(10);
        units.read_record(10);
        double r[2];
        int i[2];
        try {
            // The fifth character of the layout is the letter of its first data descriptor and
            // selects integer or real variables.
            if (c.layout[4] == 'I')
                reader.read(10, c.layout, i[0], i[1]);
            else
                reader.read(10, c.layout, r[0], r[1]);
            ADD_FAILURE() << "no error for \"" << c.field << "\"";
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::Conversion);
            EXPECT_EQ(e.unit(), 10);
            EXPECT_EQ(e.file(), "kx_con.npt");
            EXPECT_EQ(e.record(), 3);
            EXPECT_EQ(e.first_column(), 17);
            // The whole field is reported, blanks included: columns 17-24, or 17-28 for I12. The
            // field text below comes without the padding, but a tab in it stays.
            EXPECT_EQ(e.last_column(), 16 + width);
            EXPECT_EQ(e.field(),
                      std::string(c.field).substr(std::string(c.field).find_first_not_of(' ')));
            EXPECT_EQ(e.reason(), c.reason) << c.field;
        }
    }
}

TEST_F(ReadFixture, the_conversion_message_is_one_line) {
    open(lines({"h1", "h2", "h3", card("", {"4", "1x"})}));
    try {
        int a, b;
        reader.read(10, "(///8X,2I8)", a, b);
        FAIL();
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(),
                     "conversion error: unit 10, file \"kx_con.npt\", record 4, columns 17-24 "
                     "(\"1x\"): not an integer");
    }
}

TEST_F(ReadFixture, end_of_file_during_a_read_is_an_error) {
    struct Case {
        std::vector<std::string> records;
        const char* layout;
        int n;
        long record;
    };
    // The record named is the one that was missing, one past the last in the file: 1 for an empty
    // file, and 2 when the slash asks for a second record after "only".
    const Case cases[] = {
        {{}, "(F8.0)", 1, 1},
        {{"h1", "h2"}, "(//(8X,9F8.0))", 3, 3},                    // the data record is missing
        {{"h1", "h2", card("", {"1"})}, "(//(8X,9F8.0))", 10, 4},  // the continuation is missing
        {{"only"}, "(/)", 0, 2},
    };
    for (const Case& c : cases) {
        open(lines(c.records));
        Array<double, 1> v(c.n);
        try {
            reader.read(10, c.layout, v);
            ADD_FAILURE() << c.layout;
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
            EXPECT_EQ(e.unit(), 10);
            EXPECT_EQ(e.file(), "kx_con.npt");
            EXPECT_EQ(e.record(), c.record) << c.layout;
        }
    }
}

TEST_F(ReadFixture, positioning_reads_report_instead_of_throwing) {
    // A spreadsheet-like file: a header line, then lines whose day stands in columns 39-48.
    auto line = [](const char* day) {
        // 38 blanks and a day right-justified in 10 columns match the layout (38X,F10.0) used
        // below.
        std::string s(38, ' ');
        std::string d(day);
        return s + std::string(10 - d.size(), ' ') + d;
    };
    open(lines({"Constituent                           Julian_day", line("100.0"), line("110.5"),
                line("121.0")}),
         "spr.opt");
    double day = 0.0;
    EXPECT_EQ(reader.try_read(10, "(38X,F10.0)", day), ReadStatus::ConversionError);
    EXPECT_EQ(day, 0.0) << "the header line leaves the day unchanged";
    // The failed read has still used up its record, so the loop below starts at the first day and
    // does not meet the header again.
    EXPECT_EQ(units.record_number(10), 1);
    std::vector<double> days;
    while (reader.try_read(10, "(38X,F10.0)", day) == ReadStatus::Ok) days.push_back(day);
    EXPECT_EQ(days, (std::vector<double>{100.0, 110.5, 121.0}));
    EXPECT_EQ(reader.try_read(10, "(38X,F10.0)", day), ReadStatus::EndOfFile);
    // Two reads have met the end by now, the one that ended the loop and the one above, yet a
    // single backspace is enough to read the last record again.
    units.backspace(10);
    EXPECT_EQ(reader.try_read(10, "(38X,F10.0)", day), ReadStatus::Ok);
    EXPECT_EQ(day, 121.0);
}

}  // namespace
}  // namespace kx
