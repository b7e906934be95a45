#include "calendar/ui/calendar_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/runtime/date.h"
#include "platform/runtime/picture.h"
#include "support/active_window.h"
#include "ui/ui_fixture.h"

namespace pordex {
namespace {

using calendar::cellPlace;

const QColor kNavy(0, 0, 128);
const QColor kNavyInverted(255, 255, 127);

QString d4(LONG date) {
    return QString::fromStdString(format("D4", date));
}

class CalendarWindowTest : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        caller_ = new ui::WindowProcedure(thread_, nullptr, callerDecl());
        caller_->run();
    }

    static ui::WindowDecl callerDecl() {
        return {.procedure = "caller", .title = "Форма", .w = 300, .h = 200};
    }

    // Opens the calendar on `start` over the caller and waits until the user could type in it.
    CalendarWindow* open(LONG start) {
        choice_.reset();
        w_ = Calendar(thread_, caller_, kPickDateTitle, start,
                      [this](const CalendarChoice& c) { choice_ = c; });
        EXPECT_TRUE(test::activateNested(w_));
        return w_;
    }

    QLabel* label(std::string_view name) const { return w_->controlAs<QLabel>(name); }

    // The circled day as the window shows it: the cell in the inverted colour under the marker.
    int shownCircledDay() const {
        int found = 0;
        for (int cell = 1; cell <= calendar::kCells; ++cell) {
            QLabel* l = w_->cell(cell);
            if (l->palette().color(QPalette::WindowText) != kNavyInverted) continue;
            EXPECT_EQ(found, 0) << "two cells inverted";
            const calendar::CellPlace p = cellPlace(cell);
            EXPECT_EQ(w_->marker()->geometry(), w_->units().rect(p.x - 2, p.y - 2, 12, 12));
            found = l->text().toInt();
        }
        EXPECT_TRUE(w_->marker()->isVisible());
        return found;
    }

    // The window shows `date` circled: the grid's month, the cell, the title line, the lists.
    void expectShows(LONG date) {
        EXPECT_EQ(w_->state().lastDate(), date);
        EXPECT_EQ(shownCircledDay(), DAY(date));
        EXPECT_EQ(label(CalendarWindow::kDateLine)->text(), d4(date));
        EXPECT_EQ(w_->yearList()->currentText(), QString::number(YEAR(date)));
        EXPECT_EQ(w_->monthList()->currentText(),
                  QStringLiteral("%1").arg(MONTH(date), 2, 10, QLatin1Char('0')));
    }

    // A point of the grid in the mouse region's pixels, from dialog units.
    QPoint regionPoint(double x, double y) const {
        const QPoint client(qRound(x * w_->units().baseX() / 4.0),
                            qRound(y * w_->units().baseY() / 8.0));
        return client - w_->datesRegion()->pos();
    }
    QPoint cellCentre(int cell) const {
        const calendar::CellPlace p = cellPlace(cell);
        return regionPoint(p.x + 4, p.y + 4);
    }

    WindowThread thread_;
    QPointer<ui::WindowProcedure> caller_;
    QPointer<CalendarWindow> w_;
    std::optional<CalendarChoice> choice_;
};

TEST_F(CalendarWindowTest, OpensOnTheCallersDateWithTheDayCircled) {
    open(DATE(3, 15, 2005));
    EXPECT_EQ(w_->windowTitle(), QString::fromUtf8(kPickDateTitle.data()));
    EXPECT_EQ(w_->windowModality(), Qt::WindowModal);
    EXPECT_EQ(w_->size(), w_->units().size(127, 134));
    expectShows(DATE(3, 15, 2005));
    // 1 March 2005 is a Tuesday: the month runs from the second cell of the first row.
    EXPECT_EQ(w_->cell(1)->text(), "");
    EXPECT_EQ(w_->cell(2)->text(), "1");
    EXPECT_EQ(w_->cell(32)->text(), "31");
    EXPECT_EQ(w_->cell(33)->text(), "");
    EXPECT_EQ(w_->cell(15)->palette().color(QPalette::WindowText), kNavy);
    EXPECT_EQ(QApplication::focusWidget(), w_->control(CalendarWindow::kChoose));
    EXPECT_EQ(w_->monthList()->count(), 12);
    // 1905 to 2105, each year once, though the steps of 365 days land twice in some.
    ASSERT_EQ(w_->yearList()->count(), 201);
    for (int i = 0; i < w_->yearList()->count(); ++i)
        EXPECT_EQ(w_->yearList()->itemText(i), QString::number(1905 + i));
}

