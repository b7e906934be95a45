#include "exchange/bank_exchange_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

#include "data/tax_rules.h"
#include "platform/runtime/codec.h"
#include "platform/runtime/date.h"
#include "platform/runtime/picture.h"

namespace pordex::exchange {
namespace {

constexpr std::string_view kSignature = "1CClientBankExchange";
constexpr std::string_view kOrderKind = "Платежное поручение";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A field's text as one line without surrounding blanks: a line break inside a value would end
// the value and start a line the bank reads as a key. The stored bytes are the file's code page
// already, so the text is looked at where it lies and copied only when a byte has to change.
std::string_view oneLine(std::string_view cp1251, std::string& scratch) {
    auto visible = [](char c) { return static_cast<unsigned char>(c) > 0x20; };
    std::size_t begin = 0, end = cp1251.size();
    while (begin < end && !visible(cp1251[begin])) ++begin;
    while (end > begin && !visible(cp1251[end - 1])) --end;
    const std::string_view t = cp1251.substr(begin, end - begin);
    if (std::none_of(t.begin(), t.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return t;
    scratch.assign(t);
    for (char& c : scratch)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return scratch;
}

// Fields 107 and 109 as the printed order shows them: the three parts with points between
// them, or without points when the first part is blank or "0" ("0" alone, then). In the
// file's code page.
template <std::size_t A, std::size_t B, std::size_t C>
std::string dotted(const Str<A>& a, const Str<B>& b, const Str<C>& c) {
    // A field that is "0", whichever part holds it, is "0" once.
    const std::string joined =
        std::string(a.trimmed()) + std::string(b.trimmed()) + std::string(c.trimmed());
    if (joined == "0") return "0";
    const bool points = !(a.blank() || a.trimmed() == "0");
    const std::string sep = points ? "." : " ";
    std::string t = std::string(a.raw()) + sep + std::string(b.raw()) + sep + std::string(c.raw());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// The reverse: parts separated by points, or else at the places the printed form gives them.
template <std::size_t A, std::size_t B, std::size_t C>
void undotted(std::string_view utf8, Str<A>& a, Str<B>& b, Str<C>& c) {
    const std::string v = utf8ToCp1251(utf8);
    const auto p1 = v.find('.');
    const auto p2 = p1 == std::string::npos ? p1 : v.find('.', p1 + 1);
    if (p2 != std::string::npos && v.find('.', p2 + 1) == std::string::npos) {
        a.assignRaw(v.substr(0, p1));
        b.assignRaw(v.substr(p1 + 1, p2 - p1 - 1));
        c.assignRaw(v.substr(p2 + 1));
        return;
    }
    const std::string padded = v + std::string(A + B + C + 2, ' ');
    a.assignRaw(padded.substr(0, A));
    b.assignRaw(padded.substr(A + 1, B));
    c.assignRaw(padded.substr(A + B + 2, C));
}

// The pictures are parsed once: every order of an export passes through these.
std::string amountText(REAL amount) {
    static const Picture money = *Picture::parse("n_18.2");
    return std::string(trim(formatValue(money, amount)));
}

std::string bikText(LONG bik) {
    static const Picture nine = *Picture::parse("n09");
    return bik == 0 ? std::string() : formatValue(nine, bik);
}

void line(std::string& out, std::string_view key, std::string_view utf8Value) {
    out += utf8ToCp1251(key);
    out += '=';
    out += utf8ToCp1251(utf8Value);
    out += "\r\n";
}

void line(std::string& out, std::string_view utf8) {
    out += utf8ToCp1251(utf8);
    out += "\r\n";
}

// The VAT rate as it stands in the purpose's phrase, so an order read back passes the checks
// with the purpose unchanged.
std::string vatRateOf(std::string_view purposeUtf8) {
    const std::string_view marker = "в т.ч. НДС ";
    const auto p = purposeUtf8.find(marker);
    if (p != std::string_view::npos && p > 0) {
        const auto start = p + marker.size();
        const auto end = purposeUtf8.find("%=", start);
        if (end != std::string_view::npos && end - start >= 1 && end - start <= 2)
            return std::string(purposeUtf8.substr(start, end - start));
    }
    if (purposeUtf8.find(".НДС не облагается") != std::string_view::npos) return "0";
    return "-1";
}

// The Cyrillic letters of code page 866 in Windows-1251, for files that say "Кодировка=DOS".
std::string dosToCp1251(std::string_view dos) {
    std::string out(dos);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0xAF)
            ch = static_cast<char>(c - 0x80 + 0xC0);  // А..Я, а..п
        else if (c >= 0xE0 && c <= 0xEF)
            ch = static_cast<char>(c - 0xE0 + 0xF0);  // р..я
        else if (c == 0xF0)
            ch = static_cast<char>(0xA8);  // Ё
        else if (c == 0xF1)
            ch = static_cast<char>(0xB8);  // ё
        else if (c >= 0x80)
            ch = '?';
    }
    return out;
}

// A document's values with the line each came from, so a message can name both.
struct Value {
    std::string text;
    int line = 0;
};
using ValueMap = std::map<std::string, Value, std::less<>>;

std::string_view valueOf(const ValueMap& v, std::string_view key) {
    const auto it = v.find(key);
    return it == v.end() ? std::string_view() : std::string_view(it->second.text);
}

std::string_view firstOf(const ValueMap& v, std::string_view a, std::string_view b) {
    const std::string_view x = valueOf(v, a);
    return x.empty() ? valueOf(v, b) : x;
}

std::optional<LONG> readDate(std::string_view utf8) {
    if (utf8.empty()) return LONG{0};
    static const Picture d6 = *Picture::parse("d6");
    const auto v = parseValue(d6, utf8);
    if (!v) return std::nullopt;
    return static_cast<LONG>(*v);
}

// A BIK is nine digits, leading zeros and all: a tenth digit is not a BIK that fits.
std::optional<LONG> readBik(std::string_view utf8) {
    if (utf8.empty()) return LONG{0};
    if (utf8.size() != 9) return std::nullopt;
    LONG n = 0;
    for (const char c : utf8) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::optional<LONG> readDigits(std::string_view utf8, long long max) {
    if (utf8.empty()) return LONG{0};
    long long n = 0;
    const auto [end, ec] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), n);
    if (ec != std::errc() || end != utf8.data() + utf8.size() || n < 0 || n > max)
        return std::nullopt;
    return static_cast<LONG>(n);
}

// A name written as "ИНН 7701234567 ООО Ромашка" (as some programs fill field 8) without its INN.
std::string_view withoutInn(std::string_view name) {
    const std::string_view inn = "ИНН ";
    if (name.substr(0, inn.size()) != inn) return name;
    std::size_t i = inn.size();
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    if (i == inn.size()) return name;
    return trim(name.substr(i));
}

struct DocumentReader {
    const ValueMap& v;
    int firstLine;
    std::string error;

