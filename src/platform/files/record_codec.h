#pragma once

// Record bytes to and from the store: a field's value as SQLite binds it, a column back into the
// field's bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/layout.h"
#include "platform/files/sort_key.h"

struct sqlite3_stmt;

namespace pordex::files::detail {

// Little-endian fields, whatever the host.
std::uint64_t loadLE(const std::byte* p, std::size_t width);
void storeLE(std::byte* p, std::size_t width, std::uint64_t v);

std::int64_t intValue(const FieldDesc& f, const std::byte* rec);
double realValue(const FieldDesc& f, const std::byte* rec);
// A text field without its trailing blanks.
std::string_view trimmedText(const FieldDesc& f, const std::byte* rec);

// Whether the record's value of `key` is entered in the key (an OPT key leaves out zero/blank).
bool inKey(const FileDesc& desc, int key, const std::byte* rec);
// Whether every REAL field holds a number; `text` names the first that does not.
bool realsAreNumbers(const FileDesc& desc, const std::byte* rec, std::string& text);

// Binds the value of field `f` of `rec` to parameter `index`; the SQLite result code.
int bindField(sqlite3_stmt* st, int index, const FieldDesc& f, const std::byte* rec);
// Binds sort value `v` of `rec`: the field itself, or its sort key.
int bindSortValue(sqlite3_stmt* st, int index, const FileDesc& desc, sql::SortValue v,
                  const std::byte* rec);
// Column `col` holds field `f`.
void decodeField(sqlite3_stmt* st, int col, const FieldDesc& f, std::byte* out);
// Columns from `first` on hold the fields in layout order.
void decodeRow(sqlite3_stmt* st, int first, const FileDesc& desc, std::byte* out);

}  // namespace pordex::files::detail
