// Column pointers of rank-2 and rank-3 arrays: column_ptr(a, j)[i] is a(i, j) and
// column_ptr(a, j, k)[i] is a(i, j, k) for extents that all differ, so that an offset built with
// the wrong extent shows; in test builds a column outside its array is refused, naming the
// dimension it lies outside.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/array.hpp"

namespace kx {
namespace {

TEST(ColumnPointer, indexes_the_same_elements_as_the_array) {
    Array<int, 3> a(3, 4, 5);
    for (int k = 1; k <= 5; ++k)
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 3; ++i) a(i, j, k) = 100 * k + 10 * j + i;
    for (int k = 1; k <= 5; ++k)
        for (int j = 1; j <= 4; ++j) {
            const int* c = column_ptr(a, j, k);
            for (int i = 1; i <= 3; ++i) EXPECT_EQ(&c[i], &a(i, j, k)) << i << j << k;
        }
    Array<double, 2> b(6, 2);
    for (int j = 1; j <= 2; ++j) {
        double* c = column_ptr(b, j);
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(&c[i], &b(i, j));
    }
}

#ifdef KX_BOUNDS_CHECK
TEST(ColumnPointer, a_column_outside_the_array_names_its_dimension) {
    Array<int, 3> a(3, 4, 5);
    const struct {
        int j, k, dimension;
    } cases[] = {{0, 1, 2}, {5, 1, 2}, {1, 0, 3}, {1, 6, 3}};
    for (const auto& c : cases) {
        try {
            column_ptr(a, c.j, c.k);
            ADD_FAILURE() << c.j << ", " << c.k;
        } catch (const std::out_of_range& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("in dimension " + std::to_string(c.dimension)), std::string::npos)
                << what;
        }
    }
    Array<int, 2> b(3, 4);
    EXPECT_THROW(column_ptr(b, 5), std::out_of_range);
}
#endif

}  // namespace
}  // namespace kx
