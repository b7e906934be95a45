#include "orders/update_rew_logic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "data/tax_rules.h"
#include "orders/update_rew_controls.h"
#include "platform/files/text_filter.h"
#include "platform/runtime/codec.h"
#include "platform/runtime/date.h"

namespace pordex {
namespace {

// A BIK kept as text in the lists ("041234567", or "41234567" as the form stores it) read as the
// order's number. Only digits, blanks on either side aside, make a BIK; anything else reads as 0,
// which the checks then report as an unknown bank.
LONG bikNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || text.size() > 9) return 0;
    LONG n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A number written from the left, without leading zeros.
std::string numberText(long long n) {
    return std::to_string(n);
}

// A BIK as the lists keep it: nine digits, leading zeros kept; blank for none.
std::string bikText(LONG bik) {
    if (bik <= 0) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%09ld", static_cast<long>(bik));
    return text;
}

std::size_t columnOf(const files::FileDesc& desc, std::string_view name) {
    for (std::size_t i = 0; i < desc.fields.size(); ++i)
        if (desc.fields[i].name == name) return i;
    return desc.fields.size();
}

// Whether an entry of a list file holds `account` in its account field `field`; `found`, when
// given, gets that entry. The store looks for it inside its query, so the list is not copied
// out record by record; nothing when the read failed (it has been reported).
template <class R, class AccountOf>
std::optional<bool> hasAccount(files::FileManager<R>& file, std::string_view field,
                               std::string_view account, AccountOf accountOf, R* found = nullptr) {
    files::RecordFile* f = file.file();
    if (!f) return std::nullopt;  // the open failed and has been reported
    const files::RecordFilter filter =
        files::TextFilter(f->desc(), {{columnOf(f->desc(), field), std::string(account)}});
    files::Position from = files::Position::first();
    std::vector<files::Row> rows;
    for (;;) {
        rows.clear();
        if (!files::okOrReport(
                f->read(files::Order::file(), from, files::Direction::Forward, 64, rows, filter),
                *f))
            return std::nullopt;
        for (const files::Row& row : rows) {
            R r;
            std::memcpy(static_cast<void*>(&r), row.bytes.data(), sizeof r);
            if (accountOf(r) != account) continue;
            if (found) *found = r;
            return true;
        }
        if (rows.size() < 64) return false;
        from = files::Position::after(rows.back().id, rows.back().bytes);
    }
}

// The same through a key on the account (`key` orders `probe`'s account field): only the
// records holding that value, up to case, are read.
template <class R, class AccountOf>
std::optional<bool> hasAccountByKey(files::FileManager<R>& file, int key, const R& probe,
                                    std::string_view account, AccountOf accountOf) {
    files::RecordFile* f = file.file();
    if (!f) return std::nullopt;
    const std::string folded = cp1251ToUpper(account);
    files::Position from =
        files::Position::atKey({reinterpret_cast<const std::byte*>(&probe), sizeof probe});
    std::vector<files::Row> rows;
    for (;;) {
        rows.clear();
        if (!files::okOrReport(
                f->read(files::Order::byKey(key), from, files::Direction::Forward, 8, rows), *f))
            return std::nullopt;
        for (const files::Row& row : rows) {
            R r;
            std::memcpy(static_cast<void*>(&r), row.bytes.data(), sizeof r);
            if (accountOf(r) == account) return true;
            if (cp1251ToUpper(accountOf(r)) != folded) return false;  // past the value
        }
        if (rows.size() < 8) return false;
        from = files::Position::after(rows.back().id, rows.back().bytes);
    }
}

// The number a new entry of a list takes: one past the highest in use, read at the end of the
// number key. When the top number is taken, the first gap from 1. Nothing after a reported
// failure, or when every number is in use.
template <class R>
std::optional<SHORT> freeNumber(files::FileManager<R>& file, int key) {
    files::RecordFile* f = file.file();
    if (!f) return std::nullopt;
    std::vector<files::Row> rows;
    if (!files::okOrReport(f->read(files::Order::byKey(key), files::Position::last(),
                                   files::Direction::Backward, 1, rows),
                           *f))
        return std::nullopt;
    R r;
    long highest = 0;
    if (!rows.empty()) {
        std::memcpy(static_cast<void*>(&r), rows.front().bytes.data(), sizeof r);
        highest = r.NOMER;
    }
    if (highest < std::numeric_limits<SHORT>::max())
        return static_cast<SHORT>(std::max(highest, 0L) + 1);
    long expected = 1;
    files::Position from = files::Position::first();
    for (;;) {
        rows.clear();
        if (!files::okOrReport(
                f->read(files::Order::byKey(key), from, files::Direction::Forward, 256, rows), *f))
            return std::nullopt;
        for (const files::Row& row : rows) {
            std::memcpy(static_cast<void*>(&r), row.bytes.data(), sizeof r);
            if (r.NOMER < expected) continue;  // 0 and below are not numbers of the list
            if (r.NOMER > expected) return static_cast<SHORT>(expected);
            ++expected;
        }
        if (rows.size() < 256) return std::nullopt;
        from = files::Position::after(rows.back().id, rows.back().bytes);
    }
}

// The number a new order or copy takes: one past the highest number of the journal, so that a
// number left in use by a deletion is never offered again. Nothing after a reported failure.
std::optional<long long> nextOrderNumber(files::FileManager<RewRecord>& file) {
    files::RecordFile* f = file.file();
    if (!f) return std::nullopt;
    const Result<std::int64_t> highest = f->highestNumber(columnOf(f->desc(), "N_DOK"));
    if (!files::okOrReport(highest, *f)) return std::nullopt;
    return highest.value() + 1;
}

}  // namespace

