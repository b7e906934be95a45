/*
 * Maps a file description onto a PostgreSQL table and opens it. The pg helpers turn a description
 * into the SQL for inserts, updates, row decoding and the lock timeout. The file-local builders
 * produce the CREATE TABLE, the expected column signature, the key indexes and the counting
 * triggers. PgFile::open connects, then in one transaction under an advisory lock it creates the
 * shared bookkeeping objects if absent, creates the file's table or checks its columns, and
 * compares stored index and trigger definitions with the declared ones, rebuilding them when they
 * differ. writtenColumns, createTable, expectedColumns and bindRecord all follow one column order:
 * fields, sort columns, searched texts.
 */
#include "platform/files/pg_file.h"

#include <algorithm>

#include "platform/files/pg_file_impl.h"
#include "platform/files/record_codec.h"
#include "platform/files/record_messages.h"
#include "platform/files/server_file.h"
#include "platform/runtime/codec.h"

// A file as a table on the server: created, checked against its keys and rebuilt when they
// differ, as the folder's store does with its files.

namespace pordex::files {

using namespace detail;
using sql::quote;

namespace pg {

// Built only from the field's name, so the same column is found on every open, and expectedColumns
// checks for exactly this name.
std::string findColumn(const FieldDesc& f) {
    return "_find_" + std::string(f.name);
}

// Copies the statement one character at a time, dropping index hints and renumbering parameters. A
// bare ? takes the number after the last one seen; a ?N keeps N and makes the next bare one N+1.
// For example "a = ? AND b = ?5 AND c = ?" becomes "a = $1 AND b = $5 AND c = $6".
std::string fromSqlite(std::string_view s) {
    std::string out;
    int next = 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.substr(i, 12) == " INDEXED BY ") {
            // " INDEXED BY "name"": the server chooses its index itself.
            const std::size_t close = s.find('"', s.find('"', i) + 1);
            // Setting i to the closing quote lets the loop's own increment step past the whole
            // hint.
            i = close;
            continue;
        }
        if (s.substr(i, 12) == " NOT INDEXED") {
            // Adding 11 plus the loop's increment skips all 12 characters of the hint.
            i += 11;
            continue;
        }
        if (s[i] != '?') {
            out += s[i];
            continue;
        }
        std::size_t j = i + 1;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        out += '$';
        out += j > i + 1 ? std::string(s.substr(i + 1, j - i - 1)) : std::to_string(next);
        next = (j > i + 1 ? std::stoi(std::string(s.substr(i + 1, j - i - 1))) : next) + 1;
        // j stops past the digits, so i = j - 1 makes the increment resume right after the
        // parameter.
        i = j - 1;
    }
    return out;
}

namespace {

// The order here (each field, then each sort column, then each searched field's folded text) is
// the order bindRecord binds values in and createTable declares columns in, so each $n lines up
// with its column.
std::vector<std::string> writtenColumns(const FileDesc& desc) {
    std::vector<std::string> cols;
    for (const FieldDesc& f : desc.fields) cols.push_back(quote(f.name));
    for (const sql::SortValue& v : sql::sortColumnsOf(desc))
        cols.push_back(quote(sql::sortColumnName(desc, v)));
    for (std::size_t f : sql::searchedFields(desc))
        cols.push_back(quote(findColumn(desc.fields[f])));
    return cols;
}

}  // namespace

// Parameters are numbered on across rows. With three written columns and two rows the values read
// ($1, $2, $3), ($4, $5, $6). RETURNING the row column gives one id per inserted row.
std::string insertStatement(const FileDesc& desc, std::size_t rows) {
    const std::vector<std::string> columns = writtenColumns(desc);
    std::string names, values;
    for (std::size_t i = 0; i < columns.size(); ++i) names += (i ? ", " : "") + columns[i];
    std::size_t n = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        values += row ? ", (" : "(";
        for (std::size_t i = 0; i < columns.size(); ++i)
            values += (i ? ", $" : "$") + std::to_string(++n);
        values += ")";
    }
    return "INSERT INTO " + quote(desc.label) + " (" + names + ") VALUES " + values +
           " RETURNING " + quote(sql::kRowColumn);
}

