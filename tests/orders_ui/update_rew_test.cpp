#include "orders/ui/update_rew.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>

#include "data/standard_recipients.h"
#include "orders/update_rew_controls.h"
#include "orders_ui/order_window_test.h"
#include "orders_ui/update_rew_fixture.h"
#include "platform/runtime/date.h"
#include "platform/runtime/picture.h"
#include "platform/system/beep.h"
#include "platform/system/program_start.h"
#include "platform/ui/bound_controls.h"
#include "platform/ui/platform_setup.h"
#include "platform/ui/settings_store.h"
#include "support/temp_workdir.h"
#include "support/type_text.h"

namespace pordex {
namespace {

using test::journal;
using test::readRecords;
using test::storeRecords;

class UpdateRewTest : public test::OrderWindowTest {
  protected:
    // Opens the form (see openForm) and keeps its response.
    UpdateRewWindow* open(Request request, int fileOrder = -1) {
        response_.reset();
        form_ = openForm(thread_, request, fileOrder, [this](BYTE r) { response_ = r; });
        return form_;
    }

    template <class W = QWidget>
    W* ctl(std::string_view name) {
        return form_ ? form_->controlAs<W>(name) : nullptr;
    }
    // The shared helpers, on this test's form.
    QString shown(std::string_view name) { return OrderWindowTest::shown(form_, name); }
    void enter(std::string_view name, const QString& text) {
        OrderWindowTest::enter(form_, name, text);
    }
    void press(std::string_view name) { OrderWindowTest::press(form_, name); }
    bool okVisible() {
        QWidget* ok = ctl("?OK");
        return ok && ok->isVisible();
    }
    // The order a user would type: every field the checks ask for.
    void typeCompleteOrder() {
        enter(rew_form::MFO_A, "041234567");
        enter(rew_form::N_SC_A, QString::fromUtf8(test::kPayerAccount.data()));
        enter(rew_form::N_PLA, "ООО Ромашка");
        enter(rew_form::MFO_B, "044525225");
        enter(rew_form::N_SC_B, QString::fromUtf8(test::kRecipientAccount.data()));
        enter(rew_form::INN_POL, "7702000004");
        enter(rew_form::N_POL, "ООО Получатель");
        enter(rew_form::SORT, "5");
        enter(rew_form::NDS, "-1");
        enter(rew_form::SUMMA, "1000.00");
        enter(rew_form::NAME, "Оплата по счету 17");
    }

    // The print file gets its one record when printing starts, so the preview shows: leave it.
    static void closePreview() {
        QWidget* preview = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QStringLiteral("PreviewWindow"))
                    preview = w;
            return preview != nullptr;
        }));
        preview->close();
    }

    WindowThread thread_;
    QPointer<UpdateRewWindow> form_;
    std::optional<BYTE> response_;
};