UpdateRewLogic::UpdateRewLogic(WindowThread& thread, Request request)
    : dct_(thread.dct), handOver_(thread.handOver), g_(thread.form), request_(request) {}

std::string_view UpdateRewLogic::title() const {
    return WindowThread::actionMessage(request_);
}

void UpdateRewLogic::open() {
    if (open_) return;
    dct_.Relate.BIK.open();
    dct_.Relate.BL2.open();
    dct_.Relate.KBP.open();
    dct_.Relate.KSZ.open();
    dct_.Relate.MCO.open();
    dct_.Relate.POL.open();
    dct_.Relate.REW.open();
    open_ = true;
}

void UpdateRewLogic::opened() {
    g_.KONTR = 0;
    handOver_.PLAT = 0;
    handOver_.K_POL = 0;
    MES_REW.clear();
    if (request_ == Request::Delete) MES_REW = rew_messages::deleteQuestion;
}

void UpdateRewLogic::close() {
    if (!open_) return;
    dct_.Relate.BIK.close();
    dct_.Relate.BL2.close();
    dct_.Relate.KBP.close();
    dct_.Relate.KSZ.close();
    dct_.Relate.MCO.close();
    dct_.Relate.POL.close();
    dct_.Relate.REW.close();
    open_ = false;
}