    // The key whose stored value `utf8` is, or a part of; empty for a value put together.
    const ValueMap::value_type* sourceOf(std::string_view utf8) const {
        for (const auto& entry : v) {
            const std::string& t = entry.second.text;
            if (!utf8.empty() && utf8.data() >= t.data() && utf8.data() < t.data() + t.size())
                return &entry;
        }
        return nullptr;
    }

    // A text into its field. One longer than the field is refused, not cut: a cut account or
    // number would send the money elsewhere. `key` names a value put together from several.
    template <std::size_t N>
    void put(Str<N>& field, std::string_view utf8, std::string_view key = {}) {
        const std::string cp1251 = utf8ToCp1251(utf8);
        if (cp1251.size() > N) {
            const auto* from = sourceOf(utf8);
            failAt(from ? from->first : key, from ? from->second.line : firstLine,
                   from ? std::string_view(from->second.text) : utf8,
                   "длиннее поля (" + std::to_string(N) + " знаков)");
        }
        field.assignRaw(cp1251);
    }
    // Numbers come back by value: the record's fields are packed, so no reference binds to one.
    LONG date(std::string_view key) {
        const auto d = readDate(valueOf(v, key));
        if (!d) fail(key, "неверная дата");
        return d.value_or(0);
    }
    void fail(std::string_view key, std::string_view what) {
        const auto it = v.find(key);
        failAt(key, it == v.end() ? firstLine : it->second.line, valueOf(v, key), what);
    }
    void failAt(std::string_view key, int line, std::string_view value, std::string_view what) {
        if (!error.empty()) return;
        error = "Строка " + std::to_string(line) + ": " + std::string(key) + "=" +
                std::string(value) + " - " + std::string(what);
    }

