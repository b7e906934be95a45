#include "data/first_records.h"

#include <string>

namespace pordex {

Result<std::size_t> addWhenEmpty(files::RecordFile& file, const void* records, std::size_t count) {
    auto failure = [&](const std::string& what) {
        return Reason{{}, "Файл " + file.displayName() + what + file.lastErrorText() + "."};
    };
    // The file's own message comes first, as it always has; the tools add theirs.
    if (!files::okOrReport(file.open(), file)) return failure(" не открыт: ");
    const Result<std::int64_t> held = file.count();
    if (!files::okOrReport(held, file))
        return Reason{
            {}, "Ошибка чтения файла " + file.displayName() + ": " + file.lastErrorText() + "."};
    if (held.value() > 0) return std::size_t{0};
    if (!files::okOrReport(file.insertAll(records, count), file)) return failure(" не дополнен: ");
    return count;
}

}  // namespace pordex
