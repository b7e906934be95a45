#include "data/vo_codes.h"

#include <algorithm>
#include <set>

#include "data/first_records.h"
#include "data/list_lines.h"
#include "platform/runtime/codec.h"

namespace pordex {
namespace {

constexpr std::size_t kLines = 4;
constexpr std::size_t kLineWidth = 70;  // KNN:N1 .. KNN:N4

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The name in lines of at most `kLineWidth` characters, broken at blanks (Windows-1251: one
// byte a character, as the record holds it).
std::vector<std::string> wrap(const std::string& cp1251) {
    std::vector<std::string> lines(1);
    std::size_t at = 0;
    while (at < cp1251.size()) {
        while (at < cp1251.size() && cp1251[at] == ' ') ++at;
        std::size_t end = cp1251.find(' ', at);
        if (end == std::string::npos) end = cp1251.size();
        std::string word = cp1251.substr(at, end - at);
        at = end;
        if (word.empty()) continue;
        std::string& line = lines.back();
        if (line.empty() || line.size() + 1 + word.size() <= kLineWidth) {
            if (!line.empty()) line += ' ';
            line += word;
        } else {
            lines.push_back(word);
        }
        // A single word longer than a line is cut where the line ends.
        while (lines.back().size() > kLineWidth) {
            std::string rest = lines.back().substr(kLineWidth);
            lines.back().resize(kLineWidth);
            lines.push_back(rest);
        }
    }
    return lines;
}

}  // namespace

Result<std::vector<VoCode>> readVoCodes(std::string_view text) {
    std::vector<VoCode> codes;
    std::set<LONG> seen;
    Result<void> read =
        readListLines(text, LeadingBlanks::Keep, [&](const ListLine& l) -> Result<void> {
            const std::string_view line = l.text;
            const bool shaped = line.size() > 6 && line[5] == '\t' &&
                                std::all_of(line.begin(), line.begin() + 5, isDigit);
            std::string_view name = shaped ? line.substr(6) : std::string_view{};
            while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            if (name.empty())
                return Reason{{},
                              "Строка " + std::to_string(l.number) +
                                  ": ожидается код из пяти цифр, табуляция и наименование."};
            const LONG code = std::stoi(std::string(line.substr(0, 5)));
            if (!seen.insert(code).second)
                return Reason{{},
                              "Строка " + std::to_string(l.number) + ": код " +
                                  std::string(line.substr(0, 5)) + " уже был."};
            codes.push_back({code, std::string(name)});
            return {};
        });
    if (!read.ok()) return read.reason();
    return codes;
}

KnnRecord knnRecord(const VoCode& code) {
    KnnRecord r{};
    r.KOD = code.code;
    std::vector<std::string> lines = wrap(utf8ToCp1251(code.name));
    if (lines.size() > kLines) {
        // The last line that fits ends in dots, so a reader knows the name goes on.
        std::string& last = lines[kLines - 1];
        while (last.size() + 3 > kLineWidth) {
            const std::size_t blank = last.rfind(' ');
            last.resize(blank == std::string::npos || blank == 0 ? kLineWidth - 3 : blank);
        }
        last += "...";
        lines.resize(kLines);
    }
    lines.resize(kLines);
    r.N1.assignRaw(lines[0]);
    r.N2.assignRaw(lines[1]);
    r.N3.assignRaw(lines[2]);
    r.N4.assignRaw(lines[3]);
    return r;
}

Result<std::size_t> addShippedVoCodes(files::RecordFile& knn) {
    Result<std::vector<VoCode>> codes = readVoCodes(shippedVoCodes());
    if (!codes.ok()) return codes.reason();
    std::vector<KnnRecord> records;
    records.reserve(codes.value().size());
    for (const VoCode& c : codes.value()) records.push_back(knnRecord(c));
    return addWhenEmpty(knn, records.data(), records.size());
}

}  // namespace pordex