    // Fields 107 and 109: a part longer than its field is refused like any other value.
    template <std::size_t A, std::size_t B, std::size_t C>
    void putDotted(std::string_view key, Str<A>& a, Str<B>& b, Str<C>& c) {
        const std::string_view value = valueOf(v, key);
        const std::string cp = utf8ToCp1251(value);
        const auto p1 = cp.find('.');
        const auto p2 = p1 == std::string::npos ? p1 : cp.find('.', p1 + 1);
        const bool dottedParts =
            p2 != std::string::npos && cp.find('.', p2 + 1) == std::string::npos;
        const bool fits = dottedParts ? p1 <= A && p2 - p1 - 1 <= B && cp.size() - p2 - 1 <= C
                                      : cp.size() <= A + B + C + 2;
        if (!fits) fail(key, "не помещается в поле");
        undotted(value, a, b, c);
    }

    // The keys of one side, "Плательщик..." or "Получатель...".
    LONG party(const std::string& who, Str<20>& account, Str<160>& name, Str<12>& inn,
               Str<80>& bank, Str<20>& corr) {
        put(account, firstOf(v, who + "Счет", who + "РасчСчет"));
        put(name, withoutInn(firstOf(v, who + "1", who)));
        put(inn, valueOf(v, who + "ИНН"));
        put(bank, valueOf(v, who + "Банк1"));
        put(corr, valueOf(v, who + "Корсчет"));
        const auto bik = readBik(valueOf(v, who + "БИК"));
        if (!bik) fail(who + "БИК", "БИК не из девяти цифр");
        return bik.value_or(0);
    }

