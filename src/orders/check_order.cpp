#include "orders/check_order.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "data/tax_rules.h"
#include "orders/account_key.h"
#include "orders/bank_completion.h"
#include "orders/bank_details.h"
#include "orders/order_numbers.h"
#include "orders/purpose_text.h"
#include "orders/update_rew_controls.h"
#include "platform/runtime/date.h"

namespace pordex {
namespace {

constexpr std::string_view kPayerKeyWrong = kPayerKeyWrongMessage;
constexpr std::string_view kUnknownBik = kUnknownBikMessage;
constexpr std::string_view kCorrClosed = "Этот корсчет банка закрыт???";
constexpr std::string_view kCorrKeyWrong = "Некорр.корсчет банка (по ключу)";
constexpr std::string_view kNoSuchCorr = "Такого корсчета нет в базе???";
constexpr std::string_view kBadBalance = "Недопустимый бал.сч. 2 пор.";
constexpr std::string_view kAccountClosed = "Этот л.с. в этом банке закрыт?";
constexpr std::string_view kRecipientKeyWrong = kRecipientKeyWrongMessage;
constexpr std::string_view kBadPriority = "Ошибка в приоритете???";
constexpr std::string_view kNoVo = "Нет VO.Платеж с участием нерезидента!";
constexpr std::string_view kKbkMismatch = "Нет соответствия 14-го разряда КБК";
constexpr std::string_view kPressOk = "Нажмите ОК для записи в базу";

struct Failure {
    Failure(std::string_view m, const std::vector<Beep>* s, std::string_view f)
        : message(m), signal(s), focus(f) {}
    std::string message;
    const std::vector<Beep>* signal;
    std::string_view focus;
};

std::string_view withoutLeadingBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// A treasury body (an office of the Federal Treasury) is known by its correspondent account in
// the directory: the single treasury account 40102. Its BIK tells nothing: they begin 00, 01, 02
// and 04.
bool treasuryBody(const McoRecord& mco) {
    return withoutLeadingBlanks(mco.KS.raw()).substr(0, 5) == "40102";
}

// Treasury accounts (03...) carry no control key in their ninth digit, so the key test does not
// apply to them.
bool treasuryAccount(const McoRecord& mco, const Str<20>& account) {
    return treasuryBody(mco) && withoutLeadingBlanks(account.raw()).substr(0, 2) == "03";
}

// "... закрыт??? Новый: 044525225 30101810400000000225" when the directory names a replacement.
std::string closedMessage(std::string_view closed, const KszRecord& ksz) {
    std::string text(closed);
    if (ksz.MFO_N == 0 && ksz.KS_N.blank()) return text;
    text += " Новый:";
    if (ksz.MFO_N != 0) {
        char bik[16];
        std::snprintf(bik, sizeof bik, " %09ld", long{ksz.MFO_N});
        text += bik;
    }
    if (!ksz.KS_N.blank()) text += " " + ksz.KS_N.utf8();
    return text;
}

// One side of the order: its bank's BIK and the fields completed from the directory.
struct BankSide {
    LONG bik;
    Str<80>& name;
    Str<20>& corr;
    std::string_view bikControl;
    std::string_view corrControl;
};

// Looks the bank up, fills in its name and correspondent account, and tests the account.
// `mco` receives the bank's MCO record.
std::optional<Failure> completeBank(const BankSide& side, OrderReferences& refs, McoRecord& mco) {
    if (!fillBankFromDirectory(side.bik, side.name, side.corr, refs, BankName::KeepTyped, mco))
        return Failure{kUnknownBik, &beeps::threeTone, side.bikControl};
    if (mco.KS.blank()) return std::nullopt;

    Str<25> key;
    key.assignFrom(side.corr);
    KszRecord ksz;
    if (refs.fetchKsz(key, ksz) && !(ksz.KS == ksz.KS_N) && ksz.MFO == side.bik)
        return Failure{closedMessage(kCorrClosed, ksz), &beeps::threeTone, side.corrControl};
    if (!(mco.KS == side.corr)) return Failure{kNoSuchCorr, &beeps::threeTone, side.bikControl};
    // A treasury body's single treasury account is kept with the Bank of Russia, so its key
    // counts with the settlement-centre part of the BIK.
    if (treasuryBody(mco) && side.corr.raw().substr(0, 5) == "40102" &&
        !accountKeyValid(side.bik, side.corr.raw(), BankPart::SettlementCentre))
        return Failure{kCorrKeyWrong, &beeps::threeTone, side.corrControl};
    return std::nullopt;
}

std::optional<Failure> checkRecipientAccount(RewRecord& rew, OrderReferences& refs,
                                             const McoRecord& recipientMco) {
    constexpr std::string_view control = rew_form::N_SC_B;

    // The balance account of the second order: the first five characters, leading blanks aside.
    const std::string_view lead = withoutLeadingBlanks(rew.N_SC_B.raw());
    const auto balance = plainNumber(lead.substr(0, 5));
    Bl2Record bl2;
    if (!balance || !refs.fetchBl2(LONG(std::stol(*balance)), bl2))
        return Failure{kBadBalance, &beeps::lowBeep, control};

    Str<25> key;
    key.assignFrom(rew.N_SC_B);
    KszRecord ksz;
    if (refs.fetchKsz(key, ksz)) return Failure{kAccountClosed, &beeps::threeTone, control};

    // The account in normal form: its number right-aligned in the field. A full account of
    // twenty digits stays as typed, leading zero and all (treasury accounts begin with 03), and
    // text that is not a number is left as typed too (the key test below refuses it).
    const std::string_view typed = rew.N_SC_B.raw();
    const bool fullAccount =
        std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (const auto number = plainNumber(rew.N_SC_B.raw());
        !fullAccount && number && number->size() <= 20)
        rew.N_SC_B.assignRaw(std::string(20 - number->size(), ' ') + *number);
    if (treasuryAccount(recipientMco, rew.N_SC_B)) return std::nullopt;
    const BankPart part =
        recipientMco.KS.blank() ? BankPart::SettlementCentre : BankPart::CreditInstitution;
    if (!accountKeyValid(rew.MFO_B, rew.N_SC_B.raw(), part))
        return Failure{kRecipientKeyWrong, &beeps::lowBeep, control};
    return std::nullopt;
}

std::optional<Failure> checkRequired(const RewRecord& rew) {
    // An amount has no sign: a negative one is as missing as 0. A non-finite amount (only a
    // damaged record holds one) is no amount either.
    const bool noAmount = !(rew.SUMMA > 0) || !std::isfinite(rew.SUMMA);
    // The message names the field: focus alone says nothing where the bell is not heard.
    const struct {
        bool empty;
        std::string_view control;
        std::string_view message;
    } fields[] = {
        {rew.MFO_B == 0, rew_form::MFO_B, "Не заполнено: БИК банка получателя"},
        {rew.N_SC_B.blank(), rew_form::N_SC_B, "Не заполнено: счет получателя"},
        {rew.INN_POL.blank(), rew_form::INN_POL, "Не заполнено: ИНН получателя"},
        {rew.N_POL.blank(), rew_form::N_POL, "Не заполнено: получатель"},
        {rew.SORT == 0, rew_form::SORT, "Не заполнено: очередность платежа"},
        {rew.NDS.blank(), rew_form::NDS, "Не заполнено: ставка НДС"},
        {noAmount, rew_form::SUMMA, "Не заполнено: сумма (больше 0)"},
        {rew.NAME.blank(), rew_form::NAME, "Не заполнено: назначение платежа"},
        // An order without a date would be listed last and printed with a blank date.
        {rew.D_DOK == 0, rew_form::D_DOK, "Не заполнено: дата документа"},
    };
    for (const auto& f : fields)
        if (f.empty) return Failure{f.message, &beeps::highBeep, f.control};
    return std::nullopt;
}

// The purpose with its VAT phrase and VO prefix, checked whole: the field holds 210 characters,
// and cutting the user's text to make room would lose part of it unseen.
std::optional<Failure> completePurpose(RewRecord& rew, LONG* KNN1) {
    std::string purpose = purposeWithVatPhrase(rew.NAME, rew.NDS, rew.SUMMA);
    if (KNN1 && *KNN1 != 0) purpose = purposeWithVoCode(purpose, *KNN1);
    const std::size_t limit = rew.NAME.size();
    if (purpose.size() > limit)
        return Failure{
            "Сократите назначение платежа на " + std::to_string(purpose.size() - limit) + " симв.",
            &beeps::lowBeep, rew_form::NAME};
    rew.NAME.assignRaw(purpose);
    if (KNN1) *KNN1 = 0;  // the code is taken once
    return std::nullopt;
}

// Digit 14 of the KBK that the payment type of field 110 requires; 0 for no requirement.
char kbkDigitFor(const Str<2>& p110) {
    struct Row {
        Str<2> code;
        char digit;
    };
    static const Row table[] = {{Str<2>("НС"), '1'}, {Str<2>("АВ"), '1'}, {Str<2>("ПЛ"), '1'},
                                {Str<2>("ВЗ"), '1'}, {Str<2>("ГП"), '1'}, {Str<2>("СА"), '3'},
                                {Str<2>("АШ"), '3'}, {Str<2>("ИШ"), '3'}, {Str<2>("ПЕ"), '2'},
                                {Str<2>("ПЦ"), '2'}};
    for (const auto& row : table)
        if (row.code == p110) return row.digit;
    return 0;
}

// A field of the order that is "0" and nothing else, its parts joined.
bool onlyZero(std::string_view joined) {
    return joined.find_first_not_of(" ") != std::string_view::npos &&
           joined.find_first_not_of(" 0") == std::string_view::npos &&
           std::count(joined.begin(), joined.end(), '0') == 1;
}

// Field 22 and the rules that came with later years, by the order's date.
std::optional<Failure> checkDatedTaxRules(const RewRecord& rew) {
    if (const std::string problem = uinProblem(rew.UIN.raw()); !problem.empty())
        return Failure{problem, &beeps::shortThreeTone, rew_form::UIN};
    if (rew.P101.trimmed() == "02" && ruleValue(TaxRule::Status02, rew.D_DOK) == 0)
        return Failure{"Статус 02 в поле 101 с 01.01.2024 не применяется", &beeps::shortThreeTone,
                       rew_form::P101};
    if (singleTaxAccountOn(rew.N_SC_B.raw(), rew.D_DOK)) {
        const std::string p107 = std::string(rew.P107_1.raw()) + std::string(rew.P107_2.raw()) +
                                 std::string(rew.P107_3.raw());
        const std::string p109 = std::string(rew.P109_1.raw()) + std::string(rew.P109_2.raw()) +
                                 std::string(rew.P109_3.raw());
        const struct {
            std::string_view joined, control, message;
        } zeros[] = {
            {rew.P106.raw(), rew_form::P106, "Единый налоговый счет: в поле 106 ставится 0"},
            {p107, rew_form::P107_1, "Единый налоговый счет: в поле 107 ставится 0, не период"},
            {rew.P108.raw(), rew_form::P108, "Единый налоговый счет: в поле 108 ставится 0"},
            {p109, rew_form::P109_1, "Единый налоговый счет: в поле 109 ставится 0"},
        };
        for (const auto& z : zeros)
            if (!onlyZero(z.joined)) return Failure{z.message, &beeps::shortThreeTone, z.control};
    }
    return std::nullopt;
}

bool beginsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// A reference file that could not be read leaves the check undecided: it fails, naming the
// file, rather than taking the miss for an answer and letting the order be saved unchecked.
std::optional<Failure> unreadable(const OrderReferences& refs) {
    const OrderReferences::ReadFault* fault = refs.readFault();
    if (!fault) return std::nullopt;
    return Failure{"Файл " + fault->file +
                       (fault->busy ? " занят другой программой" : " не читается") +
                       " - проверка не выполнена",
                   &beeps::threeTone,
                   {}};
}

std::optional<Failure> runChain(RewRecord& rew, OrderReferences& refs, LONG* KNN1) {
    McoRecord payerBank{};
    const bool payerKnown = refs.fetchMco(rew.MFO_A, payerBank);
    if (auto u = unreadable(refs)) return u;
    if (!(payerKnown && treasuryAccount(payerBank, rew.N_SC_A)) &&
        !accountKeyValid(rew.MFO_A, rew.N_SC_A.raw(), BankPart::CreditInstitution))
        return Failure{kPayerKeyWrong, &beeps::lowBeep, rew_form::N_SC_A};

    McoRecord mco;
    auto f = completeBank({rew.MFO_A, rew.BANK_PLA, rew.K_SC_A, rew_form::MFO_A, rew_form::K_SC_A},
                          refs, mco);
    if (auto u = unreadable(refs)) return u;
    if (f) return f;
    McoRecord recipientMco;
    f = completeBank({rew.MFO_B, rew.N_BANK, rew.K_SC_B, rew_form::MFO_B, rew_form::K_SC_B}, refs,
                     recipientMco);
    if (auto u = unreadable(refs)) return u;
    if (f) return f;

    if (!rew.N_SC_B.blank()) {
        f = checkRecipientAccount(rew, refs, recipientMco);
        if (auto u = unreadable(refs)) return u;
        if (f) return f;
    }

    if (rew.SORT > ruleValue(TaxRule::HighestPriority, rew.D_DOK))
        return Failure{kBadPriority, &beeps::shortThreeTone, rew_form::SORT};
    // A rate is a number of at least 0, or -1 for "no VAT phrase": a rate such as -5 would
    // print a negative VAT amount in the purpose.
    if (!rew.NDS.blank()) {
        const auto rate = signedNumber(rew.NDS.raw());
        if (!rate || *rate < -1)
            return Failure{"Ставка НДС: число от 0 или -1", &beeps::shortThreeTone, rew_form::NDS};
    }
    if (auto f = checkRequired(rew)) return f;

    if (auto f = completePurpose(rew, KNN1)) return f;

    if ((beginsWith(rew.N_SC_A.raw(), "40807") || beginsWith(rew.N_SC_B.raw(), "40807")) &&
        !beginsWith(rew.NAME.raw(), "{VO"))
        return Failure{kNoVo, nullptr, rew_form::NAME};

    // Field 110 and its test went when the field stopped being filled.
    if (const char digit = kbkDigitFor(rew.P110);
        digit != 0 && rew.P104[13] != digit && ruleValue(TaxRule::Field110, rew.D_DOK) != 0)
        return Failure{kKbkMismatch, nullptr, rew_form::P104};
    if (auto f = checkDatedTaxRules(rew)) return f;

    // What the bank itself refuses the next day: INN, KPP, KBK, OKTMO.
    if (const auto f = bankClientChecks(rew)) return Failure{f->message, &beeps::lowBeep, f->focus};
    return std::nullopt;
}

std::string shownDate(LONG d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", DAY(d), MONTH(d), YEAR(d));
    return text;
}

std::string capitalized(std::string text) {
    // The words begin with a lower-case Cyrillic letter (two bytes in UTF-8) when they follow a
    // colon; at the start of the warning they take a capital.
    const std::string lower = "абвгдежзийклмнопрстуфхцчшщъыьэюя";
    const std::string upper = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    const std::size_t at = text.size() >= 2 ? lower.find(text.substr(0, 2)) : std::string::npos;
    if (at != std::string::npos && at % 2 == 0) text.replace(0, 2, upper.substr(at, 2));
    return text;
}

// What the directory says restricts one side's bank on the order's date: "Банк в ликвидации:
// ограничение участия в переводах с 03.02.2016". A restriction dated after the order's date does
// not count yet. Empty when nothing does; nullopt when the restrictions could not be read.
std::optional<std::string> restrictionWarning(LONG bik, const Str<20>& corr, LONG day,
                                              OrderReferences& refs) {
    std::vector<RstRecord> found;
    if (!refs.restrictionsOf(bik, found)) return std::nullopt;
    bool liquidation = false;
    const RstRecord* own = nullptr;      // the latest restriction of the bank itself
    const RstRecord* account = nullptr;  // the latest of its correspondent account
    for (const RstRecord& r : found) {
        if (r.CODE.raw().substr(0, 4) == kLiquidationCode) {
            liquidation = true;
            continue;
        }
        if (r.DATE > day) continue;
        const RstRecord*& slot = r.KS.blank() ? own : account;
        if (!r.KS.blank() && !(r.KS == corr)) continue;
        if (!slot || r.DATE > slot->DATE) slot = &r;
    }
    const auto words = [](const RstRecord& r) {
        std::string code(r.CODE.raw());
        while (!code.empty() && code.back() == ' ') code.pop_back();
        std::string text = restrictionWords(code);
        if (r.DATE > 0) text += " с " + shownDate(r.DATE);
        return text;
    };
    std::string text;
    if (liquidation) text = std::string(restrictionWords(kLiquidationCode));
    if (own) text = text.empty() ? capitalized(words(*own)) : text + ": " + words(*own);
    if (account) text += (text.empty() ? "Корсчет банка: " : "; корсчет банка: ") + words(*account);
    return text;
}

}  // namespace

CheckResult CheckOrder(RewRecord& rew, OrderReferences& refs, CheckMode mode) {
    FormFlags flags;
    return CheckOrder(rew, refs, mode, flags);
}

CheckResult CheckOrder(RewRecord& rew, OrderReferences& refs, CheckMode mode, FormFlags& g,
                       LONG* KNN1) {
    CheckResult result;
    if (g.PRI_DEL == 1 || g.KONTR == 1) {
        // Deleting needs no checks; with control switched off "Готово???" offers OK unchecked,
        // in delete mode too.
        result.ran = false;
        if (mode == CheckMode::Confirm && g.KONTR == 1) result.message = kPressOk;
        result.showOk = mode == CheckMode::Confirm;
        return result;
    }

    g.ER = 0;
    refs.clearReadFault();
    // The chain's lookups and the restrictions' belong to one order.
    struct Lookups {
        OrderReferences& refs;
        ~Lookups() { refs.endLookups(); }
    } lookups{refs};
    refs.beginLookups();
    const auto failure = runChain(rew, refs, KNN1);
    if (failure) {
        g.ER = 1;
        result.passed = false;
        result.message = failure->message;
        if (failure->signal) result.signal = *failure->signal;
        result.focus = failure->focus;
        return result;
    }
    // The order passes; a restricted bank on either side is told on the message line instead of
    // the prompt to press OK.
    const LONG day = rew.D_DOK != 0 ? rew.D_DOK : today();
    std::string warning;
    const LONG sides[] = {rew.MFO_A, rew.MFO_B != rew.MFO_A ? rew.MFO_B : 0};
    const Str<20>* corrs[] = {&rew.K_SC_A, &rew.K_SC_B};
    for (int i = 0; i < 2; ++i) {
        if (sides[i] == 0) continue;
        const auto w = restrictionWarning(sides[i], *corrs[i], day, refs);
        if (!w) {
            const auto u = unreadable(refs);
            g.ER = 1;
            result.passed = false;
            result.message =
                u ? u->message
                  : "Файл " + std::string(rstFile().path) + " не читается - проверка не выполнена";
            result.signal = beeps::threeTone;
            return result;
        }
        if (!w->empty()) warning += (warning.empty() ? "" : "; ") + *w;
    }
    result.warning = warning;
    if (mode == CheckMode::Confirm) {
        result.message = warning.empty() ? std::string(kPressOk) : warning;
        result.showOk = true;
    }
    return result;
}

}  // namespace pordex
