#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/files/layout.h"
#include "platform/runtime/str.h"
#include "platform/runtime/types.h"

namespace pordex {

// What the Bank of Russia's directory says beyond the nine files' layouts, kept beside them in
// DATA and loaded in the same transaction as BIK, MCO, KSZ and BL2: the restrictions on banks and
// their accounts, and the directory's own date.

// One restriction: on a participant (KS blank) or on one of its accounts. CODE is the
// directory's code (URRS, LMRS, ...) or one of the program's own for what the directory says
// otherwise (kLiquidationCode). DATE is the day it holds from (0: the file gives none).
struct RstRecord {
    LONG MFO;
    Str<20> KS;
    Str<4> CODE;
    LONG DATE;
};

// The date of the loaded directory: EDDATE the message's date, BDAY the business day it is for
// (0 when the file gives none). One record.
struct EddRecord {
    LONG EDDATE;
    LONG BDAY;
};

inline constexpr int RST_KEY_1 = 0;  // on MFO

const files::FileDesc& rstFile();  // DATA/Rstr.dat
const files::FileDesc& eddFile();  // DATA/Bikdate.dat

// A participant of type 90 (a bank under liquidation, served by its liquidator).
inline constexpr std::string_view kLiquidationCode = "LIQD";

// The words for a restriction code, for the order checks' warning and the README's list; the
// code itself in quotes for one the table does not know.
std::string restrictionWords(std::string_view code);

struct RestrictionWords {
    std::string_view code;
    std::string_view words;
};
// The table itself, in the order the README gives it.
const std::array<RestrictionWords, 6>& restrictionTable();

}  // namespace pordex
