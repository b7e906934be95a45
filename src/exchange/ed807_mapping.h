#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "data/records.h"
#include "exchange/ed807_reader.h"

namespace pordex::exchange {

// What one directory gives the reference files, and what it left out.
struct Ed807Records {
    std::vector<BikRecord> bik;
    std::vector<McoRecord> mco;
    std::vector<KszRecord> ksz;

    std::size_t correspondent = 0;     // MCO records with a correspondent account
    std::size_t withoutAccount = 0;    // MCO records with a blank one (BIK known, no account)
    std::size_t withSuccessor = 0;     // KSZ records naming the account that replaces it
    std::size_t closingLater = 0;      // accounts whose closing date has not come yet
    std::size_t namesCut = 0;          // bank names cut to fit 80 bytes
    std::vector<std::string> skipped;  // one line per entry or account left out, and why (UTF-8)
};

// Builds the BIK, MCO and KSZ records of a directory, in its order. `today` ("YYYY-MM-DD")
// decides which accounts marked for closing are closed already: the Bank of Russia announces a
// closing ahead of its date, and until then payments to the account still go through.
Ed807Records mapEd807(const Ed807Directory& dir, const std::string& today);

// A bank name cut to `limit` bytes at the last blank that lets it fit (mid-word only when one
// word alone is longer), trailing blanks dropped.
std::string cutAtWord(std::string_view name, std::size_t limit);

// The BIC as a number, or 0 when it is not nine digits.
LONG bicNumber(std::string_view bic);

}  // namespace pordex::exchange