    RewRecord read() {
        RewRecord r{};
        put(r.N_DOK, valueOf(v, "Номер"));
        r.D_DOK = date("Дата");
        if (const std::string_view s = valueOf(v, "Сумма"); !s.empty()) {
            static const Picture money = *Picture::parse("n_18.2");
            if (const auto a = parseValue(money, s))
                r.SUMMA = *a;
            else
                fail("Сумма", "неверная сумма");
        }
        r.MFO_A = party("Плательщик", r.N_SC_A, r.N_PLA, r.INN_PLA, r.BANK_PLA, r.K_SC_A);
        r.MFO_B = party("Получатель", r.N_SC_B, r.N_POL, r.INN_POL, r.N_BANK, r.K_SC_B);
        put(r.STRI, valueOf(v, "ВидПлатежа"));
        if (const auto s = readDigits(valueOf(v, "Очередность"), 255))
            r.SORT = static_cast<BYTE>(*s);
        else
            fail("Очередность", "не число");
        put(r.P101, valueOf(v, "СтатусСоставителя"));
        put(r.P102, valueOf(v, "ПлательщикКПП"));
        put(r.P103, valueOf(v, "ПолучательКПП"));
        put(r.P104, valueOf(v, "ПоказательКБК"));
        put(r.P105, valueOf(v, "ОКАТО"));
        put(r.P106, valueOf(v, "ПоказательОснования"));
        putDotted("ПоказательПериода", r.P107_1, r.P107_2, r.P107_3);
        put(r.P108, valueOf(v, "ПоказательНомера"));
        putDotted("ПоказательДаты", r.P109_1, r.P109_2, r.P109_3);
        put(r.P110, valueOf(v, "ПоказательТипа"));
        put(r.UIN, valueOf(v, "Код"));
        put(r.NAZ_PL, valueOf(v, "КодНазПлатежа"));
        r.D_PLA = date("СрокПлатежа");

        // Some clients split the purpose over НазначениеПлатежа1..6 instead.
        std::string purpose(valueOf(v, "НазначениеПлатежа"));
        const bool split = purpose.empty();
        for (int k = 1; k <= 6 && split; ++k) {
            const std::string_view part = valueOf(v, "НазначениеПлатежа" + std::to_string(k));
            if (part.empty()) continue;
            if (!purpose.empty()) purpose += ' ';
            purpose += part;
        }
        if (split)
            put(r.NAME, purpose, "НазначениеПлатежа1…6");
        else
            put(r.NAME, valueOf(v, "НазначениеПлатежа"));
        put(r.NDS, vatRateOf(r.NAME.utf8()));
        r.DDD = 99999 - r.D_DOK;
        r.N_D = "N";
        // An order with nothing in it is not an order the bank could take.
        RewRecord blank{};
        blank.NDS = r.NDS;
        blank.DDD = r.DDD;
        blank.N_D = r.N_D;
        if (r.UIN.trimmed() == "0") blank.UIN = r.UIN;  // "0" says there is no УИН
        if (std::memcmp(&blank, &r, sizeof r) == 0)
            failAt("СекцияДокумент", firstLine, kOrderKind, "пустой документ");
        return r;
    }
};

// Whether `bytes` are well-formed UTF-8; `cyrillic` tells whether they hold a Cyrillic letter.
bool validUtf8(std::string_view bytes, bool* cyrillic = nullptr) {
    if (cyrillic) *cyrillic = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(more) >= bytes.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cyrillic && cp >= 0x400 && cp <= 0x4FF) *cyrillic = true;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

constexpr std::size_t kChunk = 1 << 16;
constexpr std::string_view kDosMarker = "\x8A\xAE\xA4\xA8\xE0\xAE\xA2\xAA\xA0=DOS";

}  // namespace

struct ExchangeStream::Values : ValueMap {};

// The file is read line by line; each payment order is handed on as its section closes, so that
// only one line and one document are held at a time, whatever the size of the file.
bool ExchangeStream::next(RewRecord& out) {
    if (done_) return false;
    std::string_view raw;
    while (state_ != State::Ended && nextLine(raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (lineNo_ == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
        std::string lineText;
        if (!decode(raw, lineText)) return failAt(lineNo_, "текст не в кодировке UTF-8");
        const std::string_view l = trim(lineText);
        if (l.empty()) continue;

        const auto eq = l.find('=');
        const std::string_view key = trim(l.substr(0, eq));
        const std::string_view value = eq == std::string_view::npos ? "" : trim(l.substr(eq + 1));

        switch (state_) {
            case State::Start:
                if (l != kSignature)
                    return failAt(lineNo_, "файл не в формате 1CClientBankExchange");
                state_ = State::Header;
                break;
            case State::Header:
                if (key == "Кодировка") {
                    // A file found to be UTF-8 is read as such whatever it declares.
                    if (value == "DOS" && code_ != Code::Utf8)
                        code_ = Code::Dos;
                    else if (value != "Windows" && value != "DOS" && code_ != Code::Utf8)
                        return failAt(lineNo_, "неизвестная кодировка " + std::string(value));
                } else if (key == "СекцияДокумент") {
                    state_ = State::Document;
                    wanted_ = value == kOrderKind;
                    documentLine_ = lineNo_;
                    documentBytes_ = 0;
                    values_->clear();
                } else if (key.starts_with("Секция")) {
                    state_ = State::OtherSection;
                } else if (key == "КонецФайла") {
                    state_ = State::Ended;
                }
                break;
            case State::OtherSection:
                if (key.starts_with("Конец")) state_ = State::Header;
                break;
            case State::Document:
                if (key == "КонецДокумента") {
                    state_ = State::Header;
                    if (!wanted_) {
                        ++result_.skipped;
                        break;
                    }
                    DocumentReader reader{*values_, documentLine_, {}};
                    out = reader.read();
                    values_->clear();
                    if (!reader.error.empty()) {
                        done_ = true;
                        result_.message = reader.error;
                        return false;
                    }
                    ++result_.count;
                    return true;
                }
                if (key == "СекцияДокумент" || key == "КонецФайла")
                    return failAt(lineNo_, "документ со строки " + std::to_string(documentLine_) +
                                               " не закрыт строкой КонецДокумента");
                if (eq == std::string_view::npos) break;
                documentBytes_ += l.size();
                if (documentBytes_ > kMaxDocumentBytes)
                    return failAt(lineNo_, "документ со строки " + std::to_string(documentLine_) +
                                               " длиннее " + std::to_string(kMaxDocumentBytes) +
                                               " байт");
                if (wanted_)
                    values_->insert_or_assign(std::string(key), Value{std::string(value), lineNo_});
                break;
            case State::Ended:
                break;
        }
    }
    if (!error_.empty()) return failAt(lineNo_, error_);
    if (state_ == State::Start) return failAt(1, "файл пуст");
    if (state_ != State::Ended) return failAt(lineNo_, "файл обрывается: нет строки КонецФайла");
    done_ = true;
    result_.ok = true;
    return false;
}

ExchangeStream::ExchangeStream(ByteSource source, std::size_t limit)
    : source_(std::move(source)), values_(std::make_unique<Values>()), limit_(limit) {}

ExchangeStream::~ExchangeStream() = default;

bool ExchangeStream::failAt(int lineNo, std::string what) {
    done_ = true;
    result_.ok = false;
    result_.message = "Строка " + std::to_string(lineNo) + ": " + std::move(what);
    return false;
}

// The next line without its '\n'; false at the end or once a limit is met (error_).
bool ExchangeStream::nextLine(std::string_view& line) {
    for (;;) {
        const std::size_t end = buffer_.find('\n', start_);
        if (end != std::string::npos) {
            line = std::string_view(buffer_).substr(start_, end - start_);
            start_ = end + 1;
            ++lineNo_;
            return true;
        }
        if (buffer_.size() - start_ > kMaxLineBytes) {
            ++lineNo_;
            error_ = "строка длиннее " + std::to_string(kMaxLineBytes) + " байт";
            return false;
        }
        buffer_.erase(0, start_);
        start_ = 0;
        if (atEnd_) {
            if (buffer_.empty()) return false;
            line = buffer_;
            start_ = buffer_.size();
            ++lineNo_;
            return true;
        }
        const std::size_t had = buffer_.size();
        buffer_.resize(had + kChunk);
        const long got = source_(buffer_.data() + had, kChunk);
        buffer_.resize(had + static_cast<std::size_t>(std::max(got, 0L)));
        if (got < 0) {
            error_ = "ошибка чтения";
            return false;
        }
        if (got == 0) atEnd_ = true;
        total_ += static_cast<std::size_t>(std::max(got, 0L));
        if (total_ > limit_) {
            error_ = "файл длиннее " + std::to_string(limit_ >> 20) + " МБ: чтение остановлено";
            return false;
        }
    }
}

// The line in UTF-8. The code page is settled by the first line that is not plain ASCII,
// over all that has been read so far (the header): valid UTF-8 with Cyrillic letters is
// UTF-8, whatever the file declares, as some bank clients write it; the marker of code page
// 866 is DOS; anything else Windows-1251.
bool ExchangeStream::decode(std::string_view raw, std::string& out) {
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) == 0; });
    if (code_ == Code::Unknown && !ascii) {
        const std::string_view seen = std::string_view(buffer_).substr(0, buffer_.rfind('\n'));
        bool cyrillic = false;
        if (seen.find(kDosMarker) != std::string_view::npos)
            code_ = Code::Dos;
        else if (validUtf8(raw, &cyrillic) && cyrillic)
            code_ = Code::Utf8;
        else
            code_ = Code::Windows;
    }
    switch (code_) {
        case Code::Utf8:
            if (!validUtf8(raw)) return false;
            out.assign(raw);
            return true;
        case Code::Dos:
            out = cp1251ToUtf8(dosToCp1251(raw));
            return true;
        default:
            out = cp1251ToUtf8(raw);
            return true;
    }
}

