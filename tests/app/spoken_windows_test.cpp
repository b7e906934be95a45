// What a screen reader meets in every window of the program: each control the user types into,
// presses or chooses from says what it is. The windows are opened as the program opens them, and
// their whole accessibility tree is walked, so the widgets a window builds beside its declared
// controls (drop-down lists, page tabs, tool bars) are heard too.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <set>
#include <string>
#include <vector>

#include "app/ui/main_frame.h"
#include "app/ui/main_menu.h"
#include "app/ui/sign_on.h"
#include "app/ui/window_starts.h"
#include "calendar/ui/calendar_window.h"
#include "exchange/ui/bank_export_window.h"
#include "exchange/ui/ed807_load_window.h"
#include "lists/ui/kbp_tab.h"
#include "lists/ui/knn_tab.h"
#include "lists/ui/pol_tab.h"
#include "orders/ui/rew_tab.h"
#include "orders/ui/update_rew.h"
#include "orders_ui/order_window_test.h"
#include "platform/report/preview_window.h"
#include "platform/runtime/date.h"
#include "print/print_snapshot.h"
#include "print/ui/pr_plat.h"

namespace pordex {
namespace {

using ui::WindowProcedure;

// Roles a user types into, presses or chooses from.
bool mustSpeak(QAccessible::Role role) {
    switch (role) {
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
        case QAccessible::PageTab:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::MenuItem:
            return true;
        default:
            return false;
    }
}

// The nameless controls under `a` that show, each as its chain of object names and roles.
void walk(QAccessibleInterface* a, const std::string& path, std::vector<std::string>& nameless) {
    if (!a || !a->isValid() || a->state().invisible) return;
    const QAccessible::Role role = a->role();
    std::string here = path + "/";
    if (QObject* o = a->object()) here += o->objectName().toStdString();
    here += "[" + std::to_string(role) + "]";
    if (mustSpeak(role) && a->text(QAccessible::Name).trimmed().isEmpty()) nameless.push_back(here);
    // A table's cells speak their contents, an empty one nothing; rows and headers say enough.
    if (role == QAccessible::Table || role == QAccessible::Tree || role == QAccessible::List)
        return;
    for (int i = 0; i < a->childCount(); ++i) walk(a->child(i), here, nameless);
}

std::vector<std::string> namelessIn(QWidget* window) {
    std::vector<std::string> out;
    walk(QAccessible::queryAccessibleInterface(window), window->windowTitle().toStdString(), out);
    return out;
}

struct Host : WindowProcedure {
    Host(WindowThread& t, WindowProcedure* caller)
        : WindowProcedure(t, caller, {.procedure = "host", .title = "host", .w = 60, .h = 20}) {}
};

class SpokenWindowsTest : public test::OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        test::storeRecords(test::journal(3, DATE(12, 1, 2026)));
        test::storeRecords(std::vector{test::payer(1, test::kPayerAccount)});
        test::storeRecords(std::vector{test::recipient(1, test::kRecipientAccount)});
        KnnRecord vo{};
        vo.KOD = 10100;
        vo.N1 = "Расчеты по экспорту товаров";
        test::storeRecords(std::vector{vo});
        host_ = new Host(thread_, nullptr);
        host_->run();
    }

    // Runs `w` nested on the host with `request`, as a list or a journal runs its form.
    template <class W>
    W* nested(Request request) {
        auto* w = new W(thread_, host_);
        host_->runNested(w, request, {});
        flush();
        return w;
    }

    // Every nameless control of `window`, shown.
    void expectSpoken(QWidget* window, const char* what) {
        ASSERT_NE(window, nullptr) << what;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << what;
        if (auto* w = qobject_cast<WindowProcedure*>(window))
            walked_.insert(std::string(w->windowDecl().procedure));
        const std::vector<std::string> nameless = namelessIn(window);
        std::string list;
        for (const std::string& n : nameless) list += "\n  " + n;
        EXPECT_TRUE(nameless.empty()) << what << ":" << list;
    }

    void TearDown() override {
        exchange::BankExport::setClock({});
        OrderWindowTest::TearDown();
    }

    void endNested() {
        if (WindowProcedure* n = host_->nestedWindow())
            n->closeWith(WindowProcedure::RequestCancelled);
        flush();
    }

