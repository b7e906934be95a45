/*
 * Builds user-facing text. fill puts a file name, an error text and a message into a template.
 * describe turns an SQLite result code into an ErrorCode and a fixed Russian description, or into
 * SQLite's own text when no fixed one applies.
 */
#include "platform/files/record_messages.h"

#include <sqlite3.h>

namespace pordex::files::detail {

// Each placeholder is replaced everywhere in turn. The search resumes past the inserted text, so a
// value containing its own placeholder is not expanded again.
std::string fill(std::string_view tmpl, std::string_view file, std::string_view errorText,
                 std::string_view message) {
    std::string s(tmpl);
    const std::pair<std::string_view, std::string_view> subs[] = {
        {"%File", file}, {"%ErrorText", errorText}, {"%Message", message}};
    for (const auto& [from, to] : subs) {
        for (std::size_t at = s.find(from); at != std::string::npos;
             at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    }
    return s;
}

std::pair<ErrorCode, std::string> describe(int rc, sqlite3* db) {
    // Checked before masking, because only the unique-key variant of a constraint failure means a
    // duplicate; other constraints fall to the generic case below.
    if (rc == SQLITE_CONSTRAINT_UNIQUE)
        return {ErrorCode::Duplicate, "в ключе повторяются значения"};
    // Compares the primary code. For example, SQLITE_BUSY_SNAPSHOT reduces to SQLITE_BUSY and is
    // reported as Locked.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {ErrorCode::Locked, std::string(kBusyText)};
        case SQLITE_READONLY:
            if (rc == SQLITE_READONLY_CANTINIT)
                return {ErrorCode::Failed,
                        "для чтения нужен служебный файл рядом с ним, а в папку нельзя писать"};
            return {ErrorCode::ReadOnly, "файл открыт только для чтения"};
        case SQLITE_NOTADB:
            return {ErrorCode::Failed, "файл не является файлом данных"};
        case SQLITE_CORRUPT:
            return {ErrorCode::Failed, "файл поврежден"};
        case SQLITE_CANTOPEN:
            return {ErrorCode::Failed, "файл не удается открыть"};
        case SQLITE_FULL:
            return {ErrorCode::Failed, "диск переполнен"};
        case SQLITE_IOERR:
            return {ErrorCode::Failed, "ошибка ввода-вывода"};
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return {ErrorCode::Failed, "доступ запрещен"};
        case SQLITE_CONSTRAINT:
            return {ErrorCode::Failed, "значение поля недопустимо"};
        default:
            // Uses the connection's message when a connection is given, otherwise SQLite's generic
            // text for rc.
            return {ErrorCode::Failed,
                    db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc))};
    }
}

}  // namespace pordex::files::detail
