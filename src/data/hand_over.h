#pragma once

#include "platform/runtime/types.h"

namespace pordex {

// What the reference lists hand to the payment-order form: the number of the payer or recipient
// or the VO code chosen, 0 for none. Kept per window thread, so that a payer chosen in the list
// the main menu opened never lands in a form open on a journal's thread; the form of the same
// thread takes the values over at its next reset (the VO code at its next check).
struct HandOver {
    LONG PLAT = 0;   // payer chosen in the payers list
    LONG K_POL = 0;  // recipient chosen in the recipients list
    LONG KNN1 = 0;   // VO code chosen in the VO-code list
};

// The payment-order form's flags, kept per window thread like the hand-over values: a deletion
// pending in one journal must not make another journal's form skip its checks.
struct FormFlags {
    BYTE PRI_DEL = 0;  // 1 while the journal's delete runs the form
    BYTE KONTR = 0;    // 1: checks switched off
    BYTE ER = 0;       // 1: the last check failed
};

}  // namespace pordex
