#include "orders/bank_completion.h"

namespace pordex {
namespace {

// What the lookup writes when the directory does not know the BIK. Written by the lookup itself,
// so it counts as no name: once the BIK is corrected the real name goes in.
const Str<80>& unknownBankName() {
    static const Str<80> s{"???????????????"};
    return s;
}

}  // namespace

bool fillBankFromDirectory(LONG bik, Str<80>& name, Str<20>& corr, OrderReferences& refs,
                           BankName rule, McoRecord& mco) {
    if (!refs.fetchMco(bik, mco)) return false;
    BikRecord entry;
    if (refs.fetchBik(mco.MFO, entry)) {
        if (rule == BankName::Replace || name.blank() || name == unknownBankName())
            name.assignFrom(entry.NAME);
    } else {
        name = unknownBankName();
    }
    corr.assignFrom(mco.KS);
    return true;
}

LONG bankBik(const RewRecord& rew, BankSide side) {
    return side == BankSide::Payer ? rew.MFO_A : rew.MFO_B;
}

bool completeBankSide(RewRecord& rew, BankSide side, OrderReferences& refs) {
    McoRecord mco;
    if (side == BankSide::Payer)
        return fillBankFromDirectory(rew.MFO_A, rew.BANK_PLA, rew.K_SC_A, refs, BankName::Replace,
                                     mco);
    return fillBankFromDirectory(rew.MFO_B, rew.N_BANK, rew.K_SC_B, refs, BankName::Replace, mco);
}

}  // namespace pordex