    WindowThread thread_;
    QPointer<Host> host_;
    std::set<std::string> walked_;  // the procedures whose windows were walked
};

TEST_F(SpokenWindowsTest, EveryWindowOfTheProgramHasNoNamelessControl) {
    expectSpoken(app::startOnNewThread<app::SignOn>(), "the sign-on");
    expectSpoken(app::startOnNewThread<app::MainMenu>(), "the main menu");
    expectSpoken(app::startOnNewThread<RewTab>(), "the journal");

    for (Request r : {Request::Insert, Request::Change, Request::Delete}) {
        if (r != Request::Insert) {
            thread_.dct.Relate.REW.open();
            thread_.dct.Access.REW.set(FILE_ORDER);
            EXPECT_TRUE(thread_.dct.Access.REW.next());
        }
        thread_.GlobalRequest = r;
        UpdateRewWindow* form = UpdateRew(thread_, nullptr);
        if (r != Request::Insert) thread_.dct.Relate.REW.close();
        expectSpoken(form, "the payment order's form");
        form->closeWith(WindowProcedure::RequestCancelled);
        flush();
    }

    expectSpoken(nested<lists::KbpTab>(Request::None), "the payers' list");
    endNested();
    expectSpoken(nested<lists::KbpForm>(Request::Insert), "the payer's form");
    endNested();
    expectSpoken(nested<lists::PolTab>(Request::None), "the recipients' list");
    endNested();
    expectSpoken(nested<lists::UpdatePolWindow>(Request::Insert), "the recipient's form");
    endNested();
    expectSpoken(nested<lists::KnnTab>(Request::None), "the VO codes' list");
    endNested();
    expectSpoken(nested<lists::KnnForm>(Request::Insert), "the VO code's form");
    endNested();
    expectSpoken(Calendar(thread_, host_, kPickDateTitle, DATE(3, 15, 2005)), "the calendar");
    endNested();

    // The export window with the orders that failed their checks listed below the result: the
    // journal's orders are blank.
    exchange::BankExport::setClock([] { return DATE(12, 2, 2026); });
    auto* exportWindow = nested<exchange::BankExport>(Request::None);
    QTest::mouseClick(exportWindow->control(exchange::BankExport::kExport), Qt::LeftButton);
    for (int i = 0; i < 6000 && exportWindow->exporting(); ++i) QTest::qWait(5);
    flush();
    EXPECT_FALSE(exportWindow->failureList()->toPlainText().isEmpty());
    expectSpoken(exportWindow, "the export window");
    endNested();
    exchange::BankExport::setClock({});

    {
        exchange::Ed807LoadWindow load(nullptr);
        load.show();
        expectSpoken(&load, "the directory's load window");
    }

    // The printed order's preview.
    RewRecord order = test::journal(1).front();
    print::takePrintSnapshot(order, globals());
    print::PR_PLAT(thread_, host_);
    report::PreviewWindow* preview = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::PreviewWindow*>(w); p && p->isVisible()) preview = p;
        return preview != nullptr;
    }));
    expectSpoken(preview, "the print preview");
    // Narrowed, the tool bar hides what has no room behind a button of its own.
    if (preview) {
        preview->resize(120, preview->height());
        flush();
        expectSpoken(preview, "the narrow print preview");
        preview->close();
    }
    flush();

    // No declared window was left out.
    for (const ui::WindowDecl& d :
         {UpdateRewWindow::decl(), RewTab::decl(), lists::KbpTab::decl(), lists::KbpForm::decl(),
          lists::PolTab::decl(), lists::UpdatePolWindow::decl(), lists::KnnTab::decl(),
          lists::KnnForm::decl(), CalendarWindow::decl(), app::SignOn::declaration(),
          app::MainMenu::declaration()})
        EXPECT_TRUE(walked_.contains(std::string(d.procedure))) << d.procedure;

    // Last: closing the frame ends every window.
    WindowThread mainThread{WindowThread::Kind::Main};
    app::MainFrame frame(mainThread);
    frame.open();
    expectSpoken(&frame, "the frame");
    frame.close();
}

}  // namespace
}  // namespace pordex
