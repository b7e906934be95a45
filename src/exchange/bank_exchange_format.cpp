#include "exchange/bank_exchange_format.h"

#include <charconv>
#include <fstream>
#include <iterator>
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
// the value and start a line the bank reads as a key.
template <std::size_t N>
std::string text(const Str<N>& s) {
    std::string t = s.utf8();
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return std::string(trim(t));
}

// Fields 107 and 109 as the printed order shows them: the three parts with points between
// them, or without points when the first part is blank or "0" ("0" alone, then).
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
    return cp1251ToUtf8(t);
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

std::string amountText(REAL amount) {
    return std::string(trim(format("n_18.2", amount)));
}

std::string bikText(LONG bik) {
    return bik == 0 ? std::string() : format("n09", bik);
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

using Values = std::map<std::string, std::string, std::less<>>;

std::string_view valueOf(const Values& v, std::string_view key) {
    const auto it = v.find(key);
    return it == v.end() ? std::string_view() : std::string_view(it->second);
}

std::string_view firstOf(const Values& v, std::string_view a, std::string_view b) {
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
    const Values& v;
    int firstLine;
    std::string error;

    template <std::size_t N>
    void put(Str<N>& field, std::string_view utf8) {
        field.assign(utf8);
    }
    // Numbers come back by value: the record's fields are packed, so no reference binds to one.
    LONG date(std::string_view key) {
        const auto d = readDate(valueOf(v, key));
        if (!d) fail(key, "неверная дата");
        return d.value_or(0);
    }
    void fail(std::string_view key, std::string_view what) {
        if (!error.empty()) return;
        error = "Документ со строки " + std::to_string(firstLine) + ": " + std::string(key) + "=" +
                std::string(valueOf(v, key)) + " - " + std::string(what);
    }

    // The keys of one side, "Плательщик..." or "Получатель...".
    LONG party(const std::string& who, Str<20>& account, Str<160>& name, Str<12>& inn,
               Str<80>& bank, Str<20>& corr) {
        put(account, firstOf(v, who + "Счет", who + "РасчСчет"));
        put(name, withoutInn(firstOf(v, who + "1", who)));
        put(inn, valueOf(v, who + "ИНН"));
        put(bank, valueOf(v, who + "Банк1"));
        put(corr, valueOf(v, who + "Корсчет"));
        const auto bik = readDigits(valueOf(v, who + "БИК"), 999999999);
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
        undotted(valueOf(v, "ПоказательПериода"), r.P107_1, r.P107_2, r.P107_3);
        put(r.P108, valueOf(v, "ПоказательНомера"));
        undotted(valueOf(v, "ПоказательДаты"), r.P109_1, r.P109_2, r.P109_3);
        put(r.P110, valueOf(v, "ПоказательТипа"));
        put(r.UIN, valueOf(v, "Код"));
        put(r.NAZ_PL, valueOf(v, "КодНазПлатежа"));
        r.D_PLA = date("СрокПлатежа");

        // Some clients split the purpose over НазначениеПлатежа1..6 instead.
        std::string purpose(valueOf(v, "НазначениеПлатежа"));
        for (int k = 1; k <= 6 && valueOf(v, "НазначениеПлатежа").empty(); ++k) {
            const std::string_view part = valueOf(v, "НазначениеПлатежа" + std::to_string(k));
            if (part.empty()) continue;
            if (!purpose.empty()) purpose += ' ';
            purpose += part;
        }
        put(r.NAME, purpose);
        put(r.NDS, vatRateOf(r.NAME.utf8()));
        r.DDD = 99999 - r.D_DOK;
        r.N_D = "N";
        return r;
    }
};

}  // namespace

std::string exchangeDate(LONG date) {
    if (date == 0) return {};
    std::string t = format("d6", date);
    for (char& c : t)
        if (c == '/') c = '.';
    return t;
}