TEST_F(UpdateRewTest, NewOrderIsNumberedAndSavedOnlyAfterTheChecksPass) {
    storeRecords(journal(11));
    open(Request::Insert);
    EXPECT_EQ(form_->windowTitle(), "Добавить???");
    EXPECT_EQ(shown(rew_form::N_DOK), "12");
    EXPECT_EQ(shown(rew_form::N_D), "N");
    EXPECT_FALSE(okVisible());
    EXPECT_EQ(QApplication::focusWidget(), ctl(rew_form::N_D));  // the first entry

    typeCompleteOrder();
    enter(rew_form::D_DOK, "15/03/2024");
    press(rew_form::kConfirm);
    EXPECT_TRUE(okVisible());
    EXPECT_EQ(shown(rew_form::kMessage), "Нажмите ОК для записи в базу");
    // The checks completed the bank names.
    EXPECT_EQ(shown(rew_form::BANK_PLA), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
    EXPECT_EQ(shown(rew_form::N_BANK), "ПАО СБЕРБАНК г.Москва");

    press("?OK");
    ASSERT_EQ(response_, UpdateRewWindow::RequestCompleted);
    EXPECT_EQ(thread_.GlobalResponse, UpdateRewWindow::RequestCompleted);
    const auto orders = readRecords<RewRecord>();
    ASSERT_EQ(orders.size(), 12u);
    const RewRecord& saved = orders.back();
    EXPECT_EQ(saved.N_DOK.raw(), "12   ");
    EXPECT_EQ(saved.N_D.raw(), "N");
    EXPECT_EQ(+saved.D_DOK, DATE(3, 15, 2024));
    EXPECT_EQ(+saved.DDD, 99999 - DATE(3, 15, 2024));
    EXPECT_EQ(+saved.SUMMA, 1000.00);
    EXPECT_EQ(saved.N_POL.utf8(), "ООО Получатель");
    EXPECT_EQ(saved.NAME.utf8(), "Оплата по счету 17");
    EXPECT_EQ(+saved.PRI, 0);  // the file held orders already
}

TEST_F(UpdateRewTest, FailingCheckShowsItsMessageSignalAndFocus) {
    open(Request::Insert);
    typeCompleteOrder();
    enter(rew_form::SORT, "9");
    press(rew_form::kConfirm);
    EXPECT_EQ(shown(rew_form::kMessage), "Ошибка в приоритете???");
    EXPECT_EQ(sys::recentBeeps(), (std::vector<sys::BeepCall>{{200, 20}, {300, 20}, {200, 20}}));
    EXPECT_EQ(QApplication::focusWidget(), ctl(rew_form::SORT));
    EXPECT_FALSE(okVisible());

    // A required field left empty: the message line names it, the high beep sounds and the
    // message line flashes (the bell is often not heard), the focus goes to that field.
    sys::clearRecentBeeps();
    enter(rew_form::SORT, "5");
    enter(rew_form::INN_POL, "");
    press(rew_form::kConfirm);
    EXPECT_EQ(shown(rew_form::kMessage), "Не заполнено: ИНН получателя");
    EXPECT_TRUE(ctl(rew_form::kMessage)->property("flashing").toBool());
    EXPECT_EQ(sys::recentBeeps(), (std::vector<sys::BeepCall>{{1000, 16}}));
    EXPECT_EQ(QApplication::focusWidget(), ctl(rew_form::INN_POL));
    EXPECT_FALSE(okVisible());
    EXPECT_TRUE(readRecords<RewRecord>().empty());
}

// The checks a bank makes beyond the chain show as the chain's own: the message line names the
// field, the low beep sounds and the line flashes, the focus goes to the field, OK stays hidden.
TEST_F(UpdateRewTest, BankClientChecksShowAsTheChainsOwn) {
    open(Request::Insert);
    typeCompleteOrder();
    const struct {
        std::string_view control;
        const char* wrong;
        const char* message;
        const char* right;
    } steps[] = {
        {rew_form::INN_PLA, "1234567890", "ИНН плательщика: ошибка контр. цифры", "7707083893"},
        {rew_form::P102, "77360100", "КПП плательщика (102): 0 или 9 знаков", "773601001"},
        {rew_form::INN_POL, "5001007328", "ИНН получателя: ошибка контр. цифры", "7727406020"},
        {rew_form::P104, "1821010201001100011", "КБК (104): 20 цифр, не все нули", ""},
        {rew_form::P105, "453820001", "ОКТМО (105): 0 или 8/11 цифр, не нули", "45382000"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.control);
        sys::clearRecentBeeps();
        enter(s.control, QString::fromUtf8(s.wrong));
        press(rew_form::kConfirm);
        EXPECT_EQ(shown(rew_form::kMessage), QString::fromUtf8(s.message));
        EXPECT_TRUE(ctl(rew_form::kMessage)->property("flashing").toBool());
        EXPECT_EQ(sys::recentBeeps(), (std::vector<sys::BeepCall>{{150, 16}}));
        EXPECT_EQ(QApplication::focusWidget(), ctl(s.control));
        EXPECT_EQ(shown(s.control), QString::fromUtf8(s.wrong)) << "what was typed stays";
        EXPECT_FALSE(okVisible());
        enter(s.control, QString::fromUtf8(s.right));
    }
    press(rew_form::kConfirm);
    EXPECT_EQ(shown(rew_form::kMessage), "Нажмите ОК для записи в базу");
    EXPECT_TRUE(okVisible());
    EXPECT_TRUE(readRecords<RewRecord>().empty());
}

TEST_F(UpdateRewTest, ANewOrderShowsTodaysDate) {
    open(Request::Insert);
    EXPECT_EQ(shown(rew_form::D_DOK), QString::fromStdString(format("d6", today())));
}

// Enter in a BIK entry fills that side's bank at once, the name following a changed BIK; an
// unknown BIK says so on the message line and leaves the focus in the entry.
TEST_F(UpdateRewTest, EnterInABikEntryCompletesTheBank) {
    open(Request::Insert);
    enter(rew_form::MFO_B, "044525225");
    EXPECT_EQ(shown(rew_form::N_BANK), "ПАО СБЕРБАНК г.Москва");
    EXPECT_EQ(shown(rew_form::K_SC_B), "30101810400000000225");
    EXPECT_EQ(shown(rew_form::BANK_PLA), "");
    EXPECT_EQ(QApplication::focusWidget(), ctl(rew_form::MFO_B));

    enter(rew_form::MFO_B, "041234567");  // another bank
    EXPECT_EQ(shown(rew_form::N_BANK), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
    EXPECT_EQ(shown(rew_form::K_SC_B), "30101810400000000567");

    // Enter again on a BIK already taken completes as well.
    enter(rew_form::N_BANK, "Набрано");
    ctl(rew_form::MFO_B)->setFocus();
    QTest::keyClick(ctl(rew_form::MFO_B), Qt::Key_Return);
    EXPECT_EQ(shown(rew_form::N_BANK), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");

    sys::clearRecentBeeps();
    enter(rew_form::MFO_A, "999999567");
    EXPECT_EQ(shown(rew_form::kMessage), "Ошибочный код БИК ???");
    EXPECT_EQ(sys::recentBeeps(), (std::vector<sys::BeepCall>{{200, 30}, {300, 30}, {200, 30}}));
    EXPECT_EQ(shown(rew_form::BANK_PLA), "");
    EXPECT_EQ(QApplication::focusWidget(), ctl(rew_form::MFO_A));
}

// An amount has no sign: a minus is refused as the entry refuses letters, and the order keeps
// the amount it had, even with control switched off.
TEST_F(UpdateRewTest, TheAmountEntryRefusesAMinus) {
    open(Request::Insert);
    typeCompleteOrder();
    for (const char* typed : {"-100", "100-", "- 5,00"}) {
        enter(rew_form::SUMMA, QString::fromLatin1(typed));
        EXPECT_EQ(+thread_.dct.REW.SUMMA, 1000.00) << typed;
        EXPECT_EQ(QApplication::focusWidget(), ctl(rew_form::SUMMA)) << typed;
    }
    // Control off, Готово??? and OK are refused while the minus is on screen: each names the
    // entry, none acts on the amount the order held before.
    for (std::string_view button : {rew_form::kControlOff, rew_form::kConfirm}) {
        press(button);
        EXPECT_EQ(shown(rew_form::kMessage), "Неверное значение: Сумма платежа") << button;
        EXPECT_EQ(QApplication::focusWidget(), ctl(rew_form::SUMMA)) << button;
    }
    EXPECT_FALSE(okVisible());
    EXPECT_EQ(thread_.form.KONTR, 0);
    EXPECT_TRUE(readRecords<RewRecord>().empty());
}

// Every button first takes what the entry being edited shows, also when it was pressed without
// the focus leaving the entry, as a press through the accessibility tree does.
TEST_F(UpdateRewTest, ButtonsTakeTheEntryBeingEdited) {
    open(Request::Insert);
    typeCompleteOrder();
    auto typeWithoutLeaving = [&](std::string_view name, const QString& text) {
        auto* e = ctl<QLineEdit>(name);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        test::typeText(e, text);
    };
    auto* ready = ctl<QPushButton>(rew_form::kConfirm);
    ASSERT_NE(ready, nullptr);

    typeWithoutLeaving(rew_form::SUMMA, "2500.00");
    ready->click();
    flush();
    EXPECT_EQ(+thread_.dct.REW.SUMMA, 2500.00);
    EXPECT_EQ(shown(rew_form::kMessage), "Нажмите ОК для записи в базу");
    EXPECT_TRUE(okVisible());

    // The payer's account made wrong and "Готово???" pressed at once: the checks see it.
    typeWithoutLeaving(rew_form::N_SC_A, "40702810900000000013");
    ready->click();
    flush();
    EXPECT_EQ(shown(rew_form::kMessage), "Некорр.счет плательщ.(по ключу)");
    EXPECT_FALSE(okVisible());

    // Fixed, checked, and the amount changed once more: OK pressed at once saves that amount.
    typeWithoutLeaving(rew_form::N_SC_A, QString::fromUtf8(test::kPayerAccount.data()));
    press(rew_form::kConfirm);
    ASSERT_TRUE(okVisible());
    typeWithoutLeaving(rew_form::SUMMA, "3000.00");
    ctl<QPushButton>("?OK")->click();
    flush();
    ASSERT_EQ(response_, UpdateRewWindow::RequestCompleted);
    const auto orders = readRecords<RewRecord>();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(+orders[0].SUMMA, 3000.00);
}

TEST_F(UpdateRewTest, OkThatFailsItsChecksKeepsTheFormOpen) {
    open(Request::Insert);
    typeCompleteOrder();
    press(rew_form::kConfirm);
    ASSERT_TRUE(okVisible());
    enter(rew_form::N_SC_A, "40702810900000000013");  // wrong key
    press("?OK");
    EXPECT_FALSE(response_.has_value());
    EXPECT_EQ(shown(rew_form::kMessage), "Некорр.счет плательщ.(по ключу)");
    EXPECT_EQ(sys::recentBeeps(), (std::vector<sys::BeepCall>{{150, 16}}));
    EXPECT_TRUE(okVisible());  // a failed OK leaves it as it was
    EXPECT_TRUE(readRecords<RewRecord>().empty());
}

TEST_F(UpdateRewTest, ChosenPayerAndRecipientShowInTheirFields) {
    storeRecords(std::vector{test::payer(1, "40702810000000000001"),
                             test::payer(2, test::kPayerAccount, "ООО Ландыш")});
    PolRecord r = test::recipient(7, test::kRecipientAccount);
    r.N_BANK = "ПАО СБЕРБАНК г.Москва";
    storeRecords(std::vector{r});
    thread_.handOver.PLAT = 2;
    thread_.handOver.K_POL = 7;
    open(Request::Insert);
    EXPECT_EQ(shown(rew_form::N_SC_A), QString::fromUtf8(test::kPayerAccount.data()));
    EXPECT_EQ(shown(rew_form::N_PLA), "ООО Ландыш");
    EXPECT_EQ(shown(rew_form::MFO_A), "041234567");
    EXPECT_EQ(shown(rew_form::P102), "770101001");  // the list's KPP, with a status or without
    EXPECT_EQ(shown(rew_form::N_SC_B), QString::fromUtf8(test::kRecipientAccount.data()));
    EXPECT_EQ(shown(rew_form::MFO_B), "044525225");
    EXPECT_EQ(shown(rew_form::N_BANK), "ПАО СБЕРБАНК г.Москва");
    EXPECT_EQ(shown(rew_form::P103), "770201001");
    EXPECT_EQ(shown(rew_form::P105), "");
    EXPECT_EQ(thread_.handOver.PLAT, 0);
    EXPECT_EQ(thread_.handOver.K_POL, 0);
}

TEST_F(UpdateRewTest, DeleteModeShowsOkAtOnceAndDeletesWithoutChecks) {
    storeRecords(journal(3));
    thread_.form.PRI_DEL = 1;
    open(Request::Delete, 1);
    EXPECT_EQ(form_->windowTitle(), "Удалить???");
    EXPECT_EQ(shown(rew_form::N_DOK), "2");
    EXPECT_TRUE(okVisible());
    press("?OK");
    EXPECT_EQ(response_, UpdateRewWindow::RequestCompleted);
    EXPECT_TRUE(sys::recentBeeps().empty());
    EXPECT_TRUE(messages_->titles().empty());
    const auto orders = readRecords<RewRecord>();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].N_DOK.utf8(), "1");
    EXPECT_EQ(orders[1].N_DOK.utf8(), "3");
    EXPECT_EQ(thread_.form.PRI_DEL, 0);
}

TEST_F(UpdateRewTest, ChangeWritesBackTheOrder) {
    storeRecords(journal(3));
    open(Request::Change, 2);
    EXPECT_EQ(form_->windowTitle(), "Изменить???");
    press(rew_form::kControlOff);  // the journal's orders are not complete
    press(rew_form::kConfirm);
    enter(rew_form::SUMMA, "12345.67");
    press("?OK");
    EXPECT_EQ(response_, UpdateRewWindow::RequestCompleted);
    const auto orders = readRecords<RewRecord>();
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(+orders[2].SUMMA, 12345.67);
    EXPECT_EQ(+orders[2].DDD, 99999 - orders[2].D_DOK);
}

TEST_F(UpdateRewTest, ControlOffLetsAnIncompleteOrderBeSaved) {
    open(Request::Insert);
    press(rew_form::kControlOff);
    EXPECT_EQ(shown(rew_form::kMessage), "Контроль снят !!!");
    EXPECT_FALSE(okVisible());
    press(rew_form::kConfirm);
    EXPECT_TRUE(okVisible());
    EXPECT_EQ(shown(rew_form::kMessage), "Нажмите ОК для записи в базу");
    EXPECT_TRUE(sys::recentBeeps().empty());

    press(rew_form::kControlOn);
    EXPECT_EQ(shown(rew_form::kMessage), "Контроль восстановлен !!!");
    EXPECT_FALSE(okVisible());
    press(rew_form::kControlOff);
    press(rew_form::kConfirm);
    press("?OK");
    EXPECT_EQ(response_, UpdateRewWindow::RequestCompleted);
    const auto orders = readRecords<RewRecord>();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].N_DOK.utf8(), "1");
    EXPECT_TRUE(orders[0].N_SC_B.blank());
    EXPECT_EQ(+orders[0].PRI, 1);                // the first order of the file
    EXPECT_EQ(+orders[0].DDD, 99999 - today());  // a new order is dated today
}

