#include "exchange/ed807_reader.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <cstring>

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

std::string attr(const QXmlStreamAttributes& attrs, const char* name) {
    return attrs.value(QLatin1StringView(name)).toString().toStdString();
}

// The file as the XML reader takes it: UTF-8, converted from Windows-1251 or checked to be UTF-8
// a block at a time as the reader asks for more. A fault of the bytes (not UTF-8, a read error,
// the size limit) ends the stream and is kept to be told instead of the XML reader's complaint.
class TextDevice : public QIODevice {
  public:
    TextDevice(const ByteSource& source, std::uint64_t limit) : source_(source), limit_(limit) {}

    // Reads the head and settles the encoding; false with `failure()` set when it is not one
    // the directory comes in.
    bool start() {
        std::string head(kBlock, '\0');
        const std::size_t got = take(head.data(), head.size());
        if (failure_) return false;
        head.resize(got);
        if (got == 0) eof_ = true;
        const Declared declared = declaredEncoding(head);
        if (equalsNoCase(declared.name, "windows-1251") || equalsNoCase(declared.name, "cp1251")) {
            // Converted with the program's own code page table, so every byte comes through; the
            // declaration is rewritten to match without moving any later column.
            cp1251_ = true;
            out_ = head.substr(0, declared.at);
            out_ += "UTF-8\"";
            out_.append(declared.name.size() - 5, ' ');
            out_ +=
                cp1251ToUtf8(std::string_view(head).substr(declared.at + declared.name.size() + 1));
        } else if (declared.name.empty() || equalsNoCase(declared.name, "utf-8")) {
            checkUtf8(head);
            if (failure_) return false;
            out_ = std::move(head);
        } else {
            std::size_t column = 0;
            const std::size_t line = lineOf(head, declared.at, &column);
            failure_ = Ed807Error{static_cast<long long>(line), static_cast<long long>(column),
                                  "кодировка «" + declared.name +
                                      "» не поддерживается: справочник ED807 выпускается в "
                                      "Windows-1251"};
            return false;
        }
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    const std::optional<Ed807Error>& failure() const { return failure_; }
    std::uint64_t consumed() const { return consumed_; }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return eof_ && at_ == out_.size(); }
    qint64 bytesAvailable() const override { return qint64(out_.size() - at_); }

  protected:
    qint64 readData(char* data, qint64 max) override {
        while (at_ == out_.size() && !eof_ && !failure_) fill();
        if (failure_) return -1;
        const std::size_t n = std::min<std::size_t>(std::size_t(max), out_.size() - at_);
        std::memcpy(data, out_.data() + at_, n);
        at_ += n;
        return qint64(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    static constexpr std::size_t kBlock = 1 << 16;

    std::size_t take(char* buffer, std::size_t max) {
        std::size_t got = 0;
        while (got < max) {
            const std::size_t n = source_(buffer + got, max - got);
            if (n == kReadFailed) {
                failure_ = Ed807Error{line_, 0, "ошибка чтения файла"};
                return 0;
            }
            if (n == 0) break;
            got += n;
        }
        consumed_ += got;
        if (consumed_ > limit_) {
            failure_ = Ed807Error{line_, 0,
                                  "файл длиннее " + std::to_string(limit_ >> 20) +
                                      " МБ: это не справочник БИК (или поток без конца), чтение "
                                      "остановлено"};
            return 0;
        }
        return got;
    }

    void fill() {
        out_.clear();
        at_ = 0;
        std::string block(kBlock, '\0');
        const std::size_t got = take(block.data(), block.size());
        if (failure_) return;
        block.resize(got);
        if (got == 0) {
            eof_ = true;
            if (need_ > 0) utf8Fault(leadLine_, leadColumn_);
            return;
        }
        if (cp1251_) {
            for (char c : block) line_ += c == '\n';
            out_ = cp1251ToUtf8(block);
        } else {
            checkUtf8(block);
            out_ = std::move(block);
        }
    }

    // Follows the bytes across blocks: where each character stands, and whether the sequences
    // are whole. Columns count characters, as the XML reader's do.
    void checkUtf8(std::string_view s) {
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (need_ > 0) {
                if ((c >> 6) != 2) return utf8Fault(leadLine_, leadColumn_);
                --need_;
                continue;
            }
            const int n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
            if (n == 0) return utf8Fault(line_, chars_ + 1);
            leadLine_ = line_;
            leadColumn_ = chars_ + 1;
            need_ = n - 1;
            ++chars_;
            if (c == '\n') ++line_, chars_ = 0;
        }
    }
    void utf8Fault(long long line, long long column) {
        failure_ = Ed807Error{line, column,
                              "файл записан не в кодировке UTF-8, которую объявляет (Банк России "
                              "выпускает справочник в Windows-1251)"};
    }

    const ByteSource& source_;
    std::uint64_t limit_;
    bool cp1251_ = false;
    bool eof_ = false;
    std::string out_;
    std::size_t at_ = 0;
    std::uint64_t consumed_ = 0;
    std::optional<Ed807Error> failure_;
    long long line_ = 1, chars_ = 0, leadLine_ = 1, leadColumn_ = 1;
    int need_ = 0;
};

class Reader {
  public:
    Reader(TextDevice& device, std::uint64_t total, const Progress& progress)
        : device_(device), xml_(&device), total_(total), progress_(progress) {}

