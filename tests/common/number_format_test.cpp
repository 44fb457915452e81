// Field conversions of output records: widths, rounding, asterisks, NaN and infinities.
#include "common/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace kx::fmt;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

std::string fixed(int w, int d, double x) {
    // The field starts out as question marks, so a column the conversion leaves unwritten shows up
    // in the comparison. The helpers below do the same.
    std::string s(static_cast<std::size_t>(w), '?');
    format_fixed(s.data(), w, d, x);
    return s;
}
std::string fixed_min(int d, double x) {
    std::string s(fixed_min_capacity(d), '?');
    // The conversion returns the length it wrote, and the string is cut from its full capacity to
    // that length.
    s.resize(format_fixed_min(s.data(), d, x));
    return s;
}
std::string expo(int w, int d, double x) {
    std::string s(static_cast<std::size_t>(w), '?');
    format_exp(s.data(), w, d, x);
    return s;
}
std::string general(int w, int d, double x) {
    std::string s(static_cast<std::size_t>(w), '?');
    format_general(s.data(), w, d, x);
    return s;
}
std::string integer(int w, std::int64_t v) {
    std::string s(static_cast<std::size_t>(w), '?');
    format_int(s.data(), w, v);
    return s;
}
std::string integer_min(std::int64_t v) {
    std::string s(kIntMinCapacity, '?');
    s.resize(format_int_min(s.data(), v));
    return s;
}
std::string list_real(double x) {
    std::string s(kListRealCapacity, '?');
    s.resize(format_list_real(s.data(), x));
    return s;
}

struct RealCase {
    int w, d;
    double x;
    const char* expected;
};

TEST(NumberFormat, exponent_form_has_normalised_mantissa) {
    // The mantissa starts right after the point, so 12.3 is 0.123 times ten to the 2. "0.123E+02"
    // takes 9 columns: width 10 puts a blank in front, width 9 fits exactly, and width 8 gives up
    // the leading zero. A minus sign at width 8 still needs 9 columns, and the field fills with
    // asterisks.
    const std::vector<RealCase> cases = {
        {10, 3, 12.3, " 0.123E+02"},
        {10, 3, 0.99996, " 0.100E+01"},  // rounding carries into a new leading digit
        {10, 3, -12.3, "-0.123E+02"},
        {10, 3, 0.0, " 0.000E+00"},
        {10, 3, -0.0, "-0.000E+00"},
        {9, 3, 12.3, "0.123E+02"},
        {8, 3, 12.3, ".123E+02"},   // one column short: the leading zero goes
        {8, 3, -12.3, "********"},  // "-.123E+02" is 9 characters
        {10, 3, 1.23e-5, " 0.123E-04"},
        {10, 3, 1.23e99, " 0.123+100"},  // three-digit exponent without the letter
        {10, 3, 1.23e-101, " 0.123-100"},
        {13, 6, 1.0, " 0.100000E+01"},
        {15, 8, -4186000.0, "-0.41860000E+07"},
        {10, 3, 0.12345, " 0.123E+00"},
        {10, 2, 0.125, "  0.12E+00"},  // exact tie rounds to even
        {10, 2, 0.375, "  0.38E+00"},
        {10, 3, 1.7976931348623157e308, " 0.180+309"},
        {12, 3, 4.9406564584124654e-324, "   0.494-323"},
        {10, 4000, 1.0, "**********"},  // more digits than any field holds: stars, no overrun
    };
    for (const auto& c : cases)
        EXPECT_EQ(expo(c.w, c.d, c.x), c.expected) << "E" << c.w << "." << c.d << " of " << c.x;
}