TEST_F(UpdateRewTest, CloseCancelsAndClearsTheSwitch) {
    open(Request::Insert);
    press(rew_form::kControlOff);
    enter(rew_form::N_POL, "ООО Черновик");
    press("?CANCEL");
    EXPECT_EQ(response_, UpdateRewWindow::RequestCancelled);
    EXPECT_EQ(thread_.form.KONTR, 0);
    EXPECT_TRUE(readRecords<RewRecord>().empty());
}

// Tab passes over "Запомнить  получателя" without storing anything; a press stores, a second
// press says the recipient is listed.
TEST_F(UpdateRewTest, RememberRecipientActsOnlyWhenPressed) {
    open(Request::Insert);
    enter(rew_form::N_SC_B, QString::fromUtf8(test::kRecipientAccount.data()));
    enter(rew_form::N_POL, "ООО Получатель");
    enter(rew_form::MFO_B, "044525225");
    // Reading order: "Напечатать" stands before it on the top row.
    ctl(rew_form::kPrint)->setFocus();
    QTest::keyClick(ctl(rew_form::kPrint), Qt::Key_Tab);
    flush();
    ASSERT_EQ(QApplication::focusWidget(), ctl(rew_form::kRememberRecipient));
    EXPECT_TRUE(readRecords<PolRecord>().empty());
    EXPECT_NE(shown(rew_form::kMessage), "Задание выполнено");

    press(rew_form::kRememberRecipient);
    EXPECT_EQ(shown(rew_form::kMessage), "Задание выполнено");
    press(rew_form::kRememberRecipient);
    EXPECT_EQ(shown(rew_form::kMessage), "Получатель с этим счетом уже в списке");
    const auto list = readRecords<PolRecord>();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(+list[0].NOMER, 1);
    EXPECT_EQ(list[0].N_SC.utf8(), test::kRecipientAccount);
    EXPECT_EQ(list[0].BIK.utf8(), "044525225");
}

