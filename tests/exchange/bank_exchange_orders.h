#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/records.h"
#include "platform/runtime/date.h"
#include "support/record_store.h"

// Orders that pass their checks against the reference files of bankReferences(), stored as the
// form saves them (bank names, correspondent accounts and the VAT phrase already filled in).
namespace pordex::test {

inline constexpr LONG kPayerBik = 41234567;      // bank part "567"
inline constexpr LONG kRecipientBik = 44525225;  // bank part "225"
inline constexpr const char* kPayerAccount = "40702810900000000012";
inline constexpr const char* kOtherPayerAccount = "40702810700000000034";
inline constexpr const char* kRecipientAccount = "40702810700000000077";

// The reference files, in the working folder, under which goodOrder() passes its checks.
inline void storeBankReferences() {
    McoRecord payerCorr{}, recipientCorr{};
    payerCorr.MFO = kPayerBik;
    payerCorr.KS = "30101810400000000567";
    recipientCorr.MFO = kRecipientBik;
    recipientCorr.KS = "30101810400000000225";
    storeRecords<McoRecord>({payerCorr, recipientCorr});
    BikRecord payerBank{}, recipientBank{};
    payerBank.MFO9 = kPayerBik;
    payerBank.NAME = "ПАО \"БАНК ПЛАТЕЛЬЩИКА\" г.Москва";
    recipientBank.MFO9 = kRecipientBik;
    recipientBank.NAME = "ПАО СБЕРБАНК г.Москва";
    storeRecords<BikRecord>({payerBank, recipientBank});
    storeRecords<Bl2Record>({{40702}, {40817}});
}

inline RewRecord goodOrder(int number, LONG date) {
    RewRecord r{};
    r.N_DOK = std::to_string(number);
    r.D_DOK = date;
    r.DDD = 99999 - date;
    r.SUMMA = 11800.00;
    r.N_SC_A = kPayerAccount;
    r.N_PLA = "ООО \"Ромашка\"";
    r.INN_PLA = "7701234560";
    r.MFO_A = kPayerBik;
    r.BANK_PLA = "ПАО \"БАНК ПЛАТЕЛЬЩИКА\" г.Москва";
    r.K_SC_A = "30101810400000000567";
    r.N_SC_B = kRecipientAccount;
    r.N_POL = "АО Получатель";
    r.INN_POL = "7709876545";
    r.MFO_B = kRecipientBik;
    r.N_BANK = "ПАО СБЕРБАНК г.Москва";
    r.K_SC_B = "30101810400000000225";
    r.STRI = "ЭЛЕКТРОННО";
    r.SORT = 5;
    r.NDS = "18";
    r.NAME = "Оплата по счету " + std::to_string(number) + " в т.ч. НДС 18%=1800.00";
    r.N_D = "N";
    return r;
}

// Every field the exchange file carries; the record's own bookkeeping (REW:DATA, PRI, OTP, NOMER,
// PO_TE) does not travel.
inline void expectSameOrder(const RewRecord& a, const RewRecord& b) {
#define PORDEX_SAME(f) EXPECT_EQ(a.f.utf8(), b.f.utf8()) << #f
#define PORDEX_SAME_N(f) EXPECT_EQ(+a.f, +b.f) << #f  // packed: compared as copies
    PORDEX_SAME_N(MFO_B);
    PORDEX_SAME(N_DOK);
    PORDEX_SAME(K_SC_B);
    PORDEX_SAME(N_SC_B);
    PORDEX_SAME_N(SUMMA);
    PORDEX_SAME(N_SC_A);
    PORDEX_SAME_N(SORT);
    PORDEX_SAME_N(D_DOK);
    PORDEX_SAME(INN_PLA);
    PORDEX_SAME(INN_POL);
    PORDEX_SAME(NAME);
    PORDEX_SAME(N_PLA);
    PORDEX_SAME(N_POL);
    PORDEX_SAME(STRI);
    PORDEX_SAME(N_BANK);
    PORDEX_SAME_N(D_PLA);
    PORDEX_SAME(NDS);
    PORDEX_SAME(BANK_PLA);
    PORDEX_SAME_N(MFO_A);
    PORDEX_SAME(K_SC_A);
    PORDEX_SAME_N(DDD);
    PORDEX_SAME(P101);
    PORDEX_SAME(P102);
    PORDEX_SAME(P103);
    PORDEX_SAME(P104);
    PORDEX_SAME(P105);
    PORDEX_SAME(P106);
    PORDEX_SAME(P107_1);
    PORDEX_SAME(P107_2);
    PORDEX_SAME(P107_3);
    PORDEX_SAME(P108);
    PORDEX_SAME(P109_1);
    PORDEX_SAME(P109_2);
    PORDEX_SAME(P109_3);
    PORDEX_SAME(P110);
    PORDEX_SAME(UIN);
    PORDEX_SAME(NAZ_PL);
    PORDEX_SAME(N_D);
#undef PORDEX_SAME
#undef PORDEX_SAME_N
}

}  // namespace pordex::test
