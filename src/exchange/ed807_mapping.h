#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/directory_files.h"
#include "data/records.h"
#include "exchange/ed807_reader.h"

namespace pordex::exchange {

// What one directory gives the reference files, and what it left out.
struct Ed807Records {
    std::vector<BikRecord> bik;
    std::vector<McoRecord> mco;
    std::vector<KszRecord> ksz;
    std::vector<RstRecord> rst;  // restrictions on participants and accounts, closing aside

    std::size_t correspondent = 0;     // MCO records with a correspondent account
    std::size_t withoutAccount = 0;    // MCO records with a blank one (BIK known, no account)
    std::size_t withSuccessor = 0;     // KSZ records naming the account that replaces it
    std::size_t closingLater = 0;      // accounts whose closing date has not come yet
    std::size_t namesCut = 0;          // bank names cut to fit 80 bytes
    std::size_t treasury = 0;          // treasury bodies (type 52) given their 40102 account
    std::size_t restricted = 0;        // participants with a restriction of their own or type 90
    std::size_t removed = 0;           // participants the directory marks removed (PSDL)
    std::vector<std::string> skipped;  // one line per entry or account left out, and why (UTF-8)
};

// Builds the BIK, MCO, KSZ and restriction records of a directory, entry by entry in its order,
// so that the entries need not be held. `today` ("YYYY-MM-DD") decides which accounts marked for
// closing are closed already: the Bank of Russia announces a closing ahead of its date, and until
// then payments to the account still go through.
class Ed807Mapper {
  public:
    explicit Ed807Mapper(std::string today) : today_(std::move(today)) {}
    void add(const Ed807Entry& e);
    // The records, the closed accounts (which may name a successor given later) last.
    Ed807Records finish();

  private:
    struct Closing {
        LONG bic;
        Str<25> account;
        LONG successor;
    };
    std::string today_;
    Ed807Records out_;
    std::vector<Closing> closings_;
    std::unordered_set<LONG> seen_;
    std::unordered_map<LONG, Str<25>> corrByBic_;  // for the successors of closed accounts
};

Ed807Records mapEd807(const Ed807Directory& dir, const std::string& today);

// "YYYY-MM-DD" as a date of the program; 0 when it is not one.
LONG isoDate(std::string_view text);

// A bank name cut to `limit` bytes at the last blank that lets it fit (mid-word only when one
// word alone is longer), trailing blanks dropped.
std::string cutAtWord(std::string_view name, std::size_t limit);

// The BIC as a number, or 0 when it is not nine digits.
LONG bicNumber(std::string_view bic);

}  // namespace pordex::exchange
