#pragma once

#include <string_view>

#include "data/records.h"
#include "platform/runtime/date.h"

namespace pordex::test {

// An order that passes every check over a loaded bank directory, paid from an account at
// Sberbank (044525225) to `account` at the bank `bik`.
inline RewRecord directoryOrder(LONG bik, std::string_view account) {
    RewRecord rew{};
    rew.MFO_A = 44525225;
    rew.N_SC_A = "40702810200000000001";  // its key is right for 044525225
    rew.MFO_B = bik;
    rew.N_SC_B.assign(account);
    rew.INN_POL = "7727406020";
    rew.N_POL = "ООО Получатель";
    rew.SORT = 5;
    rew.NDS = "-1";
    rew.SUMMA = 1000;
    rew.NAME = "Оплата по счету 1";
    rew.D_DOK = DATE(12, 1, 2026);
    return rew;
}

}  // namespace pordex::test
