#pragma once

// The nine files of the program, in the order the data store builds them (and tears them down):
// label, record type, file description. Everything that goes through all of them is written
// over this one list.
#define PORDEX_FILES(X)        \
    X(REW, RewRecord, rewFile) \
    X(BL2, Bl2Record, bl2File) \
    X(KBP, KbpRecord, kbpFile) \
    X(KNN, KnnRecord, knnFile) \
    X(KSZ, KszRecord, kszFile) \
    X(MCO, McoRecord, mcoFile) \
    X(POL, PolRecord, polFile) \
    X(BIK, BikRecord, bikFile) \
    X(PRP, PrpRecord, prpFile)

#include <cstddef>

namespace pordex {

#define PORDEX_COUNT_FILE(label, Record, file) +1
inline constexpr std::size_t FILE_COUNT = 0 PORDEX_FILES(PORDEX_COUNT_FILE);
#undef PORDEX_COUNT_FILE

// Keys by the system's names: `REW:KEY_4` is REW_KEY_4, an index into the file's keys.
inline constexpr int REW_KEY_4 = 0;
inline constexpr int BIK_KEY_1 = 0;
inline constexpr int BIK_KEY_2 = 1;
inline constexpr int MCO_KEY_1 = 0;
inline constexpr int KSZ_KEY_1 = 0;
inline constexpr int BL2_KEY_1 = 0;
inline constexpr int KNN_KEY_1 = 0;
inline constexpr int KBP_KEY_1 = 0;
inline constexpr int KBP_KEY_2 = 1;  // on N_SC_A
inline constexpr int POL_KEY_1 = 0;

}  // namespace pordex
