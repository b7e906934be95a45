#include "data/standard_recipients.h"

#include <vector>

#include "data/first_records.h"

namespace pordex {

std::span<const PolRecord> standardRecipients() {
    static const std::vector<PolRecord> recipients = [] {
        PolRecord enp{};
        enp.NOMER = 1;
        enp.N_POL = "Казначейство России (ФНС России)";
        enp.INN_POL = "7727406020";
        enp.KPP = "770801001";
        enp.BIK = "017003983";
        enp.KOR_SC = "40102810445370000059";
        enp.N_SC = "03100643000000018500";
        // The order takes the bank's name from the directory.
        enp.N_BANK = "ОТДЕЛЕНИЕ ТУЛА БАНКА РОССИИ//УФК по Тульской области, г Тула";
        enp.OKATO.clear();
        return std::vector<PolRecord>{enp};
    }();
    return recipients;
}

Result<std::size_t> addStandardRecipients(files::RecordFile& pol) {
    const auto recipients = standardRecipients();
    return addWhenEmpty(pol, recipients.data(), recipients.size());
}

}  // namespace pordex
