#include "exchange/ed807_reader.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>

#include "platform/runtime/codec.h"

namespace pordex::exchange {
namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The encoding the XML declaration names, and where its value stands in the bytes.
struct Declared {
    std::string name;  // empty: no declaration or no encoding in it (XML then means UTF-8)
    std::size_t at = 0;
};

Declared declaredEncoding(std::string_view bytes) {
    Declared d;
    if (bytes.substr(0, 5) != "<?xml") return d;
    const std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return d;
    const std::string_view decl = bytes.substr(0, end);
    const std::size_t key = decl.find("encoding");
    if (key == std::string_view::npos) return d;
    std::size_t q = decl.find_first_of("\"'", key);
    if (q == std::string_view::npos) return d;
    const std::size_t close = decl.find(decl[q], q + 1);
    if (close == std::string_view::npos) return d;
    d.at = q + 1;
    d.name = std::string(decl.substr(q + 1, close - q - 1));
    return d;
}

std::size_t lineOf(std::string_view bytes, std::size_t offset, std::size_t* column) {
    std::size_t line = 1, start = 0;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i)
        if (bytes[i] == '\n') ++line, start = i + 1;
    *column = offset - start + 1;
    return line;
}

// Where the first byte that is not UTF-8 stands, or npos.
std::size_t badUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        if (n == 0 || i + n > s.size()) return i;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::string attr(const QXmlStreamAttributes& attrs, const char* name) {
    return attrs.value(QLatin1StringView(name)).toString().toStdString();
}

class Reader {
  public:
    Reader(const QByteArray& utf8, std::size_t total, const Progress& progress)
        : xml_(utf8), total_(total), progress_(progress) {}

    Ed807Read read() {
        Ed807Read out;
        Ed807Directory dir;
        const bool root = xml_.readNextStartElement();
        if (root) {
            if (!ours(u"ED807")) {
                return fail("Это не справочник БИК (ED807): корневой элемент «" +
                            xml_.name().toString().toStdString() + "» в пространстве имен «" +
                            xml_.namespaceUri().toString().toStdString() + "», ожидался ED807 в «" +
                            std::string(kEd807Namespace) + "»");
            }
            dir.businessDay = attr(xml_.attributes(), "BusinessDay");
            while (xml_.readNextStartElement()) {
                if (ours(u"BICDirectoryEntry")) {
                    dir.entries.push_back(entry());
                    if (progress_ && dir.entries.size() % 100 == 0)
                        progress_(std::min(std::size_t(xml_.characterOffset()), total_), total_);
                } else {
                    xml_.skipCurrentElement();
                }
            }
            // Anything after the root is an error of the XML itself; reading on finds it.
            while (!xml_.atEnd()) xml_.readNext();
        }
        if (xml_.hasError()) return fail(xmlMessage());
        if (!root) return fail("в файле нет справочника БИК (ED807)");
        if (progress_) progress_(total_, total_);
        out.directory = std::move(dir);
        return out;
    }

  private:
    bool ours(QStringView name) const {
        return xml_.name() == name &&
               xml_.namespaceUri() ==
                   QLatin1StringView(kEd807Namespace.data(), qsizetype(kEd807Namespace.size()));
    }

    Ed807Entry entry() {
        Ed807Entry e;
        e.bic = attr(xml_.attributes(), "BIC");
        while (xml_.readNextStartElement()) {
            if (ours(u"ParticipantInfo")) {
                e.hasParticipant = true;
                e.name = utf8ToCp1251(attr(xml_.attributes(), "NameP"));
                xml_.skipCurrentElement();
            } else if (ours(u"Accounts")) {
                e.accounts.push_back(account());
            } else {
                xml_.skipCurrentElement();
            }
        }
        return e;
    }

    Ed807Account account() {
        Ed807Account a;
        const auto attrs = xml_.attributes();
        a.number = attr(attrs, "Account");
        a.type = attr(attrs, "RegulationAccountType");
        a.servingBic = attr(attrs, "AccountCBRBIC");
        while (xml_.readNextStartElement()) {
            if (ours(u"AccRstrList")) {
                const auto r = xml_.attributes();
                a.restrictions.push_back(
                    {attr(r, "AccRstr"), attr(r, "AccRstrDate"), attr(r, "SuccessorBIC")});
            }
            xml_.skipCurrentElement();
        }
        return a;
    }

    std::string xmlMessage() const {
        if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return "файл обрывается, справочник не полон";
        return "ошибка XML (" + xml_.errorString().toStdString() + ")";
    }

    Ed807Read fail(std::string message) {
        Ed807Read out;
        out.error = {xml_.lineNumber(), xml_.columnNumber() + 1, std::move(message)};
        return out;
    }

    QXmlStreamReader xml_;
    std::size_t total_;
    const Progress& progress_;
};

}  // namespace

Ed807Read readEd807(std::string_view bytes, const Progress& progress) {
    const Declared declared = declaredEncoding(bytes);
    QByteArray utf8;
    if (equalsNoCase(declared.name, "windows-1251") || equalsNoCase(declared.name, "cp1251")) {
        // Converted with the program's own code page table, so every byte comes through; the
        // declaration is rewritten to match without moving any later column.
        std::string text(bytes.substr(0, declared.at));
        text += "UTF-8\"";
        text.append(declared.name.size() - 5, ' ');
        text += cp1251ToUtf8(bytes.substr(declared.at + declared.name.size() + 1));
        utf8 = QByteArray::fromStdString(text);
    } else if (declared.name.empty() || equalsNoCase(declared.name, "utf-8")) {
        // Qt finds a wrong byte too, but tells only roughly where.
        if (const std::size_t bad = badUtf8(bytes); bad != std::string_view::npos) {
            Ed807Read out;
            std::size_t column = 0;
            out.error.line = static_cast<long long>(lineOf(bytes, bad, &column));
            // Columns count characters: the continuation bytes before it on its line are no more.
            const std::size_t lineStart = bad + 1 - column;
            for (std::size_t i = lineStart; i < bad; ++i)
                if ((static_cast<unsigned char>(bytes[i]) >> 6) == 2) --column;
            out.error.column = static_cast<long long>(column);
            out.error.message =
                "файл записан не в кодировке UTF-8, которую объявляет (Банк России выпускает "
                "справочник в Windows-1251)";
            return out;
        }
        utf8 = QByteArray(bytes.data(), qsizetype(bytes.size()));
    } else {
        Ed807Read out;
        std::size_t column = 0;
        out.error.line = static_cast<long long>(lineOf(bytes, declared.at, &column));
        out.error.column = static_cast<long long>(column);
        out.error.message = "кодировка «" + declared.name +
                            "» не поддерживается: справочник ED807 выпускается в Windows-1251";
        return out;
    }
    return Reader(utf8, bytes.size(), progress).read();
}

}  // namespace pordex::exchange
