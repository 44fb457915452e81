// Platform layer: the replaceable clock, CPU time, the floating-point environment.
#include "common/platform.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace kx {
namespace {

TEST(Platform, installed_clock_replaces_date_time_and_cpu_time) {
    const LocalDateTime fixed{2026, 3, 14, 15, 9, 26, 53};
    {
        ScopedClock scope(fixed_clock(fixed, 12.5));
        const LocalDateTime t = local_date_time();
        EXPECT_EQ(t.year, 2026);
        EXPECT_EQ(t.month, 3);
        EXPECT_EQ(t.day, 14);
        EXPECT_EQ(t.hour, 15);
        EXPECT_EQ(t.minute, 9);
        EXPECT_EQ(t.second, 26);
        EXPECT_EQ(t.hundredths, 53);
        EXPECT_EQ(cpu_time(), 12.5);
    }
    // Back on the process's own clock: a plausible date and a CPU time that only grows.
    const LocalDateTime now = local_date_time();
    EXPECT_GE(now.year, 2020);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_GE(now.hundredths, 0);
    EXPECT_LE(now.hundredths, 99);
    const double c0 = cpu_time();
    volatile double sink = 0;
    for (int k = 0; k < 2000000; ++k) sink = sink + std::sqrt(static_cast<double>(k));
    EXPECT_GE(cpu_time(), c0);
    EXPECT_GE(c0, 0.0);
}

TEST(Platform, a_clock_with_an_empty_member_keeps_the_system_for_it) {
    Clock c;
    c.cpu_seconds = [] { return 7.0; };
    ScopedClock scope(c);
    EXPECT_EQ(cpu_time(), 7.0);
    EXPECT_GE(local_date_time().year, 2020);
}

TEST(Platform, floating_point_rounds_to_nearest_and_never_traps) {
    std::fesetround(FE_UPWARD);
    ASSERT_TRUE(setup_floating_point());
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    volatile double zero = 0.0;
    volatile double big = std::numeric_limits<double>::max();
    EXPECT_TRUE(std::isnan(zero / zero));  // invalid: a NaN, no trap
    EXPECT_TRUE(std::isinf(1.0 / zero));   // division by zero: an infinity
    EXPECT_TRUE(std::isinf(big * 2.0));    // overflow: an infinity
    volatile double third = 1.0;
    EXPECT_EQ(third / 3.0, 0.33333333333333331);  // to nearest, not upward
}

}  // namespace
}  // namespace kx
