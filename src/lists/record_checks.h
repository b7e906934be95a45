#pragma once

#include <optional>

#include "data/records.h"
#include "orders/bank_details.h"

// What the payers' and recipients' forms check before OK stores a record: the same account key,
// INN and KPP rules the order applies, so a detail the bank would refuse is not kept to be
// copied into orders. A blank field is not checked: the order asks for what it needs.
namespace pordex::lists {

std::optional<DetailFailure> checkPayer(const KbpRecord& kbp);
std::optional<DetailFailure> checkRecipient(const PolRecord& pol);

// Said of an account typed without the BIK its key is reckoned with.
inline constexpr std::string_view kBikForAccount = "БИК: 9 цифр (по нему ключ счета)";

}  // namespace pordex::lists
