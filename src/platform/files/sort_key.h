#pragma once

// How a key orders its texts, as bytes that compare right byte by byte: a program-kept sort
// column per text key field, indexed with the plain binary order, so that any SQLite reader can
// check and use the file.

#include <cstddef>
#include <string>

#include "platform/files/layout.h"

struct sqlite3;

namespace pordex::files::sql {

// What a key's column holds for one of its fields.
enum class SortKind {
    Value,     // the field's own column (numbers; the texts of files before sort columns)
    Text,      // Windows-1251 bytes, blank padded to the field's width
    Folded,    // the same with the letters, Latin and Cyrillic, in upper case
    Numbered,  // document numbers: a leading number by its value, then as Text
};

// One value a key orders by: a field, as the key's column holds it.
struct SortValue {
    std::size_t field;  // index into FileDesc::fields
    SortKind kind;
};

// The bytes of sort column `kind` of field `f` of `rec` (not for Value).
std::string sortKey(const FieldDesc& f, SortKind kind, const std::byte* rec);

// The collations the text keys of files written before sort columns were indexed with. A
// connection needs them to read such a file, and to convert it.
inline constexpr const char* kTextCollation = "PDX_TEXT";
inline constexpr const char* kNocaseCollation = "PDX_NOCASE";
inline constexpr const char* kNumberTextCollation = "PDX_NUMTEXT";
int registerLegacyCollations(sqlite3* db);

}  // namespace pordex::files::sql