TEST_F(UpdateRewTest, RememberPayerOnPress) {
    open(Request::Insert);
    enter(rew_form::N_SC_A, QString::fromUtf8(test::kPayerAccount.data()));
    enter(rew_form::N_PLA, "ООО Ромашка");
    press(rew_form::kRememberPayer);
    EXPECT_EQ(shown(rew_form::kMessage), "Задание выполнено");
    press(rew_form::kRememberPayer);
    EXPECT_EQ(shown(rew_form::kMessage), "Плательщик с этим счетом уже в списке");
    const auto payers = readRecords<KbpRecord>();
    ASSERT_EQ(payers.size(), 1u);
    EXPECT_EQ(payers[0].N_PLA.utf8(), "ООО Ромашка");
}

TEST_F(UpdateRewTest, HistoryKeyRestoresAFieldFromTheLastSavedOrder) {
    open(Request::Insert);
    typeCompleteOrder();
    enter(rew_form::N_POL, "ООО Альфа");
    press(rew_form::kConfirm);
    press("?OK");
    ASSERT_EQ(response_, UpdateRewWindow::RequestCompleted);
    flush();

    open(Request::Insert);
    EXPECT_EQ(shown(rew_form::N_POL), "");
    QWidget* name = ctl(rew_form::N_POL);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Apostrophe, Qt::ControlModifier);
    EXPECT_EQ(shown(rew_form::N_POL), "ООО Альфа");
    EXPECT_EQ(thread_.dct.REW.N_POL.utf8(), "ООО Альфа");
    // The number is the form's own, not the history's.
    EXPECT_EQ(shown(rew_form::N_DOK), "2");
}

