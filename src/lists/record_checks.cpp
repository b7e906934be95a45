#include "lists/record_checks.h"

#include <algorithm>
#include <string>

#include "orders/account_key.h"

namespace pordex::lists {
namespace {

using namespace detail_messages;

struct Account {
    std::string_view number;
    std::string_view bik;  // as the list holds it: text
    std::string_view numberControl;
    std::string_view bikControl;
};

std::optional<DetailFailure> checkAccount(const Account& a, bool recipientAtSettlementCentre,
                                          std::string_view keyMessage) {
    const std::string_view number = unpadded(a.number);
    if (number.empty()) return std::nullopt;
    const std::string_view bik = unpadded(a.bik);
    if (bik.size() != 9 ||
        !std::all_of(bik.begin(), bik.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return DetailFailure{kBikForAccount, a.bikControl};
    // A treasury body's treasury accounts (03...) carry no key.
    if (bik.substr(0, 2) == "01" && number.substr(0, 2) == "03") return std::nullopt;
    const LONG code = LONG(std::stol(std::string(bik)));
    if (accountKeyValid(code, number, BankPart::CreditInstitution)) return std::nullopt;
    // Without the directory the list cannot tell a settlement centre of the Bank of Russia; one
    // has no correspondent account, so a recipient without one may have its key reckoned so.
    if (recipientAtSettlementCentre && accountKeyValid(code, number, BankPart::SettlementCentre))
        return std::nullopt;
    return DetailFailure{keyMessage, a.numberControl};
}

std::optional<DetailFailure> checkInn(std::string_view inn, InnHolder holder,
                                      std::string_view control) {
    if (unpadded(inn).empty()) return std::nullopt;
    const bool payer = holder == InnHolder::Payer;
    switch (innFault(inn, holder)) {
        case InnFault::Form:
            return DetailFailure{payer ? kPayerInnForm : kRecipientInnForm, control};
        case InnFault::ControlDigits:
            return DetailFailure{payer ? kPayerInnDigits : kRecipientInnDigits, control};
        case InnFault::None:
            break;
    }
    return std::nullopt;
}

std::optional<DetailFailure> checkKpp(std::string_view kpp, std::string_view inn, bool payer,
                                      std::string_view control) {
    switch (kppFault(kpp, inn)) {
        case KppFault::Form:
            return DetailFailure{payer ? kPayerKppForm : kRecipientKppForm, control};
        case KppFault::Individual:
            return DetailFailure{payer ? kPayerKppIndividual : kRecipientKppIndividual, control};
        case KppFault::None:
            break;
    }
    return std::nullopt;
}

}  // namespace

// In the order of the form's fields, top to bottom.
std::optional<DetailFailure> checkPayer(const KbpRecord& kbp) {
    if (auto f = checkAccount({kbp.N_SC_A.raw(), kbp.MFO_A.raw(), "?KBP:N_SC_A", "?KBP:MFO_A"},
                              false, kPayerKeyWrongMessage))
        return f;
    if (auto f = checkInn(kbp.INN_PLA.raw(), InnHolder::Payer, "?KBP:INN_PLA")) return f;
    return checkKpp(kbp.KPP.raw(), kbp.INN_PLA.raw(), true, "?KBP:KPP");
}

std::optional<DetailFailure> checkRecipient(const PolRecord& pol) {
    if (auto f = checkInn(pol.INN_POL.raw(), InnHolder::Recipient, "?POL:INN_POL")) return f;
    if (auto f = checkKpp(pol.KPP.raw(), pol.INN_POL.raw(), false, "?POL:KPP")) return f;
    return checkAccount({pol.N_SC.raw(), pol.BIK.raw(), "?POL:N_SC", "?POL:BIK"},
                        pol.KOR_SC.blank(), kRecipientKeyWrongMessage);
}

}  // namespace pordex::lists