void UpdateRewLogic::reset() {
    RewRecord& rew = dct_.REW;
    if (firstReset_) {
        firstReset_ = false;
        // The bank names the order holds were filled, or typed, for the BIKs it holds now.
        namedFor_[0] = rew.MFO_A;
        namedFor_[1] = rew.MFO_B;
        // A new order is dated today: one without a date would be listed last, printed blank.
        if (request_ == Request::Insert && rew.D_DOK == 0) rew.D_DOK = today();
    }
    if (g_.PRI_DEL == 0) {
        if (handOver_.PLAT != 0) {
            KbpRecord& kbp = dct_.KBP;
            kbp.NOMER = static_cast<SHORT>(handOver_.PLAT);
            if (dct_.Access.KBP.fetch(KBP_KEY_1)) {
                rew.N_SC_A.assignFrom(kbp.N_SC_A);
                rew.N_PLA.assignFrom(kbp.N_PLA);
                rew.INN_PLA.assignFrom(kbp.INN_PLA);
                rew.NOMER = kbp.NOMER;
                rew.BANK_PLA.assignFrom(kbp.N_BANK);
                rew.MFO_A = bikNumber(kbp.MFO_A.raw());
                namedFor(BankSide::Payer) = rew.MFO_A;
                rew.K_SC_A.assignFrom(kbp.K_SC_A);
                // The payer's KPP goes on every order; the OKTMO on tax payments only, which
                // carry a status.
                rew.P102.assignFrom(kbp.KPP);
                rew.P105.assignFrom(kbp.OKATO);
                if (rew.P101.blank()) rew.P105.clear();
            }
        }
        if (handOver_.K_POL != 0) {
            PolRecord& pol = dct_.POL;
            pol.NOMER = static_cast<SHORT>(handOver_.K_POL);
            // A recipient that is no longer there leaves the order as it is, rather than filling
            // it with whatever the buffer held before.
            if (dct_.Access.POL.fetch(POL_KEY_1)) {
                rew.INN_POL.assignFrom(pol.INN_POL);
                rew.N_POL.assignFrom(pol.N_POL);
                rew.N_SC_B.assignFrom(pol.N_SC);
                rew.K_SC_B.assignFrom(pol.KOR_SC);
                rew.MFO_B = bikNumber(pol.BIK.raw());
                namedFor(BankSide::Recipient) = rew.MFO_B;
                rew.N_BANK.assignFrom(pol.N_BANK);
                rew.P103.assignFrom(pol.KPP);
            }
        }
    }
    if (g_.PRI_DEL == 1) okVisible = true;
    if (rew.N_DOK.blank())
        if (const auto number = nextOrderNumber(dct_.Access.REW)) rew.N_DOK = numberText(*number);
    handOver_.PLAT = 0;
    handOver_.K_POL = 0;
    MES_REW.clear();
    if (request_ == Request::Delete) MES_REW = rew_messages::deleteQuestion;
    if (rew.N_D.blank()) rew.N_D = "N";
    if (!rew.P101.blank()) {
        // On the single tax account each of these fields is one "0".
        const bool single = singleTaxAccountOn(rew.N_SC_B.raw(), rew.D_DOK);
        if (rew.P106.blank() || (single && rew.P106.trimmed() == "00"))
            rew.P106 = single ? "0" : "00";
        if (single && rew.P109_1.blank() && rew.P109_2.trimmed() == "0" && rew.P109_3.blank())
            rew.P109_2.clear();
        if (single && rew.P109_1.blank() && rew.P109_2.blank() && rew.P109_3.blank())
            rew.P109_1 = "0";
        else if (!single && rew.P109_2.blank())
            rew.P109_2 = "0";
    }
}

std::optional<CheckResult> UpdateRewLogic::refusedDate() {
    // The journal lists by 99999 minus the date: a later date would be stored but never shown.
    if (g_.PRI_DEL != 0 || dct_.REW.D_DOK < kLastDocumentDate + 1) return std::nullopt;
    CheckResult result;
    result.passed = false;
    result.message = rew_messages::dateTooLate;
    result.signal = beeps::lowBeep;
    result.focus = rew_form::D_DOK;
    MES_REW = result.message;
    return result;
}

bool UpdateRewLogic::fillSingleTaxPayment(OrderReferences& refs) {
    MES_REW.clear();
    if (g_.PRI_DEL != 0) return false;
    RewRecord& rew = dct_.REW;
    const std::string_view payment = ruleText(TaxRule::SingleTaxPayment, rew.D_DOK);
    const std::string_view account = ruleText(TaxRule::SingleTaxAccount, rew.D_DOK);
    if (payment.empty() || account.empty()) {
        MES_REW = rew_messages::noSingleTaxPayment;
        return false;
    }
    PolRecord& pol = dct_.POL;
    const std::string accountText = utf8ToCp1251(account);
    const auto known = hasAccount(
        dct_.Access.POL, "N_SC", accountText, [](const PolRecord& r) { return r.N_SC.trimmed(); },
        &pol);
    if (!known || !*known) {
        if (known) MES_REW = rew_messages::noSingleTaxRecipient;
        return false;
    }
    rew.N_POL.assignFrom(pol.N_POL);
    rew.INN_POL.assignFrom(pol.INN_POL);
    rew.P103.assignFrom(pol.KPP);
    rew.N_SC_B.assignFrom(pol.N_SC);
    rew.K_SC_B.assignFrom(pol.KOR_SC);
    rew.MFO_B = bikNumber(pol.BIK.raw());
    rew.N_BANK.assignFrom(pol.N_BANK);
    // The bank's name as the directory gives it, when the directory knows the BIK.
    if (completeBankSide(rew, BankSide::Recipient, refs)) namedFor(BankSide::Recipient) = rew.MFO_B;
    // 101|104|105|purpose of the rules in force.
    std::string_view parts[4];
    std::size_t from = 0;
    for (std::string_view& part : parts) {
        const std::size_t bar = payment.find('|', from);
        part = payment.substr(from, bar == std::string_view::npos ? bar : bar - from);
        from = bar == std::string_view::npos ? payment.size() : bar + 1;
    }
    rew.P101.assign(parts[0]);
    rew.P104.assign(parts[1]);
    rew.P105.assign(parts[2]);
    rew.NAME.assign(parts[3]);
    rew.P106 = "0";
    rew.P107_1 = "0";
    rew.P107_2.clear();
    rew.P107_3.clear();
    rew.P108 = "0";
    rew.P109_1 = "0";
    rew.P109_2.clear();
    rew.P109_3.clear();
    rew.P110.clear();
    rew.UIN = "0";
    MES_REW = rew_messages::done;
    return true;
}

