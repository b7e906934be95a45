/*
 * Replaces the contents of several record files in one SQLite transaction. The first file is
 * opened as "main" and the others are attached as f1, f2 and so on. Every file is switched to a
 * rollback journal before a single BEGIN IMMEDIATE. Each part's table is then emptied and refilled
 * from its source in part order, and all parts are committed together. When a lock stops the
 * change, the file that another connection holds is found by probing each file separately.
 */
#include "platform/files/record_group.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "platform/files/pg_file.h"
#include "platform/files/record_codec.h"
#include "platform/files/record_messages.h"
#include "platform/files/record_schema.h"
#include "platform/files/record_sql.h"
#include "platform/files/sort_key.h"
#include "platform/files/sqlite_file_impl.h"
#include "platform/files/text_filter.h"

namespace pordex::files {

using namespace detail;

namespace {

// The lock-recovery time converted to milliseconds, as waitForLocks expects.
constexpr int kWaitMs = RecordFile::kLockRecoverySeconds * 1000;

// Owns the connection. On scope exit it rolls back any open transaction, found by autocommit being
// off, and then closes the connection. This is why every early return in replaceTogether leaves
// the files unchanged.
struct Db {
    sqlite3* db = nullptr;
    ~Db() {
        if (db) {
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
    }
    int exec(const std::string& sql) const {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
};

GroupResult succeeded() {
    GroupResult r;
    r.ok = true;
    return r;
}

// Part 0 is the connection's own database and part i is attached under "f" plus i; for example,
// part 2 becomes "f2".
std::string schemaOf(std::size_t i) {
    return i == 0 ? "main" : "f" + std::to_string(i);
}

// ok stays false. A non-empty text replaces the one describe derives from rc.
GroupResult failed(std::size_t part, int rc, sqlite3* db, std::string text = {}) {
    GroupResult r;
    r.part = part;
    auto [code, described] = describe(rc, db);
    r.code = code;
    r.text = text.empty() ? described : std::move(text);
    return r;
}

// Which file of the group another connection holds: the first whose write lock cannot be had.
std::size_t heldPart(std::span<GroupPart> parts) {
    // Each probe is a fresh connection with no busy wait set, so a held write lock fails at once.
    // The Db destructor rolls the probe back, so the lock is released before the next file is
    // tried. A file that cannot be opened also counts as held.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Db probe;
        if (sqlite3_open_v2(std::string(parts[i].desc->path).c_str(), &probe.db,
                            SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return i;
        if ((probe.exec("BEGIN IMMEDIATE") & 0xff) == SQLITE_BUSY) return i;
    }
    return GroupResult::kNoPart;
}

// Replaces the content of one file of the open transaction.
GroupResult fill(Db& d, std::size_t part, const GroupPart& p) {
    const FileDesc& desc = *p.desc;
    // Empties the part's table inside the open transaction, so the old rows come back if anything
    // later fails.
    int rc = d.exec("DELETE FROM " + sql::quote(schemaOf(part)) + "." + sql::quote(desc.label));
    if (rc != SQLITE_OK) return failed(part, rc, d.db);
    const std::string insert = sql::insertRecord(desc);
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(d.db, insert.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) return failed(part, rc, d.db);
    const std::vector<sql::SortValue> sorts = sql::sortColumnsOf(desc);
    const std::size_t size = desc.recordSize;
    // Reads about 1 MiB of records at a time. For example, 200-byte records give 1048576 / 200 =
    // 5242 per batch, and records larger than 1 MiB give 1.
    const std::size_t batch = std::max<std::size_t>(1, (1u << 20) / size);
    std::vector<std::byte> buffer(batch * size);
    std::size_t at = 0;
    GroupResult r;
    for (;;) {
        // The source returns how many records it wrote into the buffer; 0 ends the load and
        // kStopLoad gives up the whole change.
        const std::size_t got = p.source(buffer.data(), batch);
        if (got == RecordFile::kStopLoad) {
            r = failed(part, SQLITE_ABORT, d.db, "загрузка прервана");
            break;
        }
        if (got == 0) {
            r.ok = true;
            break;
        }
        // at counts records across all batches from 0, so failedAt points into the whole load, not
        // the batch.
        for (std::size_t i = 0; i < got && rc == SQLITE_OK; ++i, ++at) {
            const std::byte* rec = buffer.data() + i * size;
            std::string text;
            // A real field that fails this check stops the load before anything is bound. text
            // carries the check's message and the code is set to BadValue.
            if (!realsAreNumbers(desc, rec, text)) {
                rc = SQLITE_MISMATCH;
                r = failed(part, rc, d.db, text);
                r.code = ErrorCode::BadValue;
                r.failedAt = at;
                break;
            }
            // Parameters follow insertRecord's order: every field first, then every sort column.
            int next = 1;
            for (const FieldDesc& f : desc.fields)
                if (rc == SQLITE_OK) rc = bindField(st, next++, f, rec);
            for (const sql::SortValue& v : sorts)
                if (rc == SQLITE_OK) rc = bindSortValue(st, next++, desc, v, rec);
            if (rc == SQLITE_OK) rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            // Resets after every record, on success or failure, so the one prepared statement can
            // be reused.
            sqlite3_reset(st);
            if (rc != SQLITE_OK) {
                r = failed(part, rc, d.db);
                // A key refusing the record is reported as Duplicate, together with the record's
                // index.
                if ((rc & 0xff) == SQLITE_CONSTRAINT) {
                    r.code = ErrorCode::Duplicate;
                    r.failedAt = at;
                }
            }
        }
        if (rc != SQLITE_OK) break;
    }
    // Reached on every exit from the loop, so the statement is finalized whatever the outcome.
    sqlite3_finalize(st);
    return r;
}

}  // namespace

GroupResult replaceTogether(std::span<GroupPart> parts, ErrorManager& errors) {
    if (parts.empty()) return succeeded();
    // A server store carries out the whole replacement itself.
    if (const Store store = defaultStore(); store.onServer())
        return replaceTogetherOnServer(parts, store.server, errors);
    // Each file as its own opening makes it: created, converted, its keys rebuilt.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Opening a file through RecordFile reports through errors. A file that cannot be opened,
        // or opens read-only, stops everything before any change.
        RecordFile f(*parts[i].desc, errors);
        if (!okOrReport(f.open(), f) || f.readOnly()) {
            GroupResult r;
            r.part = i;
            r.code = f.isOpen() ? ErrorCode::ReadOnly : f.lastError();
            r.text = f.isOpen() ? "файл открыт только для чтения" : f.lastErrorText();
            return r;
        }
    }

    Db d;
    int rc = sqlite3_open_v2(std::string(parts[0].desc->path).c_str(), &d.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) return failed(0, rc, d.db);
    // Extended codes let describe tell a unique-key failure and READONLY_CANTINIT apart from other
    // failures.
    sqlite3_extended_result_codes(d.db, 1);
    waitForLocks(d.db, kWaitMs);
    if ((rc = sql::registerLegacyCollations(d.db)) != SQLITE_OK ||
        (rc = sql::registerTextFunctions(d.db)) != SQLITE_OK)
        return failed(0, rc, d.db);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(d.db, ("ATTACH DATABASE ?1 AS " + schemaOf(i)).c_str(), -1, &st,
                                nullptr);
        const std::string path(parts[i].desc->path);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return failed(i, rc, d.db);
    }
    // A file another program keeps in write-ahead-log mode is switched once it lets go of it:
    // only a rollback journal makes the commit one for all of them.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string schema = sql::quote(schemaOf(i));
        std::string mode;
        rc = query(d.db, "PRAGMA " + schema + ".journal_mode = DELETE",
                   [&](sqlite3_stmt* st) { mode = columnText(st, 0); });
        if (rc != SQLITE_OK) return failed(i, rc, d.db);
        if (mode != "delete") return failed(i, SQLITE_BUSY, d.db);
        if ((rc = d.exec("PRAGMA " + schema + ".synchronous = FULL")) != SQLITE_OK)
            return failed(i, rc, d.db);
    }

    // IMMEDIATE takes the write locks of every attached file at once, before any row changes.
    rc = d.exec("BEGIN IMMEDIATE");
    // BEGIN failed, so this connection holds no lock and heldPart's probes see only other
    // connections.
    if (rc != SQLITE_OK) return failed((rc & 0xff) == SQLITE_BUSY ? heldPart(parts) : 0, rc, d.db);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        GroupResult r = fill(d, i, parts[i]);
        if (!r.ok) {
            // Rolls back before heldPart runs, so this connection's own locks do not make every
            // file look held.
            d.exec("ROLLBACK");
            if (r.code == ErrorCode::Locked) r.part = heldPart(parts);
            return r;
        }
    }
    rc = d.exec("COMMIT");
    if (rc != SQLITE_OK) {
        // A failed commit is not tied to one file unless the probes find a held one.
        GroupResult r = failed(GroupResult::kNoPart, rc, d.db);
        d.exec("ROLLBACK");
        if ((rc & 0xff) == SQLITE_BUSY) r.part = heldPart(parts);
        return r;
    }
    return succeeded();
}

}  // namespace pordex::files
