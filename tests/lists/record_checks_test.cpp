#include "lists/record_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace pordex::lists {
namespace {

// A payer and a recipient whose details a bank takes.
KbpRecord payer() {
    KbpRecord k{};
    k.NOMER = 1;
    k.N_PLA = "ООО Плательщик";
    k.INN_PLA = "7707083893";
    k.KPP = "773601001";
    k.N_SC_A = "40702810938000000001";
    k.MFO_A = "044525225";
    k.K_SC_A = "30101810400000000225";
    k.N_BANK = "ПАО СБЕРБАНК";
    k.OKATO.clear();
    return k;
}

PolRecord recipient() {
    PolRecord p{};
    p.NOMER = 1;
    p.N_POL = "ООО Получатель";
    p.INN_POL = "7727406020";
    p.KPP = "772701001";
    p.N_SC = "40702810200000000001";
    p.BIK = "044525225";
    p.KOR_SC = "30101810400000000225";
    p.N_BANK = "ПАО СБЕРБАНК";
    p.OKATO.clear();
    return p;
}

struct Case {
    const char* name;
    std::function<void(KbpRecord&)> payer;
    std::function<void(PolRecord&)> recipient;
    const char* message;  // empty: stored
    const char* focus;
};

std::string text(const std::optional<DetailFailure>& f) {
    return f ? std::string(f->message) + " @" + std::string(f->focus) : "";
}

TEST(RecordChecks, PayersAndRecipientsStoreOnlyWhatABankTakes) {
    const auto none = [](auto&) {};
    const Case cases[] = {
        {"Payer", none, none, "", ""},
        {"PayerKeyWrongForItsBik", [](KbpRecord& k) { k.N_SC_A = "40702810938000000002"; }, none,
         "Некорр.счет плательщ.(по ключу)", "?KBP:N_SC_A"},
        {"PayerAccountWithoutBik", [](KbpRecord& k) { k.MFO_A.clear(); }, none,
         "БИК: 9 цифр (по нему ключ счета)", "?KBP:MFO_A"},
        {"PayerBikOfEightDigits", [](KbpRecord& k) { k.MFO_A = "44525225"; }, none,
         "БИК: 9 цифр (по нему ключ счета)", "?KBP:MFO_A"},
        {"PayerWithoutAccount",
         [](KbpRecord& k) {
             k.N_SC_A.clear();
             k.MFO_A.clear();
         },
         none, "", ""},
        {"PayerInnCheckDigit", [](KbpRecord& k) { k.INN_PLA = "1234567890"; }, none,
         "ИНН плательщика: ошибка контр. цифры", "?KBP:INN_PLA"},
        {"PayerInnZero", [](KbpRecord& k) { k.INN_PLA = "0"; }, none,
         "ИНН плательщика: 10/12 цифр, не с 00", "?KBP:INN_PLA"},
        {"PayerWithoutInn", [](KbpRecord& k) { k.INN_PLA.clear(); }, none, "", ""},
        {"PayerKppEightDigits", [](KbpRecord& k) { k.KPP = "77360100"; }, none,
         "КПП плательщика (102): 0 или 9 знаков", "?KBP:KPP"},
        {"PayerEntrepreneurWithKpp",
         [](KbpRecord& k) {
             k.INN_PLA = "500100732259";
             k.KPP = "500101001";
         },
         none, "КПП плательщика (102) у ИП: 0", "?KBP:KPP"},
        // Treasury accounts carry no key.
        {"PayerTreasuryAccount",
         [](KbpRecord& k) {
             k.MFO_A = "017003983";
             k.N_SC_A = "03212643000000012300";
         },
         none, "", ""},
        {"Recipient", none, none, "", ""},
        {"RecipientKeyWrongForItsBik", none, [](PolRecord& p) { p.N_SC = "40702810938000000002"; },
         "Некорр.счет п/плат.(по ключу)", "?POL:N_SC"},
        {"RecipientInnCheckDigit", none, [](PolRecord& p) { p.INN_POL = "5001007328"; },
         "ИНН получателя: ошибка контр. цифры", "?POL:INN_POL"},
        {"RecipientInnText", none, [](PolRecord& p) { p.INN_POL = "ИНН"; },
         "ИНН получателя: 10/12 цифр, 0 или КИО", "?POL:INN_POL"},
        {"RecipientWithoutInn", none, [](PolRecord& p) { p.INN_POL = "0"; }, "", ""},
        {"RecipientKio", none, [](PolRecord& p) { p.INN_POL = "10245"; }, "", ""},
        {"RecipientKppLowerCase", none, [](PolRecord& p) { p.KPP = "7727ab001"; },
         "КПП получателя (103): 0 или 9 знаков", "?POL:KPP"},
        {"RecipientEntrepreneurWithKpp", none,
         [](PolRecord& p) {
             p.INN_POL = "500100732259";
             p.KPP = "500101001";
         },
         "КПП получателя (103) у ИП: 0", "?POL:KPP"},
        // A bank without a correspondent account may be a settlement centre of the Bank of
        // Russia: its own part of the BIK counts.
        {"RecipientAtASettlementCentre", none,
         [](PolRecord& p) {
             p.BIK = "041234567";
             p.KOR_SC.clear();
             p.N_SC = "40101810800000010001";
         },
         "", ""},
        {"RecipientSettlementCentreKeyAtABank", none,
         [](PolRecord& p) {
             p.BIK = "041234567";
             p.N_SC = "40101810800000010001";
         },
         "Некорр.счет п/плат.(по ключу)", "?POL:N_SC"},
        // The first failure in the form's order is the one named.
        {"RecipientInnBeforeAccount", none,
         [](PolRecord& p) {
             p.INN_POL = "1234567890";
             p.N_SC = "40702810938000000002";
         },
         "ИНН получателя: ошибка контр. цифры", "?POL:INN_POL"},
    };
    for (const Case& c : cases) {
        KbpRecord k = payer();
        c.payer(k);
        PolRecord p = recipient();
        c.recipient(p);
        const std::string expected =
            *c.message ? std::string(c.message) + " @" + c.focus : std::string();
        const std::string payerResult = text(checkPayer(k));
        const std::string recipientResult = text(checkRecipient(p));
        EXPECT_EQ(payerResult.empty() ? recipientResult : payerResult, expected) << c.name;
        EXPECT_TRUE(payerResult.empty() || recipientResult.empty()) << c.name;
    }
}

}  // namespace
}  // namespace pordex::lists
