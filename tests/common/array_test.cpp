#include "common/array.hpp"
#include "common/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace kx {
namespace {

TEST(Array, IsOneBasedColumnMajorAndZeroed) {
    Array<double, 2> a(3, 4);
    EXPECT_EQ(a.size(), 12u);
    for (double v : a) EXPECT_EQ(v, 0.0);
    a(2, 3) = 7.0;
    EXPECT_EQ(a.data()[(2 - 1) + 3 * (3 - 1)], 7.0);  // first index runs fastest
}

TEST(Array, NegativeExtentsAreEmpty) {
    Array<int, 2> a(-2, 5);
    EXPECT_EQ(a.extent(1), 0);
    EXPECT_EQ(a.size(), 0u);
}

#ifdef KX_BOUNDS_CHECK
// Extents whose product does not fit the offsets (2^30 x 2^30 x 16 elements wrap to 0) are
// refused, not allocated as a small array; an empty extent makes any product empty.
TEST(Array, ExtentsWhoseProductOverflowsAreRefused) {
    Array<double, 3> a;
    EXPECT_THROW(a.allocate(1 << 30, 1 << 30, 16), std::length_error);
    EXPECT_EQ(a.size(), 0u);
    Array<int, 2> b;
    EXPECT_THROW(b.allocate(0x7fffffff, 0x7fffffff), std::length_error);
    Array<double, 3> c;
    EXPECT_NO_THROW(c.allocate(0x7fffffff, 0x7fffffff, 0));
    EXPECT_EQ(c.size(), 0u);
}

TEST(Array, BoundsAreCheckedInTestBuilds) {
    Array<int, 2> a(2, 2);
    EXPECT_THROW(a(0, 1), std::out_of_range);
    EXPECT_THROW(a(1, 3), std::out_of_range);
}
#endif

// The whole clear sets every element to zero; the clear down to a layer per column sets layers
// 1..last(j) of column j (held within the column) and leaves the layers below as they were.
TEST(Array, ClearsSetTheirCellsToZeroAndLeaveTheOthers) {
    Array<double, 2> a(4, 5);
    a.fill(7.0);
    zero_whole(a);
    for (double v : a) EXPECT_EQ(v, 0.0);

    a.fill(7.0);
    Array<int, 1> last(5);
    const int bottoms[] = {-1, 0, 2, 4, 9};  // below the first layer, ..., past the last
    for (int j = 1; j <= 5; ++j) last(j) = bottoms[j - 1];
    zero_columns_down_to(a, last);
    for (int j = 1; j <= 5; ++j)
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(a(i, j), i <= last(j) ? 0.0 : 7.0) << i << ", " << j;

    // Two arrays in one pass, of one shape or of two.
    for (const int rows_b : {4, 3}) {
        a.fill(7.0);
        Array<double, 2> b(rows_b, 5);
        b.fill(8.0);
        zero_columns_down_to(a, b, last);
        for (int j = 1; j <= 5; ++j) {
            for (int i = 1; i <= 4; ++i) EXPECT_EQ(a(i, j), i <= last(j) ? 0.0 : 7.0) << i << ", " << j;
            for (int i = 1; i <= rows_b; ++i)
                EXPECT_EQ(b(i, j), i <= last(j) ? 0.0 : 8.0) << i << ", " << j << " of " << rows_b;
        }
    }
}

TEST(View, SlabAliasesOnePlaneOfItsArray) {
    Array<double, 3> c(2, 3, 4);
    View<double, 2> plane = c.slab(3);
    plane(2, 1) = 5.0;
    EXPECT_EQ(c(2, 1, 3), 5.0);
    View<double, 3> block = c.slabs(2, 3);
    EXPECT_EQ(block.extent(3), 2);
    EXPECT_EQ(block(2, 1, 2), 5.0);
    EXPECT_EQ(c.slabs(3, 2).size(), 0u);  // an empty group
}

TEST(Text, IsBlankPaddedAndComparedAsWholeField) {
    Text<8> on("      ON");
    EXPECT_TRUE(on == "      ON");
    EXPECT_FALSE(on == "ON      ");
    Text<8> shortword("ON");
    EXPECT_EQ(shortword.str(), "ON      ");
    EXPECT_EQ(Text<4>("ABCDEFG").str(), "ABCD");
    EXPECT_EQ(Text<72>("name.npt").trimmed(), "name.npt");
    Array<Text<8>, 1> words(2);
    EXPECT_TRUE(words(1).blank());
    Array<std::uint8_t, 1> flags(3);
    EXPECT_EQ(flags(3), 0);
}

}  // namespace
}  // namespace kx
