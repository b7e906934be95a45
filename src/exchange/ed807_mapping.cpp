#include "exchange/ed807_mapping.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace pordex::exchange {
namespace {

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A treasury body (an office of the Federal Treasury) has a BIC beginning with 01.
bool treasuryBody(std::string_view bic) {
    return bic.substr(0, 2) == "01";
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
        const bool fits = treasuryBody(e.bic) ? (a.type == "UTRA" || a.type == "TRSA") &&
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

Ed807Records mapEd807(const Ed807Directory& dir, const std::string& today) {
    Ed807Records out;
    out.bik.reserve(dir.entries.size());
    out.mco.reserve(dir.entries.size());

    std::unordered_set<LONG> seen;
    std::unordered_map<LONG, std::string> corrByBic;  // for the successors of closed accounts
    std::vector<const Ed807Entry*> kept;
    for (const Ed807Entry& e : dir.entries) {
        const LONG bic = bicNumber(e.bic);
        if (bic == 0) {
            out.skipped.push_back("БИК «" + e.bic + "» не из девяти цифр");
            continue;
        }
        if (!e.hasParticipant) {
            out.skipped.push_back("БИК " + e.bic + ": нет сведений об участнике (ParticipantInfo)");
            continue;
        }
        if (!seen.insert(bic).second) {
            out.skipped.push_back("БИК " + e.bic + " повторяется, взята первая запись");
            continue;
        }
        kept.push_back(&e);

        BikRecord b{};
        b.MFO9 = bic;
        const std::string name = cutAtWord(e.name, b.NAME.size());
        b.NAME.assignRaw(name);
        if (name != cutAtWord(e.name, e.name.size())) ++out.namesCut;

        McoRecord m{};
        m.MFO = bic;
        if (const Ed807Account* a = correspondentOf(e, today)) {
            m.KS.assignRaw(a->number);
            b.KS.assignRaw(a->number);
            b.MFORKC = bicNumber(a->servingBic);
            corrByBic[bic] = a->number;
            ++out.correspondent;
        } else {
            ++out.withoutAccount;
        }
        out.bik.push_back(b);
        out.mco.push_back(m);
    }

    for (const Ed807Entry* e : kept) {
        for (const Ed807Account& a : e->accounts) {
            const Ed807Restriction* c = closing(a);
            if (!c) continue;
            if (!c->date.empty() && c->date > today) {
                ++out.closingLater;
                continue;
            }
            KszRecord k{};
            k.MFO = bicNumber(e->bic);
            k.KS.assignRaw(a.number);
            const LONG successor = bicNumber(c->successorBic);
            k.MFO_N = successor;
            if (const auto it = corrByBic.find(successor); successor != 0 && it != corrByBic.end())
                k.KS_N.assignRaw(it->second);
            if (successor != 0) ++out.withSuccessor;
            out.ksz.push_back(k);
        }
    }
    return out;
}

}  // namespace pordex::exchange
