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
    // A directory older than the one loaded replaces it only when asked for (the user answered
    // the question, or the tool was given --force); otherwise it loads nothing.
    bool allowOlder = false;
};

// What a load put into the reference files and what it left out.
struct Ed807Summary {
    std::string businessDay;           // the day the directory is for, "YYYY-MM-DD" (may be empty)
    std::string edDate;                // the date of the message, "YYYY-MM-DD"
    std::size_t banks = 0;             // BIK records
    std::size_t correspondent = 0;     // MCO records with a correspondent account
    std::size_t withoutAccount = 0;    // MCO records without one
    std::size_t closed = 0;            // KSZ records
    std::size_t withSuccessor = 0;     // of them naming a replacement
    std::size_t closingLater = 0;      // accounts to be closed after `today`, not loaded as closed
    std::size_t namesCut = 0;          // bank names cut at 80 bytes
    std::size_t treasury = 0;          // treasury bodies with their single treasury account
    std::size_t restricted = 0;        // banks with a restriction (or under liquidation)
    std::size_t removed = 0;           // banks the directory marks removed, not loaded
    std::size_t balanceAccounts = 0;   // BL2 records
    std::vector<std::string> skipped;  // entries left out and why (UTF-8)
};

struct [[nodiscard]] Ed807LoadResult {
    bool ok = false;
    std::string message;    // UTF-8: why nothing was loaded; empty when ok
    bool notAFile = false;  // the input is a folder or a device
    bool older = false;     // refused: older than the directory loaded (see allowOlder)
    Ed807Summary summary;
};

// Replaces BIK, MCO, KSZ, BL2 and the directory's restrictions and date (rstFile, eddFile) in
// the working folder's DATA by what the directory gives, all of them in one transaction or none:
// the whole directory is read and mapped before any file is touched, and a killed load leaves
// the old directory whole (files::replaceTogether). A directory without entries loads nothing.
// Failures are returned, not shown.
Ed807LoadResult loadEd807(std::string_view bytes, const Ed807LoadOptions& options = {});
Ed807LoadResult loadEd807File(const std::filesystem::path& xml,
                              const Ed807LoadOptions& options = {});

// The summary as the user reads it: a few lines of Russian text.
std::string summaryText(const Ed807Summary& summary);

// The date a directory goes by: its business day, or the message's date where none is given;
// "YYYY-MM-DD" or empty.
std::string directoryDay(const Ed807Header& header);

// The date of the directory in a file, read from its head only; empty when it gives none.
std::string ed807FileDay(const std::filesystem::path& xml);

// "dd.mm.yyyy" of "YYYY-MM-DD".
std::string shownDate(const std::string& iso);

}  // namespace pordex::exchange
