// Calendar date of the day counter: rolls the whole-day counter over into the following years and
// names the month and the day of the month. Called once at the end of start-up and after every
// accepted step; the snapshot, profile and other output files print its results.
#pragma once

#include "common/text.hpp"

namespace kx {

struct Model;

// The five values the calendar keeps. Leap years are the years divisible by 4 (there is no
// century exception: 1900 and 2100 count as leap years).
struct CalendarDate {
    int DAY_OF_YEAR = 0;     // day within YEAR, 1 = 1 January; on entry it may lie years ahead
    int YEAR = 0;            // calendar year
    bool LEAP_YEAR = false;  // YEAR is a leap year; trusted on entry, recomputed at each roll-over
    int DAY_OF_MONTH = 0;    // day of the month, 1..31
    Text<9> MONTH_NAME;      // English month name, right-justified in 9 characters
};

// True for the years the calendar counts as leap years.
constexpr bool is_leap_year(int year) {
    return year % 4 == 0;
}

// Rolls DAY_OF_YEAR over past the end of the year (advancing YEAR and LEAP_YEAR), then sets
// DAY_OF_MONTH and MONTH_NAME. A day number of 0 or less rolls nothing over and leaves the month
// name and the day of the month as they were.
void roll_calendar(CalendarDate& date);

// The model's calendar: reads and writes DAY_OF_YEAR, YEAR and LEAP_YEAR, writes DAY_OF_MONTH and
// MONTH_NAME. The caller has set LEAP_YEAR consistently with YEAR before the first call.
void calendar_date(Model& m);

}  // namespace kx