std::string exchangeDate(LONG date) {
    if (date == 0) return {};
    static const Picture d6 = *Picture::parse("d6");
    std::string t = formatValue(d6, date);
    for (char& c : t)
        if (c == '/') c = '.';
    return t;
}

namespace {

// A key as the file carries it: in its code page, with its "=", converted once.
class Key {
  public:
    explicit Key(std::string_view utf8) : utf8_(utf8), written_(utf8ToCp1251(utf8) + "=") {}
    std::string_view utf8() const { return utf8_; }
    std::string_view written() const { return written_; }

  private:
    std::string_view utf8_;
    std::string written_;
};

struct OrderKeys {
    Key number{"Номер"}, date{"Дата"}, amount{"Сумма"};
    Key payerAccount{"ПлательщикСчет"}, payer{"Плательщик"}, payerInn{"ПлательщикИНН"},
        payer1{"Плательщик1"}, payerAccount1{"ПлательщикРасчСчет"}, payerBank{"ПлательщикБанк1"},
        payerBik{"ПлательщикБИК"}, payerCorr{"ПлательщикКорсчет"};
    Key recipientAccount{"ПолучательСчет"}, recipient{"Получатель"}, recipientInn{"ПолучательИНН"},
        recipient1{"Получатель1"}, recipientAccount1{"ПолучательРасчСчет"},
        recipientBank{"ПолучательБанк1"}, recipientBik{"ПолучательБИК"},
        recipientCorr{"ПолучательКорсчет"};
    Key kind{"ВидПлатежа"}, operation{"ВидОплаты"}, status{"СтатусСоставителя"},
        payerKpp{"ПлательщикКПП"}, recipientKpp{"ПолучательКПП"}, kbk{"ПоказательКБК"},
        okato{"ОКАТО"}, basis{"ПоказательОснования"}, period{"ПоказательПериода"},
        docNumber{"ПоказательНомера"}, docDate{"ПоказательДаты"}, type{"ПоказательТипа"},
        priority{"Очередность"}, code{"Код"}, incomeCode{"КодНазПлатежа"}, dueDate{"СрокПлатежа"},
        purpose{"НазначениеПлатежа"};
};

// The order's keys and values in the order they are written, handed to `out` as
// out(key, Windows-1251 value): the one list both the file and orderFields() follow.
template <class Out>
void eachField(const RewRecord& r, Out&& out) {
    static const OrderKeys k;
    std::string scratch;
    auto text = [&](const Key& key, std::string_view raw) { out(key, oneLine(raw, scratch)); };
    text(k.number, r.N_DOK.trimmed());
    out(k.date, exchangeDate(r.D_DOK));
    out(k.amount, amountText(r.SUMMA));
    text(k.payerAccount, r.N_SC_A.trimmed());
    text(k.payer, r.N_PLA.trimmed());
    text(k.payerInn, r.INN_PLA.trimmed());
    text(k.payer1, r.N_PLA.trimmed());
    text(k.payerAccount1, r.N_SC_A.trimmed());
    text(k.payerBank, r.BANK_PLA.trimmed());
    out(k.payerBik, bikText(r.MFO_A));
    text(k.payerCorr, r.K_SC_A.trimmed());
    text(k.recipientAccount, r.N_SC_B.trimmed());
    text(k.recipient, r.N_POL.trimmed());
    text(k.recipientInn, r.INN_POL.trimmed());
    text(k.recipient1, r.N_POL.trimmed());
    text(k.recipientAccount1, r.N_SC_B.trimmed());
    text(k.recipientBank, r.N_BANK.trimmed());
    out(k.recipientBik, bikText(r.MFO_B));
    text(k.recipientCorr, r.K_SC_B.trimmed());
    text(k.kind, r.STRI.trimmed());
    out(k.operation, "01");
    text(k.status, r.P101.trimmed());
    text(k.payerKpp, r.P102.trimmed());
    text(k.recipientKpp, r.P103.trimmed());
    text(k.kbk, r.P104.trimmed());
    text(k.okato, r.P105.trimmed());
    text(k.basis, r.P106.trimmed());
    out(k.period, dotted(r.P107_1, r.P107_2, r.P107_3));
    text(k.docNumber, r.P108.trimmed());
    out(k.docDate, dotted(r.P109_1, r.P109_2, r.P109_3));
    // Not filled from the day the field went.
    text(k.type, ruleValue(TaxRule::Field110, r.D_DOK) ? r.P110.trimmed() : std::string_view());
    out(k.priority, r.SORT == 0 ? std::string() : std::to_string(r.SORT));
    text(k.code, r.UIN.trimmed());
    text(k.incomeCode, r.NAZ_PL.trimmed());
    if (r.D_PLA != 0) out(k.dueDate, exchangeDate(r.D_PLA));
    text(k.purpose, r.NAME.trimmed());
}

}  // namespace

