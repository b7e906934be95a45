// The road an accountant takes: the lists kept from the main menu, then a payment order filled
// from them in a journal on a thread of its own.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include "app/ui/main_menu.h"
#include "app/ui/program.h"
#include "app/ui/window_starts.h"
#include "lists/ui/kbp_tab.h"
#include "lists/ui/knn_tab.h"
#include "lists/ui/pol_tab.h"
#include "orders/ui/rew_tab.h"
#include "orders/ui/update_rew.h"
#include "orders/update_rew_controls.h"
#include "orders_ui/order_window_test.h"
#include "orders_ui/update_rew_fixture.h"

namespace pordex {
namespace {

using app::MainMenu;
using ui::WindowProcedure;

class ListsRoadTest : public test::OrderWindowTest {
  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        app::registerProgramWindows();
    }
    void TearDown() override {
        OrderWindowTest::TearDown();
        app::programWindows() = {};
    }

    static RewTab* journal() {
        for (WindowProcedure* w : WindowProcedure::liveWindows())
            if (auto* j = dynamic_cast<RewTab*>(w); j && !j->isClosing()) return j;
        return nullptr;
    }
    template <class W>
    static W* nested(WindowProcedure* w) {
        auto* n = qobject_cast<W*>(w->nestedWindow());
        if (n) {
            n->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(n));
        }
        return n;
    }
};