CheckResult UpdateRewLogic::confirm(OrderReferences& refs) {
    if (g_.PRI_DEL == 0 && g_.KONTR == 0) okVisible = false;
    if (auto refused = refusedDate()) {
        okVisible = false;
        return *refused;
    }
    followChangedBiks(refs);
    CheckResult result = CheckOrder(dct_.REW, refs, CheckMode::Confirm, g_, &handOver_.KNN1);
    if (result.passed && result.showOk) {
        okVisible = true;
        reset();
        MES_REW = result.message;
    } else if (!result.passed) {
        MES_REW = result.message;
    }
    return result;
}

CheckResult UpdateRewLogic::okPressed(OrderReferences& refs) {
    if (auto refused = refusedDate()) return *refused;
    followChangedBiks(refs);
    CheckResult result = CheckOrder(dct_.REW, refs, CheckMode::Save, g_, &handOver_.KNN1);
    if (!result.passed) {
        MES_REW = result.message;
        return result;
    }
    MES_REW.clear();
    handOver_.PLAT = 0;
    handOver_.K_POL = 0;
    return result;
}

UpdateRewLogic::Attempt UpdateRewLogic::beginAttempt() const {
    return Attempt{dct_.REW, {namedFor_[0], namedFor_[1]}, handOver_.KNN1, g_.ER, MES_REW,
                   okVisible};
}

void UpdateRewLogic::undoAttempt(const Attempt& a) {
    dct_.REW = a.rew;
    namedFor_[0] = a.namedFor[0];
    namedFor_[1] = a.namedFor[1];
    handOver_.KNN1 = a.KNN1;
    g_.ER = a.ER;
    MES_REW = a.message;
    okVisible = a.okVisible;
}

void UpdateRewLogic::followChangedBiks(OrderReferences& refs) {
    // Nothing changes while deleting or with control switched off, as with the checks.
    if (g_.PRI_DEL != 0 || g_.KONTR != 0) return;
    for (const BankSide side : {BankSide::Payer, BankSide::Recipient}) {
        const LONG bik = bankBik(dct_.REW, side);
        if (bik != namedFor(side) && completeBankSide(dct_.REW, side, refs)) namedFor(side) = bik;
    }
}

CheckResult UpdateRewLogic::completeBank(BankSide side, OrderReferences& refs) {
    CheckResult result;
    MES_REW.clear();
    if (completeBankSide(dct_.REW, side, refs)) {
        namedFor(side) = bankBik(dct_.REW, side);
        return result;
    }
    // The previous bank's name and account must not stay beside a BIK they do not belong to.
    if (side == BankSide::Payer) {
        dct_.REW.BANK_PLA.clear();
        dct_.REW.K_SC_A.clear();
    } else {
        dct_.REW.N_BANK.clear();
        dct_.REW.K_SC_B.clear();
    }
    namedFor(side) = bankBik(dct_.REW, side);
    result.passed = false;
    result.message = kUnknownBikMessage;
    result.signal = beeps::threeTone;
    result.focus = side == BankSide::Payer ? rew_form::MFO_A : rew_form::MFO_B;
    MES_REW = result.message;
    return result;
}

void UpdateRewLogic::complete() {
    RewRecord& rew = dct_.REW;
    g_.PRI_DEL = 0;
    if (dct_.Access.REW.count() == 0) rew.PRI = 1;
    rew.DDD = 99999 - rew.D_DOK;
    handOver_.K_POL = 0;
}

void UpdateRewLogic::cancel() {
    g_.KONTR = 0;
    handOver_.PLAT = 0;
    handOver_.K_POL = 0;
    MES_REW.clear();
}

