#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "data/records.h"

namespace pordex {

// The rules a bank applies to the payer's and recipient's details before it takes an order, kept
// apart from the form so the payers' and recipients' lists apply them to what they store too.
// Every function takes the field's text as stored; blanks on either side are not part of it.

enum class InnHolder { Payer, Recipient };

enum class InnFault {
    None,
    Form,  // not 10 or 12 digits (or, for a recipient, "0" or a five-digit KIO), or "00..."
    ControlDigits,  // the check digits do not match the others
};

// A 10-digit INN (an organisation) or a 12-digit one (an individual) with its check digits; a
// recipient may also have "0" (no INN: an individual, a non-resident) or the five-digit KIO of
// a foreign organisation. A blank INN fails as Form.
InnFault innFault(std::string_view inn, InnHolder holder);

enum class KppFault {
    None,
    Form,        // not blank, "0" or nine characters NNNN PP NNN (P a digit or A-Z), or "00..."
    Individual,  // an individual (12-digit INN) has no KPP: blank or "0" only
};

KppFault kppFault(std::string_view kpp, std::string_view inn);

// Field 104 when filled: twenty digits, not all zeros.
bool kbkValid(std::string_view kbk);
// Field 105 when filled: "0", or eight or eleven digits, not all zeros.
bool oktmoValid(std::string_view oktmo);

// The text without blanks on either side.
std::string_view unpadded(std::string_view text);

// The messages the order and the lists show, each naming its field.
namespace detail_messages {
inline constexpr std::string_view kPayerInnForm = "ИНН плательщика: 10 или 12 цифр, не с 00";
inline constexpr std::string_view kPayerInnDigits = "ИНН плательщика: неверное контрольное число";
inline constexpr std::string_view kRecipientInnForm =
    "ИНН получателя: 10/12 цифр, 0 или КИО (5 цифр)";
inline constexpr std::string_view kRecipientInnDigits =
    "ИНН получателя: неверное контрольное число";
inline constexpr std::string_view kPayerKppForm = "КПП плательщика (102): пусто, 0 или 9 знаков";
inline constexpr std::string_view kPayerKppIndividual =
    "КПП плательщика (102) при ИНН из 12 цифр: 0";
inline constexpr std::string_view kRecipientKppForm = "КПП получателя (103): пусто, 0 или 9 знаков";
inline constexpr std::string_view kRecipientKppIndividual =
    "КПП получателя (103) при ИНН из 12 цифр: 0";
inline constexpr std::string_view kKbk = "КБК (104): 20 цифр, не все нули";
inline constexpr std::string_view kOktmo = "ОКТМО (105): 0, 8 или 11 цифр, не все нули";
}  // namespace detail_messages

// A check that failed: its message and the control that takes the focus.
struct DetailFailure {
    std::string_view message;
    std::string_view focus;
};

// One check a bank makes beyond the order's own: the order fails it when `fails` says so.
struct BankClientStep {
    std::string_view message;
    std::string_view focus;
    bool (*fails)(const RewRecord&);
};

// The steps, in the order they run.
std::span<const BankClientStep> bankClientSteps();

// The first step the order fails, or nothing. The steps read the order and change nothing in it.
std::optional<DetailFailure> bankClientChecks(const RewRecord& rew);

}  // namespace pordex
