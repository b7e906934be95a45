#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/ed807_reader.h"

namespace pordex::exchange {

struct Ed807LoadOptions {
    // "YYYY-MM-DD": accounts whose closing date is after it are not closed yet. Empty: today.
    std::string today;
    // The list of permitted balance accounts; empty: the one shipped with the program.
    std::string_view bl2List;
    // Percent done (done of 100), called on the loading thread.
    Progress progress;
};

// What a load put into the reference files and what it left out.
struct Ed807Summary {
    std::string businessDay;           // the directory's date, "YYYY-MM-DD"
    std::size_t banks = 0;             // BIK records
    std::size_t correspondent = 0;     // MCO records with a correspondent account
    std::size_t withoutAccount = 0;    // MCO records without one
    std::size_t closed = 0;            // KSZ records
    std::size_t withSuccessor = 0;     // of them naming a replacement
    std::size_t closingLater = 0;      // accounts to be closed after `today`, not loaded as closed
    std::size_t namesCut = 0;          // bank names cut at 80 bytes
    std::size_t balanceAccounts = 0;   // BL2 records
    std::vector<std::string> skipped;  // entries left out and why (UTF-8)
};

struct Ed807LoadResult {
    bool ok = false;
    std::string message;  // UTF-8: why nothing was loaded; empty when ok
    Ed807Summary summary;
};

// Replaces BIK, MCO, KSZ and BL2 in the working folder's DATA by what the directory gives, all
// four or none: the whole directory is read and mapped before any file is touched, and a file
// that cannot be written (held by another program beyond the lock-recovery time, read-only)
// puts back the files already replaced. Failures are returned, not shown.
Ed807LoadResult loadEd807(std::string_view bytes, const Ed807LoadOptions& options = {});
Ed807LoadResult loadEd807File(const std::filesystem::path& xml,
                              const Ed807LoadOptions& options = {});

// The summary as the user reads it: a few lines of Russian text.
std::string summaryText(const Ed807Summary& summary);

}  // namespace pordex::exchange
