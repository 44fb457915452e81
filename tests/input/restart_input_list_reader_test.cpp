// List-directed reading (the reading side of the restart file): separators, the records a read
// takes, the forms of integers, reals and logicals, and the errors of a bad value or an early end.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/io_error.hpp"
#include "common/list_reader.hpp"
#include "support/list_file.hpp"

namespace kx {
namespace {

using ListRead = test::ListFile<11>;

// The text puts an empty record between 3 and 4 and two commas between 4 and 5. Both count as
// plain separation: were the gap between the commas taken as an item, a(5) would be that gap and 5
// would be left over.
TEST_F(ListRead, values_run_over_records_and_the_rest_of_the_last_one_is_left) {
    open(" 1 2,3\n\n\t4 ,, 5   \n 6 7 8\n 9\n");
    Array<int, 1> a(5);
    int b = 0;
    list.read(11, a);  // 1..5 over three records (an empty one among them)
    list.read(11, b);  // the next read starts on the next record
    EXPECT_EQ(a(1), 1);
    EXPECT_EQ(a(3), 3);
    EXPECT_EQ(a(5), 5);
    EXPECT_EQ(b, 6) << "7 and 8 are left unread";

    const ListReadCount c = list.read_counted(11);  // no items: still one record
    EXPECT_EQ(c.values, 0u);
    // A read without items takes record 5 whole, and its one value, the 9, is reported as left
    // over. Records 1 to 3 went to the array and record 4 to b, hence the record number 5 below.
    EXPECT_EQ(c.values_after, 1u);
    EXPECT_EQ(units.record_number(11), 5);
}

TEST_F(ListRead, integers_reals_and_logicals_in_their_forms) {
    open(" +17 -2147483648 2147483647\n"
         " 1.5D+03 -2.5e-3 +7 .5 1E308 4.9406564584124654E-324 -0.0000000000000000\n"
         " NaN Infinity -Infinity inf -INF nan\n"
         " T F .TRUE. .false. t f\n");
    int i[3] = {};
    list.read(11, i[0], i[1], i[2]);
    EXPECT_EQ(i[0], 17);
    // The smallest int has no positive counterpart, so its digits cannot be read as an int and
    // negated afterwards.
    EXPECT_EQ(i[1], std::numeric_limits<int>::min());
    EXPECT_EQ(i[2], std::numeric_limits<int>::max());

    Array<double, 1> x(7);
    list.read(11, x);
    EXPECT_EQ(x(1), 1500.0);
    EXPECT_EQ(x(2), -2.5e-3);
    EXPECT_EQ(x(3), 7.0);
    EXPECT_EQ(x(4), 0.5);
    EXPECT_EQ(x(5), 1e308);
    EXPECT_EQ(x(6), std::numeric_limits<double>::denorm_min());
    // -0.0 == 0.0 holds for doubles, so only the bits show that the sign was kept.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x(7)), std::bit_cast<std::uint64_t>(-0.0));

    Array<double, 1> y(6);
    list.read(11, y);
    EXPECT_TRUE(std::isnan(y(1)) && std::isnan(y(6)));
    EXPECT_EQ(y(2), std::numeric_limits<double>::infinity());
    EXPECT_EQ(y(3), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(y(4), std::numeric_limits<double>::infinity());
    EXPECT_EQ(y(5), -std::numeric_limits<double>::infinity());

    Array<std::uint8_t, 1> l(6);
    list.read(11, l);
    const std::uint8_t want[] = {1, 0, 1, 0, 1, 0};
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(l(k), want[k - 1]) << k;
}

TEST_F(ListRead, a_value_of_the_wrong_kind_names_its_record_and_columns) {
    struct Case {
        const char* text;
        char kind;  // i, r or l
        int first_column;
        const char* field;
    };
    // In each text the first value is good and the second is not, so the error has to point past
    // the first: in " 1 2.5" the 2 stands in column 4. 2147483648 is one above the largest int,
    // and 1e400 is beyond the range of a double.
    const Case cases[] = {
        {" 1 2.5", 'i', 4, "2.5"},        {" 1 2147483648", 'i', 4, "2147483648"},
        {" 1 ++3", 'i', 4, "++3"},        {" 1.0 1.0x", 'r', 6, "1.0x"},
        {" 1.0 1e400", 'r', 6, "1e400"},  {" 1.0 T", 'r', 6, "T"},
        {" T 1", 'l', 4, "1"},            {" T .", 'l', 4, "."},
    };
    for (const Case& c : cases) {
        open(std::string("first record\n") + c.text + "\n");
        int i[2];
        double r[2];
        std::uint8_t l[2];
        try {
            // Taking one record without items makes the bad value lie in record 2, which shows
            // that the error counts records from the start of the file.
            list.read(11);  // over the first record
            if (c.kind == 'i') list.read(11, i[0], i[1]);
            if (c.kind == 'r') list.read(11, r[0], r[1]);
            if (c.kind == 'l') list.read(11, l[0], l[1]);
            ADD_FAILURE() << c.text;
        } catch (const IoError& e) {
            EXPECT_EQ(e.kind(), IoErrorKind::Conversion) << c.text;
            EXPECT_EQ(e.unit(), 11);
            EXPECT_EQ(e.record(), 2);
            EXPECT_EQ(e.first_column(), c.first_column) << c.text;
            EXPECT_EQ(e.field(), c.field);
        }
        // Unit 11 is freed here for the text of the next case.
        units.close(11);
    }
}

TEST_F(ListRead, the_end_of_the_file_inside_a_read) {
    open(" 1 2\n 3\n");
    Array<int, 1> a(4);
    try {
        list.read(11, a);
        ADD_FAILURE() << "three values filled four items";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::EndOfFile);
        // Records 1 and 2 give three values; the fourth is sought in record 3, which does not
        // exist.
        EXPECT_EQ(e.record(), 3);
        EXPECT_NE(std::string(e.what()).find("after 3 of 4 values"), std::string::npos) << e.what();
    }
    units.rewind(11);
    // On the same short file read_counted() returns the shortfall in its result, where read()
    // throws. The caller can then word the error itself.
    const ListReadCount c = list.read_counted(11, a);
    EXPECT_TRUE(c.end_of_file);
    EXPECT_EQ(c.values, 3u);
    EXPECT_EQ(c.wanted, 4u);
}

}  // namespace
}  // namespace kx
