#include "data/standard_recipients.h"

#include <vector>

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

bool addStandardRecipients(files::RecordFile& pol, std::string& message, std::size_t& added) {
    added = 0;
    if (!pol.open()) {
        message = "Файл " + pol.displayName() + " не открыт: " + pol.lastErrorText() + ".";
        return false;
    }
    const std::int64_t count = pol.count();
    if (count < 0) {
        message = "Ошибка чтения файла " + pol.displayName() + ": " + pol.lastErrorText() + ".";
        return false;
    }
    if (count > 0) return true;
    const auto recipients = standardRecipients();
    if (!pol.insertAll(recipients.data(), recipients.size())) {
        message = "Файл " + pol.displayName() + " не дополнен: " + pol.lastErrorText() + ".";
        return false;
    }
    added = recipients.size();
    return true;
}

}  // namespace pordex
