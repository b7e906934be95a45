#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pordex::exchange {

// One restriction on an account (AccRstrList): its code ("CLRS" = closed), the date from
// which it holds and, for a closed account, the BIC that takes over its payments.
struct Ed807Restriction {
    std::string code;
    std::string date;          // "YYYY-MM-DD", empty when the file gives none
    std::string successorBic;  // empty when the file gives none
};

struct Ed807Account {
    std::string number;      // as in the file (twenty digits in a sound file)
    std::string type;        // RegulationAccountType: CRSA, UTRA, TRSA, ...
    std::string servingBic;  // AccountCBRBIC: the Bank of Russia division keeping it
    std::vector<Ed807Restriction> restrictions;
};

// A restriction on the participant itself (ParticipantInfo/RstrList).
struct Ed807ParticipantRestriction {
    std::string code;  // URRS, LMRS, FPRS, ...
    std::string date;  // "YYYY-MM-DD", empty when the file gives none
};

struct Ed807Entry {
    std::string bic;
    std::string name;  // ParticipantInfo/@NameP in Windows-1251, whole
    bool hasParticipant = false;
    std::string type;    // ParticipantInfo/@PtType: "52" a treasury body, "90" under liquidation
    std::string status;  // ParticipantInfo/@ParticipantStatus: PSAC, PSDL (removed)
    std::vector<Ed807ParticipantRestriction> restrictions;
    std::vector<Ed807Account> accounts;
};

// The message's own dates: when it was made, and the business day it is for.
struct Ed807Header {
    std::string edDate;       // ED807/@EDDate, "YYYY-MM-DD"
    std::string businessDay;  // ED807/@BusinessDay, empty when not given
};

struct Ed807Directory {
    std::string edDate;
    std::string businessDay;
    std::vector<Ed807Entry> entries;
};

// Where and why reading stopped. Line and column count from 1, in characters of the file.
struct Ed807Error {
    long long line = 0;
    long long column = 0;
    std::string message;  // UTF-8, for the user
};

struct Ed807Read {
    std::optional<Ed807Directory> directory;  // set when the whole file was read
    Ed807Error error;                         // when it was not
};

inline constexpr std::string_view kEd807Namespace = "urn:cbr-ru:ed:v2.0";

// Progress of a long step: `done` of `total` units.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

// Reads the Bank of Russia's bank directory (an ED807 message) from its bytes. The file is
// Windows-1251 as published (UTF-8 is taken too when declared). Anything else, a root other than
// ED807 in its namespace, or XML that is malformed or ends early gives no directory at all.
Ed807Read readEd807(std::string_view bytes, const Progress& progress = {});

// Gives up to `max` further bytes of the file into `buffer`; 0 at its end, kReadFailed when
// reading failed.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t max)>;

// A source over bytes already in memory; `at` counts what it has given.
ByteSource memorySource(std::string_view bytes, std::size_t& at);
inline constexpr std::size_t kReadFailed = static_cast<std::size_t>(-1);

// The largest file taken: real directories are a few megabytes, and an endless stream (a pipe
// that never ends) has to stop somewhere.
inline constexpr std::uint64_t kEd807MaxBytes = 256ull << 20;

// The same, streamed: the bytes come from `source` a block at a time and each entry goes to
// `entry` as soon as it is read, so memory does not grow with the file. `total` is the file's
// size for the progress (0 when unknown). Returns false with `error` set when the file is not a
// whole directory (the entries handed out so far are then to be dropped).
bool streamEd807(const ByteSource& source, std::uint64_t total, Ed807Header& header,
                 const std::function<void(Ed807Entry&&)>& entry, Ed807Error& error,
                 const Progress& progress = {}, std::uint64_t limit = kEd807MaxBytes);

}  // namespace pordex::exchange
