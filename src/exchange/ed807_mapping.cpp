#include "exchange/ed807_mapping.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/runtime/date.h"

namespace pordex::exchange {
namespace {

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A treasury body (an office of the Federal Treasury) is a participant of type 52, whatever its
// BIC: they begin 00, 01, 02 and 04.
bool treasuryBody(const Ed807Entry& e) {
    return e.type == "52";
}

const Ed807Restriction* closing(const Ed807Account& a) {
    for (const auto& r : a.restrictions)
        if (r.code == "CLRS") return &r;
    return nullptr;
}

// The correspondent account the orders carry for this participant: a bank's account with the
// Bank of Russia, or a treasury body's single treasury account 40102. An open one wins over one
// that is closed.
const Ed807Account* correspondentOf(const Ed807Entry& e, const std::string& today) {
    const Ed807Account* found = nullptr;
    for (const auto& a : e.accounts) {
        const bool fits = treasuryBody(e) ? (a.type == "UTRA" || a.type == "TRSA") &&
                                                a.number.substr(0, 5) == "40102"
                                          : a.type == "CRSA";
        if (!fits || a.number.size() != 20 || !allDigits(a.number)) continue;
        const Ed807Restriction* c = closing(a);
        const bool closed = c && (c->date.empty() || c->date <= today);
        if (!closed) return &a;
        if (!found) found = &a;
    }
    return found;
}

}  // namespace

LONG bicNumber(std::string_view bic) {
    if (bic.size() != 9 || !allDigits(bic)) return 0;
    LONG v = 0;
    for (char c : bic) v = v * 10 + (c - '0');
    return v;
}

std::string cutAtWord(std::string_view name, std::size_t limit) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.size() <= limit) return std::string(name);
    std::size_t end = limit;
    if (name[limit] != ' ') {
        const std::size_t blank = name.substr(0, limit).rfind(' ');
        if (blank != std::string_view::npos) end = blank;
    }
    name = name.substr(0, end);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return std::string(name);
}

LONG isoDate(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return 0;
    const std::string_view y = t.substr(0, 4), m = t.substr(5, 2), d = t.substr(8, 2);
    if (!allDigits(y) || !allDigits(m) || !allDigits(d)) return 0;
    const int month = std::stoi(std::string(m)), day = std::stoi(std::string(d));
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    return DATE(month, day, std::stoi(std::string(y)));
}

void Ed807Mapper::add(const Ed807Entry& e) {
    const LONG bic = bicNumber(e.bic);
    if (bic == 0) {
        out_.skipped.push_back("БИК «" + e.bic + "» не из девяти цифр");
        return;
    }
    if (!e.hasParticipant) {
        out_.skipped.push_back("БИК " + e.bic + ": нет сведений об участнике (ParticipantInfo)");
        return;
    }
    // A participant removed from the directory is as unknown to a payment as a BIC never given.
    if (e.status == "PSDL") {
        ++out_.removed;
        out_.skipped.push_back("БИК " + e.bic + " исключен из справочника (PSDL)");
        return;
    }
    if (!seen_.insert(bic).second) {
        out_.skipped.push_back("БИК " + e.bic + " повторяется, взята первая запись");
        return;
    }

    BikRecord b{};
    b.MFO9 = bic;
    const std::string name = cutAtWord(e.name, b.NAME.size());
    b.NAME.assignRaw(name);
    if (name != cutAtWord(e.name, e.name.size())) ++out_.namesCut;

    McoRecord m{};
    m.MFO = bic;
    if (const Ed807Account* a = correspondentOf(e, today_)) {
        m.KS.assignRaw(a->number);
        b.KS.assignRaw(a->number);
        b.MFORKC = bicNumber(a->servingBic);
        corrByBic_[bic] = m.KS;
        ++out_.correspondent;
        out_.treasury += treasuryBody(e);
    } else {
        ++out_.withoutAccount;
    }
    out_.bik.push_back(b);
    out_.mco.push_back(m);

    const auto restriction = [&](std::string_view account, std::string_view code,
                                 const std::string& date) {
        RstRecord r{};
        r.MFO = bic;
        r.KS.assignRaw(std::string(account));
        r.CODE.assignRaw(std::string(code));
        r.DATE = isoDate(date);
        out_.rst.push_back(r);
    };
    if (e.type == "90") restriction({}, kLiquidationCode, {});
    for (const auto& r : e.restrictions) restriction({}, r.code, r.date);
    if (e.type == "90" || !e.restrictions.empty()) ++out_.restricted;

    for (const Ed807Account& a : e.accounts) {
        for (const Ed807Restriction& r : a.restrictions)
            if (r.code != "CLRS" && a.number.size() <= 20) restriction(a.number, r.code, r.date);
        const Ed807Restriction* c = closing(a);
        if (!c) continue;
        if (!c->date.empty() && c->date > today_) {
            ++out_.closingLater;
            continue;
        }
        Closing k{bic, {}, bicNumber(c->successorBic)};
        k.account.assignRaw(a.number);
        closings_.push_back(k);
    }
}

Ed807Records Ed807Mapper::finish() {
    for (const Closing& c : closings_) {
        KszRecord k{};
        k.MFO = c.bic;
        k.KS = c.account;
        k.MFO_N = c.successor;
        if (const auto it = corrByBic_.find(c.successor);
            c.successor != 0 && it != corrByBic_.end())
            k.KS_N = it->second;
        if (c.successor != 0) ++out_.withSuccessor;
        out_.ksz.push_back(k);
    }
    closings_.clear();
    return std::move(out_);
}

Ed807Records mapEd807(const Ed807Directory& dir, const std::string& today) {
    Ed807Mapper mapper(today);
    for (const Ed807Entry& e : dir.entries) mapper.add(e);
    return mapper.finish();
}

}  // namespace pordex::exchange