ExchangeFields orderFields(const RewRecord& r) {
    ExchangeFields f = {
        {"Номер", text(r.N_DOK)},
        {"Дата", exchangeDate(r.D_DOK)},
        {"Сумма", amountText(r.SUMMA)},
        {"ПлательщикСчет", text(r.N_SC_A)},
        {"Плательщик", text(r.N_PLA)},
        {"ПлательщикИНН", text(r.INN_PLA)},
        {"Плательщик1", text(r.N_PLA)},
        {"ПлательщикРасчСчет", text(r.N_SC_A)},
        {"ПлательщикБанк1", text(r.BANK_PLA)},
        {"ПлательщикБИК", bikText(r.MFO_A)},
        {"ПлательщикКорсчет", text(r.K_SC_A)},
        {"ПолучательСчет", text(r.N_SC_B)},
        {"Получатель", text(r.N_POL)},
        {"ПолучательИНН", text(r.INN_POL)},
        {"Получатель1", text(r.N_POL)},
        {"ПолучательРасчСчет", text(r.N_SC_B)},
        {"ПолучательБанк1", text(r.N_BANK)},
        {"ПолучательБИК", bikText(r.MFO_B)},
        {"ПолучательКорсчет", text(r.K_SC_B)},
        {"ВидПлатежа", text(r.STRI)},
        {"ВидОплаты", "01"},
        {"СтатусСоставителя", text(r.P101)},
        {"ПлательщикКПП", text(r.P102)},
        {"ПолучательКПП", text(r.P103)},
        {"ПоказательКБК", text(r.P104)},
        {"ОКАТО", text(r.P105)},
        {"ПоказательОснования", text(r.P106)},
        {"ПоказательПериода", dotted(r.P107_1, r.P107_2, r.P107_3)},
        {"ПоказательНомера", text(r.P108)},
        {"ПоказательДаты", dotted(r.P109_1, r.P109_2, r.P109_3)},
        // Not filled from the day the field went.
        {"ПоказательТипа", ruleValue(TaxRule::Field110, r.D_DOK) ? text(r.P110) : std::string()},
        {"Очередность", r.SORT == 0 ? std::string() : std::to_string(r.SORT)},
        {"Код", text(r.UIN)},
        {"КодНазПлатежа", text(r.NAZ_PL)},
    };
    if (r.D_PLA != 0) f.emplace_back("СрокПлатежа", exchangeDate(r.D_PLA));
    f.emplace_back("НазначениеПлатежа", text(r.NAME));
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

std::string documentText(const RewRecord& rew) {
    std::string out;
    out.reserve(2048);
    line(out, "СекцияДокумент", kOrderKind);
    for (const auto& [key, value] : orderFields(rew)) line(out, key, value);
    line(out, "КонецДокумента");
    return out;
}

std::string endText() {
    std::string out;
    line(out, "КонецФайла");
    return out;
}

ReadResult readExchange(std::string_view bytes) {
    ReadResult result;
    auto failAt = [&result](int lineNo, std::string what) {
        result.ok = false;
        result.orders.clear();
        result.message = "Строка " + std::to_string(lineNo) + ": " + std::move(what);
        return result;
    };

    enum class State { Start, Header, Document, OtherSection, Ended } state = State::Start;
    // The header says which code page the file is in, in that code page.
    const std::string_view head = bytes.substr(0, 4096);
    bool dos = head.find("\x8A\xAE\xA4\xA8\xE0\xAE\xA2\xAA\xA0=DOS") != std::string_view::npos;
    bool wanted = false;  // the current document is a payment order
    int documentLine = 0;
    Values values;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < bytes.size() && state != State::Ended) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view raw = bytes.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (lineNo == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
        const std::string lineText = cp1251ToUtf8(dos ? dosToCp1251(raw) : std::string(raw));
        const std::string_view l = trim(lineText);
        if (l.empty()) continue;

        const auto eq = l.find('=');
        const std::string_view key = trim(l.substr(0, eq));
        const std::string_view value = eq == std::string_view::npos ? "" : trim(l.substr(eq + 1));

        switch (state) {
            case State::Start:
                if (l != kSignature)
                    return failAt(lineNo, "файл не в формате 1CClientBankExchange");
                state = State::Header;
                break;
            case State::Header:
                if (key == "Кодировка") {
                    if (value == "DOS")
                        dos = true;
                    else if (value != "Windows")
                        return failAt(lineNo, "неизвестная кодировка " + std::string(value));
                } else if (key == "СекцияДокумент") {
                    state = State::Document;
                    wanted = value == kOrderKind;
                    documentLine = lineNo;
                    values.clear();
                } else if (key.starts_with("Секция")) {
                    state = State::OtherSection;
                } else if (key == "КонецФайла") {
                    state = State::Ended;
                }
                break;
            case State::OtherSection:
                if (key.starts_with("Конец")) state = State::Header;
                break;
            case State::Document:
                if (key == "КонецДокумента") {
                    if (wanted) {
                        DocumentReader reader{values, documentLine, {}};
                        RewRecord r = reader.read();
                        if (!reader.error.empty()) {
                            result.orders.clear();
                            result.message = reader.error;
                            return result;
                        }
                        result.orders.push_back(r);
                    } else {
                        ++result.skipped;
                    }
                    state = State::Header;
                } else if (key == "СекцияДокумент" || key == "КонецФайла") {
                    return failAt(lineNo, "документ со строки " + std::to_string(documentLine) +
                                              " не закрыт строкой КонецДокумента");
                } else if (eq != std::string_view::npos) {
                    values.insert_or_assign(std::string(key), std::string(value));
                }
                break;
            case State::Ended:
                break;
        }
    }
    if (state == State::Start) return failAt(1, "файл пуст");
    if (state != State::Ended) return failAt(lineNo, "файл обрывается: нет строки КонецФайла");
    result.ok = true;
    return result;
}

ReadResult readExchangeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ReadResult r;
        r.message = "Файл " + file.string() + " не открывается";
        return r;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readExchange(bytes);
}

}  // namespace pordex::exchange
