#include "exchange/directory_date.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "data/directory_files.h"
#include "platform/files/record_file.h"
#include "platform/runtime/date.h"

namespace pordex::exchange {
namespace {

class Silent : public files::ErrorPresenter {
  public:
    void present(const files::ErrorReport&) override {}
};

}  // namespace

LONG loadedDirectoryDay() {
    // Only read: a folder whose directory came without a date (an older load, or records
    // loaded one file at a time) does not get the file made for it here.
    std::error_code ec;
    if (!std::filesystem::exists(std::string(eddFile().path), ec)) return 0;
    files::ErrorManager errors;
    errors.setPresenter(std::make_shared<Silent>());
    errors.setEndProgram([] {});
    files::RecordFile file(eddFile(), errors);
    if (!file.open().ok()) return 0;
    std::vector<files::Row> rows;
    if (!file.read(files::Order::file(), files::Position::first(), files::Direction::Forward, 1,
                   rows)
             .ok() ||
        rows.empty())
        return 0;
    EddRecord edd{};
    std::memcpy(&edd, rows[0].bytes.data(), sizeof edd);
    return edd.BDAY > 0 ? edd.BDAY : edd.EDDATE;
}

std::string outdatedNotice(LONG directoryDay, LONG today) {
    if (directoryDay <= 0 || today - directoryDay <= kDirectoryOutdatedDays) return {};
    char date[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", DAY(directoryDay), MONTH(directoryDay),
                  YEAR(directoryDay));
    return std::string("Справочник БИК от ") + date +
           " устарел: загрузите новый (Загрузить справочник БИК…)";
}

}  // namespace pordex::exchange
