#include "orders/update_rew_logic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/window_thread.h"
#include "orders/dictionary_references.h"
#include "orders/memory_references.h"
#include "orders/update_rew_controls.h"
#include "orders_ui/update_rew_fixture.h"
#include "platform/runtime/date.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using test::journal;
using test::payer;
using test::readRecords;
using test::recipient;
using test::storeRecords;

class UpdateRewLogicTest : public ::testing::Test {
  protected:
    void SetUp() override { resetGlobals(); }
    void TearDown() override {
        if (form_) form_->close();
        resetGlobals();
    }

    // The form opened as the journal opens it: a new order primed, or for a change or deletion
    // the thread's current REW record.
    UpdateRewLogic& open(Request request) {
        form_ = std::make_unique<UpdateRewLogic>(thread_, request);
        form_->open();
        if (request == Request::Insert) thread_.dct.Access.REW.prime();
        return *form_;
    }
    UpdateRewLogic& openOn(Request request, int fileOrder) {
        thread_.dct.Relate.REW.open();
        auto& rew = thread_.dct.Access.REW;
        rew.set(FILE_ORDER);
        for (int i = 0; i <= fileOrder; ++i) EXPECT_TRUE(rew.next());
        UpdateRewLogic& f = open(request);
        thread_.dct.Relate.REW.close();
        return f;
    }

    RewRecord& rew() { return thread_.dct.REW; }
    FormFlags& g() { return thread_.form; }

    test::TempWorkdir dir_;
    test::KeptMessages messages_;
    WindowThread thread_;
    std::unique_ptr<UpdateRewLogic> form_;
};

TEST_F(UpdateRewLogicTest, TitleFollowsTheRequest) {
    EXPECT_EQ(UpdateRewLogic(thread_, Request::Insert).title(), "Добавить???");
    EXPECT_EQ(UpdateRewLogic(thread_, Request::Change).title(), "Изменить???");
    EXPECT_EQ(UpdateRewLogic(thread_, Request::Delete).title(), "Удалить???");
}

TEST_F(UpdateRewLogicTest, NewOrderIsPrimedMarkedAndNumberedAfterTheRecords) {
    storeRecords(journal(11));
    rew().N_SC_A = "stale";  // what a previous window left in the buffer
    rew().SUMMA = 5;
    UpdateRewLogic& f = open(Request::Insert);
    f.reset();
    f.opened();
    EXPECT_EQ(rew().N_DOK.raw(), "12   ");
    EXPECT_EQ(rew().N_D.raw(), "N");
    EXPECT_TRUE(rew().N_SC_A.blank());
    EXPECT_EQ(+rew().SUMMA, 0.0);
    EXPECT_EQ(+rew().D_DOK, today());  // a new order is dated today
    EXPECT_FALSE(f.okVisible);
    EXPECT_TRUE(f.MES_REW.blank());
}

TEST_F(UpdateRewLogicTest, ResetKeepsANumberAndMarkAlreadyThere) {
    storeRecords(journal(3));
    UpdateRewLogic& f = open(Request::Insert);
    rew().N_DOK = "77";
    rew().N_D = "";
    f.reset();
    EXPECT_EQ(rew().N_DOK.raw(), "77   ");
    EXPECT_EQ(rew().N_D.raw(), "N");  // an emptied mark comes back
}

