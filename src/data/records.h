#pragma once

#include <cstddef>

#include "platform/runtime/str.h"
#include "platform/runtime/types.h"

namespace pordex {

// The nine record layouts, byte for byte as stored: fields back to back, no padding. The labels:
// REW the payment orders, KBP the payers, POL the standard recipients, KNN the VO codes, BIK the
// banks, MCO the correspondent accounts by BIK, KSZ the closed accounts, BL2 the permitted
// balance accounts, PRP the print file. The README's glossary says more.
#pragma pack(push, 1)

struct PrpRecord {
    Str<1> T;  // one character: the print file holds a single record the report reads
};

struct BikRecord {
    LONG MFORKC;   // BIK of the bank's settlement centre (РКЦ)
    Str<80> NAME;  // the bank's name
    LONG MFO9;     // BIK, nine digits
    Str<25> KS;    // correspondent account
};

struct PolRecord {
    SHORT NOMER;      // the recipient's number in the list
    Str<160> N_POL;   // name
    Str<12> INN_POL;  // INN
    Str<20> N_SC;     // account
    Str<9> BIK;       // BIK of its bank, as text
    Str<20> KOR_SC;   // its bank's correspondent account
    Str<60> N_BANK;   // its bank's name
    Str<12> KPP;      // KPP
    Str<8> OKATO;     // OKTMO, for tax payments
};

struct McoRecord {
    LONG MFO;    // BIK
    Str<25> KS;  // its correspondent account (blank: a participant without one)
};

struct KszRecord {
    LONG MFO;      // BIK of the closed account's bank
    Str<25> KS;    // the closed account
    LONG MFO_N;    // BIK that replaces it
    Str<25> KS_N;  // the account that replaces it
};

struct KnnRecord {
    LONG KOD;    // the VO code of a currency operation
    Str<70> N1;  // its explanation, line 1
    Str<70> N2;  // line 2
    Str<70> N3;  // line 3
    Str<70> N4;  // line 4
};

struct KbpRecord {
    SHORT NOMER;      // the payer's number in the list
    Str<160> N_PLA;   // name
    Str<12> INN_PLA;  // INN
    Str<20> N_SC_A;   // account
    Str<9> MFO_A;     // BIK of its bank, as text
    Str<20> K_SC_A;   // its bank's correspondent account
    Str<80> N_BANK;   // its bank's name
    Str<12> KPP;      // KPP
    Str<11> OKATO;    // an OKTMO has up to 11 digits
};

struct Bl2Record {
    LONG BS2;  // a permitted second-order balance account (five digits)
};

struct RewRecord {
    LONG MFO_B;        // BIK of the recipient's bank
    Str<5> N_DOK;      // number of the order
    Str<20> K_SC_B;    // correspondent account of the recipient's bank
    Str<20> N_SC_B;    // recipient's account
    REAL SUMMA;        // amount in roubles, two decimals
    LONG DATA;         // kept, never set or read
    Str<20> N_SC_A;    // payer's account
    SHORT PRI;         // 1 on the first order saved into an empty file; nothing reads it
    BYTE SORT;         // priority of the payment (field 21)
    Str<1> OTP;        // kept, never set
    SHORT NOMER;       // KBP:NOMER of the payer taken into the order
    LONG D_DOK;        // date of the order
    Str<12> INN_PLA;   // payer's INN (field 60)
    Str<12> INN_POL;   // recipient's INN (field 61)
    Str<210> NAME;     // purpose of the payment
    Str<160> N_PLA;    // payer's name
    Str<160> N_POL;    // recipient's name
    Str<7> PO_TE;      // kept, never set or read
    Str<10> STRI;      // kind of payment (field 5): "ЭЛЕКТРОННО", "ПОЧТОЙ", …
    Str<80> N_BANK;    // name of the recipient's bank
    LONG D_PLA;        // term of payment, a date
    Str<2> NDS;        // VAT rate as typed: above 0 a VAT clause, 0 "без НДС", -1 none
    Str<80> BANK_PLA;  // name of the payer's bank
    LONG MFO_A;        // BIK of the payer's bank
    Str<20> K_SC_A;    // correspondent account of the payer's bank
    LONG DDD;          // 99999 minus D_DOK, set on each save: the journal's key, newest first
    Str<2> P101;       // tax field 101: the payer's status
    Str<12> P102;      // tax field 102: the payer's KPP
    Str<12> P103;      // tax field 103: the recipient's KPP
    Str<20> P104;      // tax field 104: the budget classification code (КБК)
    Str<11> P105;      // tax field 105: OKTMO
    Str<2> P106;       // tax field 106: the basis of the payment
    Str<2> P107_1;     // tax field 107, the tax period: its kind ("МС")
    Str<2> P107_2;     // its number
    Str<4> P107_3;     // its year
    Str<15> P108;      // a prefix ("ТР") and the document's number
    Str<2> P109_1;     // tax field 109, the document's date: day
    Str<2> P109_2;     // month
    Str<4> P109_3;     // year
    Str<2> P110;       // tax field 110: the type of payment
    Str<1> N_D;        // one-character mark, "N" in a new order
    Str<25> UIN;       // field 22 «Код»: the payment's unique identifier
    Str<1> NAZ_PL;     // field 20 «Наз. пл.»: the income-type code
};

#pragma pack(pop)

static_assert(sizeof(PrpRecord) == 1);
static_assert(sizeof(BikRecord) == 113 && offsetof(BikRecord, MFO9) == 84);
static_assert(sizeof(PolRecord) == 303 && offsetof(PolRecord, BIK) == 194);
static_assert(sizeof(McoRecord) == 29);
static_assert(sizeof(KszRecord) == 58 && offsetof(KszRecord, KS_N) == 33);
static_assert(sizeof(KnnRecord) == 284);
static_assert(sizeof(KbpRecord) == 326 && offsetof(KbpRecord, MFO_A) == 194);
static_assert(sizeof(Bl2Record) == 4);
static_assert(sizeof(RewRecord) == 975);
static_assert(offsetof(RewRecord, SUMMA) == 49 && offsetof(RewRecord, SORT) == 83 &&
              offsetof(RewRecord, D_DOK) == 87 && offsetof(RewRecord, NAME) == 115 &&
              offsetof(RewRecord, DDD) == 852 && offsetof(RewRecord, N_D) == 948);

}  // namespace pordex
