#pragma once

// The inside of a PgFile and the SQL it speaks. Internal to the record-file layer.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/pg_file.h"
#include "platform/files/record_sql.h"

namespace pordex::files {

namespace pg {

// The table beside the files' tables: per file its record count and change counter, kept by
// triggers inside every change's transaction, and the keys it was built with.
inline constexpr const char* kFilesTable = "_pordex_files";

// The column of a searched field's folded text, which the trigram index covers.
std::string findColumn(const FieldDesc& f);

// A statement of the folder's store, as the server reads it: its parameters numbered $n and
// without the folder store's index hints.
std::string fromSqlite(std::string_view sql);

// Every column a change writes: the fields, the sort columns, the searched texts; an insert
// adds `rows` records, returning their row ids in order.
std::string insertStatement(const FileDesc& desc, std::size_t rows = 1);
std::size_t writtenColumnCount(const FileDesc& desc);
std::string updateStatement(const FileDesc& desc);
// Binds what insertStatement()/updateStatement() write, from $1 on.
void bindRecord(Params& p, const FileDesc& desc, const std::byte* rec);

// The records of a result row by row: column 0 the row id, the fields from column 1 on.
void decodeRow(const Result& r, int row, const FileDesc& desc, std::byte* out);

}  // namespace pg

struct PgFile::Impl : LockWaitState {
    std::string server;
    pg::Conn conn;
    bool open = false;
    bool readOnly = false;
    bool trigram = false;  // the table has its search index
    bool reading = false;  // a snapshot of beginReading() is open
    std::string getSql;
    std::vector<std::byte> scratch;
};

}  // namespace pordex::files
