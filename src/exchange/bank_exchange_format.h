#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/records.h"
#include "platform/runtime/types.h"

namespace pordex::exchange {

// The bank clients' exchange file "1CClientBankExchange", version 1.03: Windows-1251 text, CRLF
// lines of `Key=Value`, a header, one section per payment order, "КонецФайла" at the end.

// One order's keys and values (UTF-8) in the order they are written. Values are the order's
// fields as the printed order shows them: dates dd.mm.yyyy, the amount with a point and two
// decimals, BIKs with nine digits, texts without surrounding blanks, fields 107 and 109 with
// their points. A purpose is one line: any line break in a text becomes a blank.
using ExchangeFields = std::vector<std::pair<std::string_view, std::string>>;
ExchangeFields orderFields(const RewRecord& rew);

struct ExchangeHeader {
    LONG from = 0;  // the range of document dates the file covers
    LONG to = 0;
    LONG createdDate = 0;
    int createdSeconds = 0;             // time of day
    std::vector<std::string> accounts;  // the payer's accounts of the orders written (UTF-8)
};

// Pieces of the file, Windows-1251 with CRLF line ends, written one after the other.
std::string headerText(const ExchangeHeader& header);
std::string documentText(const RewRecord& rew);
std::string endText();

// dd.mm.yyyy; empty for no date.
std::string exchangeDate(LONG date);

// Reading a file back into orders. Keys the program does not know, other sections (balances,
// other kinds of document) and blank values are passed over; keys may come in any order. The
// order's texts are cut to their fields. Fields the file does not carry are blank, except
// REW:N_D = "N" and REW:DDD from the date, as a new order gets them, and the VAT rate, which
// is read from the VAT phrase of the purpose ("-1" when there is none).
struct ReadResult {
    bool ok = false;
    std::string message;  // UTF-8, when not ok: what is wrong and on which line
    std::vector<RewRecord> orders;
    int skipped = 0;  // documents of another kind
};
ReadResult readExchange(std::string_view bytes);
ReadResult readExchangeFile(const std::filesystem::path& file);

}  // namespace pordex::exchange