TEST_F(UpdateRewTest, SpinBoxesWriteTheirCodesIntoTheFields) {
    open(Request::Insert);
    struct Case {
        std::string_view spin;
        std::string_view entry;
        int steps;
        const char* want;
    };
    for (const Case c : {Case{rew_form::P101_2, rew_form::P101, 1, "01"},
                         Case{rew_form::P106_2, rew_form::P106, 3, "ЗД"},
                         Case{rew_form::P107_1_2, rew_form::P107_1, 5, "МС"},
                         Case{rew_form::P108_2, rew_form::P108, 2, "ТР"},
                         Case{rew_form::P110_2, rew_form::P110, 8, "ИШ"},
                         Case{rew_form::STRI_2, rew_form::STRI, 1, "срочно"}}) {
        SCOPED_TRACE(c.spin);
        auto* spin = ctl<QAbstractSpinBox>(c.spin);
        ASSERT_NE(spin, nullptr);
        for (int i = 0; i < c.steps; ++i) spin->stepUp();
        EXPECT_EQ(shown(c.entry), QString::fromUtf8(c.want));
    }
    EXPECT_EQ(thread_.dct.REW.P110.utf8(), "ИШ");
    // An order of before 10.09.2021 is offered the older kinds of payment; the underscore line
    // is cut to the field's ten characters.
    enter(rew_form::D_DOK, "01/03/2015");
    auto* stri = ctl<QAbstractSpinBox>(rew_form::STRI_2);
    stri->stepUp();  // "срочно" is not on the older list: the first step takes its first value
    stri->stepUp();
    EXPECT_EQ(shown(rew_form::STRI), "ЭЛЕКТРОННО");
    for (int i = 0; i < 3; ++i) stri->stepUp();
    EXPECT_EQ(thread_.dct.REW.STRI.raw(), std::string(10, '_'));
    EXPECT_EQ(shown(rew_form::STRI), QString(10, QLatin1Char('_')));
}

TEST_F(UpdateRewTest, CopyShowsTheCopysNumberAndAmount) {
    storeRecords(journal(11));
    open(Request::Change, 0);
    press(rew_form::kCopy);
    EXPECT_EQ(shown(rew_form::kMessage), "П/п скопировано");
    EXPECT_EQ(shown(rew_form::N_DOK), "12??");
    EXPECT_EQ(shown(rew_form::SUMMA), "0.01");
    EXPECT_EQ(readRecords<RewRecord>().size(), 12u);
}

