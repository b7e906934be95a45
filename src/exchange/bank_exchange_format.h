#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/records.h"
#include "platform/files/record_file.h"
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
// The same appended to `out`, which a writer of many orders keeps from one to the next.
void appendDocumentText(std::string& out, const RewRecord& rew);
std::string endText();

// dd.mm.yyyy; empty for no date.
std::string exchangeDate(LONG date);

// Reading a file back into orders. Keys the program does not know, other sections (balances,
// other kinds of document) and blank values are passed over; keys may come in any order. A value
// longer than its field, a BIK that is not nine digits or an order with nothing in it is refused
// with its line and key, never cut. A file in UTF-8 (valid UTF-8 with Cyrillic letters) is read
// as such whatever its "Кодировка" line says. Fields the file does not carry are blank, except
// REW:N_D = "N" and REW:DDD from the date, as a new order gets them, and the VAT rate, which
// is read from the VAT phrase of the purpose ("-1" when there is none).
struct [[nodiscard]] ReadResult {
    bool ok = false;
    std::string message;            // UTF-8, when not ok: what is wrong and on which line
    std::vector<RewRecord> orders;  // by the readers that collect them
    std::size_t count = 0;          // payment orders read
    int skipped = 0;                // documents of another kind
};

// The file is read as a stream, one line and one document at a time: memory stays the same
// whatever its size. A line longer than kMaxLineBytes, a document longer than
// kMaxDocumentBytes or a file longer than kMaxExchangeBytes (an endless stream) ends the read
// with a message.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;
inline constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;
inline constexpr std::size_t kMaxExchangeBytes = std::size_t{1} << 30;

// Fills the buffer with up to `max` bytes: how many, 0 at the end, -1 on a read error.
using ByteSource = std::function<long(char* buffer, std::size_t max)>;
// Takes one order as soon as it has been read; false stops the read.
using OrderSink = std::function<bool(const RewRecord&)>;

// Orders one at a time from a source, as a loader takes them.
class ExchangeStream {
  public:
    // `limit`: the bytes read before the stream counts as endless.
    explicit ExchangeStream(ByteSource source, std::size_t limit = kMaxExchangeBytes);
    ~ExchangeStream();
    ExchangeStream(const ExchangeStream&) = delete;
    ExchangeStream& operator=(const ExchangeStream&) = delete;

    // The next payment order; false at the end of the file or at the first fault, and from
    // then on. result() then tells which.
    bool next(RewRecord& out);
    const ReadResult& result() const { return result_; }

  private:
    struct Values;
    enum class State { Start, Header, Document, OtherSection, Ended };
    enum class Code { Unknown, Windows, Dos, Utf8 };

    bool nextLine(std::string_view& line);
    bool decode(std::string_view raw, std::string& out);
    bool failAt(int lineNo, std::string what);

    ByteSource source_;
    ReadResult result_;
    std::unique_ptr<Values> values_;
    std::string buffer_;
    std::size_t start_ = 0;
    std::size_t total_ = 0;
    std::size_t limit_;
    bool atEnd_ = false;
    bool done_ = false;
    int lineNo_ = 0;
    Code code_ = Code::Unknown;
    State state_ = State::Start;
    bool wanted_ = false;  // the current document is a payment order
    int documentLine_ = 0;
    std::size_t documentBytes_ = 0;
    std::string error_;  // a limit met or a read that failed
};

ReadResult readExchange(const ByteSource& source, const OrderSink& sink);
ReadResult readExchange(std::string_view bytes);
// The file's orders handed to `sink` one by one (orders stays empty). A folder or a device is
// refused before anything is read.
ReadResult readExchangeFile(const std::filesystem::path& file, const OrderSink& sink);
ReadResult readExchangeFile(const std::filesystem::path& file);
// Adds the file's orders to the open journal `rew` in one transaction fed batch by batch, so
// that memory stays the same whatever the file's size and a fault anywhere in the file loads
// nothing. `written` tells whether the journal took them (its failure has been reported).
ReadResult loadExchangeFile(const std::filesystem::path& file, files::RecordFile& rew,
                            bool& written);
// Why `file` is no input to read ("" when it may be): a folder, a device.
std::string refusedInput(const std::filesystem::path& file);

}  // namespace pordex::exchange
