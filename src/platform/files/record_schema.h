#pragma once

// A record file's schema on the disk: created, checked against the layout, its keys rebuilt.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/files/layout.h"

namespace pordex::files::detail {

// A failure of the open rules.
struct Failure {
    int rc = SQLITE_OK;
    std::string text;  // when set, replaces the description of rc
};

// Runs a query and hands every row to `each`.
template <class F>
int query(sqlite3* db, const std::string& text, F each) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr);
    while (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            each(st);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string columnText(sqlite3_stmt* st, int col);

// Runs `body` (which returns an SQLite result code) in one transaction opened by `begin`:
// committed when all went well, rolled back otherwise.
template <class F>
int transaction(sqlite3* db, const char* begin, F body) {
    int rc = sqlite3_exec(db, begin, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = body();
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

// Runs `stmts` one after the other until one fails.
int execEach(sqlite3* db, const std::vector<std::string>& stmts);

// Checks, in one read transaction, that the database is one of our record files with this
// layout, and whether its keys fit those of its schema `version`; an empty one gets the schema
// when it can be written. `reshape`: the table is of an earlier layout of the file (fields
// added or widened since), to be converted like an older schema. `searchAmiss`, when given, tells
// that the keys fit but for the search index (a file written before it, or by a writer without it).
Failure inspect(sqlite3* db, const FileDesc& desc, bool readOnly, bool& keysOk, int& version,
                bool& reshape, bool* searchAmiss = nullptr);

// Drops every index and trigger and builds the declared ones again, with a fresh count; a file
// of an older schema or an earlier layout is converted to the current one, nothing stored lost.
// `version` gets the file's schema version.
int rebuildKeys(sqlite3* db, const FileDesc& desc, int& version);

}  // namespace pordex::files::detail