std::size_t writtenColumnCount(const FileDesc& desc) {
    return writtenColumns(desc).size();
}

// The written columns take $1 to $n and the row id comes last as $n+1. With three columns this
// gives SET a = $1, b = $2, c = $3 WHERE row = $4, so the caller binds the record with bindRecord
// and then the id.
std::string updateStatement(const FileDesc& desc) {
    std::string sets;
    int n = 0;
    for (const std::string& c : writtenColumns(desc)) {
        sets += (n ? ", " : "") + c + " = $" + std::to_string(n + 1);
        ++n;
    }
    return "UPDATE " + quote(desc.label) + " SET " + sets + " WHERE " + quote(sql::kRowColumn) +
           " = $" + std::to_string(n + 1);
}

void bindRecord(Params& p, const FileDesc& desc, const std::byte* rec) {
    for (const FieldDesc& f : desc.fields) bindField(p, f, rec);
    for (const sql::SortValue& v : sql::sortColumnsOf(desc)) bindSortValue(p, desc, v, rec);
    // A searched field is written trimmed and upper-cased in cp1251 before conversion to server
    // text. That folded copy is what its find column and the trigram index hold.
    for (std::size_t f : sql::searchedFields(desc))
        p.text(toServerText(cp1251ToUpper(trimmedText(desc.fields[f], rec))));
}

// Result column i + 1 holds field i because column 0 is the row id, so the query behind r must
// list the fields in the description's order.
void decodeRow(const Result& r, int row, const FileDesc& desc, std::byte* out) {
    for (std::size_t i = 0; i < desc.fields.size(); ++i)
        decodeField(desc.fields[i], r.text(row, static_cast<int>(i) + 1), out);
}

std::string lockTimeout(LockWait wait) {
    // 0 would mean no limit at all: polling waits a millisecond, which is not waiting.
    return "SET lock_timeout = " +
           std::string(wait == LockWait::Poll ? "1" : std::to_string(kLockRecoverySeconds * 1000));
}

}  // namespace pg

