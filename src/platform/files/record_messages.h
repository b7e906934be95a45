#pragma once

// The record-file layer's messages and the store's failures in the user's words.

#include <string>
#include <string_view>
#include <utility>

#include "platform/files/record_file.h"

struct sqlite3;

namespace pordex::files::detail {

// Titles and texts; %File, %ErrorText and %Message are filled in.
inline constexpr std::string_view kOpenTitle = "Ошибка доступа к файлу";
inline constexpr std::string_view kOpenText =
    "Файл %File не может быть открыт.  Ошибка: %ErrorText.";
inline constexpr std::string_view kCreateTitle = "Ошибка создания файла";
inline constexpr std::string_view kCreateText = "Ошибка: (%ErrorText) создания %File.";
inline constexpr std::string_view kBadKeyTitle = "Неверный ключ";
inline constexpr std::string_view kBadKeyText =
    "Файл %File - ключ испорчен. Ключ необходимо перестроить.";
inline constexpr std::string_view kRebuildTitle = "Ключ не построен";
inline constexpr std::string_view kRebuildText =
    "Ошибка: (%ErrorText) восстановления ключа для %File.";
inline constexpr std::string_view kDeniedTitle = "Доступ запрещен";
inline constexpr std::string_view kDeniedText =
    "Невозможно производить запись в файл %File поэтому осуществляется только чтение.";
inline constexpr std::string_view kDupTitle = "Ошибка дублирования в ключе";
inline constexpr std::string_view kDupText =
    "Добавление этой записи создает дублирование для ключа: %Message";
inline constexpr std::string_view kAddTitle = "Ошибка добавления записи";
inline constexpr std::string_view kAddText =
    "Возникла ошибка при создании записи. Ошибка: %ErrorText.";
inline constexpr std::string_view kPutTitle = "Запись не обновляется";
inline constexpr std::string_view kPutText =
    "Возникла ошибка (%ErrorText) при внесении изменений в файл %File.";
inline constexpr std::string_view kDelTitle = "Запись не удаляется";
inline constexpr std::string_view kDelText =
    "Возникла ошибка (%ErrorText) при удалении записи из %File файла.";
inline constexpr std::string_view kReadTitle = "Ошибка доступа к записи";
inline constexpr std::string_view kReadText =
    "Ошибка: (%ErrorText) возникла при доступе к файлу %File.  Возвращаемся к предыдущему "
    "окну.";
inline constexpr std::string_view kHeldTitle = "Запись не читается";
inline constexpr std::string_view kHeldText =
    "Запись захвачена другой рабочей станцией, невозможно чтение файла %File.";

inline constexpr std::string_view kOwnerTitle = "Файл ожидает владельца";
inline constexpr std::string_view kOwnerText =
    "Файл %File ожидает своего владельца: без права записи его можно будет прочитать, когда "
    "владелец снова откроет его.";

// The %ErrorText of the failures the layer finds itself.
inline constexpr std::string_view kNotOpenText = "файл не открыт";
inline constexpr std::string_view kBusyText = "файл занят другим пользователем";
inline constexpr std::string_view kNotFoundText = "запись не найдена";
inline constexpr std::string_view kBadPositionText = "неверная позиция";
inline constexpr std::string_view kStaleText =
    "запись изменена или удалена другой рабочей станцией";

// A message of the layer: its title and the text to fill in.
struct Message {
    std::string_view title;
    std::string_view text;
};

std::string fill(std::string_view tmpl, std::string_view file, std::string_view errorText,
                 std::string_view message = {});

// Whether a reader without write rights meets a file that only its owner can make readable.
bool awaitsOwner(int rc);

// The store's failure `rc` as an error code and a text for %ErrorText.
std::pair<ErrorCode, std::string> describe(int rc, sqlite3* db);

}  // namespace pordex::files::detail
