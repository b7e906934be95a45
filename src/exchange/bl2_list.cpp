#include "exchange/bl2_list.h"

#include <set>

namespace pordex::exchange {

Bl2List readBl2List(std::string_view text) {
    Bl2List out;
    std::set<LONG> seen;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        LONG account = 0;
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
            account = account * 10 + (line[digits++] - '0');
        const bool ends = digits == line.size() || line[digits] == ' ' || line[digits] == '\t';
        if (digits != 5 || !ends) {
            out.error =
                "строка " + std::to_string(lineNo) + ": ожидался балансовый счет из пяти цифр";
            out.records.clear();
            return out;
        }
        if (!seen.insert(account).second) {
            out.error = "строка " + std::to_string(lineNo) + ": счет " +
                        std::string(line.substr(0, 5)) + " уже есть в списке";
            out.records.clear();
            return out;
        }
        Bl2Record r{};
        r.BS2 = account;
        out.records.push_back(r);
    }
    return out;
}

}  // namespace pordex::exchange