TEST_F(UpdateRewTest, PrintTakesTheSnapshotAndResetsTheFormAfterwards) {
    storeRecords(journal(4));
    storeRecords(std::vector{test::payer(3, test::kPayerAccount, "ООО Ландыш")});
    open(Request::Insert);
    auto* spin108 = ctl<QAbstractSpinBox>(rew_form::P108_2);
    spin108->stepUp();
    spin108->stepUp();  // "ТР": a document number, so no number sign on paper
    enter(rew_form::SUMMA, "1500.25");
    press(rew_form::kControlOff);
    thread_.handOver.PLAT =
        3;  // chosen in the payers' list meanwhile: the reset after printing takes it
    press(rew_form::kPrint);
    closePreview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread_.handOver.PLAT == 0; }));
    EXPECT_EQ(globals().N_DOK_REW.utf8(), "5");
    EXPECT_EQ(globals().SUMMA_REW, 1500.25);
    EXPECT_EQ(globals().G108.utf8(), "ТР");
    EXPECT_TRUE(globals().N_D.blank());
    EXPECT_EQ(shown(rew_form::N_PLA), "ООО Ландыш");
    EXPECT_EQ(shown(rew_form::kMessage), "");

    spin108->stepDown();  // "00"
    press(rew_form::kPrint);
    closePreview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return globals().N_D.equalsUtf8("N"); }));
}

// Print and the calculator take what is typed first, even while the focus is still in the entry.
TEST_F(UpdateRewTest, PrintAndCalculatorTakeWhatIsStillBeingTyped) {
    sys::setProgramStarter([](const std::string&) { return true; });
    open(Request::Insert);
    struct Case {
        std::string_view button;
        std::string_view entry;
        const char* typed;
    };
    for (const Case c : {Case{rew_form::kPrint, rew_form::N_POL, "ООО Печать"},
                         Case{rew_form::kCalculator, rew_form::N_PLA, "ООО Счёт"}}) {
        SCOPED_TRACE(c.button);
        auto* e = ctl<QLineEdit>(c.entry);
        e->setFocus();
        e->selectAll();
        test::typeText(e, QString::fromUtf8(c.typed));
        form_->post(c.button);
        flush();
        if (ui::WindowProcedure* preview = form_->nestedWindow())
            preview->closeWith(ui::WindowProcedure::RequestCancelled);
        flush();
        EXPECT_EQ(shown(c.entry), QString::fromUtf8(c.typed));
    }
    EXPECT_EQ(globals().N_POL_REW.utf8(), "ООО Печать");
    EXPECT_EQ(thread_.dct.REW.N_POL.utf8(), "ООО Печать");
    EXPECT_EQ(thread_.dct.REW.N_PLA.utf8(), "ООО Счёт");
}

// Every entry and code list of the form shows its longest value whole at the designed size.
TEST_F(UpdateRewTest, EntriesAndCodeListsShowTheirLongestValuesWhole) {
    open(Request::Insert);
    const auto showsWhole = [](QLineEdit* e, const QString& text) {
        e->setText(text);
        e->setCursorPosition(static_cast<int>(text.size()));
        e->grab();  // the scroll is settled when the entry paints
        return e->cursorPositionAt(QPoint(e->contentsRect().left() + 3, e->height() / 2)) == 0;
    };
    struct Case {
        std::string_view control;
        const char* longest;
    };
    for (const Case c :
         {Case{rew_form::N_SC_A, "40702810900000000012"},
          Case{rew_form::K_SC_B, "30101810400000000225"},
          Case{rew_form::P104, "18210102010011000110"}, Case{rew_form::INN_POL, "500100732259"},
          Case{rew_form::MFO_A, "044525225"}, Case{rew_form::P105, "45286555000"},
          Case{rew_form::D_PLA, "28/08/2024"}, Case{rew_form::N_DOK, "12345"},
          Case{rew_form::P110, "ИШ"}, Case{rew_form::P107_1, "МС"}, Case{rew_form::P106, "ЗД"},
          Case{rew_form::SUMMA, "1,234,567.89"}}) {
        SCOPED_TRACE(c.control);
        auto* e = ctl<QLineEdit>(c.control);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(showsWhole(e, QString::fromUtf8(c.longest)));
    }
    for (const ui::Control& c : form_->controls()) {
        auto* spin = qobject_cast<ui::ValueSpin*>(c.widget);
        if (!spin || spin->values().empty() || c.decl->name == rew_form::STRI_2) continue;
        SCOPED_TRACE(std::string(c.decl->name));
        auto* text = spin->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        for (const std::string& v : spin->values())
            EXPECT_TRUE(showsWhole(text, QString::fromStdString(v))) << v;
    }
    form_->closeWith(ui::WindowProcedure::RequestCancelled);
}

