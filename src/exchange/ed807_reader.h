#pragma once

#include <cstddef>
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

struct Ed807Entry {
    std::string bic;
    std::string name;  // ParticipantInfo/@NameP in Windows-1251, whole
    bool hasParticipant = false;
    std::vector<Ed807Account> accounts;
};

struct Ed807Directory {
    std::string businessDay;  // ED807/@BusinessDay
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

}  // namespace pordex::exchange