namespace {

// The row column is a bigserial primary key, so the server numbers the rows. Each field becomes a
// NOT NULL column whose CHECK keeps values within what the record can hold: a Byte is a smallint
// limited to 0 to 255, and a String has at most its width in characters.
std::string createTable(const FileDesc& desc) {
    std::string s = "CREATE TABLE " + quote(desc.label) + " (" + quote(sql::kRowColumn) +
                    " bigserial PRIMARY KEY";
    for (const FieldDesc& f : desc.fields) {
        const std::string c = quote(f.name);
        s += ", " + c;
        switch (f.type) {
            case FieldType::Byte:
                s += " smallint NOT NULL CHECK (" + c + " BETWEEN 0 AND 255)";
                break;
            case FieldType::Short:
                s += " smallint NOT NULL";
                break;
            case FieldType::Long:
                s += " integer NOT NULL";
                break;
            case FieldType::Real:
                // The server holds NaN as a number equal to itself; the files hold none.
                s += " double precision NOT NULL CHECK (" + c + " <> 'NaN')";
                break;
            case FieldType::String:
                s += " text NOT NULL CHECK (char_length(" + c + ") <= " + std::to_string(f.width) +
                     ")";
                break;
        }
    }
    for (const sql::SortValue& v : sql::sortColumnsOf(desc))
        s += ", " + quote(sql::sortColumnName(desc, v)) + " bytea NOT NULL";
    for (std::size_t f : sql::searchedFields(desc))
        s += ", " + quote(pg::findColumn(desc.fields[f])) + " text NOT NULL";
    return s + ")";
}

// The columns as the server describes them, to tell a table of another layout.
std::string expectedColumns(const FileDesc& desc) {
    // Byte and Short both give smallint, because format_type reports the type but not the CHECK.
    // The string must match the name:type list that open() reads from pg_attribute character for
    // character, so the spelling follows format_type, e.g. "double precision".
    std::string s = std::string(sql::kRowColumn) + ":bigint";
    for (const FieldDesc& f : desc.fields) {
        s += "," + std::string(f.name) + ":";
        switch (f.type) {
            case FieldType::Byte:
            case FieldType::Short:
                s += "smallint";
                break;
            case FieldType::Long:
                s += "integer";
                break;
            case FieldType::Real:
                s += "double precision";
                break;
            case FieldType::String:
                s += "text";
                break;
        }
    }
    for (const sql::SortValue& v : sql::sortColumnsOf(desc))
        s += "," + sql::sortColumnName(desc, v) + ":bytea";
    for (std::size_t f : sql::searchedFields(desc))
        s += "," + pg::findColumn(desc.fields[f]) + ":text";
    return s;
}

// The key indexes as the folder's store declares them, each ending in the row column where
// equal values follow file order (a unique key has no equal values to order).
std::vector<std::string> keyIndexes(const FileDesc& desc, bool trigram) {
    std::vector<std::string> out;
    const auto objs = sql::keyObjects(desc);
    for (std::size_t k = 0; k < desc.keys.size(); ++k) {
        const std::string name = sql::indexName(desc, static_cast<int>(k));
        for (const auto& [objName, stmt] : objs) {
            if (objName != name) continue;
            std::string s = stmt;
            // The column list is taken as the first parenthesis after ON. The row column goes just
            // before its closing parenthesis, so ON "t" (a, b) becomes ON "t" (a, b, row column).
            const std::size_t open = s.find(" (", s.find(" ON "));
            const std::size_t close = s.find(')', open);
            if (!desc.keys[k].unique) s.insert(close, ", " + quote(sql::kRowColumn));
            out.push_back(s);
        }
    }
    const auto searched = sql::searchedFields(desc);
    // Built only when the trigram extension is available. Every find column uses gin_trgm_ops in
    // one GIN index, so LIKE conditions with a leading % on these columns can use it.
    if (trigram && !searched.empty()) {
        std::string s = "CREATE INDEX " + quote(std::string(desc.label) + "_search") + " ON " +
                        quote(desc.label) + " USING gin (";
        for (std::size_t i = 0; i < searched.size(); ++i)
            s +=
                (i ? ", " : "") + quote(pg::findColumn(desc.fields[searched[i]])) + " gin_trgm_ops";
        out.push_back(s + ")");
    }
    return out;
}

// The count and the change counter: one statement-level trigger per kind of change, so that
// a load of many records updates the counter row once per statement.
std::vector<std::string> triggers(const FileDesc& desc) {
    const std::string t = quote(desc.label);
    const std::string l = pg::literal(desc.label);
    return {
        "CREATE TRIGGER \"_pordex_added\" AFTER INSERT ON " + t +
            " REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION "
            "\"_pordex_added\"()",
        "CREATE TRIGGER \"_pordex_removed\" AFTER DELETE ON " + t +
            " REFERENCING OLD TABLE AS removed FOR EACH STATEMENT EXECUTE FUNCTION "
            "\"_pordex_removed\"()",
        "CREATE TRIGGER \"_pordex_changed\" AFTER UPDATE ON " + t +
            " FOR EACH STATEMENT EXECUTE FUNCTION \"_pordex_changed\"()",
    };
}

// The shared objects every file's table stands on. Made under an advisory lock of the whole
// database, since two stations opening at once must not both create them.
const char* kSharedObjects = R"(
CREATE TABLE IF NOT EXISTS "_pordex_files" (
    "label" text PRIMARY KEY, "keys" text NOT NULL, "built" text NOT NULL,
    "n" bigint NOT NULL, "stamp" bigint NOT NULL);
CREATE OR REPLACE FUNCTION "_pordex_added"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE "_pordex_files" SET "n" = "n" + (SELECT count(*) FROM added), "stamp" = "stamp" + 1
        WHERE "label" = TG_TABLE_NAME;
    RETURN NULL;
END $$;
CREATE OR REPLACE FUNCTION "_pordex_removed"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE "_pordex_files" SET "n" = "n" - (SELECT count(*) FROM removed), "stamp" = "stamp" + 1
        WHERE "label" = TG_TABLE_NAME;
    RETURN NULL;
END $$;
CREATE OR REPLACE FUNCTION "_pordex_changed"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE "_pordex_files" SET "stamp" = "stamp" + 1 WHERE "label" = TG_TABLE_NAME;
    RETURN NULL;
END $$;
)";
// A transaction-level advisory lock: the COMMIT or rollback that ends open()'s transaction
// releases it, so no explicit unlock is needed.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(1346655302)";  // "PDXF"

