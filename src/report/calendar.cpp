// Calendar date of the day counter.
#include "report/calendar.hpp"

#include "state/model.hpp"

namespace kx {

namespace {

struct MonthRow {
    int last_day;       // last day number of the month in a common year
    bool has_leap_day;  // the month ends on or after 29 February: a leap year moves its end by 1
    const char* name;   // right-justified in 9 characters
};

constexpr MonthRow MONTHS[12] = {
    {31, false, "  January"}, {59, true, " February"},  {90, true, "    March"},
    {120, true, "    April"}, {151, true, "      May"}, {181, true, "     June"},
    {212, true, "     July"}, {243, true, "   August"}, {273, true, "September"},
    {304, true, "  October"}, {334, true, " November"}, {365, true, " December"},
};

}  // namespace

void roll_calendar(CalendarDate& date) {
    // Year roll-over: a counter several years ahead is reduced one year at a time.
    while (date.DAY_OF_YEAR >= 366) {
        if (date.LEAP_YEAR) {
            if (date.DAY_OF_YEAR == 366) break;  // 31 December of a leap year
            date.DAY_OF_YEAR -= 366;
        } else {
            date.DAY_OF_YEAR -= 365;
        }
        date.YEAR += 1;
        date.LEAP_YEAR = is_leap_year(date.YEAR);
    }

    // Month and day: the month whose days hold n. February gains the leap day, and every later
    // month is shifted by it.
    const int n = date.DAY_OF_YEAR;
    const int L = date.LEAP_YEAR ? 1 : 0;
    int first = 1;
    for (const MonthRow& row : MONTHS) {
        const int last = row.last_day + (row.has_leap_day ? L : 0);
        if (n >= first && n <= last) {
            date.MONTH_NAME = row.name;
            date.DAY_OF_MONTH = n - first + 1;
            return;
        }
        first = last + 1;
    }
    // No month holds n (0 or less): the month name and the day of the month stay as they were.
}

void calendar_date(Model& m) {
    CalendarDate d;
    d.DAY_OF_YEAR = m.DAY_OF_YEAR;
    d.YEAR = m.YEAR;
    d.LEAP_YEAR = m.LEAP_YEAR;
    d.DAY_OF_MONTH = m.DAY_OF_MONTH;
    d.MONTH_NAME = m.MONTH_NAME;
    roll_calendar(d);
    m.DAY_OF_YEAR = d.DAY_OF_YEAR;
    m.YEAR = d.YEAR;
    m.LEAP_YEAR = d.LEAP_YEAR;
    m.DAY_OF_MONTH = d.DAY_OF_MONTH;
    m.MONTH_NAME = d.MONTH_NAME;
}

}  // namespace kx
