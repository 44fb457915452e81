#include "report/calendar.hpp"

#include <gtest/gtest.h>

#include "state/model.hpp"

namespace kx {
namespace {

CalendarDate start(int year, int day) {
    CalendarDate d;
    d.YEAR = year;
    d.LEAP_YEAR = is_leap_year(year);
    d.DAY_OF_YEAR = day;
    return d;
}

struct CalendarCase {
    int year, day;            // on entry
    int want_year, want_day;  // DAY_OF_YEAR and YEAR after the roll-over
    bool want_leap;
    const char* want_month;  // 9 characters, right-justified
    int want_day_of_month;
};

TEST(CalendarDate, RollsOverAndNamesTheMonth) {
    const CalendarCase cases[] = {
        {2001, 1, 2001, 1, false, "  January", 1},
        {2001, 366, 2002, 1, false, "  January", 1},    // past the end of a common year
        {2004, 366, 2004, 366, true, " December", 31},  // 31 December of a leap year stays
        {2004, 367, 2005, 1, false, "  January", 1},
        {2001, 800, 2003, 70, false, "    March", 11},  // 800 - 365 - 365 = 70 in 2003
        {2003, 800, 2005, 69, false, "    March", 10},  // 435 in leap 2004, 435 - 366 = 69
        {2004, 59, 2004, 59, true, " February", 28},
        {2003, 59, 2003, 59, false, " February", 28},
        {2004, 60, 2004, 60, true, " February", 29},
        {2003, 60, 2003, 60, false, "    March", 1},
        {2004, 61, 2004, 61, true, "    March", 1},
        {2003, 365, 2003, 365, false, " December", 31},
        {2004, 365, 2004, 365, true, " December", 30},
        {2003, 32, 2003, 32, false, " February", 1},
        {2003, 244, 2003, 244, false, "September", 1},
        {2004, 244, 2004, 244, true, "   August", 31},
        {2003, 334, 2003, 334, false, " November", 30},
        {2003, 212, 2003, 212, false, "     July", 31},
        {2003, 213, 2003, 213, false, "   August", 1},
        {1899, 366, 1900, 1, true, "  January", 1},  // 1900 is a leap year here
        {1900, 366, 1900, 366, true, " December", 31},
        {2100, 366, 2100, 366, true, " December", 31},  // and so is 2100
        {2099, 365 + 60, 2100, 60, true, " February", 29},
    };
    for (const CalendarCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.year << " day " << c.day);
        CalendarDate d = start(c.year, c.day);
        roll_calendar(d);
        EXPECT_EQ(d.YEAR, c.want_year);
        EXPECT_EQ(d.DAY_OF_YEAR, c.want_day);
        EXPECT_EQ(d.LEAP_YEAR, c.want_leap);
        EXPECT_EQ(d.MONTH_NAME, c.want_month);
        EXPECT_EQ(d.DAY_OF_MONTH, c.want_day_of_month);
    }
}

TEST(CalendarDate, EveryDayOfTheYearHasOneMonthAndDay) {
    // Walking the days of a year, the day of the month counts 1, 2, ... and starts again at 1
    // exactly when the month name changes; the months have their calendar lengths.
    for (int year : {2003, 2004}) {
        const int feb = is_leap_year(year) ? 29 : 28;
        const int lengths[12] = {31, feb, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int month = 0;
        CalendarDate d = start(year, 1);
        roll_calendar(d);
        Text<9> name = d.MONTH_NAME;
        int length = 1;
        for (int n = 2; n <= 365 + (is_leap_year(year) ? 1 : 0); ++n) {
            d.DAY_OF_YEAR = n;
            roll_calendar(d);
            ASSERT_EQ(d.YEAR, year);
            if (d.MONTH_NAME == name) {
                EXPECT_EQ(d.DAY_OF_MONTH, length + 1) << year << " day " << n;
                ++length;
            } else {
                EXPECT_EQ(length, lengths[month]) << year << " month " << month + 1;
                EXPECT_EQ(d.DAY_OF_MONTH, 1);
                name = d.MONTH_NAME;
                length = 1;
                ++month;
            }
        }
        EXPECT_EQ(month, 11);
        EXPECT_EQ(length, 31);
    }
}

TEST(CalendarDate, DayZeroOrLessChangesNothingButStoresBack) {
    for (int day : {0, -5}) {
        CalendarDate d = start(2001, day);
        d.MONTH_NAME = "    April";
        d.DAY_OF_MONTH = 17;
        roll_calendar(d);
        EXPECT_EQ(d.YEAR, 2001);
        EXPECT_EQ(d.DAY_OF_YEAR, day);
        EXPECT_EQ(d.MONTH_NAME, "    April");
        EXPECT_EQ(d.DAY_OF_MONTH, 17);
    }
}

TEST(CalendarDate, LeapFlagIsTrustedOnEntryAndRecomputedAtRollOver) {
    // The flag is not recomputed from YEAR before the roll-over: a caller's flag decides the first
    // year's length.
    CalendarDate d = start(2001, 366);
    d.LEAP_YEAR = true;
    roll_calendar(d);
    EXPECT_EQ(d.YEAR, 2001);
    EXPECT_EQ(d.MONTH_NAME, " December");
    EXPECT_EQ(d.DAY_OF_MONTH, 31);
}

TEST(CalendarDate, ModelCalendarKeepsTheLeapFlagOfItsYear) {
    Model m;
    m.YEAR = 2024;
    m.LEAP_YEAR = true;
    m.DAY_OF_YEAR = 60;
    calendar_date(m);
    EXPECT_TRUE(m.LEAP_YEAR);
    EXPECT_EQ(m.MONTH_NAME, " February");
    EXPECT_EQ(m.DAY_OF_MONTH, 29);
    m.DAY_OF_YEAR = 366;  // the last day of the leap year, not the first of the next
    calendar_date(m);
    EXPECT_EQ(m.YEAR, 2024);
    EXPECT_EQ(m.MONTH_NAME, " December");
    EXPECT_EQ(m.DAY_OF_MONTH, 31);
}

TEST(CalendarDate, ModelCalendarIsRolledInPlace) {
    Model m;
    m.YEAR = 2001;
    m.LEAP_YEAR = false;
    m.DAY_OF_YEAR = 800;
    calendar_date(m);
    EXPECT_EQ(m.YEAR, 2003);
    EXPECT_EQ(m.DAY_OF_YEAR, 70);
    EXPECT_FALSE(m.LEAP_YEAR);
    EXPECT_EQ(m.MONTH_NAME, "    March");
    EXPECT_EQ(m.DAY_OF_MONTH, 11);
    m.DAY_OF_YEAR = 0;  // nothing to name: the last date stays
    calendar_date(m);
    EXPECT_EQ(m.MONTH_NAME, "    March");
    EXPECT_EQ(m.DAY_OF_MONTH, 11);
}

}  // namespace
}  // namespace kx