TEST_F(UpdateRewTest, CalculatorStartsWithoutWaitingOrSaysItIsMissing) {
    std::vector<std::string> started;
    sys::setProgramStarter([&](const std::string& line) {
        started.push_back(line);
        return true;
    });
    const QByteArray path = qgetenv("PATH");
    const std::filesystem::path bin = work_.path() / "bin";
    std::filesystem::create_directories(bin);
    open(Request::Insert);

    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    press(rew_form::kCalculator);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(shown(rew_form::kMessage), QString::fromUtf8(kNoCalculator.data()));

    { std::ofstream(bin / "galculator") << "#!/bin/sh\n"; }
    std::filesystem::permissions(bin / "galculator", std::filesystem::perms::owner_all);
    press(rew_form::kCalculator);
    qputenv("PATH", path);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "galculator");
    EXPECT_EQ(shown(rew_form::kMessage), "");
}

TEST_F(UpdateRewTest, WindowHasItsDesignedSizeAsMinimumAndRemembersItsPlace) {
    open(Request::Insert);
    const QSize designed = form_->units().size(431, 279);
    EXPECT_EQ(form_->minimumSize(), designed);
    EXPECT_EQ(form_->size(), designed);
    auto* sheet = ctl<QTabWidget>("?CURRENTTAB");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->count(), 1);
    form_->resize(designed + QSize(100, 60));
    press("?CANCEL");
    flush();
    open(Request::Insert);
    EXPECT_EQ(form_->size(), designed + QSize(100, 60));
}

TEST_F(UpdateRewTest, TaxPaymentIsSavedAsTypedAndAClosedAccountNamesItsReplacement) {
    // The single tax account at a treasury body, and a bank whose account was closed.
    McoRecord treasury{}, closed{};
    treasury.MFO = 17003983;
    treasury.KS = "40102810445370000059";
    closed.MFO = 44525001;
    closed.KS = "30101810100000000001";
    storeRecords(std::vector{treasury, closed});
    storeRecords(std::vector{Bl2Record{3100}});
    KszRecord k{};
    k.MFO = 44525001;
    k.KS = "30101810100000000001";
    k.MFO_N = 44525225;
    k.KS_N = "30101810400000000225";
    storeRecords(std::vector{k});

    open(Request::Insert);
    typeCompleteOrder();
    enter(rew_form::MFO_B, "017003983");
    enter(rew_form::N_SC_B, "03100643000000018500");
    // On the single tax account fields 106 to 109 are each "0".
    for (std::string_view field :
         {rew_form::P106, rew_form::P107_1, rew_form::P108, rew_form::P109_1})
        enter(field, "0");
    press(rew_form::kConfirm);
    EXPECT_EQ(shown(rew_form::kMessage), "Нажмите ОК для записи в базу");
    EXPECT_EQ(shown(rew_form::N_SC_B), "03100643000000018500");
    EXPECT_EQ(shown(rew_form::K_SC_B), "40102810445370000059");
    press("?OK");
    ASSERT_EQ(response_, UpdateRewWindow::RequestCompleted);
    const auto orders = readRecords<RewRecord>();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].N_SC_B.raw(), "03100643000000018500");
    EXPECT_EQ(+orders[0].MFO_B, 17003983);

    open(Request::Insert);
    typeCompleteOrder();
    enter(rew_form::MFO_B, "044525001");
    press(rew_form::kConfirm);
    const QString message =
        QStringLiteral("Этот корсчет банка закрыт??? Новый: 044525225 30101810400000000225");
    EXPECT_EQ(shown(rew_form::kMessage), message);
    auto* line = ctl<QLabel>(rew_form::kMessage);
    ASSERT_NE(line, nullptr);
    EXPECT_LE(line->fontMetrics().horizontalAdvance(message), line->contentsRect().width())
        << "the message line shows it whole";
    EXPECT_EQ(QApplication::focusWidget(), ctl(rew_form::K_SC_B));
    EXPECT_EQ(shown(rew_form::MFO_B), "044525001") << "the user decides on the replacement";
    EXPECT_FALSE(okVisible());
}

