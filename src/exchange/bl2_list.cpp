/*
 * Parses a list of balance accounts into Bl2Record entries: readListLines hands each kept line
 * with its number to the callback, the first refused line ends the read, and its reason is
 * returned instead of the records.
 */
#include "exchange/bl2_list.h"

#include <set>

#include "data/list_lines.h"

namespace pordex::exchange {

Result<std::vector<Bl2Record>> readBl2List(std::string_view text) {
    std::vector<Bl2Record> records;
    std::set<LONG> seen;
    Result<void> read =
        readListLines(text, LeadingBlanks::Drop, [&](const ListLine& l) -> Result<void> {
            const std::string_view line = l.text;
            LONG account = 0;
            std::size_t digits = 0;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
                account = account * 10 + (line[digits++] - '0');
            // The five digits must end the line or be followed by a blank or tab, so "40702abc" is
            // refused and "407021" counts six digits.
            const bool ends = digits == line.size() || line[digits] == ' ' || line[digits] == '\t';
            if (digits != 5 || !ends)
                return Reason{{},
                              "строка " + std::to_string(l.number) +
                                  ": ожидался балансовый счет из пяти цифр"};
            // Duplicates are caught wherever they stand in the list.
            if (!seen.insert(account).second)
                return Reason{{},
                              "строка " + std::to_string(l.number) + ": счет " +
                                  std::string(line.substr(0, 5)) + " уже есть в списке"};
            Bl2Record r{};
            r.BS2 = account;
            records.push_back(r);
            return {};
        });
    if (!read.ok()) return read.reason();
    return records;
}

}  // namespace pordex::exchange