TEST_F(ListsRoadTest, FromTheMainMenusListsIntoAnOrderOfTheJournal) {
    MainMenu* menu = app::startOnNewThread<MainMenu>();
    flush();
    ASSERT_TRUE(menu->menuItem(MainMenu::kPayers)->isEnabled());
    ASSERT_TRUE(menu->menuItem(MainMenu::kRecipients)->isEnabled());
    menu->menuItem(MainMenu::kJournal)->trigger();
    flush();
    QPointer<RewTab> j = journal();
    ASSERT_TRUE(j);
    ASSERT_NE(&j->thread(), &menu->thread());

    // A payer added in the list the menu runs nested, window-modal, on its own thread.
    menu->menuItem(MainMenu::kPayers)->trigger();
    auto* payers = nested<lists::KbpTab>(menu);
    ASSERT_NE(payers, nullptr);
    EXPECT_EQ(&payers->thread(), &menu->thread());
    EXPECT_EQ(payers->windowModality(), Qt::WindowModal);
    press(payers, "?INSERT");
    WindowProcedure* f = nested<lists::KbpForm>(payers);
    ASSERT_NE(f, nullptr);
    fill(f, "?KBP:NOMER", "1");
    fill(f, "?KBP:N_SC_A", QString::fromUtf8(test::kPayerAccount.data()));
    fill(f, "?KBP:INN_PLA", "7701000001");
    fill(f, "?KBP:N_PLA", "ООО Ромашка");
    fill(f, "?KBP:MFO_A", "041234567");
    fill(f, "?KBP:K_SC_A", "30101810400000000567");
    fill(f, "?KBP:N_BANK", "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
    press(f, "?OK");

    // The journal on its own thread stays usable while the menu waits for its list.
    press(j, "?Insert");
    QPointer<UpdateRewWindow> order = nested<UpdateRewWindow>(j);
    ASSERT_TRUE(order);
    press(order, "?CANCEL");

    // Chosen in the menu's list, the payer stays on the menu's thread.
    press(payers, "?SELECT");
    EXPECT_EQ(menu->nestedWindow(), nullptr);
    EXPECT_EQ(threadOf(*menu).handOver.PLAT, 1);

    // A recipient, offered number 1.
    menu->menuItem(MainMenu::kRecipients)->trigger();
    auto* recipients = nested<lists::PolTab>(menu);
    ASSERT_NE(recipients, nullptr);
    press(recipients, "?INSERT:3");
    f = nested<lists::UpdatePolWindow>(recipients);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shown(f, "?POL:NOMER"), "1");
    fill(f, "?POL:N_POL", "ООО Получатель");
    fill(f, "?POL:INN_POL", "7702000004");
    fill(f, "?POL:KPP", "770201001");
    fill(f, "?POL:N_SC", QString::fromUtf8(test::kRecipientAccount.data()));
    fill(f, "?POL:BIK", "044525225");
    fill(f, "?POL:N_BANK", "ПАО СБЕРБАНК г.Москва");
    press(f, "?OK");
    press(recipients, "?CLOSE");

    // A new order in the journal takes nothing the menu's lists chose.
    press(j, "?Insert");
    order = nested<UpdateRewWindow>(j);
    ASSERT_TRUE(order);
    EXPECT_EQ(shown(order, rew_form::N_PLA), "");

    press(order, rew_form::kChooseFromList);  // "Выбрать из списка"
    payers = nested<lists::KbpTab>(order);
    ASSERT_NE(payers, nullptr);
    EXPECT_EQ(&payers->thread(), &j->thread());
    press(payers, "?SELECT");
    EXPECT_EQ(shown(order, rew_form::N_PLA), "ООО Ромашка");
    EXPECT_EQ(shown(order, rew_form::N_SC_A), QString::fromUtf8(test::kPayerAccount.data()));
    EXPECT_EQ(shown(order, rew_form::MFO_A), "041234567");
    EXPECT_EQ(shown(order, rew_form::BANK_PLA), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");

    press(order, rew_form::kChooseStandard);  // "Выбрать стандартного"
    recipients = nested<lists::PolTab>(order);
    ASSERT_NE(recipients, nullptr);
    press(recipients, "?SELECT:2");
    EXPECT_EQ(shown(order, rew_form::N_POL), "ООО Получатель");
    EXPECT_EQ(shown(order, rew_form::N_SC_B), QString::fromUtf8(test::kRecipientAccount.data()));
    EXPECT_EQ(shown(order, rew_form::MFO_B), "044525225");
    EXPECT_EQ(shown(order, rew_form::INN_POL), "7702000004");

    // A VO code added and chosen in the list of the form's VO button.
    press(order, rew_form::kChooseVoCode);
    auto* codes = nested<lists::KnnTab>(order);
    ASSERT_NE(codes, nullptr);
    press(codes, "?INSERT");
    f = nested<lists::KnnForm>(codes);
    ASSERT_NE(f, nullptr);
    fill(f, "?KNN:KOD", "20100");
    fill(f, "?KNN:N1", "Расчеты за товары");
    press(f, "?OK");
    press(codes, "?SELECT");
    EXPECT_EQ(j->thread().handOver.KNN1, 20100);

    // The rest typed; "Готово???" puts the code before the purpose.
    order->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(order));
    enter(order, rew_form::SORT, "5");
    enter(order, rew_form::NDS, "-1");
    enter(order, rew_form::SUMMA, "1000.00");
    auto* purpose = order->controlAs<QPlainTextEdit>(rew_form::NAME);
    ASSERT_NE(purpose, nullptr);
    purpose->setFocus();
    test::typeText(purpose, "Оплата по счету 17");
    press(order, rew_form::kConfirm);
    EXPECT_EQ(shown(order, rew_form::kMessage), "Нажмите ОК для записи в базу");
    EXPECT_EQ(purpose->toPlainText(), "{VO20100} Оплата по счету 17");
    EXPECT_EQ(j->thread().handOver.KNN1, 0);
    press(order, "?OK");
    EXPECT_FALSE(order && !order->isClosing());
    const std::vector<RewRecord> saved = test::readRecords<RewRecord>();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].N_PLA.utf8(), "ООО Ромашка");
    EXPECT_EQ(saved[0].N_POL.utf8(), "ООО Получатель");
    EXPECT_EQ(saved[0].NAME.utf8(), "{VO20100} Оплата по счету 17");
}

}  // namespace
}  // namespace pordex
