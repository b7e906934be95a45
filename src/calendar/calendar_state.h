#pragma once

#include <array>
#include <vector>

#include "platform/runtime/types.h"

namespace pordex::calendar {

// The month grid: 42 cells in six rows of seven, Monday first (a Russian user's week); cell
// numbers run from 1.
inline constexpr int kCells = 42;
inline constexpr int kColumns = 7;

// The designed top-left corner of a cell in dialog units (from the window's client origin).
struct CellPlace {
    int x = 0, y = 0;
};
constexpr CellPlace cellPlace(int cell) {
    const int i = cell - 1;
    return {9 + 12 * (i % kColumns), 37 + 10 * (i / kColumns)};
}

// The cell under a point in dialog units: the first cell whose corner (cx, cy) has
// cx <= x <= cx + 11 and cy <= y <= cy + 9; 0 for none. The point is not rounded to whole
// units, so the narrow gaps between neighbouring cells hit nothing.
int hitCell(double x, double y);

// The date the calendar opens on: the caller's date when it is a date of the platform's range,
// today's date for 0 or anything outside it.
LONG openingDate(LONG start, LONG today);

// The year list for a date: the years of the days date - 36500, date - 36500 + 365, ...,
// date + 36500 (201 steps), ascending, each once. A step of 365 days never skips a year but may
// land twice in one; the list shows it once. Days outside the platform's range are left out.
std::vector<int> yearList(LONG date);

// The month a date lies in, laid out on the grid.
struct MonthGrid {
    int year = 0, month = 0;
    LONG firstDay = 0, lastDay = 0;
    int firstDow = 0;               // weekday of the first: 1 = Monday .. 7 = Sunday
    std::array<int, kCells> day{};  // the day number each cell shows (index cell - 1); 0 blank

    int cellOf(int dayOfMonth) const { return dayOfMonth + firstDow - 1; }
    int dayIn(int cell) const {
        return cell >= 1 && cell <= kCells ? day[static_cast<std::size_t>(cell - 1)] : 0;
    }
};
MonthGrid monthGrid(LONG date);

// What the calendar shows and where the user moved: the circled date, its month's grid and the
// drop-down lists. Every move that would leave the platform's range of dates changes nothing
// and answers false.
class CalendarState {
  public:
    CalendarState(LONG start, LONG today);

    LONG lastDate() const { return lastDate_; }
    const MonthGrid& grid() const { return grid_; }
    int circledCell() const { return circled_; }

    const std::vector<int>& years() const { return years_; }
    // The entries the lists select: the circled date's year (-1 when the user has moved beyond
    // the list) and the month (0 for January).
    int yearIndex() const;
    int monthIndex() const { return grid_.month - 1; }

    // A year or a month on (or back, with a negative step), the day kept; a day the new month
    // lacks rolls over into the month after it (31 January + a month is 3 March).
    bool moveYears(int step);
    bool moveMonths(int step);
    // Days on or back (weeks are seven days).
    bool moveDays(int step);
    bool goTo(LONG date);
    // The drop-down lists: the day and month (or day and year) kept, with the same roll-over.
    bool chooseYear(int year);
    bool chooseMonth(int month);

    // A single click at a point of the grid, in dialog units: a cell showing a day is circled;
    // a blank cell or a point between cells changes nothing.
    bool click(double x, double y);

  private:
    bool set(LONG date);

    LONG lastDate_ = 0;
    MonthGrid grid_;
    int circled_ = 0;
    std::vector<int> years_;
};

}  // namespace pordex::calendar
