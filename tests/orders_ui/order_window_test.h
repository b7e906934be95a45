#pragma once

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "data/globals.h"
#include "orders/ui/update_rew.h"
#include "orders_ui/update_rew_fixture.h"
#include "platform/system/beep.h"
#include "platform/system/program_start.h"
#include "platform/ui/platform_setup.h"
#include "platform/ui/settings_store.h"
#include "platform/ui/window_procedure.h"
#include "support/temp_workdir.h"
#include "support/type_text.h"

namespace pordex::test {

// The journal's and the form's tests: a working folder and INI file of their own, the file
// layer's messages kept, reference data under which a complete order passes, and every window
// ended after the test.
class OrderWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetGlobals();
        ui::installPlatform();
        messages_.emplace();  // after the platform's message boxes: kept, not shown
        ui::iniMgr().init(work_.ini());
        sys::clearRecentBeeps();
        storeReferences();
    }
    void TearDown() override {
        ui::WindowProcedure::closeAll();
        flush();
        ui::iniMgr().close();
        messages_.reset();
        sys::setProgramStarter({});
        resetGlobals();
    }

    // Lets queued work and deferred deletions run.
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Opens the payment-order form as the journal does: the request in the thread's
    // GlobalRequest; for a change or deletion the order at `fileOrder` is the current record.
    static UpdateRewWindow* openForm(WindowThread& thread, Request request, int fileOrder = -1,
                                     ui::Done done = {}) {
        if (fileOrder >= 0) {
            thread.dct.Relate.REW.open();
            thread.dct.Access.REW.set(FILE_ORDER);
            for (int i = 0; i <= fileOrder; ++i) EXPECT_TRUE(thread.dct.Access.REW.next());
        }
        thread.GlobalRequest = request;
        UpdateRewWindow* form = UpdateRew(thread, nullptr, std::move(done));
        if (fileOrder >= 0) thread.dct.Relate.REW.close();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }

    // What a control shows.
    static QString shown(ui::WindowProcedure* w, std::string_view name) {
        QWidget* c = w ? w->control(name) : nullptr;
        if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(c)) return s->text();
        if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
        if (auto* t = qobject_cast<QPlainTextEdit*>(c)) return t->toPlainText();
        ADD_FAILURE() << "no control " << name;
        return {};
    }
    // Types into an entry as the user does and leaves it with `leave`.
    static void typeInto(ui::WindowProcedure* w, std::string_view name, const QString& text,
                         Qt::Key leave) {
        QWidget* c = w ? w->control(name) : nullptr;
        ASSERT_NE(c, nullptr) << name;
        c->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(c)) e->selectAll();
        if (auto* t = qobject_cast<QPlainTextEdit*>(c)) t->selectAll();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(c)) s->selectAll();
        QTest::keyClick(c, Qt::Key_Delete);
        test::typeText(c, text);
        QTest::keyClick(c, leave);
    }
    static void enter(ui::WindowProcedure* w, std::string_view name, const QString& text) {
        typeInto(w, name, text, Qt::Key_Return);
    }
    // Leaves the entry with Tab: in a list's form Enter presses OK.
    static void fill(ui::WindowProcedure* w, std::string_view name, const QString& text) {
        typeInto(w, name, text, Qt::Key_Tab);
    }
    static void press(ui::WindowProcedure* w, std::string_view name) {
        auto* b = qobject_cast<QPushButton*>(w ? w->control(name) : nullptr);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        flush();
    }

    TempWorkdir work_;
    std::optional<KeptMessages> messages_;
};

}  // namespace pordex::test