ExchangeFields orderFields(const RewRecord& r) {
    ExchangeFields f;
    f.reserve(40);
    eachField(r, [&f](const Key& key, std::string_view value) {
        f.emplace_back(key.utf8(), cp1251ToUtf8(value));
    });
    return f;
}

std::string headerText(const ExchangeHeader& h) {
    std::string out;
    line(out, kSignature);
    line(out, "ВерсияФормата", "1.03");
    line(out, "Кодировка", "Windows");
    line(out, "Отправитель", "Подготовка платежных поручений");
    line(out, "Получатель", "");
    line(out, "ДатаСоздания", exchangeDate(h.createdDate));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", h.createdSeconds / 3600 % 24,
                  h.createdSeconds / 60 % 60, h.createdSeconds % 60);
    line(out, "ВремяСоздания", time);
    line(out, "ДатаНачала", exchangeDate(h.from));
    line(out, "ДатаКонца", exchangeDate(h.to));
    for (const std::string& a : h.accounts) line(out, "РасчСчет", a);
    line(out, "Документ", kOrderKind);
    return out;
}

void appendDocumentText(std::string& out, const RewRecord& rew) {
    static const std::string start = [] {
        std::string t;
        line(t, "СекцияДокумент", kOrderKind);
        return t;
    }();
    static const std::string end = [] {
        std::string t;
        line(t, "КонецДокумента");
        return t;
    }();
    out += start;
    eachField(rew, [&out](const Key& key, std::string_view value) {
        out += key.written();
        out += value;
        out += "\r\n";
    });
    out += end;
}

