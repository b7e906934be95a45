#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "orders/bank_details.h"
#include "orders/check_order.h"
#include "orders/memory_references.h"
#include "orders/update_rew_controls.h"
#include "platform/runtime/date.h"

namespace pordex {
namespace {

using test::MemoryReferences;

constexpr LONG kPayerBik = 41234567;       // credit institution, bank part "567"
constexpr LONG kRecipientBik = 44525225;   // credit institution, bank part "225"
constexpr LONG kRkcBik = 41234001;         // settlement centre (no correspondent account), "034"
constexpr LONG kClosedCorrBik = 45678567;  // its correspondent account is closed
constexpr LONG kLongCorrBik = 46000567;    // its directory account is longer than the field
constexpr LONG kNoNameBik = 47000567;      // in MCO, missing from BIK
constexpr LONG kUnknownBik = 999999567;    // in no file; same bank part as the payer's bank

constexpr const char* kPayerAccount = "40702810900000000012";
constexpr const char* kRecipientAccount = "40702810700000000077";

bool sameBytes(const RewRecord& a, const RewRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class CheckOrderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetGlobals();
        KNN1 = 0;
        refs.addMco(kPayerBik, "30101810400000000567");
        refs.addBik(kPayerBik, "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
        refs.addMco(kRecipientBik, "30101810400000000225");
        refs.addBik(kRecipientBik, "ПАО СБЕРБАНК г.Москва");
        refs.addMco(kRkcBik, "");
        refs.addBik(kRkcBik, "ОТДЕЛЕНИЕ 1 г.Москва");
        refs.addMco(kClosedCorrBik, "30101810000000000999");
        refs.addBik(kClosedCorrBik, "БАНК С ЗАКРЫТЫМ КОРСЧЕТОМ");
        refs.addKsz(kClosedCorrBik, "30101810000000000999", "30101810100000000111");
        refs.addMco(kLongCorrBik, "30101810400000000567 0001");
        refs.addBik(kLongCorrBik, "БАНК С ДЛИННЫМ КОРСЧЕТОМ");
        refs.addMco(kNoNameBik, "30101810500000000567");
        for (LONG bs2 : {40702, 40101, 40807, 40817}) refs.addBl2(bs2);
        refs.addKsz(kRecipientBik, "40702810400000000001", "40702810400000000002");

        rew.MFO_A = kPayerBik;
        rew.N_SC_A = kPayerAccount;
        rew.N_PLA = "ООО Плательщик";
        rew.MFO_B = kRecipientBik;
        rew.N_SC_B = kRecipientAccount;
        rew.INN_POL = "7727406020";
        rew.N_POL = "ООО Получатель";
        rew.SORT = 5;
        rew.NDS = "18";
        rew.SUMMA = 11800.00;
        rew.NAME = "Оплата по счету 17";
        rew.D_DOK = 80000;
    }

    CheckResult run(CheckMode mode = CheckMode::Save) {
        return CheckOrder(rew, refs, mode, flags, &KNN1);
    }

    MemoryReferences refs;
    LONG KNN1 = 0;    // the VO code chosen on the form's thread
    FormFlags flags;  // the form's flags on that thread
    RewRecord rew{};
};

TEST_F(CheckOrderTest, ACorrectOrderPassesAndIsCompleted) {
    rew.K_SC_B = "30101810000000000000";  // typed, and replaced by the directory's
    rew.N_BANK = "Мой банк";              // typed, and kept
    flags.ER = 1;

    const CheckResult r = run();
    EXPECT_TRUE(r.passed);
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(r.signal.empty());
    EXPECT_EQ(r.focus, "");
    EXPECT_FALSE(r.showOk);
    EXPECT_EQ(flags.ER, 0);

    EXPECT_EQ(rew.BANK_PLA.utf8(), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
    EXPECT_EQ(rew.K_SC_A.utf8(), "30101810400000000567");
    EXPECT_EQ(rew.N_BANK.utf8(), "Мой банк");
    EXPECT_EQ(rew.K_SC_B.utf8(), "30101810400000000225");
    EXPECT_EQ(rew.N_SC_B.utf8(), kRecipientAccount);
    EXPECT_EQ(rew.NAME.utf8(), "Оплата по счету 17 в т.ч. НДС 18%=1800.00");
}

TEST_F(CheckOrderTest, ConfirmModeOffersOkAfterAPass) {
    const CheckResult r = run(CheckMode::Confirm);
    EXPECT_TRUE(r.passed);
    EXPECT_TRUE(r.showOk);
    EXPECT_EQ(r.message, "Нажмите ОК для записи в базу");

    rew.SORT = 9;
    const CheckResult failed = run(CheckMode::Confirm);
    EXPECT_FALSE(failed.passed);
    EXPECT_FALSE(failed.showOk);
    EXPECT_EQ(failed.message, "Ошибка в приоритете???");
}

struct FailCase {
    const char* name;
    std::function<void(RewRecord&)> edit;
    const char* message;
    std::vector<Beep> signal;
    std::string_view focus;
    LONG voCode = 0;  // a VO code chosen on the form's thread
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckOrderFailures : public CheckOrderTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(CheckOrderFailures, MessageSignalAndFocus) {
    const FailCase& c = GetParam();
    c.edit(rew);
    KNN1 = c.voCode;
    for (CheckMode mode : {CheckMode::Save, CheckMode::Confirm}) {
        RewRecord before = rew;
        const CheckResult r = run(mode);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.signal, c.signal);
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_FALSE(r.showOk);
        EXPECT_EQ(flags.ER, 1);
        if (mode == CheckMode::Confirm) {
            EXPECT_TRUE(sameBytes(before, rew)) << "second run changed";
        }
    }
}

constexpr const char* kBadRate = "Ставка НДС: число от 0 или -1";
constexpr const char* kNoAmount = "Не заполнено: сумма (больше 0)";

void setText(Str<20>& f, const char* utf8) {
    f = utf8;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CheckOrderFailures,
    ::testing::Values(
        FailCase{"PayerKeyRightOnlyAtRkc",
                 [](RewRecord& r) { setText(r.N_SC_A, "40101810800000010001"); },
                 "Некорр.счет плательщ.(по ключу)", beeps::lowBeep, rew_form::N_SC_A},
        FailCase{"PayerAccountNotANumber",
                 [](RewRecord& r) { setText(r.N_SC_A, "4070281090000000001Б"); },
                 "Некорр.счет плательщ.(по ключу)", beeps::lowBeep, rew_form::N_SC_A},
        FailCase{"PayerBikUnknown", [](RewRecord& r) { r.MFO_A = kUnknownBik; },
                 "Ошибочный код БИК ???", beeps::threeTone, rew_form::MFO_A},
        FailCase{"PayerCorrClosed", [](RewRecord& r) { r.MFO_A = kClosedCorrBik; },
                 "Этот корсчет банка закрыт??? Новый: 30101810100000000111", beeps::threeTone,
                 rew_form::K_SC_A},
        FailCase{"PayerCorrLongerThanField", [](RewRecord& r) { r.MFO_A = kLongCorrBik; },
                 "Такого корсчета нет в базе???", beeps::threeTone, rew_form::MFO_A},
        FailCase{"RecipientBikUnknown", [](RewRecord& r) { r.MFO_B = 999999225; },
                 "Ошибочный код БИК ???", beeps::threeTone, rew_form::MFO_B},
        FailCase{"RecipientBikZero", [](RewRecord& r) { r.MFO_B = 0; }, "Ошибочный код БИК ???",
                 beeps::threeTone, rew_form::MFO_B},
        FailCase{"RecipientCorrClosed", [](RewRecord& r) { r.MFO_B = kClosedCorrBik; },
                 "Этот корсчет банка закрыт??? Новый: 30101810100000000111", beeps::threeTone,
                 rew_form::K_SC_B},
        FailCase{"RecipientCorrLongerThanField", [](RewRecord& r) { r.MFO_B = kLongCorrBik; },
                 "Такого корсчета нет в базе???", beeps::threeTone, rew_form::MFO_B},
        FailCase{"BalanceAccountNotPermitted",
                 [](RewRecord& r) { setText(r.N_SC_B, "30232810400000000077"); },
                 "Недопустимый бал.сч. 2 пор.", beeps::lowBeep, rew_form::N_SC_B},
        FailCase{"BalanceAccountNotANumber",
                 [](RewRecord& r) { setText(r.N_SC_B, "4O702810700000000077"); },
                 "Недопустимый бал.сч. 2 пор.", beeps::lowBeep, rew_form::N_SC_B},
        FailCase{"RecipientAccountClosed",
                 [](RewRecord& r) { setText(r.N_SC_B, "40702810400000000001"); },
                 "Этот л.с. в этом банке закрыт?", beeps::threeTone, rew_form::N_SC_B},
        FailCase{"RecipientKeyWrong",
                 [](RewRecord& r) { setText(r.N_SC_B, "40702810800000000077"); },
                 "Некорр.счет п/плат.(по ключу)", beeps::lowBeep, rew_form::N_SC_B},
        FailCase{"RecipientKeyRightOnlyAtRkc",
                 [](RewRecord& r) { setText(r.N_SC_B, "40101810800000010001"); },
                 "Некорр.счет п/плат.(по ключу)", beeps::lowBeep, rew_form::N_SC_B},
        FailCase{"PriorityBeyondSix", [](RewRecord& r) { r.SORT = 7; }, "Ошибка в приоритете???",
                 beeps::shortThreeTone, rew_form::SORT},
        FailCase{"PriorityLargest", [](RewRecord& r) { r.SORT = 255; }, "Ошибка в приоритете???",
                 beeps::shortThreeTone, rew_form::SORT},
        FailCase{"VatRateLetters", [](RewRecord& r) { r.NDS = "аб"; }, kBadRate,
                 beeps::shortThreeTone, rew_form::NDS},
        FailCase{"VatRateMinusAlone", [](RewRecord& r) { r.NDS = "- "; }, kBadRate,
                 beeps::shortThreeTone, rew_form::NDS},
        FailCase{"VatRateMinusAfter", [](RewRecord& r) { r.NDS = "1-"; }, kBadRate,
                 beeps::shortThreeTone, rew_form::NDS},
        FailCase{"VatRateNegative", [](RewRecord& r) { r.NDS = "-5"; }, kBadRate,
                 beeps::shortThreeTone, rew_form::NDS},
        FailCase{"NoRecipientAccount", [](RewRecord& r) { r.N_SC_B.clear(); },
                 "Не заполнено: счет получателя",
                 beeps::highBeep, rew_form::N_SC_B},
        FailCase{"NoPriority", [](RewRecord& r) { r.SORT = 0; },
                 "Не заполнено: очередность платежа", beeps::highBeep,
                 rew_form::SORT},
        FailCase{"NoAmount", [](RewRecord& r) { r.SUMMA = 0; }, kNoAmount, beeps::highBeep,
                 rew_form::SUMMA},
        // An amount has no sign: a negative one is as missing as 0.
        FailCase{"NegativeAmount", [](RewRecord& r) { r.SUMMA = -100; }, kNoAmount,
                 beeps::highBeep, rew_form::SUMMA},
        FailCase{"LeastNegativeAmount",
                 [](RewRecord& r) { r.SUMMA = -std::numeric_limits<double>::denorm_min(); },
                 kNoAmount, beeps::highBeep, rew_form::SUMMA},
        FailCase{"AmountNotFinite",
                 [](RewRecord& r) { r.SUMMA = std::numeric_limits<double>::quiet_NaN(); }, kNoAmount,
                 beeps::highBeep, rew_form::SUMMA},
        FailCase{"NoPurpose", [](RewRecord& r) { r.NAME.clear(); },
                 "Не заполнено: назначение платежа", beeps::highBeep, rew_form::NAME},
        FailCase{"NoDate", [](RewRecord& r) { r.D_DOK = 0; }, "Не заполнено: дата документа",
                 beeps::highBeep, rew_form::D_DOK},
        // 200 characters and the 23 of the VAT phrase: 13 too many.
        FailCase{"PurposeAndVatPhraseTooLong",
                 [](RewRecord& r) { r.NAME = std::string(200, 'A'); },
                 "Сократите назначение платежа на 13 симв.", beeps::lowBeep, rew_form::NAME},
        // The VO prefix counts too.
        FailCase{"PurposeAndVoPrefixTooLong",
                 [](RewRecord& r) {
                     r.NDS = "-1";
                     r.NAME = std::string(205, 'A');
                 },
                 "Сократите назначение платежа на 5 симв.", beeps::lowBeep, rew_form::NAME, 20100},
        FailCase{"NonResidentPayer",
                 [](RewRecord& r) { setText(r.N_SC_A, "40807810300000000012"); },
                 "Нет VO.Платеж с участием нерезидента!", std::vector<Beep>{}, rew_form::NAME},
        FailCase{"NonResidentRecipient",
                 [](RewRecord& r) { setText(r.N_SC_B, "40807810100000000077"); },
                 "Нет VO.Платеж с участием нерезидента!", std::vector<Beep>{}, rew_form::NAME},
        FailCase{"KbkPenaltyWithTaxDigit",
                 [](RewRecord& r) {
                     r.D_DOK = DATE(3, 27, 2016);  // the last day field 110 was filled
                     r.P110 = "ПЕ";
                     r.P104 = "18210102010011000110";
                 },
                 "Нет соответствия 14-го разряда КБК", std::vector<Beep>{}, rew_form::P104}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckOrderTest, RequiredFieldsAreTestedInTheirOrder) {
    rew.N_SC_B.clear();
    rew.INN_POL.clear();
    rew.N_POL.clear();
    rew.SORT = 0;
    rew.NDS.clear();
    rew.SUMMA = 0;
    rew.NAME.clear();
    rew.D_DOK = 0;
    // Each failure names its field on the message line: the focus alone is easily missed.
    const struct {
        std::string_view focus;
        const char* message;
        std::function<void()> fill;
    } order[] = {
        {rew_form::N_SC_B, "Не заполнено: счет получателя",
         [&] { rew.N_SC_B = kRecipientAccount; }},
        {rew_form::INN_POL, "Не заполнено: ИНН получателя", [&] { rew.INN_POL = "7727406020"; }},
        {rew_form::N_POL, "Не заполнено: получатель", [&] { rew.N_POL = "ООО Получатель"; }},
        {rew_form::SORT, "Не заполнено: очередность платежа", [&] { rew.SORT = 1; }},
        {rew_form::NDS, "Не заполнено: ставка НДС", [&] { rew.NDS = "-1"; }},
        {rew_form::SUMMA, kNoAmount, [&] { rew.SUMMA = 5.00; }},
        {rew_form::NAME, "Не заполнено: назначение платежа", [&] { rew.NAME = "Возврат"; }},
        {rew_form::D_DOK, "Не заполнено: дата документа", [&] { rew.D_DOK = 80000; }},
    };
    for (const auto& [focus, message, fill] : order) {
        const CheckResult r = run();
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.focus, focus);
        EXPECT_EQ(r.message, message);
        EXPECT_EQ(r.signal, beeps::highBeep);
        EXPECT_EQ(rew.NAME.utf8().find("НДС"), std::string::npos)
            << "no purpose edits before the required fields pass";
        fill();
    }
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(rew.NAME.utf8(), "Возврат");
}

TEST_F(CheckOrderTest, BankCompletion) {
    // An empty name is filled in; the typed correspondent account is replaced.
    rew.K_SC_A = "30101810400000000999";
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(rew.BANK_PLA.utf8(), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
    EXPECT_EQ(rew.K_SC_A.utf8(), "30101810400000000567");

    // A BIK in MCO but missing from BIK is no failure: the name shows question marks.
    rew.MFO_A = kNoNameBik;
    rew.BANK_PLA = "Банк, набранный вручную";
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(rew.BANK_PLA.utf8(), "???????????????");
    EXPECT_EQ(rew.K_SC_A.utf8(), "30101810500000000567");

    // Once the BIK is right, the question marks give way to the bank's name.
    rew.MFO_A = kPayerBik;
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(rew.BANK_PLA.utf8(), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
}

TEST_F(CheckOrderTest, SettlementCentreRecipient) {
    rew.MFO_B = kRkcBik;
    rew.N_SC_B = "40101810800000010001";
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(rew.K_SC_B.utf8(), "") << "the directory's empty account replaces the typed one";
    EXPECT_EQ(rew.N_BANK.utf8(), "ОТДЕЛЕНИЕ 1 г.Москва");

    rew.N_SC_B = kRecipientAccount;  // right for a credit institution with the same BIK only
    rew.MFO_B = kRkcBik;
    EXPECT_EQ(run().message, "Некорр.счет п/плат.(по ключу)");
}

TEST_F(CheckOrderTest, ClosedCorrespondentAccountRules) {
    // Closed, but for another bank: passes.
    refs.addKsz(1111, "30101810400000000567", "30101810400000000999");
    // Listed with itself as the replacement: not closed.
    refs.addKsz(kRecipientBik, "30101810400000000225", "30101810400000000225");
    EXPECT_TRUE(run().passed);
}

TEST_F(CheckOrderTest, RecipientAccountIsRewrittenRightAligned) {
    const struct {
        const char* typed;
        const char* stored;
        bool passes;
    } cases[] = {
        {kRecipientAccount, kRecipientAccount, true},
        {"407028107", "           407028107", false},
        {"  407028107  ", "           407028107", false},
        {"0407028107", "           407028107", false},
        // Kept as typed: not a number, refused by the key test.
        {"40702810700000 00077", "40702810700000 00077", false},
    };
    refs.addBl2(4070);  // so that the account with a leading zero reaches the rewrite
    for (const auto& c : cases) {
        rew.N_SC_B = c.typed;
        const CheckResult r = run();
        EXPECT_EQ(rew.N_SC_B.utf8(), c.stored) << c.typed;
        EXPECT_EQ(r.passed, c.passes) << c.typed;
        if (!c.passes) {
            EXPECT_EQ(r.focus, rew_form::N_SC_B);
        }
    }
}

// The single tax account: a treasury body (known by its single treasury account 40102... in the
// directory), that account and the recipient's treasury account 03... that carries no key.
constexpr LONG kTreasuryBik = 17003983;
constexpr const char* kTreasuryCorr = "40102810445370000059";
constexpr const char* kTaxAccount = "03100643000000018500";

TEST_F(CheckOrderTest, TaxPaymentToATreasuryAccountPassesAndIsKeptAsTyped) {
    refs.addMco(kTreasuryBik, kTreasuryCorr);
    refs.addBik(kTreasuryBik, "ОТДЕЛЕНИЕ ТУЛА БАНКА РОССИИ//УФК по Тульской области г Тула");
    refs.addBl2(3100);
    rew.MFO_B = kTreasuryBik;
    rew.N_SC_B = kTaxAccount;

    const CheckResult confirm = run(CheckMode::Confirm);
    EXPECT_TRUE(confirm.passed) << confirm.message;
    EXPECT_TRUE(confirm.showOk);
    EXPECT_EQ(rew.N_SC_B.utf8(), kTaxAccount);
    EXPECT_EQ(rew.K_SC_B.utf8(), kTreasuryCorr);
    const RewRecord confirmed = rew;
    EXPECT_TRUE(run(CheckMode::Save).passed);
    EXPECT_TRUE(sameBytes(rew, confirmed)) << "OK saves what \"Готово???\" showed";

    // A treasury account paid from: no key test on the payer's side either.
    rew.MFO_A = kTreasuryBik;
    rew.N_SC_A = "03212643000000012300";
    EXPECT_TRUE(run().passed);
}

TEST_F(CheckOrderTest, TreasuryKeyRules) {
    refs.addMco(kTreasuryBik, kTreasuryCorr);
    refs.addMco(18000000, "40102810145370000008");  // a treasury account whose key is wrong
    refs.addMco(4525988, "40102810545370000003");   // Moscow's: its BIK begins with 00
    refs.addMco(17000001, "30101810400000000225");  // a BIK of 01 that is no treasury body
    refs.addMco(17000002, "");                      // a treasury body without a 40102 account
    refs.addBl2(3100);
    const struct {
        const char* name;
        LONG bik;
        const char* account;
        const char* message;
        std::string_view focus;
    } cases[] = {
        // Only a treasury body's 03... accounts go without a key.
        {"KeylessAtTreasury", kTreasuryBik, "03100643000000018500", "", ""},
        {"KeylessAtBank", kRecipientBik, "03100643000000018500", "Некорр.счет п/плат.(по ключу)",
         rew_form::N_SC_B},
        {"OrdinaryAccountAtTreasuryKeepsItsKey", kTreasuryBik, "40702810700000000077",
         "Некорр.счет п/плат.(по ключу)", rew_form::N_SC_B},
        {"TreasuryCorrKeyWrong", 18000000, "03100643000000018500",
         "Некорр.корсчет банка (по ключу)", rew_form::K_SC_B},
        {"KeylessAtTreasuryOfAnyBik", 4525988, "03100643000000017300", "", ""},
        {"BikOf01IsNoTreasury", 17000001, "03100643000000018500", "Некорр.счет п/плат.(по ключу)",
         rew_form::N_SC_B},
        {"NoTreasuryAccountNoTreasuryBody", 17000002, "03100643000000018500",
         "Некорр.счет п/плат.(по ключу)", rew_form::N_SC_B},
    };
    for (const auto& c : cases) {
        rew.MFO_B = c.bik;
        rew.N_SC_B = c.account;
        const CheckResult r = run();
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(r.focus, c.focus) << c.name;
        EXPECT_EQ(rew.N_SC_B.utf8(), c.account) << c.name << ": twenty digits stay as typed";
    }
}

TEST_F(CheckOrderTest, ClosedCorrespondentAccountNamesItsReplacement) {
    constexpr LONG kClosedBik = 45678001;
    const struct {
        LONG newBik;
        const char* newAccount;
        const char* message;
    } cases[] = {
        {44525225, "30101810400000000225",
         "Этот корсчет банка закрыт??? Новый: 044525225 30101810400000000225"},
        {44525225, "", "Этот корсчет банка закрыт??? Новый: 044525225"},
        {0, "", "Этот корсчет банка закрыт???"},
    };
    for (const auto& c : cases) {
        MemoryReferences own = refs;
        own.addMco(kClosedBik, "30101810100000000001");
        own.addKsz(kClosedBik, "30101810100000000001", c.newAccount, c.newBik);
        rew.MFO_B = kClosedBik;
        const RewRecord before = rew;
        const CheckResult r = CheckOrder(rew, own, CheckMode::Confirm);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.focus, rew_form::K_SC_B);
        EXPECT_EQ(+rew.MFO_B, +before.MFO_B) << "the user decides on the replacement";
        EXPECT_EQ(rew.K_SC_B.utf8(), "30101810100000000001");
        rew = before;
    }
}

TEST_F(CheckOrderTest, CompletionsStayAfterALaterFailure) {
    rew.INN_POL.clear();  // fails at the required fields
    EXPECT_FALSE(run().passed);
    EXPECT_EQ(rew.BANK_PLA.utf8(), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
    EXPECT_EQ(rew.K_SC_A.utf8(), "30101810400000000567");
    EXPECT_EQ(rew.N_BANK.utf8(), "ПАО СБЕРБАНК г.Москва");
    EXPECT_EQ(rew.K_SC_B.utf8(), "30101810400000000225");
    EXPECT_EQ(rew.NAME.utf8(), "Оплата по счету 17") << "the purpose is edited after that step";

    // The recipient's bank fails: the payer's side is already complete.
    rew = RewRecord{};
    SetUp();
    rew.MFO_B = 999999225;
    EXPECT_FALSE(run().passed);
    EXPECT_EQ(rew.BANK_PLA.utf8(), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
    EXPECT_EQ(rew.N_BANK.utf8(), "");

    // The KBK fails last: VAT phrase and VO prefix are in the purpose.
    rew = RewRecord{};
    SetUp();
    rew.D_DOK = DATE(3, 27, 2016);  // the last day the KBK was tested against field 110
    rew.P110 = "СА";
    rew.P104 = "18211603010011000140";
    KNN1 = 20100;
    EXPECT_EQ(run().focus, rew_form::P104);
    EXPECT_EQ(rew.NAME.utf8(), "{VO20100} Оплата по счету 17 в т.ч. НДС 18%=1800.00");
    EXPECT_EQ(KNN1, 0);
}

TEST_F(CheckOrderTest, VatRateMinusOne) {
    rew.NDS = "-1";
    rew.NAME = std::string(180, 'A') + " в т.ч. НДС 18%=1800.00";
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(rew.NAME.utf8(), std::string(180, 'A'));
}

TEST_F(CheckOrderTest, APurposeTooLongForItsPhraseStaysWhole) {
    // 198 characters, the VAT phrase 23 and the VO prefix 10: 21 too many.
    const std::string typed = std::string(150, 'A') + " " + std::string(47, 'B');
    rew.NAME = typed;
    KNN1 = 20100;
    const CheckResult r = run();
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.message, "Сократите назначение платежа на 21 симв.");
    EXPECT_EQ(rew.NAME.utf8(), typed);
    EXPECT_EQ(KNN1, 20100) << "the code waits for the next run";

    rew.NAME = std::string(150, 'A') + " " + std::string(26, 'B');
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(rew.NAME.utf8(), "{VO20100} " + std::string(150, 'A') + " " + std::string(26, 'B') +
                                   " в т.ч. НДС 18%=1800.00");
    EXPECT_EQ(rew.NAME.length(), 210u);
}

TEST_F(CheckOrderTest, VoCodeIsTakenOnce) {
    rew.N_SC_A = "40807810300000000012";  // a non-resident needs the VO code
    rew.NAME = "{VO10100} Оплата";
    KNN1 = 20100;
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(rew.NAME.utf8(), "{VO20100} Оплата в т.ч. НДС 18%=1800.00");
    EXPECT_EQ(KNN1, 0);
    EXPECT_TRUE(run().passed);
    EXPECT_EQ(rew.NAME.utf8(), "{VO20100} Оплата в т.ч. НДС 18%=1800.00");
}

TEST_F(CheckOrderTest, KbkDigit14) {
    const struct {
        const char* p110;
        char digit;
        bool passes;
    } cases[] = {
        {"НС", '1', true}, {"АВ", '1', true},  {"ПЛ", '1', true},  {"ВЗ", '1', true},
        {"ГП", '1', true}, {"НС", '2', false}, {"ГП", '3', false}, {"СА", '3', true},
        {"АШ", '3', true}, {"ИШ", '3', true},  {"ИШ", '1', false}, {"ПЕ", '2', true},
        {"ПЦ", '2', true}, {"ПЕ", '1', false}, {"ПЦ", ' ', false}, {"00", '9', true},
        {"", '9', true},   {"ТП", '9', true},  {"нс", '9', true},
    };
    rew.D_DOK = DATE(6, 1, 2015);  // field 110 and its test went on 28.03.2016
    for (const auto& c : cases) {
        rew.P110 = c.p110;
        rew.P104 = "18210102010011000110";
        rew.P104[13] = c.digit;
        const CheckResult r = run();
        EXPECT_EQ(r.passed, c.passes) << c.p110 << " " << c.digit;
        if (!c.passes) {
            EXPECT_EQ(r.message, "Нет соответствия 14-го разряда КБК");
        }
    }
}

TEST_F(CheckOrderTest, NothingRunsWhileDeletingOrWithControlOff) {
    rew.NAME = "Оплата";
    rew.SORT = 9;
    KNN1 = 20100;
    flags.ER = 1;
    const RewRecord before = rew;
    // 0: deleting; 1: control switched off; 2: control switched off while deleting.
    for (int which : {0, 1, 2}) {
        flags.PRI_DEL = which != 1;
        flags.KONTR = which != 0;
        for (CheckMode mode : {CheckMode::Save, CheckMode::Confirm}) {
            const CheckResult r = run(mode);
            EXPECT_TRUE(r.passed);
            EXPECT_FALSE(r.ran);
            EXPECT_TRUE(r.signal.empty());
            EXPECT_TRUE(sameBytes(before, rew));
            EXPECT_EQ(flags.ER, 1);
            EXPECT_EQ(KNN1, 20100);
            EXPECT_EQ(r.showOk, mode == CheckMode::Confirm);
            const bool prompt = mode == CheckMode::Confirm && which != 0;
            EXPECT_EQ(r.message, prompt ? "Нажмите ОК для записи в базу" : "");
        }
    }
    EXPECT_EQ(refs.fetches, 0);
}

TEST_F(CheckOrderTest, ASecondRunLeavesTheBufferAsTheFirstLeftIt) {
    const std::vector<std::function<void(RewRecord&)>> orders = {
        [](RewRecord&) {},
        [](RewRecord& r) { r.NAME = "в т.ч. НДС 18% за услуги связи"; },
        [](RewRecord& r) { r.NAME = std::string(189, 'A'); },
        [](RewRecord& r) { r.NDS = "0"; },
        [](RewRecord& r) { r.N_SC_B = "407028107"; },
        [](RewRecord& r) { r.MFO_A = kNoNameBik; },
        [](RewRecord& r) { r.P110 = "ПЕ"; },
        [this](RewRecord& r) {
            r.NAME = "{VO1010}" + std::string(205, 'B');
            KNN1 = 1010;
        },
        [this](RewRecord& r) {
            r.NAME = "в т.ч. НДС " + std::string(195, 'C');
            KNN1 = 99090;
            r.SUMMA = 999999999999.99;
        },
    };
    for (std::size_t i = 0; i < orders.size(); ++i) {
        SetUp();
        orders[i](rew);
        const CheckResult first = run();
        const RewRecord once = rew;
        const CheckResult second = run();
        EXPECT_TRUE(sameBytes(once, rew)) << "order " << i << ": " << rew.NAME.utf8();
        EXPECT_EQ(first.passed, second.passed) << "order " << i;
        EXPECT_EQ(first.focus, second.focus) << "order " << i;
    }
}

// The checks a bank makes beyond the chain: each failure its own message on the message line,
// the low beep and the focus on the field; the order is left as the chain left it.
TEST_F(CheckOrderTest, BankClientChecks) {
    const struct {
        const char* name;
        std::function<void(RewRecord&)> edit;
        const char* message;  // empty: passes
        std::string_view focus;
    } cases[] = {
        {"PayerInnBlank", [](RewRecord& r) { r.INN_PLA.clear(); }, "", ""},
        {"PayerInnOrganisation", [](RewRecord& r) { r.INN_PLA = "7707083893"; }, "", ""},
        {"PayerInnEntrepreneur",
         [](RewRecord& r) {
             r.INN_PLA = "500100732259";
             r.P102.clear();
         },
         "", ""},
        {"PayerInnText", [](RewRecord& r) { r.INN_PLA = "ИНН"; },
         "ИНН плательщика: 10/12 цифр, не с 00", rew_form::INN_PLA},
        {"PayerInnZero", [](RewRecord& r) { r.INN_PLA = "0"; },
         "ИНН плательщика: 10/12 цифр, не с 00", rew_form::INN_PLA},
        {"PayerInnRegion00", [](RewRecord& r) { r.INN_PLA = "0012345673"; },
         "ИНН плательщика: 10/12 цифр, не с 00", rew_form::INN_PLA},
        {"PayerInnCheckDigit", [](RewRecord& r) { r.INN_PLA = "5001007328"; },
         "ИНН плательщика: ошибка контр. цифры", rew_form::INN_PLA},
        {"PayerKppEightDigits", [](RewRecord& r) { r.P102 = "77360100"; },
         "КПП плательщика (102): 0 или 9 знаков", rew_form::P102},
        {"PayerKppOfAnEntrepreneur",
         [](RewRecord& r) {
             r.INN_PLA = "500100732259";
             r.P102 = "500101001";
         },
         "КПП плательщика (102) у ИП: 0", rew_form::P102},
        {"PayerKppZeroOfAnEntrepreneur",
         [](RewRecord& r) {
             r.INN_PLA = "500100732259";
             r.P102 = "0";
         },
         "", ""},
        {"RecipientInnZero", [](RewRecord& r) { r.INN_POL = "0"; }, "", ""},
        {"RecipientKio", [](RewRecord& r) { r.INN_POL = "10245"; }, "", ""},
        {"RecipientInnEntrepreneur",
         [](RewRecord& r) {
             r.INN_POL = "500100732259";
             r.P103.clear();
         },
         "", ""},
        {"RecipientInnText", [](RewRecord& r) { r.INN_POL = "ИНН"; },
         "ИНН получателя: 10/12 цифр, 0 или КИО", rew_form::INN_POL},
        {"RecipientInnCheckDigit", [](RewRecord& r) { r.INN_POL = "5001007328"; },
         "ИНН получателя: ошибка контр. цифры", rew_form::INN_POL},
        {"RecipientInnTwelveCheckDigit", [](RewRecord& r) { r.INN_POL = "500100732258"; },
         "ИНН получателя: ошибка контр. цифры", rew_form::INN_POL},
        {"RecipientKppLowerCase", [](RewRecord& r) { r.P103 = "7736ab001"; },
         "КПП получателя (103): 0 или 9 знаков", rew_form::P103},
        {"RecipientKppLatinLetters", [](RewRecord& r) { r.P103 = "7736AB001"; }, "", ""},
        {"RecipientKppOfAnEntrepreneur",
         [](RewRecord& r) {
             r.INN_POL = "500100732259";
             r.P103 = "500101001";
         },
         "КПП получателя (103) у ИП: 0", rew_form::P103},
        {"Kbk", [](RewRecord& r) { r.P104 = "18210102010011000110"; }, "", ""},
        {"KbkNineteenDigits", [](RewRecord& r) { r.P104 = "1821010201001100011"; },
         "КБК (104): 20 цифр, не все нули", rew_form::P104},
        {"KbkZeros", [](RewRecord& r) { r.P104 = "00000000000000000000"; },
         "КБК (104): 20 цифр, не все нули", rew_form::P104},
        {"OktmoZero", [](RewRecord& r) { r.P105 = "0"; }, "", ""},
        {"OktmoEleven", [](RewRecord& r) { r.P105 = "45382000001"; }, "", ""},
        {"OktmoNine", [](RewRecord& r) { r.P105 = "453820001"; },
         "ОКТМО (105): 0 или 8/11 цифр, не нули", rew_form::P105},
        {"OktmoZeros", [](RewRecord& r) { r.P105 = "00000000"; },
         "ОКТМО (105): 0 или 8/11 цифр, не нули", rew_form::P105},
    };
    // The order as the chain leaves it when every detail is right.
    rew.INN_PLA = "7707083893";
    rew.P102 = "773601001";
    rew.P103 = "773601001";
    const RewRecord start = rew;
    RewRecord completed = start;
    ASSERT_TRUE(CheckOrder(completed, refs, CheckMode::Save).passed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rew = start;
        c.edit(rew);
        RewRecord expected = completed;
        c.edit(expected);
        for (CheckMode mode : {CheckMode::Confirm, CheckMode::Save}) {
            const CheckResult r = run(mode);
            EXPECT_EQ(r.message, *c.message                   ? c.message
                                 : mode == CheckMode::Confirm ? "Нажмите ОК для записи в базу"
                                                              : "");
            EXPECT_EQ(r.passed, !*c.message);
            EXPECT_EQ(r.focus, c.focus);
            EXPECT_EQ(r.signal, *c.message ? beeps::lowBeep : std::vector<Beep>{});
            EXPECT_EQ(flags.ER, *c.message ? 1 : 0);
            EXPECT_TRUE(sameBytes(rew, expected)) << "the checks changed the order";
        }
    }
}

// The new steps come after the chain's own, and among themselves in their table's order.
TEST_F(CheckOrderTest, BankClientChecksFollowTheChain) {
    rew.INN_POL = "ИНН";
    rew.SORT = 9;
    EXPECT_EQ(run().message, "Ошибка в приоритете???");
    rew.SORT = 5;
    rew.P110 = "ПЕ";
    rew.P104 = "18210102010011000110";
    const LONG date = rew.D_DOK;
    rew.D_DOK = DATE(3, 27, 2016);  // the last day the KBK was tested against field 110
    EXPECT_EQ(run().message, "Нет соответствия 14-го разряда КБК");
    rew.D_DOK = date;
    rew.N_SC_B.clear();
    EXPECT_EQ(run().message, "Не заполнено: счет получателя");
    rew.N_SC_B = kRecipientAccount;
    rew.P110.clear();

    rew.INN_PLA = "12345";
    rew.P102 = "1";
    rew.INN_POL = "ИНН";
    rew.P103 = "2";
    rew.P104 = "3";
    rew.P105 = "4";
    const std::function<void()> mend[] = {
        [&] { rew.INN_PLA = "1234567894"; }, [&] { rew.P102 = "773601001"; },
        [&] { rew.INN_POL = "7727406020"; }, [&] { rew.P103 = "0"; },
        [&] { rew.P104.clear(); },           [&] { rew.P105.clear(); },
    };
    std::vector<std::string> seen;
    for (const auto& m : mend) {
        const CheckResult r = run();
        ASSERT_FALSE(r.passed);
        seen.push_back(r.message);
        m();
    }
    EXPECT_TRUE(run().passed);
    std::vector<std::string> table;
    for (const BankClientStep& s : bankClientSteps())
        if (s.message.find("контр.") == std::string_view::npos &&
            s.message.find("у ИП") == std::string_view::npos)
            table.emplace_back(s.message);
    EXPECT_EQ(seen, table);
}

}  // namespace
}  // namespace pordex

namespace pordex {
namespace {

// Each rule that changed on a date, checked on the last day before the change and on its first
// day: the order's date decides, not today's.
TEST_F(CheckOrderTest, RulesFollowTheOrdersDate) {
    const struct {
        const char* name;
        LONG date;
        std::function<void(RewRecord&)> edit;
        const char* message;  // "" for a pass
        std::string_view focus;
    } cases[] = {
        {"Priority6Before", DATE(12, 30, 2013), [](RewRecord& r) { r.SORT = 6; }, "", ""},
        {"Priority6From", DATE(12, 31, 2013), [](RewRecord& r) { r.SORT = 6; },
         "Ошибка в приоритете???", rew_form::SORT},
        {"Priority5From", DATE(12, 31, 2013), [](RewRecord& r) { r.SORT = 5; }, "", ""},
        {"Priority7Before", DATE(12, 30, 2013), [](RewRecord& r) { r.SORT = 7; },
         "Ошибка в приоритете???", rew_form::SORT},
        {"Kbk110Before", DATE(3, 27, 2016),
         [](RewRecord& r) {
             r.P110 = "ПЕ";
             r.P104 = "18210102010011000110";
         },
         "Нет соответствия 14-го разряда КБК", rew_form::P104},
        {"Kbk110From", DATE(3, 28, 2016),
         [](RewRecord& r) {
             r.P110 = "ПЕ";
             r.P104 = "18210102010011000110";
         },
         "", ""},
        {"Status02Before", DATE(12, 31, 2023), [](RewRecord& r) { r.P101 = "02"; }, "", ""},
        {"Status02From", DATE(1, 1, 2024), [](RewRecord& r) { r.P101 = "02"; },
         "Статус 02 в поле 101 с 01.01.2024 не применяется", rew_form::P101},
        {"Status01From", DATE(1, 1, 2024), [](RewRecord& r) { r.P101 = "01"; }, "", ""},
        {"SinglePeriodBefore", DATE(12, 31, 2022),
         [](RewRecord& r) {
             r.N_SC_B = "03100643000000018500";
             r.P107_1 = "МС";
             r.P107_2 = "03";
             r.P107_3 = "2022";
         },
         "", ""},
        {"SinglePeriodFrom", DATE(1, 1, 2023),
         [](RewRecord& r) {
             r.N_SC_B = "03100643000000018500";
             r.P106 = "0";
             r.P107_1 = "МС";
             r.P107_2 = "03";
             r.P107_3 = "2026";
             r.P108 = "0";
             r.P109_1 = "0";
         },
         "Единый налоговый счет: в поле 107 ставится 0, не период", rew_form::P107_1},
        {"SingleDoubleZeroFrom", DATE(1, 1, 2023),
         [](RewRecord& r) {
             r.N_SC_B = "03100643000000018500";
             r.P106 = "00";
             r.P107_1 = "0";
             r.P108 = "0";
             r.P109_1 = "0";
         },
         "Единый налоговый счет: в поле 106 ставится 0", rew_form::P106},
        {"SingleNumberFrom", DATE(1, 1, 2023),
         [](RewRecord& r) {
             r.N_SC_B = "03100643000000018500";
             r.P106 = "0";
             r.P107_1 = "0";
             r.P108 = "ТР0000000000123";
             r.P109_1 = "0";
         },
         "Единый налоговый счет: в поле 108 ставится 0", rew_form::P108},
        {"SingleZeroTwiceFrom", DATE(1, 1, 2023),
         [](RewRecord& r) {
             r.N_SC_B = "03100643000000018500";
             r.P106 = "0";
             r.P107_1 = "0";
             r.P108 = "0";
             r.P109_1 = "0";
             r.P109_2 = "0";
         },
         "Единый налоговый счет: в поле 109 ставится 0", rew_form::P109_1},
        {"SingleZerosFrom", DATE(1, 1, 2023),
         [](RewRecord& r) {
             r.N_SC_B = "03100643000000018500";
             r.P106 = "0";
             r.P107_1 = "0";
             r.P108 = "0";
             r.P109_2 = "0";  // the one "0" may stand in any part
         },
         "", ""},
    };
    refs.addMco(17003983, "40102810445370000059");
    refs.addBik(17003983, "УФК по Тульской области");
    refs.addBl2(3100);
    const RewRecord base = rew;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rew = base;
        rew.D_DOK = c.date;
        c.edit(rew);
        if (rew.N_SC_B.trimmed() == "03100643000000018500") rew.MFO_B = 17003983;
        const CheckResult r = run();
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.passed, std::string(c.message).empty());
        EXPECT_EQ(r.focus, c.focus);
    }
}

TEST_F(CheckOrderTest, FieldTwentyTwoHoldsZeroOrAValidUin) {
    const struct {
        const char* uin;
        const char* message;
    } cases[] = {
        {"", ""},
        {"0", ""},
        {"18209965201234567891", ""},       // 20 digits, control digit 1
        {"3333333333333333331000092", ""},  // 25 digits: the first sum gives 10, the second 2
        {"3333333333333333331000090", "Код (22): неверный контрольный разряд УИН"},
        {"25918843608454866880", ""},  // both sums give 10: the control digit is 0
        {"25918843608454866881", "Код (22): неверный контрольный разряд УИН"},
        {"18209965201234567890", "Код (22): неверный контрольный разряд УИН"},
        {"0000000000000000000000000", "Код (22): УИН не может состоять из одних нулей"},
        {"00000000000000000000", "Код (22): УИН не может состоять из одних нулей"},
        {"1820996520123456789", "Код (22): 0 или УИН из 20 или 25 цифр"},
        {"1820996520123456789X", "Код (22): 0 или УИН из 20 или 25 цифр"},
        {"00", "Код (22): 0 или УИН из 20 или 25 цифр"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uin);
        rew.UIN = c.uin;
        const CheckResult r = run();
        EXPECT_EQ(r.message, c.message);
        if (*c.message) {
            EXPECT_EQ(r.focus, rew_form::UIN);
        }
    }
}

}  // namespace
}  // namespace pordex
