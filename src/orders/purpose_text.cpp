#include "orders/purpose_text.h"

#include <cstdio>
#include <string>
#include <utility>

#include "orders/order_numbers.h"
#include "platform/runtime/codec.h"

namespace pordex {
namespace {

struct Phrases {
    std::string vatIncluded = utf8ToCp1251("в т.ч. НДС");
    std::string noVatMark = utf8ToCp1251(".НДС не");
    std::string noVat = utf8ToCp1251(".НДС не облагается.");
    std::string vatLead = utf8ToCp1251(" в т.ч. НДС ");
    std::string noVatWords = utf8ToCp1251("НДС НЕ ОБЛАГАЕТСЯ");
};

const Phrases& phrases() {
    static const Phrases p;
    return p;
}

std::string_view trimRight(std::string_view t) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

// Everything from the first occurrence of `mark` that has text before it is removed; one with
// only blanks before it begins the purpose and stays.
void removeFrom(std::string& text, std::string_view mark) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return;
    const std::size_t at = text.find(mark, start + 1);
    if (at == std::string::npos) return;
    text.resize(trimRight(std::string_view(text).substr(0, at)).size());
}

bool isZeroRate(std::string_view r) {
    return r == "0 " || r == "00" || r == " 0";
}

// The purpose already says there is no VAT, in the user's words ("... НДС не облагается",
// any case, a final point or not): a zero rate adds nothing to it.
bool saysNoVat(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.remove_suffix(1);
    const std::string& words = phrases().noVatWords;
    if (text.size() < words.size()) return false;
    text.remove_prefix(text.size() - words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        if (cp1251Upper(static_cast<unsigned char>(text[i])) !=
            static_cast<unsigned char>(words[i]))
            return false;
    return true;
}

}  // namespace

std::size_t voPrefixLength(std::string_view purpose) {
    if (purpose.substr(0, 3) != "{VO") return 0;
    std::size_t i = 3;
    if (i < purpose.size() && purpose[i] == '-') ++i;
    const std::size_t digitsFrom = i;
    while (i < purpose.size() && i - digitsFrom < 10 && purpose[i] >= '0' && purpose[i] <= '9') ++i;
    if (i == digitsFrom || i >= purpose.size() || purpose[i] != '}') return 0;
    ++i;
    if (i < purpose.size() && purpose[i] == ' ') ++i;
    return i;
}

std::string purposeWithVatPhrase(const Str<210>& purpose, const Str<2>& rate, REAL amount) {
    const Phrases& ph = phrases();
    const std::string_view whole = purpose.trimmed();
    const std::size_t prefix = voPrefixLength(whole);
    std::string body(whole.substr(prefix));

    removeFrom(body, ph.vatIncluded);
    removeFrom(body, ph.noVatMark);

    // Where the purpose holds no text (nothing but a VO prefix) nothing is appended: a phrase
    // standing alone would be taken for the start of the purpose on the next run.
    const std::string_view r = rate.raw();
    const std::string_view kept = trimRight(body);
    if (r != "-1" && !kept.empty() && kept.find_first_not_of(' ') != std::string_view::npos) {
        std::string text(kept);
        if (isZeroRate(r)) {
            if (!saysNoVat(text)) text += ph.noVat;
        } else if (const auto n = signedNumber(r)) {
            if (const auto vat = vatAmountText(amount, *n)) {
                text += ph.vatLead;
                text += r;
                text += "%=";
                text += *vat;
            }
        }
        body = std::move(text);
    }
    return std::string(whole.substr(0, prefix)) + body;
}

void applyVatPhrase(Str<210>& purpose, const Str<2>& rate, REAL amount) {
    purpose.assignRaw(purposeWithVatPhrase(purpose, rate, amount));
}

std::string purposeWithVoCode(std::string_view purpose, LONG code) {
    char digits[16];
    const long long c = code;
    std::snprintf(digits, sizeof digits, c > 0 && c <= 99999 ? "%05lld" : "%lld", c);
    std::string text = "{VO";
    text += digits;
    text += "} ";
    text += purpose.substr(voPrefixLength(purpose));
    return text;
}

void applyVoCode(Str<210>& purpose, LONG code) {
    purpose.assignRaw(purposeWithVoCode(purpose.raw(), code));
}

}  // namespace pordex