TEST_F(CalendarWindowTest, TheDayNamesAreRussianMondayFirstOverTheirColumns) {
    open(DATE(3, 15, 2005));
    const char* const names[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    QList<QLabel*> row;
    for (QLabel* l : w_->findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        const QString text = l->text();
        // No Latin day names anywhere, nor a second row of names.
        for (const char* latin : {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"})
            EXPECT_FALSE(text.contains(QLatin1String(latin))) << text.toStdString();
        for (const char* name : names)
            if (text.contains(QString::fromUtf8(name))) row.push_back(l);
    }
    ASSERT_EQ(row.size(), 7);
    std::sort(row.begin(), row.end(),
              [](QLabel* a, QLabel* b) { return a->geometry().x() < b->geometry().x(); });
    for (int column = 0; column < 7; ++column) {
        SCOPED_TRACE(column);
        QLabel* name = row[column];
        EXPECT_EQ(name->text(), QString::fromUtf8(names[column]));
        EXPECT_EQ(name->geometry().y(), row[0]->geometry().y());  // one row
        // Over its column of days, above the first row.
        QLabel* day = w_->cell(column + 1);
        EXPECT_LE(std::abs(name->geometry().center().x() - day->geometry().center().x()), 1);
        EXPECT_LE(name->geometry().bottom(), day->geometry().top());
    }
    // 1 March 2005, a Tuesday, stands under "Вт"; Sunday the 6th under "Вс".
    EXPECT_EQ(w_->cell(2)->text(), "1");
    EXPECT_EQ(w_->cell(7)->text(), "6");
}

TEST_F(CalendarWindowTest, NoDateOpensOnToday) {
    open(0);
    expectShows(today());
}

TEST_F(CalendarWindowTest, ButtonsCarryTheirIconsAndTips) {
    open(DATE(3, 15, 2005));
    const std::pair<std::string_view, const char*> tips[] = {
        {CalendarWindow::kChoose, "Выбрать"},   {CalendarWindow::kLeave, "Выход без выбора даты"},
        {"?PREVIOUSYEAR", "Предыдущий год"},    {"?NEXTYEAR", "Следующий год"},
        {"?PREVIOUSMONTH", "Предыдущий месяц"}, {"?NEXTMONTH", "Следующий месяц"},
        {"?PREVIOUSWEEK", "Предыдущая неделя"}, {"?NEXTWEEK", "Следующая неделя"},
        {"?PREVIOUSDAY", "Предыдущий день"},    {"?NEXTDAY", "Следующий день"},
        {"?TODAYBUTTON", "Сегодняшний день"},
    };
    for (auto [name, tip] : tips) {
        SCOPED_TRACE(name);
        auto* b = w_->controlAs<QPushButton>(name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(tip));
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_TRUE(b->text().isEmpty());
    }
}

TEST_F(CalendarWindowTest, KeysActWhereverTheFocusIs) {
    const LONG start = DATE(3, 15, 2005);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        LONG shows;
    };
    const Case cases[] = {
        {Qt::Key_PageDown, Qt::NoModifier, DATE(4, 15, 2005)},
        {Qt::Key_PageUp, Qt::NoModifier, DATE(2, 15, 2005)},
        {Qt::Key_PageDown, Qt::ControlModifier, DATE(3, 15, 2006)},
        {Qt::Key_PageUp, Qt::ControlModifier, DATE(3, 15, 2004)},
        {Qt::Key_Down, Qt::NoModifier, DATE(3, 22, 2005)},
        {Qt::Key_Up, Qt::NoModifier, DATE(3, 8, 2005)},
        {Qt::Key_Right, Qt::NoModifier, DATE(3, 16, 2005)},
        {Qt::Key_Left, Qt::NoModifier, DATE(3, 14, 2005)},
        {Qt::Key_Home, Qt::NoModifier, today()},
    };
    for (const Case& c : cases) {
        for (const char* focus : {"?OKBUTTON", "?DROPYEAR", "?DROPMONTH"}) {
            SCOPED_TRACE(std::to_string(c.key) + " in " + focus);
            open(start);
            QWidget* target = w_->findChild<QWidget*>(QString::fromLatin1(focus));
            ASSERT_NE(target, nullptr);
            target->setFocus();
            QTest::keyClick(target, c.key, c.modifiers);
            expectShows(c.shows);
            w_->closeWith(ui::WindowProcedure::RequestCancelled);
            flush();
        }
    }
}

TEST_F(CalendarWindowTest, EnterChoosesTheCircledDate) {
    open(DATE(3, 15, 2005));
    QTest::keyClick(w_->yearList(), Qt::Key_Right);
    QTest::keyClick(w_->yearList(), Qt::Key_Return);
    ASSERT_TRUE(choice_);
    EXPECT_TRUE(choice_->chosen);
    EXPECT_EQ(choice_->date, DATE(3, 16, 2005));
    EXPECT_EQ(choice_->result, 1);
    EXPECT_EQ(thread_.GlobalResponse, ui::WindowProcedure::RequestCompleted);
}

TEST_F(CalendarWindowTest, LeavingChoosesNothing) {
    // Esc and the leave button return 0; the close box returns the date circled last.
    struct Case {
        const char* how;
        LONG result;
    };
    const Case cases[] = {{"Esc", 0}, {"button", 0}, {"close box", DATE(3, 16, 2005)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        open(DATE(3, 15, 2005));
        QTest::keyClick(w_->control(CalendarWindow::kChoose), Qt::Key_Right);
        const std::string how = c.how;
        if (how == "Esc") QTest::keyClick(w_->control(CalendarWindow::kChoose), Qt::Key_Escape);
        if (how == "button") QTest::mouseClick(w_->control("?CANCEL"), Qt::LeftButton);
        if (how == "close box") w_->close();
        ASSERT_TRUE(choice_);
        EXPECT_FALSE(choice_->chosen);
        EXPECT_EQ(choice_->result, c.result);
        EXPECT_EQ(thread_.GlobalResponse, ui::WindowProcedure::RequestCancelled);
        flush();
        EXPECT_TRUE(w_.isNull());
    }
}

TEST_F(CalendarWindowTest, TheProgramEndingReturnsZero) {
    // Without a caller, so the calendar's own end is handed on.
    std::optional<CalendarChoice> got;
    QPointer<CalendarWindow> w = Calendar(thread_, nullptr, {}, DATE(3, 15, 2005),
                                          [&](const CalendarChoice& c) { got = c; });
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Каледарь"));  // the designed title
    ui::WindowProcedure::closeAll();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->chosen);
    EXPECT_EQ(got->result, 0);
}

TEST_F(CalendarWindowTest, AClickMovesTheCircleOnlyOnADay) {
    open(DATE(2, 10, 2010));  // four full rows, two blank ones
    QWidget* region = w_->datesRegion();
    QTest::mouseClick(region, Qt::LeftButton, {}, cellCentre(31));  // a blank cell
    expectShows(DATE(2, 10, 2010));
    // Between the first and the second column of the second row: 20 < x < 21 units.
    const int baseX = w_->units().baseX();
    const int px = 20 * baseX / 4 + 1;
    ASSERT_LT(px * 4.0 / baseX, 21.0) << "no pixel lies between the cells at this font";
    const QPoint client(px, qRound(50 * w_->units().baseY() / 8.0));
    QTest::mouseClick(region, Qt::LeftButton, {}, client - region->pos());
    expectShows(DATE(2, 10, 2010));
    QTest::mouseClick(region, Qt::RightButton, {}, cellCentre(26));
    expectShows(DATE(2, 10, 2010));

    QTest::mouseClick(region, Qt::LeftButton, {}, cellCentre(26));
    expectShows(DATE(2, 26, 2010));
    EXPECT_EQ(w_->cell(10)->palette().color(QPalette::WindowText), kNavy);  // the old one
    EXPECT_FALSE(choice_);
}

TEST_F(CalendarWindowTest, ADoubleClickInAnotherRowChoosesThatDay) {
    open(DATE(3, 15, 2005));
    // As the desktop delivers it: the first click, then the second as a double click.
    const QPoint at = cellCentre(2 + 27 - 1);
    QTest::mouseClick(w_->datesRegion(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(choice_);
    QTest::mouseDClick(w_->datesRegion(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(choice_);
    EXPECT_TRUE(choice_->chosen);
    EXPECT_EQ(choice_->date, DATE(3, 27, 2005));
    EXPECT_EQ(choice_->result, 1);
}

TEST_F(CalendarWindowTest, TheListsKeepTheDayWithRollOver) {
    open(DATE(2, 29, 2004));
    const int y2005 = w_->yearList()->findText("2005");
    ASSERT_GE(y2005, 0);
    emit w_->yearList()->activated(y2005);
    expectShows(DATE(3, 1, 2005));
    emit w_->monthList()->activated(0);  // January
    expectShows(DATE(1, 1, 2005));
    open(DATE(1, 31, 2005));
    emit w_->monthList()->activated(3);  // April has no 31st
    expectShows(DATE(5, 1, 2005));
}

TEST_F(CalendarWindowTest, ThePlaceIsKeptInItsSection) {
    open(DATE(3, 15, 2005));
    w_->move(w_->pos() + QPoint(30, 20));
    const QPoint moved = w_->pos();
    QTest::keyClick(w_->control(CalendarWindow::kChoose), Qt::Key_Escape);
    flush();
    EXPECT_TRUE(ui::iniMgr().value("Calendar", "XPos").has_value());
    EXPECT_TRUE(ui::iniMgr().value("Calendar", "YPos").has_value());
    EXPECT_FALSE(ui::iniMgr().value("Calendar", "Width").has_value());  // a fixed size
    open(DATE(3, 15, 2005));
    EXPECT_LE((w_->pos() - moved).manhattanLength(), 4);
}

}  // namespace
}  // namespace pordex