// The indexes and triggers the table has now, as the server writes them.
std::string builtObjects(const pg::Conn& c, const FileDesc& desc) {
    // The label is quoted first as an identifier and then as a literal, so ::regclass resolves the
    // exact, case-preserved table name. The definitions are sorted before joining, so the same set
    // of objects always gives the same string.
    const std::string table = pg::literal(quote(desc.label));
    const pg::Result r = c.exec(
        "SELECT coalesce(string_agg(d, E'\\n' ORDER BY d), '') FROM ("
        " SELECT pg_get_indexdef(indexrelid) AS d FROM pg_index WHERE indrelid = " +
        table +
        "::regclass AND NOT indisprimary UNION ALL"
        " SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE tgrelid = " +
        table + "::regclass AND NOT tgisinternal) AS o");
    return r.ok() && r.rows() == 1 ? std::string(r.text(0, 0)) : std::string("?");
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "\n";
    return s;
}

}  // namespace

// getSql is composed once, since the description does not change. scratch holds one record for
// decoding rows during reads.
PgFile::PgFile(const FileDesc& desc, std::string server, ErrorManager& errors, ErrorStatus* status)
    : RecordBackend(desc, errors, status), impl_(std::make_unique<Impl>()) {
    impl_->server = std::move(server);
    impl_->scratch.resize(desc.recordSize);
    impl_->getSql = "SELECT " + sql::selectColumns(desc) + " FROM " + quote(desc.label) +
                    " WHERE " + quote(sql::kRowColumn) + " = $1";
}

PgFile::~PgFile() = default;

// The file's own name, as the folder's store shows it: a user knows the file, not the table.
// The messages about the connection name the server.
std::string PgFile::displayName() const {
    return std::string(desc_.path);
}

bool PgFile::isOpen() const {
    return impl_->open;
}
bool PgFile::readOnly() const {
    return impl_->readOnly;
}

// Clears every flag, so a later open() starts from nothing. An open read snapshot ends with the
// connection it ran on.
void PgFile::close() {
    impl_->conn.close();
    impl_->open = false;
    impl_->readOnly = false;
    impl_->reading = false;
    impl_->busySince.reset();
    impl_->waiting = false;
}

// Applied at once to a live connection. Otherwise open() and reachable() set it whenever they
// connect.
void PgFile::setLockWait(LockWait wait) {
    impl_->lockWait = wait;
    if (impl_->conn.connected()) impl_->conn.run(pg::lockTimeout(wait));
}
LockWait PgFile::lockWait() const {
    return impl_->lockWait;
}
bool PgFile::waiting() const {
    return impl_->waiting;
}
void PgFile::clearWaiting() {
    impl_->waiting = false;
}

