/*
 * Checks the fixed column layout of the console progress line and the integer texts used for its
 * step figures. The same clock figures are taken from one number as text, through the whole
 * formatted line, to the record that a sink receives and the call that reads them from the model.
 * Labels keep their columns whatever the numbers are, so a number that is too long loses the
 * digits under the next label and nothing after it moves. The edge cases are such overruns, a day
 * too wide for its nine columns, and values that are infinite or not a number.
 */
#include "report/progress_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/record_writer.hpp"
#include "state/model.hpp"

namespace kx {
namespace {

// Columns first..last (1-based, inclusive) of a line.
std::string cols(const std::string& line, int first, int last) {
    // Column 1 is index 0, so columns 8 to 16 become substr(7, 9). A range that runs past the end
    // of the line gives a shorter text, which then fails the comparison.
    return line.substr(static_cast<std::size_t>(first - 1),
                       static_cast<std::size_t>(last - first + 1));
}

TEST(ProgressLine, WorkedExampleColumnByColumn) {
    const std::string line = format_progress_line(123.4567, 59.9, 45.2, 1000, 2);
    EXPECT_EQ(cols(line, 1, 7), "JDAY = ");
    EXPECT_EQ(cols(line, 8, 16), "  123.457");
    EXPECT_EQ(cols(line, 17, 23), " DLT = ");
    EXPECT_EQ(cols(line, 24, 25), "59");  // truncated toward zero, not rounded
    EXPECT_EQ(cols(line, 26, 29), "    ");
    EXPECT_EQ(cols(line, 30, 38), " DLTAV = ");
    EXPECT_EQ(cols(line, 39, 40), "45");
    EXPECT_EQ(cols(line, 41, 45), "     ");
    EXPECT_EQ(cols(line, 46, 52), " NIT = ");
    EXPECT_EQ(cols(line, 53, 56), "1000");
    EXPECT_EQ(cols(line, 57, 59), "   ");
    EXPECT_EQ(cols(line, 60, 65), " NV = ");
    EXPECT_EQ(cols(line, 66, 66), "2");
    EXPECT_EQ(line.size(), 66u);  // ends after the NV digits, no trailing blanks
    EXPECT_EQ(line, "JDAY =   123.457 DLT = 59     DLTAV = 45      NIT = 1000    NV = 2");
}

TEST(ProgressLine, IsOneRecordOnTheSink) {
    std::vector<std::string> records;
    VectorSink sink(records);
    write_progress_line(sink, 123.4567, 59.9, 45.2, 1000, 2);
    write_progress_line(sink, 123.5, 60.0, 45.3, 1001,
                        2);  // a second water body due: a second line
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], format_progress_line(123.4567, 59.9, 45.2, 1000, 2));
    EXPECT_EQ(cols(records[1], 53, 56), "1001");
}

TEST(ProgressLine, DayOfOneHundredThousandOrMorePrintsAsterisks) {
    // Three decimals and the point leave five characters in front: 99999.9994 rounds to 99999.999
    // and just fits, 99999.9996 rounds to 100000.000 and needs ten. A minus sign takes one of the
    // five, so the lowest day that prints is near -9999.999.
    EXPECT_EQ(cols(format_progress_line(99999.9994, 1, 1, 1, 0), 8, 16), "99999.999");
    EXPECT_EQ(cols(format_progress_line(99999.9996, 1, 1, 1, 0), 8, 16), "*********");  // rounds up
    EXPECT_EQ(cols(format_progress_line(100000.0, 1, 1, 1, 0), 8, 16), "*********");
    EXPECT_EQ(cols(format_progress_line(2.5e7, 1, 1, 1, 0), 8, 16), "*********");
    EXPECT_EQ(cols(format_progress_line(-9999.999, 1, 1, 1, 0), 8, 16), "-9999.999");
    EXPECT_EQ(cols(format_progress_line(-10000.0, 1, 1, 1, 0), 8, 16), "*********");
}

TEST(ProgressLine, LongStepIsOverwrittenByTheNextTab) {
    // Up to 999999 s the step ends before column 30; from 1000000 s on, " DLTAV = " overwrites
    // its digits from column 30, and the digits beyond the overwriting text stay in the line.
    std::string line = format_progress_line(1.0, 999999.0, 1.0, 1, 0);
    EXPECT_EQ(cols(line, 24, 29), "999999");
    EXPECT_EQ(cols(line, 30, 38), " DLTAV = ");
    line = format_progress_line(1.0, 1234567.0, 1.0, 1, 0);
    EXPECT_EQ(cols(line, 24, 30), "123456 ");  // the 7 in column 30 is overwritten
    EXPECT_EQ(cols(line, 30, 40), " DLTAV = 1 ");
    // A step of one digit still gives 66 columns, since the gap up to the next label is filled
    // with blanks.
    line = format_progress_line(1.0, 1.0, 1.0, 1, 0);
    EXPECT_EQ(line.size(), 66u);
}

TEST(ProgressLine, StepsTruncateTowardZero) {
    struct Case {
        double x;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 3e9 is past the 32-bit integers and 1e20 past the 64-bit ones, where converting a double to
    // the integer type is undefined, so the text must not come from a plain cast. Fractions
    // between -1 and 0 give 0 without a sign.
    const Case cases[] = {
        {59.9, "59"},
        {0.7, "0"},
        {-0.4, "0"},
        {-0.0, "0"},
        {-3.9, "-3"},
        {1e6, "1000000"},
        {3e9, "3000000000"},
        {-3e9, "-3000000000"},
        {1e20, "100000000000000000000"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(truncated_integer_text(c.x), c.text) << c.x;
}

TEST(ProgressLine, ValuesOutsideTheIntegerRangeGiveADefinedLine) {
    const double nan = std::nan("");
    std::string line = format_progress_line(nan, nan, 4e9, 7, 0);
    EXPECT_EQ(cols(line, 8, 16), "      NaN");
    EXPECT_EQ(cols(line, 24, 26), "NaN");
    EXPECT_EQ(cols(line, 39, 45), "4000000");   // 4000000000 runs past column 45 ...
    EXPECT_EQ(cols(line, 46, 53), " NIT = 7");  // ... and " NIT = " overwrites it from there
    // Rounding down instead of truncating would turn -25.5 into -26 and -0.5 into -1.
    line = format_progress_line(5.0, -25.5, -0.5, 12, 3);
    EXPECT_EQ(cols(line, 24, 26), "-25");
    EXPECT_EQ(cols(line, 39, 39), "0");
    EXPECT_EQ(cols(line, 66, 66), "3");
}

TEST(ProgressLine, ModelClockGoesToTheConsoleSink) {
    Model m;
    m.JDAY = 123.4567;
    m.DLT = 59.9;
    m.DLTAV = 45.2;
    m.NIT = 1000;
    m.NV = 2;
    std::vector<std::string> records;
    VectorSink console(records);
    // The model holds the figures of the worked example, so the record must be the same text as
    // there.
    progress_line(m, console);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], "JDAY =   123.457 DLT = 59     DLTAV = 45      NIT = 1000    NV = 2");
    EXPECT_EQ(m.JDAY, 123.4567);  // the clock is only read
}

}  // namespace
}  // namespace kx
