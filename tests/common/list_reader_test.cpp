// List-directed input as the restart file uses it: the exponent letters a real may carry, scalars
// of each kind taken one by one, and the count of values a read leaves on its last record (a
// group of values must fill its records exactly).
#include "common/list_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/io_error.hpp"
#include "support/list_file.hpp"

namespace kx {
namespace {

using ListInput = test::ListFile<12>;

TEST_F(ListInput, a_real_takes_its_exponent_after_any_of_the_letters_e_and_d) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.5E2", 150.0},   {"1.5e2", 150.0},  {"1.5D2", 150.0},    {"1.5d2", 150.0},
        {"-2.5d-3", -2.5e-3}, {"+4D+01", 40.0}, {"7.25", 7.25}, {"3", 3.0},
    };
    for (const auto& c : cases) {
        open(std::string(" ") + c.text + "\n");
        double x = -1.0;
        list.read(12, x);
        EXPECT_EQ(x, c.value) << c.text;
    }
    // Another letter is no exponent.
    open(" 1.5q2\n");
    double x = 0.0;
    EXPECT_THROW(list.read(12, x), IoError);
}

TEST_F(ListInput, scalars_of_each_kind_take_one_value_each_in_order) {
    open(" 12 -3.5 T 7\n 8\n");
    int i = 0, j = 0;
    double r = 0.0;
    std::uint8_t l = 0;
    list.read(12, i, r, l, j);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(r, -3.5);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(j, 7);
    // A value of the wrong kind is refused at its own columns.
    open(" 12 x3\n");
    try {
        list.read(12, i, j);
        ADD_FAILURE() << "x3 was read as an integer";
    } catch (const IoError& e) {
        EXPECT_EQ(e.kind(), IoErrorKind::Conversion);
        EXPECT_EQ(e.first_column(), 5);
        EXPECT_EQ(e.last_column(), 6);
    }
}

TEST_F(ListInput, a_counted_read_reports_the_values_left_on_its_last_record) {
    const struct {
        const char* text;
        int wanted;
        std::size_t left;
        long last_record;
    } cases[] = {
        {" 1 2 3\n", 3, 0, 1},           // exactly filled
        {" 1 2 3 4 5\n", 3, 2, 1},       // two left
        {" 1 2\n 3 4\n", 3, 1, 2},       // over two records, one left on the second
        {" 1, 2,3 , ,\n", 3, 0, 1},      // separators alone are no values
        {" 1 2\n\n 3\n 4\n", 3, 0, 3},   // an empty record between; the next record is not taken
    };
    for (const auto& c : cases) {
        open(c.text);
        Array<int, 1> a(c.wanted);
        const ListReadCount n = list.read_counted(12, a);
        EXPECT_FALSE(n.end_of_file) << c.text;
        EXPECT_EQ(n.values, static_cast<std::size_t>(c.wanted)) << c.text;
        EXPECT_EQ(n.values_after, c.left) << c.text;
        EXPECT_EQ(n.first_record, 1) << c.text;
        EXPECT_EQ(n.last_record, c.last_record) << c.text;
        EXPECT_EQ(a(c.wanted), c.wanted) << c.text;
    }
}

}  // namespace
}  // namespace kx