bool PgFile::open() {
    if (isOpen()) return true;
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    impl_->waiting = false;
    pg::Conn& c = impl_->conn;
    // The program does not start half-connected: a server that is away or refuses the login
    // ends it, as a file that cannot be opened does.
    if (!c.connect(impl_->server)) {
        lastError_ = ErrorCode::Failed;
        lastErrorText_ = "нет соединения с сервером " + c.where() + ": " + c.why();
        const std::string name = displayName();
        c.close();
        report(ErrorKind::Fatal, kOpenTitle, fill(kOpenText, name, lastErrorText_));
        return false;
    }
    const std::string name = displayName();
    // Set before BEGIN, so every statement of the transaction, the advisory lock included, gives
    // up after the chosen wait.
    c.run(pg::lockTimeout(impl_->lockWait));

    bool keysOk = true;
    std::string_view failTitle = kOpenTitle, failText = kOpenText;
    pg::Result bad;  // the statement that failed
    bool broken = false;
    // Once a statement fails, the server aborts the transaction. step and scalar therefore skip
    // everything after the failure and keep its result in bad for the report.
    auto step = [&](const std::string& s) {
        if (broken) return false;
        pg::Result r = c.exec(s);
        if (!r.ok()) {
            bad = r;
            broken = true;
        }
        return !broken;
    };
    auto scalar = [&](const std::string& s) -> std::string {
        if (broken) return {};
        pg::Result r = c.exec(s);
        if (!r.ok()) {
            bad = r;
            broken = true;
            return {};
        }
        return r.rows() ? std::string(r.text(0, 0)) : std::string();
    };

    // The advisory lock is taken right after BEGIN, so the checks and creations below run one
    // station at a time.
    bool ok = step("BEGIN") && step(kSchemaLock);
    // to_regclass yields t or f. The bookkeeping table and trigger functions are created only when
    // that table is missing.
    const bool shared = ok && scalar("SELECT to_regclass('\"_pordex_files\"') IS NOT NULL") == "t";
    if (ok && !shared) ok = step(kSharedObjects);
    // The trigram index needs its extension; a server without it searches without the index.
    const bool wantsTrigram = !sql::searchedFields(desc_).empty();
    bool trigram = false;
    if (ok && wantsTrigram) {
        trigram = scalar("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'") == "1";
        // The extension is tried with run(), not step(), inside a savepoint. If it is refused,
        // only that statement is undone and the transaction goes on without the trigram index.
        if (!trigram && step("SAVEPOINT trgm")) {
            trigram = c.run("CREATE EXTENSION IF NOT EXISTS pg_trgm");
            c.run(trigram ? "RELEASE SAVEPOINT trgm" : "ROLLBACK TO SAVEPOINT trgm");
        }
    }
    const std::string table = pg::literal(quote(desc_.label));
    const std::string label = pg::literal(desc_.label);
    const std::vector<std::string> indexes = keyIndexes(desc_, trigram);
    // declared is what the bookkeeping row's keys column stores. It includes the trigram index
    // only when the extension is present, so a server gaining or losing the extension yields a
    // mismatch and a rebuild.
    const std::string declared = joined(indexes);
    if (ok) {
        const bool exists = scalar("SELECT to_regclass(" + table + ") IS NOT NULL") == "t";
        // A failed existence query leaves broken set, and the open fails below.
        ok = !broken;
        if (ok && !exists) {
            failTitle = kCreateTitle;
            failText = kCreateText;
            // The create messages are chosen so a failure from here on reports as a failed
            // creation. The count starts at 0, and the upsert also covers a bookkeeping row left
            // behind by a dropped table.
            ok = step(createTable(desc_));
            for (const std::string& s : indexes) ok = ok && step(s);
            for (const std::string& s : triggers(desc_)) ok = ok && step(s);
            ok = ok && step("INSERT INTO \"_pordex_files\" VALUES (" + label + ", " +
                            pg::literal(declared) +
                            ", '', 0, 0) ON CONFLICT (\"label\") DO "
                            "UPDATE SET \"keys\" = excluded.\"keys\", \"n\" = 0");
            // built stores the definitions as the server prints them after creation. Later opens
            // then compare the server's spelling with itself rather than with the CREATE
            // statements.
            ok = ok && step("UPDATE \"_pordex_files\" SET \"built\" = " +
                            pg::literal(builtObjects(c, desc_)) + " WHERE \"label\" = " + label);
        } else if (ok) {
            const std::string columns = scalar(
                "SELECT string_agg(attname || ':' || format_type(atttypid, atttypmod), ',' "
                "ORDER BY attnum) FROM pg_attribute WHERE attrelid = " +
                table + "::regclass AND attnum > 0 AND NOT attisdropped");
            // A mismatch in columns fails the open instead of rebuilding. Because bad stays empty,
            // the text set here is the one reported.
            if (!broken && columns != expectedColumns(desc_)) {
                ok = false;
                lastErrorText_ = "поля таблицы " + std::string(desc_.label) +
                                 " на сервере не совпадают с описанием файла";
            }
            const std::string stored =
                ok ? scalar(
                         "SELECT \"keys\" || E'\\x01' || \"built\" FROM \"_pordex_files\" "
                         "WHERE \"label\" = " +
                         label)
                   : std::string();
            ok = ok && !broken;
            // The \x01 separator keeps the keys and built parts from running together. A missing
            // bookkeeping row makes stored empty, which counts as a mismatch.
            keysOk = stored == declared + "\x01" + builtObjects(c, desc_);
        }
    }
    // readOnly is true only when the role holds none of INSERT, UPDATE or DELETE. Such a station
    // never rebuilds and only gets the notices.
    impl_->readOnly =
        ok && scalar("SELECT has_table_privilege(" + table + ", 'INSERT, UPDATE, DELETE')") != "t";
    if (ok && !keysOk && !impl_->readOnly) {
        // Every index and trigger of the table dropped and built as declared, the count
        // taken afresh.
        failTitle = kRebuildTitle;
        failText = kRebuildText;
        // The server generates the drop statements from its catalog with quoted names, so every
        // index and trigger is dropped, not only the declared ones. The primary key index is kept.
        const pg::Result objs = c.exec(
            "SELECT 'DROP INDEX ' || quote_ident(i.relname) FROM pg_index x JOIN pg_class i ON "
            "i.oid = x.indexrelid WHERE x.indrelid = " +
            table +
            "::regclass AND NOT x.indisprimary UNION ALL SELECT 'DROP TRIGGER ' || "
            "quote_ident(tgname) || ' ON ' || " +
            table + " FROM pg_trigger WHERE tgrelid = " + table +
            "::regclass AND NOT tgisinternal");
        ok = objs.ok();
        if (!ok) {
            bad = objs;
            broken = true;
        }
        for (int i = 0; ok && i < objs.rows(); ++i) ok = step(std::string(objs.text(i, 0)));
        for (const std::string& s : indexes) ok = ok && step(s);
        for (const std::string& s : triggers(desc_)) ok = ok && step(s);
        // n is recounted with count(*). On conflict only keys and n change, so the existing stamp
        // is kept.
        ok =
            ok && step("INSERT INTO \"_pordex_files\" VALUES (" + label + ", " +
                       pg::literal(declared) + ", '', (SELECT count(*) FROM " + quote(desc_.label) +
                       "), 0) ON CONFLICT (\"label\") DO UPDATE SET \"keys\" = excluded.\"keys\", "
                       "\"n\" = excluded.\"n\"");
        ok = ok && step("UPDATE \"_pordex_files\" SET \"built\" = " +
                        pg::literal(builtObjects(c, desc_)) + " WHERE \"label\" = " + label);
    }
    // COMMIT also releases the advisory lock.
    ok = ok && step("COMMIT");
    if (!ok) {
        const std::string state = bad.state();
        c.rollback();
        // Either state means another station held a lock past the wait. When holding back or
        // polling, the caller learns of it through waiting(); otherwise a notice is shown instead
        // of a fatal error.
        if (state == pg::kLockNotAvailable || state == pg::kDeadlockDetected) {
            // Another station changes the table's keys just now: a lock, not a fault.
            c.close();
            lastError_ = ErrorCode::Locked;
            lastErrorText_ = kBusyText;
            if (holdBack(*impl_) || impl_->lockWait == LockWait::Poll) {
                impl_->waiting = true;
                return false;
            }
            report(ErrorKind::Notice, kHeldTitle, fill(kHeldText, name, {}));
            return false;
        }
        lastError_ = ErrorCode::Failed;
        // The text comes from the server's message first, then from text already set such as the
        // column mismatch, then from the connection's reason.
        if (!bad.message().empty()) lastErrorText_ = bad.message();
        if (lastErrorText_.empty()) lastErrorText_ = c.why();
        c.close();
        report(ErrorKind::Fatal, failTitle, fill(failText, name, lastErrorText_));
        return false;
    }
    impl_->trigram = trigram;
    impl_->open = true;
    impl_->busySince.reset();
    // keysOk stays false after a successful rebuild as well, so this notice follows both a rebuild
    // and a read-only table whose keys differ.
    if (!keysOk) report(ErrorKind::Notice, kBadKeyTitle, fill(kBadKeyText, name, {}));
    if (impl_->readOnly) report(ErrorKind::Notice, kDeniedTitle, fill(kDeniedText, name, {}));
    return true;
}

std::unique_ptr<RecordBackend> makeServerFile(const FileDesc& desc, const std::string& server,
                                              ErrorManager& errors, ErrorStatus* status) {
    return std::make_unique<PgFile>(desc, server, errors, status);
}

}  // namespace pordex::files
