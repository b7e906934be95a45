// The single tax payment from the form's action to the bank's file and back: the standard
// recipient a new working folder gets, the checks, the printed page and the exchange file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "data/dictionary.h"
#include "data/globals.h"
#include "data/standard_recipients.h"
#include "data/window_thread.h"
#include "exchange/bank_exchange_export.h"
#include "exchange/bank_exchange_format.h"
#include "exchange/bank_exchange_orders.h"
#include "orders/dictionary_references.h"
#include "orders/update_rew_logic.h"
#include "platform/runtime/date.h"
#include "print/payment_order_layout.h"
#include "print/pr_plat_record.h"
#include "print/print_snapshot.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace pordex::exchange {
namespace {

constexpr LONG kTreasuryBik = 17003983;

class SingleTaxPaymentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetGlobals();
        test::storeBankReferences();
        McoRecord mco{};
        mco.MFO = kTreasuryBik;
        mco.KS = "40102810445370000059";
        test::storeRecords<McoRecord>({mco});
        BikRecord bik{};
        bik.MFO9 = kTreasuryBik;
        bik.NAME = "ОТДЕЛЕНИЕ ТУЛА БАНКА РОССИИ//УФК по Тульской области, г Тула";
        test::storeRecords<BikRecord>({bik});
        test::storeRecords<Bl2Record>({{3100}});
        files::RecordFile pol(polFile());
        const Result<std::size_t> added = addStandardRecipients(pol);
        ASSERT_TRUE(added) << added.reason().text;
        EXPECT_EQ(added.value(), 1u);
    }
    void TearDown() override { resetGlobals(); }

    test::TempWorkdir work;
};

TEST_F(SingleTaxPaymentTest, TheStandardRecipientIsAddedToAnEmptyListOnly) {
    files::RecordFile pol(polFile());
    const Result<std::size_t> added = addStandardRecipients(pol);
    ASSERT_TRUE(added) << added.reason().text;
    EXPECT_EQ(added.value(), 0u);  // the list holds it already: a user's edits stay
    EXPECT_EQ(pol.count(), 1);
}

TEST_F(SingleTaxPaymentTest, FromTheFormToThePageTheFileAndBack) {
    const LONG day = DATE(12, 10, 2026);
    WindowThread thread;
    UpdateRewLogic form(thread, Request::Insert);
    form.open();
    thread.dct.Access.REW.prime();
    form.reset();
    form.opened();
    RewRecord& rew = thread.dct.REW;
    const RewRecord payer = test::goodOrder(1, day);
    rew.D_DOK = day;
    rew.N_SC_A = payer.N_SC_A;
    rew.MFO_A = payer.MFO_A;
    rew.N_PLA = payer.N_PLA;
    rew.INN_PLA = payer.INN_PLA;
    rew.P102 = "770101001";
    rew.SUMMA = 15000;
    rew.SORT = 5;
    rew.NDS = "-1";
    rew.P106 = "00";  // what the status's defaults left before the action
    rew.P107_1 = "МС";

    DictionaryReferences refs(thread.dct);
    ASSERT_TRUE(form.fillSingleTaxPayment(refs)) << form.MES_REW.utf8();
    EXPECT_EQ(rew.N_POL.utf8(), "Казначейство России (ФНС России)");
    EXPECT_EQ(rew.INN_POL.utf8(), "7727406020");
    EXPECT_EQ(rew.P103.utf8(), "770801001");
    EXPECT_EQ(+rew.MFO_B, kTreasuryBik);
    EXPECT_EQ(rew.N_BANK.utf8(), "ОТДЕЛЕНИЕ ТУЛА БАНКА РОССИИ//УФК по Тульской области, г Тула");
    EXPECT_EQ(rew.K_SC_B.utf8(), "40102810445370000059");
    EXPECT_EQ(rew.N_SC_B.utf8(), "03100643000000018500");
    form.reset();  // the status's defaults leave the single "0"s alone
    EXPECT_EQ(rew.P106.utf8(), "0");
    EXPECT_EQ(rew.P109_1.utf8(), "0");
    EXPECT_TRUE(rew.P109_2.blank());

    const CheckResult checked = form.confirm(refs);
    ASSERT_TRUE(checked.passed) << checked.message;
    ASSERT_TRUE(form.okPressed(refs).passed);
    form.complete();
    ASSERT_TRUE(thread.dct.Access.REW.insert());

    print::takePrintSnapshot(rew, globals());
    print::PrPlatFields fields;
    print::prPlatRecordStep(fields, globals());
    const report::PageValues page = print::prPlatPage(fields, globals());
    EXPECT_EQ(page[print::PF_G101], "01");
    EXPECT_EQ(page[print::PF_G104], "18201061201010000510");
    EXPECT_EQ(page[print::PF_G105].substr(0, 1), "0");
    for (const int cell :
         {print::PF_G106, print::PF_G107_D, print::PF_G108, print::PF_G109_D, print::PF_UIN}) {
        std::string value = page[cell];
        while (!value.empty() && value.back() == ' ') value.pop_back();
        EXPECT_EQ(value, "0") << cell;
    }
    form.close();

    const auto target = work.path() / "1c_to_kl.txt";
    Dictionary dct;
    const ExportResult exported = exportJournal(dct, {day, day, {}, target, day, 3600});
    ASSERT_EQ(exported.status, ExportResult::Status::Written) << exported.summary();
    ASSERT_EQ(exported.written, 1);
    std::ifstream in(target, std::ios::binary);
    const std::string file = cp1251ToUtf8(
        std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    for (const char* line :
         {"ПолучательСчет=03100643000000018500", "ПолучательКорсчет=40102810445370000059",
          "ПолучательБИК=017003983", "ПолучательИНН=7727406020", "ПолучательКПП=770801001",
          "Получатель1=Казначейство России (ФНС России)", "СтатусСоставителя=01",
          "ПоказательКБК=18201061201010000510", "ОКАТО=0", "ПоказательОснования=0",
          "ПоказательПериода=0", "ПоказательНомера=0", "ПоказательДаты=0", "ПоказательТипа=",
          "Код=0", "КодНазПлатежа=", "НазначениеПлатежа=Единый налоговый платеж"})
        EXPECT_NE(file.find(std::string(line) + "\r\n"), std::string::npos) << line;

    const ReadResult back = readExchangeFile(target);
    ASSERT_TRUE(back.ok) << back.message;
    ASSERT_EQ(back.orders.size(), 1u);
    const RewRecord& read = back.orders[0];
    EXPECT_EQ(read.UIN.utf8(), "0");
    EXPECT_EQ(read.P106.utf8(), "0");
    EXPECT_EQ(read.P108.utf8(), "0");
    EXPECT_EQ(read.P104.utf8(), "18201061201010000510");
    EXPECT_EQ(read.N_SC_B.utf8(), "03100643000000018500");
    EXPECT_EQ(read.NAME.utf8(), "Единый налоговый платеж");
}

TEST_F(SingleTaxPaymentTest, BeforeTheSingleTaxPaymentTheActionFillsNothing) {
    WindowThread thread;
    UpdateRewLogic form(thread, Request::Insert);
    form.open();
    thread.dct.Access.REW.prime();
    thread.dct.REW.D_DOK = DATE(12, 31, 2022);
    DictionaryReferences refs(thread.dct);
    EXPECT_FALSE(form.fillSingleTaxPayment(refs));
    EXPECT_EQ(form.MES_REW.utf8(), "ЕНП уплачивается с 01.01.2023");
    EXPECT_TRUE(thread.dct.REW.N_SC_B.blank());
    form.close();
}

}  // namespace
}  // namespace pordex::exchange
