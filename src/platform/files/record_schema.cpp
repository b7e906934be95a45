#include "platform/files/record_schema.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/files/record_codec.h"
#include "platform/files/record_sql.h"

namespace pordex::files::detail {
namespace {

int intPragma(sqlite3* db, const char* pragma, int& value) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, pragma, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int(st, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

std::string normalizeSql(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

int createSchema(sqlite3* db, const FileDesc& desc) {
    return transaction(db, "BEGIN IMMEDIATE", [&] {
        // Another process may have created it meanwhile.
        int tables = 0;
        const int rc = query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'",
                             [&](sqlite3_stmt* st) { tables = sqlite3_column_int(st, 0); });
        if (rc != SQLITE_OK || tables != 0) return rc;
        std::vector<std::string> stmts;
        stmts.push_back(sql::createTable(desc));
        stmts.push_back(sql::createCountTable());
        stmts.push_back("INSERT INTO " + sql::quote(sql::kCountTable) + " VALUES (0)");
        for (auto& [name, text] : sql::keyObjects(desc)) stmts.push_back(text);
        stmts.push_back("PRAGMA application_id = " + std::to_string(sql::kApplicationId));
        stmts.push_back("PRAGMA user_version = " + std::to_string(sql::kSchemaVersion));
        return execEach(db, stmts);
    });
}

// The objects that belong to the keys: indexes, triggers and the search index's table (its own
// shadow tables aside), by name.
const char* const kKeyObjectsQuery =
    "SELECT type, name, sql FROM sqlite_master WHERE ((type IN ('index', 'trigger') AND "
    "sql IS NOT NULL) OR (type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%'))";

enum class Fit { All, AllButSearch, No };

// Whether the indexes, the count and its triggers are exactly the declared ones, and the search
// index with them.
Fit keysFit(sqlite3* db, const FileDesc& desc, int version) {
    std::map<std::string, std::string> present;
    int rc = query(db, kKeyObjectsQuery, [&](sqlite3_stmt* st) {
        present[columnText(st, 1)] = normalizeSql(columnText(st, 2));
    });
    if (rc != SQLITE_OK) return Fit::No;
    // A file of an older schema is converted whole, its search index built afresh.
    if (version < sql::kFirstSortColumnVersion)
        std::erase_if(present, [](const auto& o) { return sql::isSearchObject(o.first); });
    std::map<std::string, std::string> expected;
    for (auto& [name, text] : sql::keyObjects(desc, version)) expected[name] = normalizeSql(text);
    int rows = -1;
    rc = query(db, "SELECT count(*) FROM " + sql::quote(sql::kCountTable),
               [&](sqlite3_stmt* st) { rows = sqlite3_column_int(st, 0); });
    if (rc != SQLITE_OK || rows != 1) return Fit::No;
    if (present == expected) return Fit::All;
    std::erase_if(present, [](const auto& o) { return sql::isSearchObject(o.first); });
    std::erase_if(expected, [](const auto& o) { return sql::isSearchObject(o.first); });
    return present == expected ? Fit::AllButSearch : Fit::No;
}

// The statements dropping every index and trigger of the file, and its search index.
int dropKeys(sqlite3* db, std::vector<std::string>& stmts) {
    return query(db, kKeyObjectsQuery, [&](sqlite3_stmt* st) {
        const std::string type = columnText(st, 0);
        stmts.push_back((type == "index"     ? "DROP INDEX "
                         : type == "trigger" ? "DROP TRIGGER "
                                             : "DROP TABLE ") +
                        sql::quote(columnText(st, 1)));
    });
}

// The statements building the count and the declared keys afresh.
void buildKeys(const FileDesc& desc, std::vector<std::string>& stmts) {
    const std::string count = sql::quote(sql::kCountTable);
    stmts.push_back("DROP TABLE IF EXISTS " + count);
    stmts.push_back(sql::createCountTable());
    stmts.push_back("INSERT INTO " + count + " SELECT count(*) FROM " + sql::quote(desc.label));
    for (auto& [name, text] : sql::keyObjects(desc)) stmts.push_back(text);
    if (const std::string fill = sql::fillSearchIndex(desc); !fill.empty()) stmts.push_back(fill);
}

// Copies every record of table `from` into the file's table, each value as it is stored, with
// its row id and its sort columns. A field the older table lacks (one added to the layout since)
// is read as a blank value.
int copyRecords(sqlite3* db, const FileDesc& desc, const std::string& from) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    std::set<std::string> present;
    int rc = query(db, "PRAGMA table_info(" + sql::quote(from) + ")",
                   [&](sqlite3_stmt* st) { present.insert(columnText(st, 1)); });
    if (rc != SQLITE_OK) return rc;
    std::string select = "SELECT " + sql::quote(sql::kRowColumn);
    for (const FieldDesc& f : desc.fields) {
        select += ", ";
        if (present.count(std::string(f.name)))
            select += sql::quote(f.name);
        else
            select += f.type == FieldType::String ? "''" : f.type == FieldType::Real ? "0.0" : "0";
    }
    select += " FROM " + sql::quote(from);
    const std::string insert = sql::insertRecord(desc, sql::kSchemaVersion, true);
    rc = sqlite3_prepare_v2(db, select.c_str(), -1, &read, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, insert.c_str(), -1, &write, nullptr);
    const std::vector<sql::SortValue> sorts = sql::sortColumnsOf(desc);
    std::vector<std::byte> rec(desc.recordSize);
    while (rc == SQLITE_OK && (rc = sqlite3_step(read)) == SQLITE_ROW) {
        decodeRow(read, 1, desc, rec.data());
        int p = 1;
        rc = sqlite3_bind_int64(write, p++, sqlite3_column_int64(read, 0));
        for (std::size_t i = 0; i < desc.fields.size() && rc == SQLITE_OK; ++i)
            rc =
                sqlite3_bind_value(write, p++, sqlite3_column_value(read, static_cast<int>(i) + 1));
        for (std::size_t i = 0; i < sorts.size() && rc == SQLITE_OK; ++i)
            rc = bindSortValue(write, p++, desc, sorts[i], rec.data());
        if (rc == SQLITE_OK) rc = sqlite3_step(write);
        if (rc == SQLITE_DONE) rc = sqlite3_reset(write);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Whether the table is declared exactly as the layout declares it now: a text field widened
// since keeps its narrower check until the table is made anew.
bool tableFits(sqlite3* db, const FileDesc& desc) {
    std::string present;
    const int rc = query(
        db,
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = " + sql::quote(desc.label),
        [&](sqlite3_stmt* st) { present = normalizeSql(columnText(st, 0)); });
    return rc == SQLITE_OK && present == normalizeSql(sql::createTable(desc));
}

// Brings a file of an older schema to the current one: the table is made anew, as a new file's,
// and every record copied into it; the keys are built afresh.
int convert(sqlite3* db, const FileDesc& desc) {
    const std::string old = "_old_" + std::string(desc.label);
    std::vector<std::string> stmts;
    int rc = dropKeys(db, stmts);
    if (rc != SQLITE_OK) return rc;
    stmts.push_back("ALTER TABLE " + sql::quote(desc.label) + " RENAME TO " + sql::quote(old));
    stmts.push_back(sql::createTable(desc));
    if ((rc = execEach(db, stmts)) != SQLITE_OK) return rc;
    if ((rc = copyRecords(db, desc, old)) != SQLITE_OK) return rc;
    stmts = {"DROP TABLE " + sql::quote(old)};
    buildKeys(desc, stmts);
    stmts.push_back("PRAGMA user_version = " + std::to_string(sql::kSchemaVersion));
    return execEach(db, stmts);
}

}  // namespace

std::string columnText(sqlite3_stmt* st, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

int execEach(sqlite3* db, const std::vector<std::string>& stmts) {
    for (const auto& s : stmts)
        if (const int rc = sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

// One read transaction, so that a file another connection is creating is seen either empty or
// whole. An empty database (a file of length 0) gets the schema, in a transaction of its own
// that checks again, when it can be written; read-only, it is waited for like a lock.
Failure inspect(sqlite3* db, const FileDesc& desc, bool readOnly, bool& keysOk, int& version,
                bool& reshape, bool* searchAmiss) {
    for (int attempt = 0;; ++attempt) {
        Failure f;
        reshape = false;
        bool declaredAsNow = false;
        int appId = 0, tables = 0;
        version = 0;
        std::vector<std::pair<std::string, std::string>> cols;
        keysOk = false;
        if (searchAmiss) *searchAmiss = false;
        bool empty = false, known = false;
        f.rc = transaction(db, "BEGIN", [&] {
            int rc = intPragma(db, "PRAGMA application_id", appId);
            if (rc == SQLITE_OK) rc = intPragma(db, "PRAGMA user_version", version);
            if (rc == SQLITE_OK)
                rc = query(db, "SELECT count(*) FROM sqlite_master",
                           [&](sqlite3_stmt* st) { tables = sqlite3_column_int(st, 0); });
            empty = appId == 0 && version == 0 && tables == 0;
            known = version >= sql::kOldestSchemaVersion && version <= sql::kSchemaVersion;
            if (rc != SQLITE_OK || empty || appId != sql::kApplicationId || !known) return rc;
            rc = query(
                db, "PRAGMA table_info(" + sql::quote(desc.label) + ")",
                [&](sqlite3_stmt* st) { cols.emplace_back(columnText(st, 1), columnText(st, 2)); });
            if (rc == SQLITE_OK) {
                const Fit fit = keysFit(db, desc, version);
                keysOk = fit == Fit::All;
                if (searchAmiss) *searchAmiss = fit == Fit::AllButSearch;
            }
            if (rc == SQLITE_OK && version == sql::kSchemaVersion)
                declaredAsNow = tableFits(db, desc);
            return rc;
        });
        if (f.rc != SQLITE_OK) return f;
        if (empty) {
            if (readOnly || attempt > 0) {
                // Being created by another connection (or left empty by one that could not).
                f.rc = SQLITE_BUSY;
                f.text = "файл создается другим пользователем";
                return f;
            }
            if ((f.rc = createSchema(db, desc)) != SQLITE_OK) return f;
            continue;
        }
        if (appId != sql::kApplicationId) {
            f.rc = SQLITE_NOTADB;
            return f;
        }
        if (!known) {
            f.rc = SQLITE_ERROR;
            f.text = "версия файла " + std::to_string(version) + " не поддерживается";
            return f;
        }
        // Columns: the row column, then one per field with its type, then the sort columns.
        std::vector<std::pair<std::string, std::string>> want{{sql::kRowColumn, "INTEGER"}};
        for (const FieldDesc& fd : desc.fields)
            want.emplace_back(fd.name, sql::columnType(fd.type, version));
        if (version >= sql::kFirstSortColumnVersion)
            for (const sql::SortValue& v : sql::sortColumnsOf(desc))
                want.emplace_back(sql::sortColumnName(desc, v), sql::kSortColumnType);
        // A table of an earlier layout (fields added or widened since, none taken away or
        // retyped) is made anew when the file can be written.
        bool earlier = true;
        for (const auto& col : cols)
            earlier = earlier && std::find(want.begin(), want.end(), col) != want.end();
        const bool fits = cols == want;
        reshape =
            !readOnly && earlier && (!fits || (version == sql::kSchemaVersion && !declaredAsNow));
        if (!fits && !reshape) {
            f.rc = SQLITE_ERROR;
            f.text = "структура файла не совпадает с описанием " + std::string(desc.label);
        }
        return f;
    }
}

int rebuildKeys(sqlite3* db, const FileDesc& desc, int& version) {
    const int rc = transaction(db, "BEGIN IMMEDIATE", [&] {
        // Another connection may have rebuilt or converted the file meanwhile.
        int found = 0;
        int rc = intPragma(db, "PRAGMA user_version", found);
        if (rc != SQLITE_OK) return rc;
        if (found < sql::kSchemaVersion || !tableFits(db, desc)) return convert(db, desc);
        if (keysFit(db, desc, found) == Fit::All) return SQLITE_OK;
        std::vector<std::string> stmts;
        if ((rc = dropKeys(db, stmts)) != SQLITE_OK) return rc;
        buildKeys(desc, stmts);
        return execEach(db, stmts);
    });
    if (rc == SQLITE_OK) version = sql::kSchemaVersion;
    return rc;
}

}  // namespace pordex::files::detail
