#include "exchange/ed807_load.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "data/file_layouts.h"
#include "exchange/bl2_list.h"
#include "exchange/ed807_mapping.h"
#include "platform/files/record_file.h"
#include "platform/runtime/date.h"

namespace pordex::exchange {
namespace {

using files::RecordFile;

std::string todayText() {
    const LONG d = today();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", YEAR(d), MONTH(d), DAY(d));
    return buf;
}

// Keeps the record-file layer's messages away from the screen: the load may run off the
// window thread, and its caller reports the outcome in its own words.
class Silent : public files::ErrorPresenter {
  public:
    void present(const files::ErrorReport&) override {}
};

struct Target {
    Target(const files::FileDesc& desc, files::ErrorManager& errors, const void* data,
           std::size_t count)
        : file(desc, errors), records(data), count(count) {}
    RecordFile file;
    const void* records;
    std::size_t count;
    std::vector<std::byte> previous;  // the content before the load, to put back on failure
    std::size_t previousCount = 0;
};

bool readAll(Target& t) {
    files::Position from = files::Position::first();
    std::vector<files::Row> rows;
    constexpr std::size_t kPage = 4096;
    for (;;) {
        rows.clear();
        if (!t.file.read(files::Order::file(), from, files::Direction::Forward, kPage, rows))
            return false;
        for (const auto& row : rows)
            t.previous.insert(t.previous.end(), row.bytes.begin(), row.bytes.end());
        t.previousCount += rows.size();
        if (rows.size() < kPage) return true;
        from = files::Position::after(rows.back().id, rows.back().bytes);
    }
}

std::string failure(Target& t, std::string_view what) {
    std::string text = t.file.lastErrorText();
    if (t.file.lastError() == files::ErrorCode::Locked)
        text = "файл занят другой программой дольше " +
               std::to_string(RecordFile::kLockRecoverySeconds) + " секунд";
    else if (t.file.lastError() == files::ErrorCode::ReadOnly)
        text = "файл открыт только для чтения";
    return "Файл " + t.file.displayName() + " " + std::string(what) +
           (text.empty() ? std::string() : " (" + text + ")") + "; справочник не загружен.";
}

}  // namespace

Ed807LoadResult loadEd807File(const std::filesystem::path& xml, const Ed807LoadOptions& options) {
    std::ifstream in(xml, std::ios::binary);
    if (!in) {
        Ed807LoadResult r;
        r.message = "Файл " + xml.string() + " не удается прочитать.";
        return r;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Ed807LoadResult r;
        r.message = "Ошибка чтения файла " + xml.string() + ".";
        return r;
    }
    Ed807LoadResult r = loadEd807(bytes, options);
    if (!r.ok && r.message.rfind("Строка ", 0) == 0) r.message = xml.string() + ": " + r.message;
    return r;
}

Ed807LoadResult loadEd807(std::string_view bytes, const Ed807LoadOptions& options) {
    Ed807LoadResult result;
    const auto report = [&](std::size_t percent) {
        if (options.progress) options.progress(percent, 100);
    };

    const Bl2List bl2 = readBl2List(options.bl2List.empty() ? shippedBl2List() : options.bl2List);
    if (!bl2.error.empty()) {
        result.message = "Список балансовых счетов: " + bl2.error + "; ничего не загружено.";
        return result;
    }

    // Reading is most of the work: it takes the bar to 80 %.
    const Ed807Read read = readEd807(
        bytes, [&](std::size_t done, std::size_t total) { report(total ? done * 80 / total : 0); });
    if (!read.directory) {
        result.message = "Строка " + std::to_string(read.error.line) + ", позиция " +
                         std::to_string(read.error.column) + ": " + read.error.message +
                         "; ничего не загружено.";
        return result;
    }
    const Ed807Records records =
        mapEd807(*read.directory, options.today.empty() ? todayText() : options.today);

    files::ErrorManager errors;
    errors.setPresenter(std::make_shared<Silent>());
    errors.setEndProgram([] {});
    Target targets[] = {
        {bikFile(), errors, records.bik.data(), records.bik.size()},
        {mcoFile(), errors, records.mco.data(), records.mco.size()},
        {kszFile(), errors, records.ksz.data(), records.ksz.size()},
        {bl2File(), errors, bl2.records.data(), bl2.records.size()},
    };
    for (Target& t : targets) {
        if (!t.file.open() || t.file.readOnly()) {
            result.message = failure(t, "не открыт для записи");
            return result;
        }
        if (!readAll(t)) {
            result.message = failure(t, "не прочитан");
            return result;
        }
    }
    report(85);
    std::size_t done = 0;
    for (Target& t : targets) {
        if (!t.file.replaceAll(t.records, t.count)) {
            result.message = failure(t, "не записан");
            // Put back what is already replaced, so the files keep agreeing with each other.
            for (std::size_t i = 0; i < done; ++i)
                targets[i].file.replaceAll(targets[i].previous.data(), targets[i].previousCount);
            return result;
        }
        ++done;
        report(85 + done * 15 / std::size(targets));
    }

    Ed807Summary& s = result.summary;
    s.businessDay = read.directory->businessDay;
    s.banks = records.bik.size();
    s.correspondent = records.correspondent;
    s.withoutAccount = records.withoutAccount;
    s.closed = records.ksz.size();
    s.withSuccessor = records.withSuccessor;
    s.closingLater = records.closingLater;
    s.namesCut = records.namesCut;
    s.balanceAccounts = bl2.records.size();
    s.skipped = records.skipped;
    result.ok = true;
    return result;
}

std::string summaryText(const Ed807Summary& s) {
    std::string t = "Справочник БИК";
    if (s.businessDay.size() == 10)  // YYYY-MM-DD, shown as the user writes dates
        t += " на " + s.businessDay.substr(8, 2) + "." + s.businessDay.substr(5, 2) + "." +
             s.businessDay.substr(0, 4);
    t += " загружен.\n";
    t += "Банков: " + std::to_string(s.banks) +
         "; с корсчетом: " + std::to_string(s.correspondent) +
         ", без корсчета: " + std::to_string(s.withoutAccount) + ".\n";
    t += "Закрытых счетов: " + std::to_string(s.closed) +
         ", из них с заменой: " + std::to_string(s.withSuccessor) + ".\n";
    if (s.closingLater)
        t += "Счетов, закрываемых позже (пока открыты): " + std::to_string(s.closingLater) + ".\n";
    t += "Балансовых счетов 2 пор.: " + std::to_string(s.balanceAccounts) + ".\n";
    if (s.namesCut) t += "Названий укорочено до 80 знаков: " + std::to_string(s.namesCut) + ".\n";
    t += "Пропущено записей: " + std::to_string(s.skipped.size());
    t += s.skipped.empty() ? "." : ":";
    for (const std::string& line : s.skipped) t += "\n  " + line;
    return t;
}

}  // namespace pordex::exchange
