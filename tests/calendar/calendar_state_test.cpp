#include "calendar/calendar_state.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/date.h"

namespace pordex::calendar {
namespace {

// A fixed "today", far from every date below, so no case passes by landing on today.
const LONG kToday = DATE(6, 10, 2026);

std::string dmy(LONG date) {
    return std::to_string(DAY(date)) + "." + std::to_string(MONTH(date)) + "." +
           std::to_string(YEAR(date));
}

// The cells that show a day, as "first..last".
std::string filled(const MonthGrid& g) {
    int first = 0, last = 0;
    for (int cell = 1; cell <= kCells; ++cell) {
        if (g.dayIn(cell) == 0) continue;
        if (first == 0) first = cell;
        last = cell;
    }
    return std::to_string(first) + ".." + std::to_string(last);
}

TEST(CalendarOpening, OpensOnTheCallersDateWheneverItIsADate) {
    struct Case {
        LONG start;
        LONG opens;
    };
    const Case cases[] = {
        {0, kToday},                             // no date
        {3, kToday},                             // the day before the range
        {-5, kToday},                            //
        {kLastDay + 1, kToday},                  //
        {kFirstDay, kFirstDay},                  // 1 January 1801
        {73000, 73000},                          // 9 November 2000
        {73001, 73001},                          // every later date, too
        {DATE(3, 15, 2005), DATE(3, 15, 2005)},  //
        {kLastDay, kLastDay},                    // 31 December 9999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(openingDate(c.start, kToday), c.opens);
        EXPECT_EQ(CalendarState(c.start, kToday).lastDate(), c.opens);
    }
}

TEST(CalendarOpening, FifteenthOfMarch2005IsCircledInMarch2005) {
    const CalendarState s(DATE(3, 15, 2005), kToday);
    EXPECT_EQ(s.grid().year, 2005);
    EXPECT_EQ(s.grid().month, 3);
    EXPECT_EQ(s.grid().firstDow, 2);  // a Tuesday
    EXPECT_EQ(s.circledCell(), 16);   // third row, Tuesday
    EXPECT_EQ(s.grid().dayIn(s.circledCell()), 15);
    EXPECT_EQ(s.monthIndex(), 2);
    EXPECT_EQ(s.years()[static_cast<std::size_t>(s.yearIndex())], 2005);
}

TEST(CalendarOpening, NoDateOpensOnTodayCircled) {
    const CalendarState s(0, kToday);
    EXPECT_EQ(s.lastDate(), kToday);
    EXPECT_EQ(s.grid().dayIn(s.circledCell()), 10);
    EXPECT_EQ(s.grid().month, 6);
}

TEST(CalendarGrid, MonthsFillTheirWeekdaysFromMonday) {
    struct Case {
        int month, year;
        int firstDow;
        const char* cells;
        int lastDay;
    };
    const Case cases[] = {
        {2, 2010, 1, "1..28", 28},   // begins on a Monday: exactly the first four rows
        {2, 2009, 7, "7..34", 28},   // begins on a Sunday: the last column of the first row
        {8, 2021, 7, "7..37", 31},   // 31 days from a Sunday: into the sixth row
        {11, 2020, 7, "7..36", 30},  // 30 days from a Sunday: into the sixth row
        {1, 2005, 6, "6..36", 31},   // 31 days from a Saturday: five rows and a day
        {2, 2004, 7, "7..35", 29},   // leap February
        {5, 2021, 6, "6..36", 31},   //
        {12, 9999, 3, "3..33", 31},  // the last month of the range
        {1, 1801, 4, "4..34", 31},   // the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        const MonthGrid g = monthGrid(DATE(c.month, 20, c.year));
        EXPECT_EQ(g.firstDow, c.firstDow);
        EXPECT_EQ(filled(g), c.cells);
        EXPECT_EQ(g.lastDay - g.firstDay + 1, c.lastDay);
        // The numbers run on without a gap.
        const int first = g.cellOf(1);
        for (int d = 1; d <= c.lastDay; ++d) EXPECT_EQ(g.dayIn(first + d - 1), d);
    }
}

TEST(CalendarMoves, RollOverAsTheDateFunctionDoes) {
    using Move = bool (CalendarState::*)(int);
    struct Case {
        LONG from;
        Move move;
        int step;
        LONG to;
    };
    const Case cases[] = {
        {DATE(1, 31, 2005), &CalendarState::moveMonths, 1, DATE(3, 3, 2005)},
        {DATE(2, 29, 2004), &CalendarState::moveYears, 1, DATE(3, 1, 2005)},
        {DATE(2, 29, 2004), &CalendarState::moveYears, -1, DATE(3, 1, 2003)},
        {DATE(1, 15, 2005), &CalendarState::moveMonths, -1, DATE(12, 15, 2004)},
        {DATE(12, 15, 2004), &CalendarState::moveMonths, 1, DATE(1, 15, 2005)},
        {DATE(3, 31, 2005), &CalendarState::moveMonths, -1, DATE(3, 3, 2005)},
        {DATE(1, 31, 2005), &CalendarState::moveDays, 1, DATE(2, 1, 2005)},
        {DATE(3, 1, 2004), &CalendarState::moveDays, -1, DATE(2, 29, 2004)},
        {DATE(12, 29, 2004), &CalendarState::moveDays, 7, DATE(1, 5, 2005)},
        {DATE(1, 3, 2005), &CalendarState::moveDays, -7, DATE(12, 27, 2004)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dmy(c.from) + " by " + std::to_string(c.step));
        CalendarState s(c.from, kToday);
        EXPECT_TRUE((s.*c.move)(c.step));
        EXPECT_EQ(dmy(s.lastDate()), dmy(c.to));
        // The grid follows into the new month, with the new day circled.
        EXPECT_EQ(s.grid().month, MONTH(c.to));
        EXPECT_EQ(s.grid().dayIn(s.circledCell()), DAY(c.to));
    }
}

TEST(CalendarMoves, TheDropDownListsKeepTheDayWithTheSameRollOver) {
    CalendarState s(DATE(2, 29, 2004), kToday);
    EXPECT_TRUE(s.chooseYear(2005));
    EXPECT_EQ(dmy(s.lastDate()), "1.3.2005");
    CalendarState t(DATE(1, 31, 2005), kToday);
    EXPECT_TRUE(t.chooseMonth(4));
    EXPECT_EQ(dmy(t.lastDate()), "1.5.2005");
    EXPECT_FALSE(t.chooseMonth(13));
    EXPECT_EQ(dmy(t.lastDate()), "1.5.2005");
}

TEST(CalendarMoves, NothingLeavesThePlatformsRangeOfDates) {
    CalendarState first(kFirstDay, kToday);
    EXPECT_FALSE(first.moveDays(-1));
    EXPECT_FALSE(first.moveDays(-7));
    EXPECT_FALSE(first.moveMonths(-1));
    EXPECT_FALSE(first.moveYears(-1));
    EXPECT_FALSE(first.chooseYear(1800));
    EXPECT_EQ(first.lastDate(), kFirstDay);
    EXPECT_EQ(first.circledCell(), first.grid().cellOf(1));

    CalendarState last(kLastDay, kToday);
    EXPECT_FALSE(last.moveDays(1));
    EXPECT_FALSE(last.moveMonths(1));
    EXPECT_FALSE(last.moveYears(1));
    EXPECT_EQ(last.lastDate(), kLastDay);
    EXPECT_TRUE(last.goTo(kToday));
    EXPECT_FALSE(last.goTo(0));
    EXPECT_EQ(last.lastDate(), kToday);
}

TEST(CalendarYears, EachYearOfTheHundredBeforeAndAfterOnce) {
    // Steps of 365 days from 1 January 1995 land twice in 1996 (a leap year) and skip none:
    // the list shows every year of the span once.
    for (LONG date : {DATE(1, 1, 1995), DATE(12, 31, 2026), DATE(2, 29, 2000), DATE(6, 10, 2026)}) {
        SCOPED_TRACE(dmy(date));
        const std::vector<int> years = yearList(date);
        ASSERT_FALSE(years.empty());
        for (std::size_t i = 1; i < years.size(); ++i) EXPECT_EQ(years[i], years[i - 1] + 1);
        EXPECT_EQ(years.front(), YEAR(date - 36500));
        EXPECT_EQ(years.back(), YEAR(date + 36500));
    }
    const std::vector<int> years = yearList(DATE(1, 1, 1995));
    ASSERT_EQ(years.size(), 200u);
    EXPECT_EQ(years.front(), 1895);
    EXPECT_EQ(years.back(), 2094);
    // The list selects the shown year.
    const CalendarState s(DATE(1, 1, 1995), kToday);
    EXPECT_EQ(s.years()[static_cast<std::size_t>(s.yearIndex())], 1995);
    EXPECT_EQ(s.yearIndex(), 100);
}

TEST(CalendarYears, TheListStopsAtTheEndsOfTheRange) {
    const std::vector<int> early = yearList(DATE(6, 1, 1850));
    EXPECT_EQ(early.front(), 1801);
    EXPECT_EQ(early.back(), 1950);
    const std::vector<int> late = yearList(DATE(6, 1, 9950));
    EXPECT_EQ(late.front(), 9850);
    EXPECT_EQ(late.back(), 9999);
    // Moved beyond the list: no entry is selected.
    CalendarState s(DATE(1, 1, 1995), kToday);
    EXPECT_TRUE(s.moveYears(150));
    EXPECT_EQ(s.yearIndex(), -1);
}

TEST(CalendarHitTest, CellsByTheirCornersInDialogUnits) {
    struct Case {
        double x, y;
        int cell;
    };
    const Case cases[] = {
        {9, 37, 1},     // the first cell's corner
        {20, 46, 1},    // its far corner, 11 and 9 units on
        {20.5, 40, 0},  // between the first and the second column
        {21, 40, 2},    //
        {15, 46.5, 0},  // between the first and the second row
        {15, 47, 8},    //
        {8.9, 40, 0},   // left of the grid (the mouse region begins at 7)
        {92, 96, 42},   // the last cell's far corner
        {92.5, 90, 0},  // right of the grid
        {50, 99, 0},    // below the sixth row
        {45, 67, 25},   // fourth row, fourth column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(hitCell(c.x, c.y), c.cell);
    }
    for (int cell = 1; cell <= kCells; ++cell) {
        const CellPlace p = cellPlace(cell);
        EXPECT_EQ(hitCell(p.x + 4, p.y + 4), cell);
    }
}

TEST(CalendarClick, ADayIsCircledABlankCellOrAGapChangesNothing) {
    // February 2010: four full rows, the fifth and sixth blank.
    CalendarState s(DATE(2, 10, 2010), kToday);
    const LONG before = s.lastDate();
    const int circled = s.circledCell();
    const CellPlace blank = cellPlace(29);
    EXPECT_FALSE(s.click(blank.x + 4, blank.y + 4));  // below the last day
    EXPECT_FALSE(s.click(20.5, 40));                  // between two cells
    EXPECT_FALSE(s.click(50, 99));                    // below the grid
    EXPECT_EQ(s.lastDate(), before);
    EXPECT_EQ(s.circledCell(), circled);

    const CellPlace day26 = cellPlace(s.grid().cellOf(26));  // another row
    EXPECT_TRUE(s.click(day26.x + 1, day26.y + 1));
    EXPECT_EQ(dmy(s.lastDate()), "26.2.2010");
    EXPECT_EQ(s.circledCell(), 26);
    EXPECT_EQ(s.grid().month, 2);  // a click only moves the circle
}

}  // namespace
}  // namespace pordex::calendar
