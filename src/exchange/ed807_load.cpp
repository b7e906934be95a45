#include "exchange/ed807_load.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "data/directory_files.h"
#include "data/file_layouts.h"
#include "exchange/bl2_list.h"
#include "exchange/directory_date.h"
#include "exchange/ed807_mapping.h"
#include "platform/files/record_file.h"
#include "platform/files/record_group.h"
#include "platform/runtime/date.h"

namespace pordex::exchange {
namespace {

std::string isoText(LONG d) {
    if (d <= 0) return {};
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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

template <class R>
files::RecordFile::RecordSource from(const std::vector<R>& records) {
    return
        [next = records.data(), left = records.size()](std::byte* buffer, std::size_t max) mutable {
            const std::size_t n = std::min(left, max);
            if (n) std::memcpy(buffer, next, n * sizeof(R));
            next += n;
            left -= n;
            return n;
        };
}

std::string failure(const files::GroupResult& g, std::span<const files::GroupPart> parts) {
    std::string text = g.text;
    if (g.code == files::ErrorCode::Locked)
        text = "файл занят другой программой дольше " +
               std::to_string(files::RecordFile::kLockRecoverySeconds) + " секунд";
    const std::string name = g.part < parts.size() ? "Файл " + std::string(parts[g.part].desc->path)
                                                   : std::string("Файлы справочника");
    return name + " не записан" + (text.empty() ? std::string() : " (" + text + ")") +
           "; справочник не загружен, прежний остался.";
}

Ed807LoadResult load(const ByteSource& source, std::uint64_t total,
                     const Ed807LoadOptions& options) {
    Ed807LoadResult result;
    const auto report = [&](std::size_t percent) {
        if (options.progress) options.progress(percent, 100);
    };

    const Result<std::vector<Bl2Record>> bl2 =
        readBl2List(options.bl2List.empty() ? shippedBl2List() : options.bl2List);
    if (!bl2.ok()) {
        result.message =
            "Список балансовых счетов: " + bl2.reason().text + "; ничего не загружено.";
        return result;
    }

    // Reading is most of the work: it takes the bar to 80 %. Each entry is mapped as it is read,
    // so only the records are held, never the file or its entries.
    Ed807Mapper mapper(options.today.empty() ? isoText(today()) : options.today);
    Ed807Header header;
    Ed807Error error;
    std::size_t entries = 0;
    if (!streamEd807(
            source, total, header,
            [&](Ed807Entry&& e) {
                ++entries;
                mapper.add(e);
            },
            error, [&](std::size_t done, std::size_t all) { report(all ? done * 80 / all : 0); })) {
        result.message = "Строка " + std::to_string(error.line) + ", позиция " +
                         std::to_string(error.column) + ": " + error.message +
                         "; ничего не загружено.";
        return result;
    }
    Ed807Records records = mapper.finish();
    if (records.bik.empty()) {
        result.message = entries == 0 ? "В файле нет ни одной записи справочника БИК "
                                        "(BICDirectoryEntry в пространстве имен " +
                                            std::string(kEd807Namespace) +
                                            "); ничего не загружено, прежний справочник остался."
                                      : "Ни одна из " + std::to_string(entries) +
                                            " записей справочника не годится для загрузки; "
                                            "ничего не загружено, прежний справочник остался.";
        return result;
    }

    const std::string day = directoryDay(header);
    const LONG loaded = loadedDirectoryDay();
    if (!options.allowOlder && loaded > 0 && isoDate(day) > 0 && isoDate(day) < loaded) {
        result.older = true;
        result.message = "Справочник в файле (от " + shownDate(day) + ") старше загруженного (от " +
                         shownDate(isoText(loaded)) + "); ничего не загружено.";
        return result;
    }

    EddRecord edd{};
    edd.EDDATE = isoDate(header.edDate);
    edd.BDAY = isoDate(header.businessDay);
    const std::vector<EddRecord> dates{edd};
    report(85);
    files::GroupPart parts[] = {
        {&bikFile(), from(records.bik)}, {&mcoFile(), from(records.mco)},
        {&kszFile(), from(records.ksz)}, {&bl2File(), from(bl2.value())},
        {&rstFile(), from(records.rst)}, {&eddFile(), from(dates)},
    };
    files::ErrorManager errors;
    errors.setPresenter(std::make_shared<Silent>());
    errors.setEndProgram([] {});
    const files::GroupResult g = files::replaceTogether(parts, errors);
    if (!g.ok) {
        result.message = failure(g, parts);
        return result;
    }
    report(100);

    Ed807Summary& s = result.summary;
    s.businessDay = header.businessDay;
    s.edDate = header.edDate;
    s.banks = records.bik.size();
    s.correspondent = records.correspondent;
    s.withoutAccount = records.withoutAccount;
    s.closed = records.ksz.size();
    s.withSuccessor = records.withSuccessor;
    s.closingLater = records.closingLater;
    s.namesCut = records.namesCut;
    s.treasury = records.treasury;
    s.restricted = records.restricted;
    s.removed = records.removed;
    s.balanceAccounts = bl2.value().size();
    s.skipped = std::move(records.skipped);
    result.ok = true;
    return result;
}

}  // namespace

std::string shownDate(const std::string& iso) {
    if (iso.size() != 10) return iso;
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

std::string directoryDay(const Ed807Header& header) {
    return header.businessDay.empty() ? header.edDate : header.businessDay;
}

std::string ed807FileDay(const std::filesystem::path& xml) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(xml.c_str(), "rb"));
    if (!in) return {};
    std::string head(4096, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), in.get()));
    const auto value = [&](const char* name) -> std::string {
        const std::string key = std::string(" ") + name + "=\"";
        const std::size_t at = head.find(key);
        if (at == std::string::npos) return {};
        const std::size_t from = at + key.size(), end = head.find('"', from);
        return end == std::string::npos ? std::string() : head.substr(from, end - from);
    };
    return directoryDay({value("EDDate"), value("BusinessDay")});
}

