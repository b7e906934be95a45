#include "orders/bank_details.h"
#include "orders/update_rew_controls.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pordex {
namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), digit);
}

bool allZeros(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

// One check digit: the weighted sum of the digits before it, mod 11, mod 10.
template <std::size_t N>
bool checkDigitMatches(std::string_view inn, const std::array<int, N>& weights) {
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i) sum += (inn[i] - '0') * weights[i];
    return sum % 11 % 10 == inn[N] - '0';
}

bool innCheckDigitsMatch(std::string_view inn) {
    static constexpr std::array<int, 9> w10{2, 4, 10, 3, 5, 9, 4, 6, 8};
    static constexpr std::array<int, 10> w11{7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    static constexpr std::array<int, 11> w12{3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    if (inn.size() == 10) return checkDigitMatches(inn, w10);
    return checkDigitMatches(inn, w11) && checkDigitMatches(inn, w12);
}

bool individualInn(std::string_view inn) {
    inn = unpadded(inn);
    return inn.size() == 12 && allDigits(inn);
}

}  // namespace

std::string_view unpadded(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

InnFault innFault(std::string_view inn, InnHolder holder) {
    inn = unpadded(inn);
    if (!allDigits(inn)) return InnFault::Form;
    if (holder == InnHolder::Recipient && (inn == "0" || inn.size() == 5)) return InnFault::None;
    // No region has the code 00.
    if ((inn.size() != 10 && inn.size() != 12) || inn.substr(0, 2) == "00") return InnFault::Form;
    return innCheckDigitsMatch(inn) ? InnFault::None : InnFault::ControlDigits;
}

KppFault kppFault(std::string_view kpp, std::string_view inn) {
    kpp = unpadded(kpp);
    if (kpp.empty() || kpp == "0") return KppFault::None;
    if (individualInn(inn)) return KppFault::Individual;
    const auto reasonChar = [](char c) { return digit(c) || (c >= 'A' && c <= 'Z'); };
    const bool form = kpp.size() == 9 && allDigits(kpp.substr(0, 4)) && reasonChar(kpp[4]) &&
                      reasonChar(kpp[5]) && allDigits(kpp.substr(6)) && kpp.substr(0, 2) != "00";
    return form ? KppFault::None : KppFault::Form;
}

bool kbkValid(std::string_view kbk) {
    kbk = unpadded(kbk);
    return kbk.size() == 20 && allDigits(kbk) && !allZeros(kbk);
}

bool oktmoValid(std::string_view oktmo) {
    oktmo = unpadded(oktmo);
    if (oktmo == "0") return true;
    return (oktmo.size() == 8 || oktmo.size() == 11) && allDigits(oktmo) && !allZeros(oktmo);
}

namespace {

using namespace detail_messages;

bool filled(std::string_view text) {
    return !unpadded(text).empty();
}

// The payer's INN is given "when there is one": a blank one is not checked. The recipient's is
// required by the order's own checks, which run first.
constexpr BankClientStep kSteps[] = {
    {kPayerInnForm, rew_form::INN_PLA,
     [](const RewRecord& r) {
         return filled(r.INN_PLA.raw()) &&
                innFault(r.INN_PLA.raw(), InnHolder::Payer) == InnFault::Form;
     }},
    {kPayerInnDigits, rew_form::INN_PLA,
     [](const RewRecord& r) {
         return filled(r.INN_PLA.raw()) &&
                innFault(r.INN_PLA.raw(), InnHolder::Payer) == InnFault::ControlDigits;
     }},
    {kPayerKppForm, rew_form::P102,
     [](const RewRecord& r) { return kppFault(r.P102.raw(), r.INN_PLA.raw()) == KppFault::Form; }},
    {kPayerKppIndividual, rew_form::P102,
     [](const RewRecord& r) {
         return kppFault(r.P102.raw(), r.INN_PLA.raw()) == KppFault::Individual;
     }},
    {kRecipientInnForm, rew_form::INN_POL,
     [](const RewRecord& r) {
         return innFault(r.INN_POL.raw(), InnHolder::Recipient) == InnFault::Form;
     }},
    {kRecipientInnDigits, rew_form::INN_POL,
     [](const RewRecord& r) {
         return innFault(r.INN_POL.raw(), InnHolder::Recipient) == InnFault::ControlDigits;
     }},
    {kRecipientKppForm, rew_form::P103,
     [](const RewRecord& r) { return kppFault(r.P103.raw(), r.INN_POL.raw()) == KppFault::Form; }},
    {kRecipientKppIndividual, rew_form::P103,
     [](const RewRecord& r) {
         return kppFault(r.P103.raw(), r.INN_POL.raw()) == KppFault::Individual;
     }},
    {kKbk, rew_form::P104,
     [](const RewRecord& r) { return filled(r.P104.raw()) && !kbkValid(r.P104.raw()); }},
    {kOktmo, rew_form::P105,
     [](const RewRecord& r) { return filled(r.P105.raw()) && !oktmoValid(r.P105.raw()); }},
};

}  // namespace

std::span<const BankClientStep> bankClientSteps() {
    return kSteps;
}

std::optional<DetailFailure> bankClientChecks(const RewRecord& rew) {
    for (const BankClientStep& step : kSteps)
        if (step.fails(rew)) return DetailFailure{step.message, step.focus};
    return std::nullopt;
}

}  // namespace pordex
