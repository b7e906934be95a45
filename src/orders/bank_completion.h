#pragma once

#include "data/records.h"
#include "orders/order_references.h"

namespace pordex {

// One side of an order's bank details: the payer's (MFO_A, BANK_PLA, K_SC_A) or the
// recipient's (MFO_B, N_BANK, K_SC_B).
enum class BankSide { Payer, Recipient };

// Whether a bank name already in the order gives way to the directory's.
enum class BankName {
    KeepTyped,  // an empty name (or the "unknown bank" mark) is filled, a typed one stays
    Replace,    // the directory's name replaces whatever the order held
};

// The bank's name and correspondent account from the directory, by BIK: MCO gives the
// correspondent account (replacing the one typed), BIK the name; a BIK in MCO but not in BIK
// gives the "unknown bank" mark as the name. False, and nothing changed, when MCO does not know
// the BIK. `mco` receives the bank's MCO record.
bool fillBankFromDirectory(LONG bik, Str<80>& name, Str<20>& corr, OrderReferences& refs,
                           BankName rule, McoRecord& mco);

// The same for one side of the order, as Enter in a BIK entry asks for it: the name follows the
// BIK.
bool completeBankSide(RewRecord& rew, BankSide side, OrderReferences& refs);

LONG bankBik(const RewRecord& rew, BankSide side);

// The message for a BIK the directory does not know.
inline constexpr std::string_view kUnknownBikMessage = "Ошибочный код БИК ???";

}  // namespace pordex
