#include "data/file_layouts.h"

#include <cstdio>
#include <cstdlib>

#include "data/directory_files.h"

namespace pordex {
namespace {

using files::FieldDesc;
using files::FileDesc;
using files::KeyDesc;
using files::OlderForm;

#define F(R, f) PORDEX_FIELD(R, f)

// The earlier fixed-record forms that files supplied from outside may still come in: the payers'
// before the OKTMO was widened, and the orders' before field 108 held a number and the order
// had fields 20 and 22.
#pragma pack(push, 1)
struct KbpForm323 {
    SHORT NOMER;
    Str<160> N_PLA;
    Str<12> INN_PLA;
    Str<20> N_SC_A;
    Str<9> MFO_A;
    Str<20> K_SC_A;
    Str<80> N_BANK;
    Str<12> KPP;
    Str<8> OKATO;
};
struct RewForm936 {
    LONG MFO_B;
    Str<5> N_DOK;
    Str<20> K_SC_B;
    Str<20> N_SC_B;
    REAL SUMMA;
    LONG DATA;
    Str<20> N_SC_A;
    SHORT PRI;
    BYTE SORT;
    Str<1> OTP;
    SHORT NOMER;
    LONG D_DOK;
    Str<12> INN_PLA;
    Str<12> INN_POL;
    Str<210> NAME;
    Str<160> N_PLA;
    Str<160> N_POL;
    Str<7> PO_TE;
    Str<10> STRI;
    Str<80> N_BANK;
    LONG D_PLA;
    Str<2> NDS;
    Str<80> BANK_PLA;
    LONG MFO_A;
    Str<20> K_SC_A;
    LONG DDD;
    Str<2> P101;
    Str<12> P102;
    Str<12> P103;
    Str<20> P104;
    Str<11> P105;
    Str<2> P106;
    Str<2> P107_1;
    Str<2> P107_2;
    Str<4> P107_3;
    Str<2> P108;
    Str<2> P109_1;
    Str<2> P109_2;
    Str<4> P109_3;
    Str<2> P110;
    Str<1> N_D;
};
#pragma pack(pop)
static_assert(sizeof(KbpForm323) == 323 && sizeof(RewForm936) == 936);

constexpr FieldDesc prpFields[] = {F(PrpRecord, T)};

constexpr FieldDesc bikFields[] = {F(BikRecord, MFORKC), F(BikRecord, NAME), F(BikRecord, MFO9),
                                   F(BikRecord, KS)};
constexpr KeyDesc bikKeys[] = {
    {.name = "KEY_1", .description = "Bik:KEY_1", .fields = {"MFO9"}, .unique = true},
    {.name = "KEY_2", .description = "Bik:KEY_2", .fields = {"KS"}}};

constexpr FieldDesc polFields[] = {F(PolRecord, NOMER),  F(PolRecord, N_POL), F(PolRecord, INN_POL),
                                   F(PolRecord, N_SC),   F(PolRecord, BIK),   F(PolRecord, KOR_SC),
                                   F(PolRecord, N_BANK), F(PolRecord, KPP),   F(PolRecord, OKATO)};
constexpr KeyDesc polKeys[] = {
    {.name = "KEY_1", .description = "Pol:KEY_1", .fields = {"NOMER"}, .unique = true}};

constexpr FieldDesc mcoFields[] = {F(McoRecord, MFO), F(McoRecord, KS)};
constexpr KeyDesc mcoKeys[] = {
    {.name = "KEY_1", .description = "Mco:KEY_1", .fields = {"MFO"}, .unique = true}};

constexpr FieldDesc kszFields[] = {F(KszRecord, MFO), F(KszRecord, KS), F(KszRecord, MFO_N),
                                   F(KszRecord, KS_N)};
constexpr KeyDesc kszKeys[] = {{.name = "KEY_1", .description = "Ksz:KEY_1", .fields = {"KS"}}};

constexpr FieldDesc knnFields[] = {F(KnnRecord, KOD), F(KnnRecord, N1), F(KnnRecord, N2),
                                   F(KnnRecord, N3), F(KnnRecord, N4)};
constexpr KeyDesc knnKeys[] = {
    {.name = "KEY_1", .description = "Knn:KEY_1", .fields = {"KOD"}, .unique = true}};

constexpr FieldDesc kbpFields[] = {F(KbpRecord, NOMER),  F(KbpRecord, N_PLA), F(KbpRecord, INN_PLA),
                                   F(KbpRecord, N_SC_A), F(KbpRecord, MFO_A), F(KbpRecord, K_SC_A),
                                   F(KbpRecord, N_BANK), F(KbpRecord, KPP),   F(KbpRecord, OKATO)};
// KEY_2: "Запомнить плательщика" looks the account up before it proposes a number.
constexpr KeyDesc kbpKeys[] = {
    {.name = "KEY_1", .description = "Kbp:KEY_1", .fields = {"NOMER"}, .unique = true},
    {.name = "KEY_2", .description = "Kbp:KEY_2", .fields = {"N_SC_A"}}};
constexpr FieldDesc kbp323Fields[] = {
    F(KbpForm323, NOMER),  F(KbpForm323, N_PLA), F(KbpForm323, INN_PLA),
    F(KbpForm323, N_SC_A), F(KbpForm323, MFO_A), F(KbpForm323, K_SC_A),
    F(KbpForm323, N_BANK), F(KbpForm323, KPP),   F(KbpForm323, OKATO)};
constexpr OlderForm kbpOlder[] = {{sizeof(KbpForm323), kbp323Fields}};

constexpr FieldDesc bl2Fields[] = {F(Bl2Record, BS2)};
constexpr KeyDesc bl2Keys[] = {
    {.name = "KEY_1", .description = "Bl2:KEY_1", .fields = {"BS2"}, .unique = true}};

constexpr FieldDesc rewFields[] = {
    F(RewRecord, MFO_B),   F(RewRecord, N_DOK),   F(RewRecord, K_SC_B),   F(RewRecord, N_SC_B),
    F(RewRecord, SUMMA),   F(RewRecord, DATA),    F(RewRecord, N_SC_A),   F(RewRecord, PRI),
    F(RewRecord, SORT),    F(RewRecord, OTP),     F(RewRecord, NOMER),    F(RewRecord, D_DOK),
    F(RewRecord, INN_PLA), F(RewRecord, INN_POL), F(RewRecord, NAME),     F(RewRecord, N_PLA),
    F(RewRecord, N_POL),   F(RewRecord, PO_TE),   F(RewRecord, STRI),     F(RewRecord, N_BANK),
    F(RewRecord, D_PLA),   F(RewRecord, NDS),     F(RewRecord, BANK_PLA), F(RewRecord, MFO_A),
    F(RewRecord, K_SC_A),  F(RewRecord, DDD),     F(RewRecord, P101),     F(RewRecord, P102),
    F(RewRecord, P103),    F(RewRecord, P104),    F(RewRecord, P105),     F(RewRecord, P106),
    F(RewRecord, P107_1),  F(RewRecord, P107_2),  F(RewRecord, P107_3),   F(RewRecord, P108),
    F(RewRecord, P109_1),  F(RewRecord, P109_2),  F(RewRecord, P109_3),   F(RewRecord, P110),
    F(RewRecord, N_D),     F(RewRecord, UIN),     F(RewRecord, NAZ_PL)};
constexpr FieldDesc rew936Fields[] = {
    F(RewForm936, MFO_B),   F(RewForm936, N_DOK),   F(RewForm936, K_SC_B),   F(RewForm936, N_SC_B),
    F(RewForm936, SUMMA),   F(RewForm936, DATA),    F(RewForm936, N_SC_A),   F(RewForm936, PRI),
    F(RewForm936, SORT),    F(RewForm936, OTP),     F(RewForm936, NOMER),    F(RewForm936, D_DOK),
    F(RewForm936, INN_PLA), F(RewForm936, INN_POL), F(RewForm936, NAME),     F(RewForm936, N_PLA),
    F(RewForm936, N_POL),   F(RewForm936, PO_TE),   F(RewForm936, STRI),     F(RewForm936, N_BANK),
    F(RewForm936, D_PLA),   F(RewForm936, NDS),     F(RewForm936, BANK_PLA), F(RewForm936, MFO_A),
    F(RewForm936, K_SC_A),  F(RewForm936, DDD),     F(RewForm936, P101),     F(RewForm936, P102),
    F(RewForm936, P103),    F(RewForm936, P104),    F(RewForm936, P105),     F(RewForm936, P106),
    F(RewForm936, P107_1),  F(RewForm936, P107_2),  F(RewForm936, P107_3),   F(RewForm936, P108),
    F(RewForm936, P109_1),  F(RewForm936, P109_2),  F(RewForm936, P109_3),   F(RewForm936, P110),
    F(RewForm936, N_D)};
constexpr OlderForm rewOlder[] = {{sizeof(RewForm936), rew936Fields}};
// The journal lists orders of one date from the highest document number down, numbers made of
// digits by their value ("2204" above "762").
constexpr KeyDesc rewKeys[] = {{.name = "KEY_4",
                                .description = "Rew:key_4",
                                .fields = {"DDD", "N_DOK"},
                                .descending = true,
                                .numeric = true}};
// What the journal's search looks in.
constexpr std::string_view rewSearched[] = {"N_PLA", "BANK_PLA", "N_POL", "NAME"};

#undef F

}  // namespace

const FileDesc& prpFile() {
    static const FileDesc d{
        .label = "PRP", .path = "PRP", .recordSize = sizeof(PrpRecord), .fields = prpFields};
    return d;
}
const FileDesc& bikFile() {
    // The directory's files (BIK, MCO, KSZ, BL2) are replaced together (files::replaceTogether).
    static const FileDesc d{.label = "BIK",
                            .path = "DATA/Bik.dat",
                            .recordSize = sizeof(BikRecord),
                            .fields = bikFields,
                            .keys = bikKeys,
                            .commitsWithOthers = true};
    return d;
}
const FileDesc& polFile() {
    static const FileDesc d{.label = "POL",
                            .path = "DATA/Pol.dat",
                            .recordSize = sizeof(PolRecord),
                            .fields = polFields,
                            .keys = polKeys};
    return d;
}
const FileDesc& mcoFile() {
    static const FileDesc d{.label = "MCO",
                            .path = "DATA/Mco.dat",
                            .recordSize = sizeof(McoRecord),
                            .fields = mcoFields,
                            .keys = mcoKeys,
                            .commitsWithOthers = true};
    return d;
}
const FileDesc& kszFile() {
    static const FileDesc d{.label = "KSZ",
                            .path = "DATA/Ksz.dat",
                            .recordSize = sizeof(KszRecord),
                            .fields = kszFields,
                            .keys = kszKeys,
                            .commitsWithOthers = true};
    return d;
}
const FileDesc& knnFile() {
    static const FileDesc d{.label = "KNN",
                            .path = "DATA/Knn.dat",
                            .recordSize = sizeof(KnnRecord),
                            .fields = knnFields,
                            .keys = knnKeys};
    return d;
}
const FileDesc& kbpFile() {
    static const FileDesc d{.label = "KBP",
                            .path = "DATA/Kbp.dat",
                            .recordSize = sizeof(KbpRecord),
                            .fields = kbpFields,
                            .keys = kbpKeys,
                            .older = kbpOlder};
    return d;
}
const FileDesc& bl2File() {
    static const FileDesc d{.label = "BL2",
                            .path = "DATA/Bl2.dat",
                            .recordSize = sizeof(Bl2Record),
                            .fields = bl2Fields,
                            .keys = bl2Keys,
                            .commitsWithOthers = true};
    return d;
}
const FileDesc& rewFile() {
    static const FileDesc d{.label = "REW",
                            .path = "DATA/Rew.dat",
                            .recordSize = sizeof(RewRecord),
                            .fields = rewFields,
                            .keys = rewKeys,
                            .searched = rewSearched,
                            .older = rewOlder};
    return d;
}

const std::array<const FileDesc*, FILE_COUNT>& allFiles() {
#define PORDEX_FILE_ADDRESS(label, Record, file) &file(),
    static const std::array<const FileDesc*, FILE_COUNT> all{PORDEX_FILES(PORDEX_FILE_ADDRESS)};
#undef PORDEX_FILE_ADDRESS
    return all;
}

std::string checkLayouts() {
    std::string wrong;
    for (const FileDesc* d : allFiles()) wrong += files::checkKeys(*d);
    for (const FileDesc* d : {&rstFile(), &eddFile()}) wrong += files::checkKeys(*d);
    return wrong;
}

void requireLayouts() {
    const std::string wrong = checkLayouts();
    if (wrong.empty()) return;
    std::fprintf(stderr, "pordex: keys on fields the files lack:\n%s", wrong.c_str());
    std::exit(3);
}

}  // namespace pordex