void UpdateRewLogic::rememberPayer() {
    MES_REW.clear();
    if (g_.PRI_DEL != 0) return;
    const RewRecord& rew = dct_.REW;
    if (rew.N_SC_A.blank()) {
        MES_REW = rew_messages::noPayerAccount;
        return;
    }
    if (g_.ER != 0) {
        MES_REW = rew_messages::notChecked;
        return;
    }
    KbpRecord probe{};
    probe.N_SC_A.assignFrom(rew.N_SC_A);
    const auto known = hasAccountByKey(dct_.Access.KBP, KBP_KEY_2, probe, rew.N_SC_A.trimmed(),
                                       [](const KbpRecord& r) { return r.N_SC_A.trimmed(); });
    if (!known) return;
    if (*known) {
        MES_REW = rew_messages::payerKnown;
        return;
    }
    const auto number = freeNumber(dct_.Access.KBP, KBP_KEY_1);
    if (!number) return;
    KbpRecord& kbp = dct_.KBP;
    dct_.Access.KBP.prime();
    kbp.NOMER = *number;
    kbp.KPP.assignFrom(rew.P102);
    kbp.OKATO.assignFrom(rew.P105);
    kbp.N_PLA.assignFrom(rew.N_PLA);
    kbp.INN_PLA.assignFrom(rew.INN_PLA);
    kbp.N_SC_A.assignFrom(rew.N_SC_A);
    kbp.MFO_A = bikText(rew.MFO_A);
    kbp.K_SC_A.assignFrom(rew.K_SC_A);
    kbp.N_BANK.assignFrom(rew.BANK_PLA);
    // A refused add has shown its message; "done" would then be untrue.
    if (!dct_.Access.KBP.insert()) return;
    MES_REW = rew_messages::done;
}

void UpdateRewLogic::rememberRecipient() {
    MES_REW.clear();
    if (g_.PRI_DEL != 0) return;
    const RewRecord& rew = dct_.REW;
    if (rew.N_SC_B.blank()) {
        MES_REW = rew_messages::noRecipientAccount;
        return;
    }
    if (g_.ER != 0) {
        MES_REW = rew_messages::notChecked;
        return;
    }
    const auto known = hasAccount(dct_.Access.POL, "N_SC", rew.N_SC_B.trimmed(),
                                  [](const PolRecord& r) { return r.N_SC.trimmed(); });
    if (!known) return;
    if (*known) {
        MES_REW = rew_messages::recipientKnown;
        return;
    }
    const auto number = freeNumber(dct_.Access.POL, POL_KEY_1);
    if (!number) return;
    PolRecord& pol = dct_.POL;
    dct_.Access.POL.prime();
    // The recipient's KPP is the order's; the order holds no OKATO of the recipient.
    pol.NOMER = *number;
    pol.KPP.assignFrom(rew.P103);
    pol.OKATO.clear();
    pol.N_POL.assignFrom(rew.N_POL);
    pol.INN_POL.assignFrom(rew.INN_POL);
    pol.N_SC.assignFrom(rew.N_SC_B);
    pol.BIK = bikText(rew.MFO_B);
    pol.KOR_SC.assignFrom(rew.K_SC_B);
    pol.N_BANK.assignFrom(rew.N_BANK);  // its first 60 characters
    if (!dct_.Access.POL.insert()) return;
    MES_REW = rew_messages::done;
}

void UpdateRewLogic::beforeChoosing() {
    MES_REW.clear();
    handOver_.PLAT = 0;
    handOver_.K_POL = 0;
}

void UpdateRewLogic::beforeChoosingVoCode() {
    handOver_.KNN1 = 0;
}

void UpdateRewLogic::controlOff() {
    g_.KONTR = 1;
    MES_REW = rew_messages::controlOff;
}

void UpdateRewLogic::controlOn() {
    g_.KONTR = 0;
    MES_REW = rew_messages::controlOn;
    okVisible = false;
}

void UpdateRewLogic::copyOrder() {
    MES_REW.clear();
    RewRecord& rew = dct_.REW;
    files::FileManager<RewRecord>& file = dct_.Access.REW;
    const auto number = nextOrderNumber(file);
    if (!number) return;
    rew.SUMMA = 0.01;
    rew.N_DOK = numberText(*number) + "??";
    // The journal lists orders by this key; without it the copy would be stored but never shown.
    rew.DDD = 99999 - rew.D_DOK;
    // The copy becomes the form's record: a change written back on OK lands on the copy, not on
    // the order it was copied from.
    if (!file.insert()) return;
    MES_REW = rew_messages::copied;
}

}  // namespace pordex