// "ЕНП" fills the single tax payment from the standard recipient; the lists and fields on
// offer follow the order's date as it is typed.
TEST_F(UpdateRewTest, TheSingleTaxPaymentAndTheRulesOfTheOrdersDate) {
    McoRecord treasury;
    treasury.MFO = 17003983;
    treasury.KS = "40102810445370000059";
    storeRecords(std::vector{treasury});
    BikRecord bank;
    bank.MFORKC = 0;
    bank.MFO9 = 17003983;
    bank.NAME = "УФК по Тульской области";
    storeRecords(std::vector{bank});
    storeRecords(std::vector{Bl2Record{3100}});
    storeRecords(std::vector<PolRecord>(standardRecipients().begin(), standardRecipients().end()));
    open(Request::Insert);
    auto* kinds = ctl<ui::ValueSpin>(rew_form::STRI_2);
    ASSERT_NE(kinds, nullptr);

    enter(rew_form::D_DOK, "01/03/2015");
    EXPECT_EQ(kinds->values().size(), 5u);
    EXPECT_TRUE(ctl(rew_form::P110)->isEnabled());
    EXPECT_TRUE(ctl(rew_form::P110_2)->isEnabled());
    press(rew_form::kSingleTax);
    EXPECT_EQ(shown(rew_form::kMessage), "ЕНП уплачивается с 01.01.2023");

    enter(rew_form::D_DOK, "10/12/2026");
    EXPECT_EQ(kinds->values(), (std::vector<std::string>{" ", "срочно"}));
    EXPECT_FALSE(ctl(rew_form::P110)->isEnabled());
    EXPECT_FALSE(ctl(rew_form::P110_2)->isEnabled());
    press(rew_form::kSingleTax);
    EXPECT_EQ(shown(rew_form::N_SC_B), "03100643000000018500");
    EXPECT_EQ(shown(rew_form::K_SC_B), "40102810445370000059");
    EXPECT_EQ(shown(rew_form::N_BANK), "УФК по Тульской области");
    EXPECT_EQ(shown(rew_form::P104), "18201061201010000510");
    EXPECT_EQ(shown(rew_form::UIN), "0");
    EXPECT_EQ(shown(rew_form::P108), "0");

    enter(rew_form::MFO_A, "041234567");
    enter(rew_form::N_SC_A, QString::fromUtf8(test::kPayerAccount.data()));
    enter(rew_form::N_PLA, "ООО Ромашка");
    enter(rew_form::SORT, "6");
    enter(rew_form::NDS, "-1");
    enter(rew_form::SUMMA, "1000.00");
    press(rew_form::kConfirm);
    EXPECT_EQ(shown(rew_form::kMessage), "Ошибка в приоритете???");
    enter(rew_form::SORT, "5");
    enter(rew_form::UIN, "18209965201234567890");
    press(rew_form::kConfirm);
    EXPECT_EQ(shown(rew_form::kMessage), "Код (22): неверный контрольный разряд УИН");
    EXPECT_EQ(QApplication::focusWidget(), ctl(rew_form::UIN));
    enter(rew_form::UIN, "0");
    press(rew_form::kConfirm);
    EXPECT_EQ(shown(rew_form::kMessage), "Нажмите ОК для записи в базу");
    press("?OK");
    const auto orders = readRecords<RewRecord>();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].NAME.utf8(), "Единый налоговый платеж");
    EXPECT_EQ(orders[0].UIN.utf8(), "0");
}

// "Готово???" and OK meeting a reference file or the journal held by another program wait
// under the form's note, the rest of the program working on, and finish once the file is free:
// nothing is checked or saved on a read that did not happen, nothing is lost meanwhile.
TEST_F(UpdateRewTest, ChecksAndSaveWaitForAHeldFileWithoutFreezing) {
    // Rollback journals (the folder's other users may read but not write it): a writer's
    // exclusive lock keeps every reader out.
    ASSERT_EQ(chmod(work_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(work_.data().c_str(), 0755), 0);
    for (const files::FileDesc* d : {&bikFile(), &rewFile()}) {
        files::RecordFile owner(*d);
        ASSERT_TRUE(owner.open());
        owner.close();
        ASSERT_EQ(chmod(std::string(d->path).c_str(), 0644), 0);
        ASSERT_TRUE(owner.open());
    }
    open(Request::Insert);
    typeCompleteOrder();
    auto note = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "fileWaitNote" && w->isVisible()) return w;
        return static_cast<QWidget*>(nullptr);
    };
    auto hold = [](const char* path) {
        sqlite3* db = nullptr;
        sqlite3_open(path, &db);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        return db;
    };

    sqlite3* other = hold("DATA/Bik.dat");
    press(rew_form::kConfirm);
    ASSERT_NE(note(), nullptr);
    EXPECT_EQ(note()->parentWidget(), form_.data());
    QTest::qWait(200);
    EXPECT_FALSE(okVisible());
    EXPECT_EQ(shown(rew_form::kMessage), "");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QTRY_VERIFY_WITH_TIMEOUT(okVisible(), 2000);
    EXPECT_EQ(note(), nullptr);
    EXPECT_EQ(shown(rew_form::kMessage), "Нажмите ОК для записи в базу");
    EXPECT_EQ(shown(rew_form::N_BANK), "ПАО СБЕРБАНК г.Москва");

    other = hold("DATA/Rew.dat");
    press("?OK");
    ASSERT_NE(note(), nullptr);
    QTest::qWait(200);
    EXPECT_FALSE(response_.has_value());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QTRY_VERIFY_WITH_TIMEOUT(response_.has_value(), 2000);
    EXPECT_EQ(response_, UpdateRewWindow::RequestCompleted);
    EXPECT_EQ(readRecords<RewRecord>().size(), 1u);
    EXPECT_TRUE(messages_->titles().empty());
}

}  // namespace
}  // namespace pordex