std::string documentText(const RewRecord& rew) {
    std::string out;
    out.reserve(2048);
    appendDocumentText(out, rew);
    return out;
}

std::string endText() {
    std::string out;
    line(out, "КонецФайла");
    return out;
}

ReadResult readExchange(const ByteSource& source, const OrderSink& sink) {
    ExchangeStream in(source);
    RewRecord r;
    while (in.next(r))
        if (sink && !sink(r)) {
            ReadResult stopped = in.result();
            stopped.message = "чтение прервано";
            return stopped;
        }
    return in.result();
}

ReadResult readExchange(std::string_view bytes) {
    ByteSource source = [bytes](char* buffer, std::size_t max) mutable {
        const std::size_t n = std::min(max, bytes.size());
        std::copy_n(bytes.data(), n, buffer);
        bytes.remove_prefix(n);
        return static_cast<long>(n);
    };
    std::vector<RewRecord> orders;
    ReadResult r = readExchange(source, [&orders](const RewRecord& o) {
        orders.push_back(o);
        return true;
    });
    if (r.ok) r.orders = std::move(orders);
    return r;
}

std::string refusedInput(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) return "Файл " + file.string() + " - это папка";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode))
        return "Файл " + file.string() + " - это устройство, а не файл";
    return {};
}

namespace {

// The file open for reading, closed with the object; a folder or a device is refused.
struct InputFile {
    int fd = -1;
    std::string error;
    explicit InputFile(const std::filesystem::path& file) {
        if (error = refusedInput(file); !error.empty()) return;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) error = "Файл " + file.string() + " не открывается";
    }
    ~InputFile() {
        if (fd >= 0) ::close(fd);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ByteSource source() const {
        return [fd = fd](char* buffer, std::size_t max) {
            for (;;) {
                const ssize_t n = ::read(fd, buffer, max);
                if (n >= 0 || errno != EINTR) return static_cast<long>(n);
            }
        };
    }
};

}  // namespace

ReadResult readExchangeFile(const std::filesystem::path& file, const OrderSink& sink) {
    const InputFile in(file);
    if (!in.error.empty()) {
        ReadResult r;
        r.message = in.error;
        return r;
    }
    return readExchange(in.source(), sink);
}

ReadResult loadExchangeFile(const std::filesystem::path& file, files::RecordFile& rew,
                            bool& written) {
    written = false;
    const InputFile input(file);
    if (!input.error.empty()) {
        ReadResult r;
        r.message = input.error;
        return r;
    }
    ExchangeStream in(input.source());
    constexpr std::size_t size = sizeof(RewRecord);
    auto source = [&in](std::byte* buffer, std::size_t max) {
        std::size_t n = 0;
        RewRecord r;
        while (n < max && in.next(r)) std::memcpy(buffer + n++ * size, &r, size);
        return n == 0 && !in.result().ok && !in.result().message.empty()
                   ? files::RecordFile::kStopLoad
                   : n;
    };
    written = files::okOrReport(rew.insertFrom(source, false), rew);
    return in.result();
}

ReadResult readExchangeFile(const std::filesystem::path& file) {
    std::vector<RewRecord> orders;
    ReadResult r = readExchangeFile(file, [&orders](const RewRecord& o) {
        orders.push_back(o);
        return true;
    });
    if (r.ok) r.orders = std::move(orders);
    return r;
}

}  // namespace pordex::exchange