Ed807LoadResult loadEd807File(const std::filesystem::path& xml, const Ed807LoadOptions& options) {
    Ed807LoadResult r;
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(xml.c_str(), "rb"));
    struct stat st {};
    if (!in || fstat(fileno(in.get()), &st) != 0) {
        r.message = "Файл " + xml.string() + " не удается прочитать.";
        return r;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        r.notAFile = true;
        r.message = xml.string() +
                    (S_ISDIR(st.st_mode) ? " - папка, а не файл справочника"
                                         : " - не файл справочника, а устройство") +
                    "; ничего не загружено.";
        return r;
    }
    std::FILE* f = in.get();
    const ByteSource source = [f](char* buffer, std::size_t max) {
        const std::size_t n = std::fread(buffer, 1, max, f);
        return n == 0 && std::ferror(f) ? kReadFailed : n;
    };
    r = load(source, S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0, options);
    if (!r.ok && r.message.rfind("Строка ", 0) == 0) r.message = xml.string() + ": " + r.message;
    return r;
}

Ed807LoadResult loadEd807(std::string_view bytes, const Ed807LoadOptions& options) {
    std::size_t at = 0;
    const ByteSource source = memorySource(bytes, at);
    return load(source, bytes.size(), options);
}

std::string summaryText(const Ed807Summary& s) {
    std::string t = "Справочник БИК";
    const std::string day = directoryDay({s.edDate, s.businessDay});
    if (day.size() == 10) t += " от " + shownDate(day);
    t += " загружен.\n";
    t += "Банков: " + std::to_string(s.banks) +
         "; с корсчетом: " + std::to_string(s.correspondent) +
         ", без корсчета: " + std::to_string(s.withoutAccount) + ".\n";
    if (s.treasury)
        t += "Органов Федерального казначейства с казначейским счетом: " +
             std::to_string(s.treasury) + ".\n";
    if (s.restricted)
        t += "Банков с ограничениями (в том числе в ликвидации): " + std::to_string(s.restricted) +
             ".\n";
    if (s.removed) t += "Исключенных из справочника: " + std::to_string(s.removed) + ".\n";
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
