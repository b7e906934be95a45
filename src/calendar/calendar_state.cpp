#include "calendar/calendar_state.h"

#include <algorithm>

#include "platform/runtime/date.h"

namespace pordex::calendar {
namespace {

bool inRange(LONG date) {
    return date >= kFirstDay && date <= kLastDay;
}

}  // namespace

int hitCell(double x, double y) {
    for (int cell = 1; cell <= kCells; ++cell) {
        const CellPlace c = cellPlace(cell);
        if (c.x <= x && x <= c.x + 11 && c.y <= y && y <= c.y + 9) return cell;
    }
    return 0;
}

LONG openingDate(LONG start, LONG today) {
    return inRange(start) ? start : today;
}

std::vector<int> yearList(LONG date) {
    std::vector<int> years;
    years.reserve(201);
    for (int step = -100; step <= 100; ++step) {
        const long long day = static_cast<long long>(date) + 365LL * step;
        if (day < kFirstDay || day > kLastDay) continue;
        // Ascending already, as the days are: a repeat can only follow its own year.
        const int year = YEAR(static_cast<LONG>(day));
        if (years.empty() || years.back() != year) years.push_back(year);
    }
    return years;
}

MonthGrid monthGrid(LONG date) {
    MonthGrid g;
    g.year = YEAR(date);
    g.month = MONTH(date);
    g.firstDay = DATE(g.month, 1, g.year);
    g.firstDow = (weekday(g.firstDay) + 6) % 7 + 1;  // Sunday (0) goes last
    // The day before the next month's first: DATE(13, ...) is January of the next year, and
    // the last month of the range has no next month to count back from.
    const LONG next = DATE(g.month + 1, 1, g.year);
    g.lastDay = next != 0 ? next - 1 : kLastDay;
    const int days = static_cast<int>(g.lastDay - g.firstDay) + 1;
    for (int d = 1; d <= days; ++d) g.day[static_cast<std::size_t>(g.cellOf(d) - 1)] = d;
    return g;
}

CalendarState::CalendarState(LONG start, LONG today) {
    const LONG date = openingDate(start, today);
    years_ = yearList(date);
    set(date);
}

bool CalendarState::set(LONG date) {
    if (!inRange(date)) return false;
    lastDate_ = date;
    grid_ = monthGrid(date);
    circled_ = grid_.cellOf(DAY(date));
    return true;
}

int CalendarState::yearIndex() const {
    const auto it = std::find(years_.begin(), years_.end(), grid_.year);
    return it == years_.end() ? -1 : static_cast<int>(it - years_.begin());
}

bool CalendarState::moveYears(int step) {
    return set(DATE(MONTH(lastDate_), DAY(lastDate_), YEAR(lastDate_) + step));
}

bool CalendarState::moveMonths(int step) {
    // DATE takes month 13 as January of the next year and month 0 as December of the one before.
    return set(DATE(MONTH(lastDate_) + step, DAY(lastDate_), YEAR(lastDate_)));
}

bool CalendarState::moveDays(int step) {
    return set(static_cast<LONG>(static_cast<long long>(lastDate_) + step));
}

bool CalendarState::goTo(LONG date) {
    return set(date);
}

bool CalendarState::chooseYear(int year) {
    return set(DATE(MONTH(lastDate_), DAY(lastDate_), year));
}

bool CalendarState::chooseMonth(int month) {
    if (month < 1 || month > 12) return false;
    return set(DATE(month, DAY(lastDate_), YEAR(lastDate_)));
}

bool CalendarState::click(double x, double y) {
    const int cell = hitCell(x, y);
    const int day = grid_.dayIn(cell);
    if (day == 0) return false;
    circled_ = cell;
    lastDate_ = DATE(grid_.month, day, grid_.year);
    return true;
}

}  // namespace pordex::calendar