// The payer's KPP goes on every order (an order without a status too); the OKTMO on tax
// payments only.
TEST_F(UpdateRewLogicTest, ChosenPayerIsCopiedWithItsKppAndWithOkatoOnlyForTaxPayments) {
    storeRecords(std::vector{payer(1, "40702810000000000001"),
                             payer(2, "40702810900000000012", "ООО Ландыш", "771001001", "4528")});
    struct Case {
        const char* status101;
        const char* kpp;
        const char* okato;
    };
    for (const Case c : {Case{"", "771001001", ""}, Case{"01", "771001001", "4528"}}) {
        SCOPED_TRACE(c.status101);
        UpdateRewLogic f(thread_, Request::Insert);
        f.open();
        thread_.dct.Access.REW.prime();
        rew().P101 = c.status101;
        rew().P102 = "old kpp";
        rew().P105 = "old okato";
        thread_.handOver.PLAT = 2;
        thread_.handOver.K_POL = 0;
        f.reset();
        EXPECT_EQ(rew().N_SC_A.utf8(), "40702810900000000012");
        EXPECT_EQ(rew().N_PLA.utf8(), "ООО Ландыш");
        EXPECT_EQ(rew().INN_PLA.utf8(), "7701000001");
        EXPECT_EQ(+rew().NOMER, 2);
        EXPECT_EQ(rew().BANK_PLA.utf8(), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
        EXPECT_EQ(+rew().MFO_A, 41234567);  // "041234567" read as a number
        EXPECT_EQ(rew().K_SC_A.utf8(), "30101810400000000567");
        EXPECT_EQ(rew().P102.utf8(), c.kpp);
        EXPECT_EQ(rew().P105.utf8(), c.okato);
        EXPECT_EQ(thread_.handOver.PLAT, 0);  // consumed
        f.close();
    }
}

TEST_F(UpdateRewLogicTest, AnElevenDigitOktmoFromTheListIsKeptWhole) {
    storeRecords(std::vector{payer(1, "40702810900000000012", "ООО Ландыш", "", "45381000001")});
    UpdateRewLogic& f = open(Request::Insert);
    rew().P101 = "01";
    rew().P102 = "old kpp";
    thread_.handOver.PLAT = 1;
    f.reset();
    EXPECT_EQ(rew().P105.utf8(), "45381000001");
    EXPECT_EQ(rew().P102.utf8(), "");  // the list holds no KPP for this payer
}

// On the single tax account the status's automatic "00" and "0" become one "0" per field.
TEST_F(UpdateRewLogicTest, TaxFieldDefaultsOnTheSingleTaxAccountAreOneZero) {
    struct Case {
        LONG date;
        const char* p106;
        const char* p109_1;
        const char* p109_2;
    };
    for (const Case c :
         {Case{DATE(12, 31, 2022), "00", "", "0"}, Case{DATE(1, 1, 2023), "0", "0", ""}}) {
        SCOPED_TRACE(c.date);
        UpdateRewLogic f(thread_, Request::Insert);
        f.open();
        thread_.dct.Access.REW.prime();
        rew().D_DOK = c.date;
        rew().P101 = "01";
        f.reset();  // the status's defaults, before the account is known
        rew().N_SC_B = "03100643000000018500";
        f.reset();
        f.reset();
        EXPECT_EQ(rew().P106.utf8(), c.p106);
        EXPECT_EQ(rew().P109_1.utf8(), c.p109_1);
        EXPECT_EQ(rew().P109_2.utf8(), c.p109_2);
        f.close();
    }
}

TEST_F(UpdateRewLogicTest, PayerNoLongerInTheListLeavesTheOrderAlone) {
    storeRecords(std::vector{payer(1, "40702810000000000001")});
    UpdateRewLogic& f = open(Request::Insert);
    rew().N_SC_A = "typed";
    thread_.handOver.PLAT = 9;
    f.reset();
    EXPECT_EQ(rew().N_SC_A.utf8(), "typed");
    EXPECT_EQ(+rew().MFO_A, 0);
    EXPECT_EQ(thread_.handOver.PLAT, 0);
}

TEST_F(UpdateRewLogicTest, ChosenRecipientIsCopiedWithoutOkatoAndBankNameFillsTheWideField) {
    PolRecord r = recipient(4, "40702810700000000077");
    r.N_BANK = std::string(60, 'B');
    storeRecords(std::vector{recipient(1, "40702810000000000002"), r});
    UpdateRewLogic& f = open(Request::Insert);
    rew().N_BANK = std::string(80, 'x');
    rew().P105 = "12345678";
    thread_.handOver.K_POL = 4;
    f.reset();
    EXPECT_EQ(rew().INN_POL.utf8(), "7702000004");
    EXPECT_EQ(rew().N_POL.utf8(), "ООО Получатель");
    EXPECT_EQ(rew().N_SC_B.utf8(), "40702810700000000077");
    EXPECT_EQ(rew().K_SC_B.utf8(), "30101810400000000225");
    EXPECT_EQ(+rew().MFO_B, 44525225);
    EXPECT_EQ(rew().N_BANK.raw(), std::string(60, 'B') + std::string(20, ' '));
    EXPECT_EQ(rew().P103.utf8(), "770201001");
    EXPECT_EQ(rew().P105.utf8(), "12345678");  // the recipient's OKATO is not taken
    EXPECT_EQ(thread_.handOver.K_POL, 0);
}

TEST_F(UpdateRewLogicTest, DeletionTakesNoSelectionAndShowsOk) {
    storeRecords(std::vector{payer(1, "40702810000000000001")});
    storeRecords(journal(2));
    g().PRI_DEL = 1;
    UpdateRewLogic& f = openOn(Request::Delete, 1);
    thread_.handOver.PLAT = 1;
    thread_.handOver.K_POL = 1;
    f.reset();
    EXPECT_TRUE(f.okVisible);
    EXPECT_TRUE(rew().N_SC_A.blank());
    EXPECT_EQ(rew().N_DOK.utf8(), "2");
    EXPECT_EQ(thread_.handOver.PLAT, 0);
    EXPECT_EQ(thread_.handOver.K_POL, 0);

    // A deletion runs no checks, over an order that would fail every one.
    DictionaryReferences refs(thread_.dct);
    EXPECT_TRUE(f.confirm(refs).passed);
    EXPECT_TRUE(f.okVisible);
    EXPECT_TRUE(f.okPressed(refs).passed);
    EXPECT_EQ(g().ER, 0);
}

TEST_F(UpdateRewLogicTest, TaxFieldsDefaultOnlyWhenTheStatusIsFilled) {
    struct Case {
        const char* p101;
        const char* p106;
        const char* p109_2;
        const char* want106;
        const char* want109_2;
    };
    for (const Case c : {Case{"", "", "", "", ""}, Case{"01", "", "", "00", "0"},
                         Case{"02", "ТП", "12", "ТП", "12"}}) {
        SCOPED_TRACE(std::string(c.p101) + "/" + c.p106 + "/" + c.p109_2);
        UpdateRewLogic f(thread_, Request::Insert);
        f.open();
        thread_.dct.Access.REW.prime();
        rew().P101 = c.p101;
        rew().P106 = c.p106;
        rew().P109_2 = c.p109_2;
        f.reset();
        EXPECT_EQ(rew().P106.utf8(), c.want106);
        EXPECT_EQ(rew().P109_2.utf8(), c.want109_2);
        f.close();
    }
}

TEST_F(UpdateRewLogicTest, RememberPayerAddsOneEntryWithTheNextNumber) {
    storeRecords(std::vector{payer(1, "40702810000000000001", "ООО Первый", "770101001", "111"),
                             payer(2, "40702810000000000002", "ООО Второй", "772202002", "222")});
    UpdateRewLogic& f = open(Request::Insert);
    rew().N_SC_A = test::kPayerAccount;
    rew().N_PLA = "ООО Новый";
    rew().INN_PLA = "7709999995";
    rew().P102 = "771001001";
    rew().P105 = "45286555";
    rew().MFO_A = 41234567;
    rew().K_SC_A = "30101810400000000567";
    rew().BANK_PLA = std::string(80, 'N');

    f.rememberPayer();
    EXPECT_EQ(f.MES_REW.utf8(), "Задание выполнено");
    f.MES_REW.clear();
    f.rememberPayer();
    EXPECT_EQ(f.MES_REW.utf8(), rew_messages::payerKnown);

    const auto payers = readRecords<KbpRecord>();
    ASSERT_EQ(payers.size(), 3u);
    const KbpRecord& added = payers[2];
    EXPECT_EQ(+added.NOMER, 3);
    EXPECT_EQ(added.N_PLA.utf8(), "ООО Новый");
    EXPECT_EQ(added.INN_PLA.utf8(), "7709999995");
    EXPECT_EQ(added.N_SC_A.utf8(), test::kPayerAccount);
    EXPECT_EQ(added.MFO_A.raw(), "041234567");  // nine digits, the leading zero kept
    EXPECT_EQ(added.K_SC_A.utf8(), "30101810400000000567");
    EXPECT_EQ(added.N_BANK.raw(), std::string(80, 'N'));
    // The order's own codes, never those of the last payer the search read.
    EXPECT_EQ(added.KPP.utf8(), "771001001");
    EXPECT_EQ(added.OKATO.utf8(), "45286555");
}

TEST_F(UpdateRewLogicTest, RememberAddsNothingAfterAFailedCheckOrWhenDeleting) {
    storeRecords(std::vector{payer(1, "40702810000000000001")});
    storeRecords(std::vector{recipient(1, "40702810000000000002")});
    UpdateRewLogic& f = open(Request::Insert);
    rew().N_SC_A = test::kPayerAccount;
    rew().N_SC_B = test::kRecipientAccount;

    // After a failed check nothing is stored, and the line says so rather than "done".
    g().ER = 1;
    f.rememberPayer();
    EXPECT_EQ(f.MES_REW.utf8(), rew_messages::notChecked);
    f.rememberRecipient();
    EXPECT_EQ(f.MES_REW.utf8(), rew_messages::notChecked);

    // Deleting: neither stores nor says anything.
    g().ER = 0;
    g().PRI_DEL = 1;
    f.MES_REW = "old";
    f.rememberPayer();
    EXPECT_TRUE(f.MES_REW.blank());
    f.MES_REW = "old";
    f.rememberRecipient();
    EXPECT_TRUE(f.MES_REW.blank());

    EXPECT_EQ(readRecords<KbpRecord>().size(), 1u);
    EXPECT_EQ(readRecords<PolRecord>().size(), 1u);
}

TEST_F(UpdateRewLogicTest, RememberWithoutAnAccountStoresNothingAndSaysWhy) {
    UpdateRewLogic& f = open(Request::Insert);
    f.rememberPayer();
    EXPECT_EQ(f.MES_REW.utf8(), rew_messages::noPayerAccount);
    f.rememberRecipient();
    EXPECT_EQ(f.MES_REW.utf8(), rew_messages::noRecipientAccount);
    EXPECT_TRUE(readRecords<KbpRecord>().empty());
    EXPECT_TRUE(readRecords<PolRecord>().empty());
}

TEST_F(UpdateRewLogicTest, RememberRecipientCutsTheBankNameAndTakesTheOrdersKpp) {
    storeRecords(std::vector{recipient(1, "40702810000000000002")});
    UpdateRewLogic& f = open(Request::Insert);
    rew().N_SC_B = test::kRecipientAccount;
    rew().N_POL = "ИП Иванов";
    rew().P103 = "771301001";
    rew().INN_POL = "500100732259";
    rew().MFO_B = 44525225;
    rew().K_SC_B = "30101810400000000225";
    rew().N_BANK = std::string(60, 'A') + std::string(20, 'Z');
    f.rememberRecipient();
    EXPECT_EQ(f.MES_REW.utf8(), "Задание выполнено");
    f.rememberRecipient();  // a second press finds it listed
    EXPECT_EQ(f.MES_REW.utf8(), rew_messages::recipientKnown);
    const auto list = readRecords<PolRecord>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(+list[1].NOMER, 2);
    EXPECT_EQ(list[1].N_POL.utf8(), "ИП Иванов");
    EXPECT_EQ(list[1].INN_POL.utf8(), "500100732259");
    EXPECT_EQ(list[1].N_SC.utf8(), test::kRecipientAccount);
    EXPECT_EQ(list[1].BIK.raw(), "044525225");  // nine digits, the leading zero kept
    EXPECT_EQ(list[1].KOR_SC.utf8(), "30101810400000000225");
    EXPECT_EQ(list[1].N_BANK.raw(), std::string(60, 'A'));
    EXPECT_EQ(list[1].KPP.utf8(), "771301001");
    EXPECT_EQ(list[1].OKATO.utf8(), "");
}

// After a deletion from the middle of the list the record count plus 1 is a number in use; the
// list's unique key would refuse it, so the entry takes the next free number after the highest.
TEST_F(UpdateRewLogicTest, RememberedEntryDoesNotCollideWithANumberInUse) {
    storeRecords(std::vector{payer(1, "40702810000000000001"), payer(3, "40702810000000000003")});
    UpdateRewLogic& f = open(Request::Insert);
    rew().N_SC_A = test::kPayerAccount;
    f.rememberPayer();
    EXPECT_EQ(f.MES_REW.utf8(), "Задание выполнено");
    const auto payers = readRecords<KbpRecord>();
    ASSERT_EQ(payers.size(), 3u);
    EXPECT_EQ(+payers[2].NOMER, 4);
    EXPECT_TRUE(messages_.titles().empty());
}

TEST_F(UpdateRewLogicTest, RememberIntoAnUnreadableListReportsAndDoesNotClaimSuccess) {
    {
        std::ofstream junk("DATA/Kbp.dat", std::ios::binary);
        junk << std::string(4096, 'j');
    }
    UpdateRewLogic& f = open(Request::Insert);
    rew().N_SC_A = test::kPayerAccount;
    f.rememberPayer();
    EXPECT_TRUE(f.MES_REW.blank());
    EXPECT_FALSE(messages_.titles().empty());
}

TEST_F(UpdateRewLogicTest, CopyAddsANumberedCopyAndTheFormGoesOnWithIt) {
    storeRecords(journal(11));
    UpdateRewLogic& f = openOn(Request::Change, 4);  // order 5
    ASSERT_EQ(rew().N_DOK.utf8(), "5");
    rew().SUMMA = 1000.00;
    f.copyOrder();
    EXPECT_EQ(f.MES_REW.utf8(), "П/п скопировано");
    EXPECT_EQ(rew().N_DOK.raw(), "12?? ");
    EXPECT_EQ(+rew().SUMMA, 0.01);

    auto orders = readRecords<RewRecord>();
    ASSERT_EQ(orders.size(), 12u);
    EXPECT_EQ(orders[11].N_DOK.raw(), "12?? ");
    EXPECT_EQ(+orders[11].SUMMA, 0.01);
    EXPECT_EQ(+orders[11].D_DOK, 80005);
    EXPECT_EQ(+orders[11].DDD, 99999 - 80005);  // listed by the journal
    EXPECT_EQ(+orders[4].SUMMA, 500.0);         // the original as stored

    // A write-back after the copy lands on the copy; the order copied from stays as it was.
    rew().SUMMA = 777.0;
    f.complete();
    ASSERT_TRUE(thread_.dct.Access.REW.update());
    orders = readRecords<RewRecord>();
    ASSERT_EQ(orders.size(), 12u);
    EXPECT_EQ(orders[4].N_DOK.utf8(), "5");
    EXPECT_EQ(+orders[4].SUMMA, 500.0);
    EXPECT_EQ(+orders[11].SUMMA, 777.0);
}

TEST_F(UpdateRewLogicTest, CopyWorksInDeleteModeToo) {
    storeRecords(journal(2));
    g().PRI_DEL = 1;
    UpdateRewLogic& f = openOn(Request::Delete, 0);
    f.copyOrder();
    EXPECT_EQ(f.MES_REW.utf8(), "П/п скопировано");
    EXPECT_EQ(readRecords<RewRecord>().size(), 3u);
}

TEST_F(UpdateRewLogicTest, CompletionSetsTheJournalKeyAndTheFirstOrderMark) {
    struct Case {
        int existing;
        LONG date;
        LONG ddd;
        SHORT pri;
    };
    for (const Case c : {Case{0, 80123, 99999 - 80123, 1}, Case{2, 80123, 99999 - 80123, 0},
                         Case{2, 0, 99999, 0}, Case{2, 99999, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.existing << " " << c.date);
        std::filesystem::remove("DATA/Rew.dat");
        storeRecords(journal(c.existing));
        g().PRI_DEL = 1;
        thread_.handOver.K_POL = 3;
        UpdateRewLogic f(thread_, Request::Insert);
        f.open();
        thread_.dct.Access.REW.prime();
        rew().D_DOK = c.date;
        f.complete();
        EXPECT_EQ(+rew().DDD, c.ddd);
        EXPECT_EQ(+rew().PRI, c.pri);
        EXPECT_EQ(g().PRI_DEL, 0);
        EXPECT_EQ(thread_.handOver.K_POL, 0);
        f.close();
    }
}

TEST_F(UpdateRewLogicTest, ConfirmShowsOkOnlyAfterAPassAndNamesTheFailure) {
    test::storeReferences();
    UpdateRewLogic& f = open(Request::Insert);
    f.reset();
    DictionaryReferences refs(thread_.dct);
    test::completeOrder(rew());
    rew().SORT = 9;
    f.okVisible = true;
    CheckResult r = f.confirm(refs);
    EXPECT_FALSE(r.passed);
    EXPECT_FALSE(f.okVisible);
    EXPECT_EQ(f.MES_REW.utf8(), "Ошибка в приоритете???");
    EXPECT_EQ(r.focus, rew_form::SORT);
    EXPECT_EQ(g().ER, 1);

    rew().SORT = 5;
    thread_.handOver.PLAT = 0;
    r = f.confirm(refs);
    EXPECT_TRUE(r.passed);
    EXPECT_TRUE(f.okVisible);
    EXPECT_EQ(f.MES_REW.utf8(), "Нажмите ОК для записи в базу");
    EXPECT_EQ(rew().BANK_PLA.utf8(), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");  // completed by the checks
}

// An order changed to another bank must not go out under the first bank's name; a name the
// user typed for the BIK the order keeps stays.
TEST_F(UpdateRewLogicTest, ABanksNameFollowsItsBikWhenTheBikChanges) {
    test::storeReferences();
    RewRecord stored{};
    test::completeOrder(stored);
    stored.N_BANK = "ПАО СБЕРБАНК г.Москва";
    stored.BANK_PLA = "Мой банк";  // typed for the payer's BIK, which stays
    storeRecords(std::vector{stored});
    UpdateRewLogic& f = openOn(Request::Change, 0);
    f.reset();
    f.opened();
    DictionaryReferences refs(thread_.dct);

    rew().MFO_B = test::kPayerBik;  // the recipient moves to another bank
    rew().K_SC_B = "30101810400000000225";
    f.confirm(refs);  // fails later, at the recipient's account key
    EXPECT_EQ(rew().N_BANK.utf8(), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
    EXPECT_EQ(rew().K_SC_B.utf8(), "30101810400000000567");
    EXPECT_EQ(rew().BANK_PLA.utf8(), "Мой банк");

    // Once filled for the new BIK, a name the user then types stays.
    rew().N_BANK = "Филиал банка плательщика";
    f.confirm(refs);
    EXPECT_EQ(rew().N_BANK.utf8(), "Филиал банка плательщика");
}

// Enter in a BIK entry: that side alone is completed at once; an unknown BIK says so there and
// leaves what the order held.
TEST_F(UpdateRewLogicTest, EnterInABikEntryCompletesThatSide) {
    test::storeReferences();
    UpdateRewLogic& f = open(Request::Insert);
    f.reset();
    f.opened();
    DictionaryReferences refs(thread_.dct);

    rew().MFO_B = test::kRecipientBik;
    rew().N_BANK = "Старое имя";
    CheckResult r = f.completeBank(BankSide::Recipient, refs);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(rew().N_BANK.utf8(), "ПАО СБЕРБАНК г.Москва");
    EXPECT_EQ(rew().K_SC_B.utf8(), "30101810400000000225");
    EXPECT_TRUE(rew().BANK_PLA.blank()) << "the payer's side is not touched";
    EXPECT_TRUE(f.MES_REW.blank());

    rew().MFO_A = 999999567;
    rew().BANK_PLA = "Набрано";
    r = f.completeBank(BankSide::Payer, refs);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(f.MES_REW.utf8(), "Ошибочный код БИК ???");
    EXPECT_EQ(r.focus, rew_form::MFO_A);
    EXPECT_EQ(r.signal, beeps::threeTone);
    EXPECT_TRUE(rew().BANK_PLA.blank());  // no other bank's name beside an unknown BIK
}

TEST_F(UpdateRewLogicTest, ControlOffLetsAnIncompleteOrderThroughAndControlOnHidesOk) {
    UpdateRewLogic& f = open(Request::Insert);
    f.reset();
    f.opened();
    DictionaryReferences refs(thread_.dct);

    f.controlOff();
    EXPECT_EQ(g().KONTR, 1);
    EXPECT_EQ(f.MES_REW.utf8(), "Контроль снят !!!");
    EXPECT_FALSE(f.okVisible);  // keeps its visibility

    const CheckResult r = f.confirm(refs);
    EXPECT_FALSE(r.ran);
    EXPECT_TRUE(f.okVisible);
    EXPECT_EQ(f.MES_REW.utf8(), "Нажмите ОК для записи в базу");
    EXPECT_TRUE(f.okPressed(refs).passed);

    f.controlOn();
    EXPECT_EQ(g().KONTR, 0);
    EXPECT_EQ(f.MES_REW.utf8(), "Контроль восстановлен !!!");
    EXPECT_FALSE(f.okVisible);
    EXPECT_FALSE(f.okPressed(refs).passed);  // the empty order is checked again
}

TEST_F(UpdateRewLogicTest, OpeningAndCancelClearTheFlagsAndSelections) {
    UpdateRewLogic& f = open(Request::Insert);
    g().KONTR = 1;
    thread_.handOver.PLAT = 5;
    thread_.handOver.K_POL = 6;
    f.MES_REW = "x";
    f.opened();
    EXPECT_EQ(g().KONTR, 0);
    EXPECT_EQ(thread_.handOver.PLAT, 0);
    EXPECT_EQ(thread_.handOver.K_POL, 0);
    EXPECT_TRUE(f.MES_REW.blank());

    f.controlOff();
    thread_.handOver.PLAT = 5;
    f.cancel();
    EXPECT_EQ(g().KONTR, 0);
    EXPECT_EQ(thread_.handOver.PLAT, 0);
    EXPECT_TRUE(f.MES_REW.blank());
}

TEST_F(UpdateRewLogicTest, FormHoldsItsSevenFilesWhileOpen) {
    Dictionary& d = thread_.dct;
    UpdateRewLogic& f = open(Request::Insert);
    for (int n : {d.Relate.BIK.openCount(), d.Relate.BL2.openCount(), d.Relate.KBP.openCount(),
                  d.Relate.KSZ.openCount(), d.Relate.MCO.openCount(), d.Relate.POL.openCount(),
                  d.Relate.REW.openCount()})
        EXPECT_EQ(n, 1);
    EXPECT_EQ(d.Relate.KNN.openCount(), 0);
    f.close();
    EXPECT_EQ(d.Relate.REW.openCount(), 0);
    EXPECT_EQ(d.Relate.KBP.openCount(), 0);
}

// A new order and a copy take one past the highest number of the journal: after a deletion
// the count plus 1 is a number in use. Numbers that are not whole numbers do not count.
TEST_F(UpdateRewLogicTest, NewOrderAndCopyTakeOnePastTheHighestNumber) {
    std::vector<RewRecord> orders = journal(4);
    orders[1].N_DOK = "7";     // 1, 7, 3, 4: count + 1 = 5, highest 7
    orders[2].N_DOK = "12??";  // an unrenumbered copy
    orders[3].N_DOK = "9а";
    storeRecords(orders);
    UpdateRewLogic& f = open(Request::Insert);
    f.reset();
    EXPECT_EQ(rew().N_DOK.utf8(), "8");
    f.copyOrder();
    EXPECT_EQ(rew().N_DOK.utf8(), "8??");
}

// Enter on an unknown BIK leaves no other bank's name or correspondent account beside it.
TEST_F(UpdateRewLogicTest, UnknownBikClearsThatSidesBank) {
    test::storeReferences();
    UpdateRewLogic& f = open(Request::Insert);
    DictionaryReferences refs(thread_.dct);
    rew().MFO_A = test::kPayerBik;
    ASSERT_TRUE(f.completeBank(BankSide::Payer, refs).passed);
    rew().MFO_B = test::kRecipientBik;
    ASSERT_TRUE(f.completeBank(BankSide::Recipient, refs).passed);
    ASSERT_FALSE(rew().BANK_PLA.blank());
    for (const BankSide side : {BankSide::Payer, BankSide::Recipient}) {
        (side == BankSide::Payer ? rew().MFO_A : rew().MFO_B) = 999999567;
        const CheckResult r = f.completeBank(side, refs);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.message, "Ошибочный код БИК ???");
    }
    EXPECT_TRUE(rew().BANK_PLA.blank());
    EXPECT_TRUE(rew().K_SC_A.blank());
    EXPECT_TRUE(rew().N_BANK.blank());
    EXPECT_TRUE(rew().K_SC_B.blank());
}

// The journal lists by 99999 minus the date: a date past 10.10.2074 is refused on "Готово???"
// and on OK, control switched off or not.
TEST_F(UpdateRewLogicTest, DocumentDateTheJournalCannotListIsRefused) {
    test::MemoryReferences refs;
    UpdateRewLogic& f = open(Request::Insert);
    test::completeOrder(rew());
    for (const BYTE kontr : {0, 1}) {
        g().KONTR = kontr;
        rew().D_DOK = DATE(10, 11, 2074);
        EXPECT_EQ(f.confirm(refs).message, rew_messages::dateTooLate);
        EXPECT_FALSE(f.okVisible);
        const CheckResult r = f.okPressed(refs);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.focus, rew_form::D_DOK);
    }
    g().KONTR = 1;
    rew().D_DOK = DATE(10, 10, 2074);  // the last day it lists
    EXPECT_TRUE(f.okPressed(refs).passed);
}

}  // namespace
}  // namespace pordex
