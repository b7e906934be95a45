#pragma once

// The SQL the record-file layer speaks: schema, key indexes and the seek queries of ordered
// reading. Internal to the layer; tests use it to check that reads stay on the indexes.

#include <string>
#include <utility>
#include <vector>

#include "platform/files/layout.h"
#include "platform/files/record_file.h"
#include "platform/files/sort_key.h"

namespace pordex::files::sql {

// Marks a database as one of our record files, and the layout of its schema.
inline constexpr int kApplicationId = 0x50445846;  // "PDXF"
// Version 2 declares REAL fields without a column type: a column typed REAL stores a whole
// number as an integer, which turns -0.0 into 0.0. Version 3 orders text keys by sort columns
// the program keeps (sort_key.h) instead of collations of its own, which no other reader has.
// Older files are converted when opened for writing, and read as they are when read-only.
inline constexpr int kSchemaVersion = 3;
inline constexpr int kOldestSchemaVersion = 1;
inline constexpr int kFirstSortColumnVersion = 3;

// The declared type of a field's column in a file of schema `version`.
const char* columnType(FieldType type, int version = kSchemaVersion);

// The column holding a record's place in file order (the rowid).
inline constexpr const char* kRowColumn = "_rec";
// The one-row table holding the record count, kept by triggers.
inline constexpr const char* kCountTable = "_count";

std::string quote(std::string_view name);

// The sort columns of a file (version 3 on): one per text field and kind its keys order by,
// after the fields.
std::vector<SortValue> sortColumnsOf(const FileDesc& desc);
std::string sortColumnName(const FileDesc& desc, SortValue v);
// The declared type of a sort column.
inline constexpr const char* kSortColumnType = "BLOB";

// CREATE TABLE of the file: a typed column per field, with CHECKs keeping each value in its type
// and width, then the sort columns.
std::string createTable(const FileDesc& desc);
std::string createCountTable();

// Adding a record (its row id when `withRow`, its fields, then its sort columns) and changing
// the record at the last parameter, in a file of schema `version`.
std::string insertRecord(const FileDesc& desc, int version = kSchemaVersion, bool withRow = false);
std::string updateRecord(const FileDesc& desc, int version = kSchemaVersion);

// Every index and trigger the file must have, by name, with the exact statement creating it.
std::vector<std::pair<std::string, std::string>> keyObjects(const FileDesc& desc,
                                                            int version = kSchemaVersion);
std::string indexName(const FileDesc& desc, int key);

// The comma-separated column list every read selects: the row column, then each field.
std::string selectColumns(const FileDesc& desc);

// One query of an ordered read. Its parameters, in order: the sort values `values` (taken from
// the position's record), then the row id when `bindsRow`.
struct SeekQuery {
    std::string sql;
    std::vector<SortValue> values;
    bool bindsRow = false;
};

// The queries that together read from a position in one direction, in the order they are to be
// run: each continues where the previous one ends. Every one seeks through the key's index.
// `columns`, when given, replaces the selected columns; its own parameters must be numbered
// (?1 .. ?k), and the queries' parameters then follow from ?k+1 on.
std::vector<SeekQuery> seekQueries(const FileDesc& desc, const Order& order, Position::Kind kind,
                                   Direction direction, std::string_view columns = {},
                                   int version = kSchemaVersion);

// The fields a key orders by, in order (empty for file order).
std::vector<std::size_t> sortFields(const FileDesc& desc, int key);
// What a key's first column holds: the value a fetch or a duplicate check binds.
SortValue keyValue(const FileDesc& desc, int key, int version = kSchemaVersion);

// The condition that every text condition holds: pdx_contains(column, ?first) AND ... , the
// fragments bound from parameter `first` on, in the order of `fields`.
std::string containsCondition(const FileDesc& desc, const std::vector<std::size_t>& fields,
                              int first);

// One query reading from a position in one direction, the records passing `condition` only:
// it scans the table in storage order and sorts what passes, for a read that finds few records
// among many. The condition's parameters come first (?1 .. ?k, `params` of them); then the sort
// columns' values and the row id (valueFields, bindsRow), numbered on; the last parameter is the
// most records to read.
SeekQuery scanQuery(const FileDesc& desc, const Order& order, Position::Kind kind,
                    Direction direction, const std::string& condition, int params,
                    int version = kSchemaVersion);

// The first record in key order with a given key value (parameter 1, as keyValue()).
std::string fetchQuery(const FileDesc& desc, int key, int version = kSchemaVersion);
// Whether a record other than row ?2 holds key value ?1 (unique keys).
std::string duplicateQuery(const FileDesc& desc, int key, int version = kSchemaVersion);

// The search index of a file that declares searched fields: a table of the trigrams of those
// fields' stored texts (SQLite's FTS5 with its trigram tokenizer, which any SQLite reader has),
// holding no copy of the texts, kept by triggers inside the transaction of every change.
inline constexpr const char* kSearchTable = "_search";
// The shortest fragment the index can look for, in characters.
inline constexpr std::size_t kSearchGrain = 3;
// The searched fields as indexes into FileDesc::fields (text fields only).
std::vector<std::size_t> searchedFields(const FileDesc& desc);
// Whether an object named by keyObjects() belongs to the search index.
bool isSearchObject(std::string_view name);
// The statement filling the search index from the records already stored.
std::string fillSearchIndex(const FileDesc& desc);
// How many records, up to ?2, the index names for the match expression ?1.
std::string countCandidates();
// The condition that the index names the record for the match expression at parameter `param`.
std::string candidateCondition(int param);

// The SQL condition keeping an OPT key's zero or blank values out, or "" for a non-OPT key.
std::string optCondition(const FileDesc& desc, int key);

}  // namespace pordex::files::sql