    bool read(Ed807Header& header, const std::function<void(Ed807Entry&&)>& onEntry,
              Ed807Error& error) {
        const bool root = xml_.readNextStartElement();
        if (root) {
            if (!ours(u"ED807")) {
                error = fail("Это не справочник БИК (ED807): корневой элемент «" +
                             xml_.name().toString().toStdString() + "» в пространстве имен «" +
                             xml_.namespaceUri().toString().toStdString() +
                             "», ожидался ED807 в «" + std::string(kEd807Namespace) + "»");
                return false;
            }
            header.edDate = attr(xml_.attributes(), "EDDate");
            header.businessDay = attr(xml_.attributes(), "BusinessDay");
            std::size_t count = 0;
            while (xml_.readNextStartElement()) {
                if (ours(u"BICDirectoryEntry")) {
                    onEntry(entry());
                    if (progress_ && ++count % 100 == 0 && total_)
                        progress_(std::min(device_.consumed(), total_), total_);
                } else {
                    xml_.skipCurrentElement();
                }
            }
            // Anything after the root is an error of the XML itself; reading on finds it.
            while (!xml_.atEnd() && !xml_.hasError()) xml_.readNext();
        }
        if (device_.failure()) {
            error = *device_.failure();
            return false;
        }
        if (xml_.hasError()) {
            error = fail(xmlMessage());
            return false;
        }
        if (!root) {
            error = fail("в файле нет справочника БИК (ED807)");
            return false;
        }
        if (progress_) progress_(total_, total_);
        return true;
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
                const auto attrs = xml_.attributes();
                e.name = utf8ToCp1251(attr(attrs, "NameP"));
                e.type = attr(attrs, "PtType");
                e.status = attr(attrs, "ParticipantStatus");
                while (xml_.readNextStartElement()) {
                    if (ours(u"RstrList")) {
                        const auto r = xml_.attributes();
                        e.restrictions.push_back({attr(r, "Rstr"), attr(r, "RstrDate")});
                    }
                    xml_.skipCurrentElement();
                }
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

    Ed807Error fail(std::string message) const {
        return {xml_.lineNumber(), xml_.columnNumber() + 1, std::move(message)};
    }

    TextDevice& device_;
    QXmlStreamReader xml_;
    std::uint64_t total_;
    const Progress& progress_;
};

}  // namespace

bool streamEd807(const ByteSource& source, std::uint64_t total, Ed807Header& header,
                 const std::function<void(Ed807Entry&&)>& entry, Ed807Error& error,
                 const Progress& progress, std::uint64_t limit) {
    TextDevice device(source, limit);
    if (!device.start()) {
        error = *device.failure();
        return false;
    }
    return Reader(device, total, progress).read(header, entry, error);
}

ByteSource memorySource(std::string_view bytes, std::size_t& at) {
    return [bytes, &at](char* buffer, std::size_t max) {
        const std::size_t n = std::min(max, bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return n;
    };
}

Ed807Read readEd807(std::string_view bytes, const Progress& progress) {
    std::size_t at = 0;
    const ByteSource source = memorySource(bytes, at);
    Ed807Read out;
    Ed807Directory dir;
    Ed807Header header;
    if (!streamEd807(
            source, bytes.size(), header,
            [&](Ed807Entry&& e) { dir.entries.push_back(std::move(e)); }, out.error, progress))
        return out;
    dir.edDate = header.edDate;
    dir.businessDay = header.businessDay;
    out.directory = std::move(dir);
    return out;
}

}  // namespace pordex::exchange