// Exponents of two digits write both digits as they are (tens, then units), with the letter;
// from 100 on the letter gives way to the third digit.
TEST(NumberFormat, exponent_form_writes_every_digit_of_the_exponent) {
    // The written exponent is one above that of the literal, because the mantissa is below 1:
    // 1.0e98 writes +99, the last exponent to keep its letter, 5.0e256 writes +257 and 4.0e-110
    // writes -109.
    const std::vector<RealCase> cases = {
        {10, 3, 1.5e12, " 0.150E+13"},   {10, 3, 2.0e-45, " 0.200E-44"},
        {10, 3, 9.9e88, " 0.990E+89"},   {10, 3, 1.0e9, " 0.100E+10"},
        {10, 3, 1.0e98, " 0.100E+99"},   {10, 3, 3.0e-12, " 0.300E-11"},
        {10, 3, 4.0e-110, " 0.400-109"}, {10, 3, 5.0e256, " 0.500+257"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expo(c.w, c.d, c.x), c.expected) << "E" << c.w << "." << c.d << " of " << c.x;
}

TEST(NumberFormat, general_form_switches_on_the_rounded_magnitude) {
    // A value whose rounded magnitude lies from 0.1 up to, but not including, ten to the d is
    // written in fixed form in the first w-4 columns, followed by four blanks. The d digits are
    // shared around the point: with G8.3, 12.3456 has two before it and one after, "12.3". 9.9996
    // rounds to 10.0 first and so also gets one decimal, not two.
    const std::vector<RealCase> cases = {
        {8, 3, 0.05, ".500E-01"},
        {8, 3, 0.5, ".500    "},  // no room for the leading zero in w-4 columns
        {9, 3, 0.5, "0.500    "},
        {8, 3, 12.3456, "12.3    "},
        {8, 3, 999.7, ".100E+04"},  // rounds to 1000 with 3 digits: out of the fixed range
        {8, 3, 999.4, "999.    "},  // the fixed form keeps its decimal point
        {8, 3, 123456.0, ".123E+06"},
        {8, 3, 0.0, ".000E+00"},  // zero is written in the E form
        {10, 3, 0.0, " 0.000E+00"},
        {8, 3, 1.0, "1.00    "},
        {8, 3, 9.9996, "10.0    "},
        {8, 3, 0.099996, ".100    "},  // rounds up to 0.1: fixed form
        {8, 3, -12.3, "********"},     // "-12.3" needs 5 of the 4 fixed columns
        {9, 3, -12.3, "-12.3    "},
        {12, 5, 3.14159265, "  3.1416    "},
        {12, 5, 1.0e-3, " 0.10000E-02"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(general(c.w, c.d, c.x), c.expected) << "G" << c.w << "." << c.d << " of " << c.x;
}

TEST(NumberFormat, fixed_form_rounds_once_and_keeps_signs) {
    // Rounding goes by the exact stored binary value, and only a true tie goes to the even digit:
    // 2.5 gives "2." and 3.5 gives "4.". Width is judged after rounding: 99999.994 fills all 8
    // columns, while 99999.996 becomes 100000.00, which needs 9.
    const std::vector<RealCase> cases = {
        {8, 2, 1e5, "********"},
        {8, 2, 12.345, "   12.35"},  // 12.345 is stored slightly above the tie
        {8, 2, 0.125, "    0.12"},   // exact tie to even
        {8, 2, 0.375, "    0.38"},
        {8, 2, 2.675, "    2.67"},   // stored slightly below 2.675
        {8, 2, -0.001, "   -0.00"},  // a negative value rounding to zero keeps its sign
        {8, 2, -0.0, "   -0.00"},
        {8, 2, 0.0, "    0.00"},
        {3, 2, 0.5, ".50"},  // the leading zero only when there is room
        {4, 2, 0.5, "0.50"},
        {4, 2, -0.5, "-.50"},
        {3, 2, -0.5, "***"},
        {5, 0, 1000.0, "1000."},  // Fw.0 keeps the decimal point
        {4, 0, 1000.0, "****"},
        {2, 0, 0.3, "0."},
        {1, 0, 0.3, "*"},  // a lone point is no number
        {5, 0, 2.5, "   2."},
        {5, 0, 3.5, "   4."},
        {8, 2, 99999.994, "99999.99"},
        {8, 2, 99999.996, "********"},  // rounds to 100000.00
        {9, 3, 123.4567, "  123.457"},
        {10, 3, -1234.5678, " -1234.568"},
        {8, 2, 1e300, "********"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(c.w, c.d, c.x), c.expected) << "F" << c.w << "." << c.d << " of " << c.x;
}

TEST(NumberFormat, minimal_width_forms) {
    EXPECT_EQ(fixed_min(3, 0.5), "0.500");
    EXPECT_EQ(fixed_min(2, -3.14159), "-3.14");
    EXPECT_EQ(fixed_min(2, 0.0), "0.00");
    EXPECT_EQ(fixed_min(2, -0.004), "-0.00");
    EXPECT_EQ(fixed_min(0, 12.0), "12.");
    // A double holds 1e20 exactly, so all 21 digits before the point are the true ones.
    EXPECT_EQ(fixed_min(1, 1e20), "100000000000000000000.0");
    // The largest double has 309 digits before the point; the point and two decimals add 3. The
    // buffer from fixed_min_capacity has to hold them all.
    EXPECT_EQ(fixed_min(2, 1.7976931348623157e308).size(), 309u + 3u);
    EXPECT_EQ(fixed_min(2, kNaN), "NaN");
    EXPECT_EQ(fixed_min(2, kInf), "Inf");
    EXPECT_EQ(fixed_min(2, -kInf), "-Inf");

    EXPECT_EQ(integer_min(0), "0");
    EXPECT_EQ(integer_min(27), "27");
    EXPECT_EQ(integer_min(-5), "-5");
    EXPECT_EQ(integer_min(-2147483648LL), "-2147483648");
    // The magnitude of this value is one more than the largest std::int64_t, so a conversion that
    // simply negated it would overflow.
    EXPECT_EQ(integer_min(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(NumberFormat, integers_and_logicals_right_justified) {
    EXPECT_EQ(integer(8, 42), "      42");
    // The sign takes a column of its own: -123 fills width 4 and turns to asterisks in width 3.
    EXPECT_EQ(integer(4, -123), "-123");
    EXPECT_EQ(integer(3, -123), "***");
    EXPECT_EQ(integer(3, 1000), "***");
    EXPECT_EQ(integer(1, 0), "0");

    std::string l(2, '?');
    format_logical(l.data(), 2, true);
    EXPECT_EQ(l, " T");
    format_logical(l.data(), 1, false);
    // The width of 1 covers only the first character, so the second, left over from the call
    // before, is not compared.
    EXPECT_EQ(l.substr(0, 1), "F");
}

TEST(NumberFormat, text_is_cut_on_the_right_or_right_justified) {
    struct Case {
        int w;
        const char* text;
        const char* expected;
    };
    // Text that is too long keeps its leftmost characters, the opposite of reading, where a field
    // wider than its variable keeps the rightmost. Empty text gives a blank field.
    const std::vector<Case> cases = {
        {7, "Seg_1234", "Seg_123"},
        {8, "TEMP", "    TEMP"},
        {4, "TEMP", "TEMP"},
        {3, "", "   "},
    };
    for (const auto& c : cases) {
        std::string s(static_cast<std::size_t>(c.w), '?');
        format_text(s.data(), c.w, c.text);
        EXPECT_EQ(s, c.expected) << "A" << c.w << " of \"" << c.text << "\"";
    }
}

TEST(NumberFormat, nan_and_infinity_by_field_width) {
    // NaN needs 3 columns. Infinity is spelled out from width 8, or 9 with a minus sign, and
    // shortened to "Inf" from 3, or 4 with the sign; anything narrower is asterisks. The decimals
    // play no part, and the same table holds for the F, E and G forms.
    const std::vector<RealCase> cases = {
        {8, 2, kNaN, "     NaN"},   {2, 1, kNaN, "**"},  {8, 2, kInf, "Infinity"},
        {8, 2, -kInf, "    -Inf"},  // "-Infinity" needs 9
        {9, 2, -kInf, "-Infinity"}, {3, 1, kInf, "Inf"}, {3, 1, -kInf, "***"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed(c.w, c.d, c.x), c.expected) << "F" << c.w << " of " << c.x;
        EXPECT_EQ(expo(c.w, c.d, c.x), c.expected) << "E" << c.w << " of " << c.x;
        EXPECT_EQ(general(c.w, c.d, c.x), c.expected) << "G" << c.w << " of " << c.x;
    }
}

TEST(NumberFormat, list_directed_reals_read_back_bit_for_bit) {
    // Nonzero values carry 17 significant digits, which is enough to tell any two doubles apart:
    // 1.0 has 16 decimals and 0.5 has 17. In the exponent form here the first digit stands before
    // the point, unlike in the E fields above, so 0.01 is 1.0 times ten to the -2.
    EXPECT_EQ(list_real(1.0), "1.0000000000000000");
    EXPECT_EQ(list_real(0.5), "0.50000000000000000");
    EXPECT_EQ(list_real(0.1), "0.10000000000000001");
    EXPECT_EQ(list_real(-0.0), "-0.0000000000000000");
    EXPECT_EQ(list_real(0.01), "1.0000000000000000E-02");
    EXPECT_EQ(list_real(1e300), "1.0000000000000001E+300");

    // Includes the smallest subnormal and the largest finite double, the two ends of the range.
    const std::vector<double> values = {0.1,
                                        1.0 / 3.0,
                                        -2.0 / 3.0,
                                        123.456,
                                        6.02214076e23,
                                        1e-300,
                                        4.9406564584124654e-324,
                                        1.7976931348623157e308,
                                        12345678901234567.0,
                                        0.099999999999999999,
                                        86400.0 * 365.25};
    for (double v : values) {
        const std::string s = list_real(v);
        // Exact equality is meant: a tolerance would hide a wrong last digit.
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    }
}

}  // namespace
