#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <string>

#include "calendar/ui/calendar_window.h"
#include "orders/ui/update_rew.h"
#include "orders/update_rew_controls.h"
#include "orders_ui/order_window_test.h"
#include "platform/runtime/date.h"
#include "support/active_window.h"
#include "support/type_text.h"

namespace pordex {
namespace {

// The form's two date fields pick their dates in the calendar.
class UpdateRewDatesTest : public test::OrderWindowTest {
  protected:
    // Opens the form changing `order`, stored as the journal's only order.
    void openOrder(LONG dDok, LONG dPla) {
        RewRecord order = test::journal(1).front();
        order.D_DOK = dDok;
        order.D_PLA = dPla;
        test::storeRecords(std::vector{order});
        form_ = openForm(thread_, Request::Change, 0);
    }

    // Where the user's pointer lands in a date control: its text.
    QLineEdit* textOf(std::string_view name) const {
        QWidget* w = form_->control(name);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->findChild<QLineEdit*>();
        return qobject_cast<QLineEdit*>(w);
    }

    // Double clicks a date control as the desktop delivers it; the calendar it opened, if any.
    CalendarWindow* doubleClick(std::string_view name, Qt::MouseButton button = Qt::LeftButton) {
        QLineEdit* text = textOf(name);
        EXPECT_NE(text, nullptr) << name;
        if (!text) return nullptr;
        QTest::mouseClick(text, button);
        QTest::mouseDClick(text, button);
        auto* calendar = qobject_cast<CalendarWindow*>(form_->nestedWindow());
        if (calendar) {
            EXPECT_TRUE(test::activateNested(calendar));
        }
        return calendar;
    }

    LONG field(std::string_view name) const {
        return name == rew_form::D_DOK ? thread_.dct.REW.D_DOK : thread_.dct.REW.D_PLA;
    }

    WindowThread thread_;
    QPointer<UpdateRewWindow> form_;
};

TEST_F(UpdateRewDatesTest, OpensOnTheFieldsDateAndWritesTheChosenOne) {
    // 15 March 2005 lies above the day numbers of the year 2000: it is the date opened on.
    for (std::string_view name : {rew_form::D_DOK, rew_form::D_PLA}) {
        SCOPED_TRACE(name);
        openOrder(DATE(3, 15, 2005), DATE(3, 15, 2005));
        CalendarWindow* calendar = doubleClick(name);
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->windowTitle(), "Выбрать дату из календаря");
        EXPECT_EQ(calendar->windowModality(), Qt::WindowModal);
        EXPECT_EQ(calendar->parentWidget(), form_);
        EXPECT_EQ(ui::WindowProcedure::current(), calendar);  // the form waits
        EXPECT_EQ(calendar->state().grid().month, 3);
        EXPECT_EQ(calendar->state().grid().year, 2005);
        EXPECT_EQ(calendar->cell(calendar->state().circledCell())->text(), "15");

        QTest::keyClick(calendar->control("?OKBUTTON"), Qt::Key_PageDown);
        QTest::keyClick(calendar->control("?OKBUTTON"), Qt::Key_Return);
        flush();
        EXPECT_EQ(form_->nestedWindow(), nullptr);
        EXPECT_EQ(field(name), DATE(4, 15, 2005));
        EXPECT_EQ(textOf(name)->text(), "15/04/2005");
        form_->closeWith(UpdateRewWindow::RequestCancelled);
        flush();
    }
}

TEST_F(UpdateRewDatesTest, LeavingTheCalendarLeavesTheField) {
    for (std::string_view name : {rew_form::D_DOK, rew_form::D_PLA}) {
        for (const char* how : {"Esc", "leave button", "close box"}) {
            SCOPED_TRACE(std::string(name) + ", " + how);
            openOrder(DATE(3, 15, 2005), 0);
            const LONG before = field(name);
            const QString shown = textOf(name)->text();
            CalendarWindow* calendar = doubleClick(name);
            ASSERT_NE(calendar, nullptr);
            QTest::keyClick(calendar->control("?OKBUTTON"), Qt::Key_Right);
            const std::string h = how;
            if (h == "Esc") QTest::keyClick(calendar->control("?OKBUTTON"), Qt::Key_Escape);
            if (h == "leave button")
                QTest::mouseClick(calendar->control("?CANCEL"), Qt::LeftButton);
            if (h == "close box") calendar->close();
            flush();
            EXPECT_EQ(form_->nestedWindow(), nullptr);
            EXPECT_EQ(field(name), before);
            EXPECT_EQ(textOf(name)->text(), shown);
            form_->closeWith(UpdateRewWindow::RequestCancelled);
            flush();
        }
    }
}

TEST_F(UpdateRewDatesTest, AnEmptyFieldOpensOnToday) {
    openOrder(DATE(3, 15, 2005), 0);
    CalendarWindow* calendar = doubleClick(rew_form::D_PLA);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->state().lastDate(), today());
}

TEST_F(UpdateRewDatesTest, OnlyTheLeftButtonOpensTheCalendar) {
    openOrder(DATE(3, 15, 2005), 0);
    EXPECT_EQ(doubleClick(rew_form::D_DOK, Qt::RightButton), nullptr);
    EXPECT_EQ(doubleClick(rew_form::D_PLA, Qt::MiddleButton), nullptr);
    EXPECT_EQ(form_->nestedWindow(), nullptr);
}

TEST_F(UpdateRewDatesTest, ADateTypedButNotTakenIsTheOneOpenedOn) {
    openOrder(DATE(3, 15, 2005), 0);
    QLineEdit* text = textOf(rew_form::D_PLA);
    text->setFocus();
    test::typeText(text, "01/02/2006");
    CalendarWindow* calendar = doubleClick(rew_form::D_PLA);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->state().lastDate(), DATE(2, 1, 2006));
    QTest::keyClick(calendar->control("?OKBUTTON"), Qt::Key_Return);
    flush();
    EXPECT_EQ(+thread_.dct.REW.D_PLA, DATE(2, 1, 2006));
    EXPECT_EQ(text->text(), "01/02/2006");
}

}  // namespace
}  // namespace pordex
