/*
 * Writes changes to a record file through SQLite. insertFrom, update and remove each pass transact
 * a body that does its work inside one write transaction and returns a Change. transact takes the
 * write lock, after regaining writing if a lock had left the file read-only. It brings the
 * statements up to a converted schema, runs the body, then commits or rolls back. A failed Change
 * becomes lastError_, lastErrorText_ and a notice. The bodies share the connection's cached
 * statements and its scratch buffer, and findDuplicate traces a unique-key refusal back to the key
 * that refused it.
 */
#include <algorithm>
#include <cstring>

#include "platform/files/record_codec.h"
#include "platform/files/record_file.h"
#include "platform/files/record_messages.h"
#include "platform/files/record_sql.h"
#include "platform/files/sqlite_file_impl.h"

// Changes to a record file: each one write transaction, its failure shown with the system's
// message.

namespace pordex::files {

using namespace detail;

namespace {

// Takes the write lock. Polling, only this step is not waited for: once the lock is held, what
// remains waits at most for readers to finish their statement.
int beginWrite(SqliteFile::Impl& impl) {
    // Without polling, BEGIN IMMEDIATE waits for the lock as long as the connection's wait allows.
    if (impl.lockWait != LockWait::Poll) return impl.exec("BEGIN IMMEDIATE");
    waitForLocks(impl.db, 0);
    const int rc = impl.exec("BEGIN IMMEDIATE");
    // Restored even when BEGIN failed, so later statements of this connection wait again.
    waitForLocks(impl.db, kLockRecoverySeconds * 1000);
    return rc;
}

// Binds every field of `rec` from parameter 1 on, then its sort columns when the file keeps
// them; the next free parameter in `next`.
int bindFields(SqliteFile::Impl& impl, sqlite3_stmt* st, const FileDesc& desc, const std::byte* rec,
               int& next) {
    // Parameters count from 1. With 3 fields and 2 sort columns, next ends at 6, where update
    // binds the row id.
    next = 1;
    for (const FieldDesc& f : desc.fields)
        if (const int rc = bindField(st, next++, f, rec); rc != SQLITE_OK) return rc;
    for (const sql::SortValue& v : impl.sortColumns)
        if (const int rc = bindSortValue(st, next++, desc, v, rec); rc != SQLITE_OK) return rc;
    return SQLITE_OK;
}

// Whether another record than `self` holds rec's value in a unique key; -1 when none.
Change findDuplicate(SqliteFile::Impl& impl, const FileDesc& desc, const std::byte* rec,
                     RowId self) {
    Change c;
    for (std::size_t k = 0; k < desc.keys.size(); ++k) {
        const int key = static_cast<int>(k);
        // Only a unique key that the record takes part in can clash.
        if (!desc.keys[k].unique || !inKey(desc, key, rec)) continue;
        sqlite3_stmt* st = impl.prepare(sql::duplicateQuery(desc, key, impl.version), c.rc);
        if (!st) return c;
        StmtUse use(st);
        c.rc = bindSortValue(st, 1, desc, impl.keyValues[k], rec);
        // Parameter 2 excludes the record's own id, so update does not find the record itself;
        // insert passes 0.
        if (c.rc == SQLITE_OK) c.rc = sqlite3_bind_int64(st, 2, self);
        if (c.rc == SQLITE_OK) c.rc = sqlite3_step(st);
        if (c.rc == SQLITE_ROW) {
            // A row found means another record holds the value, so the result becomes a refusal.
            c.rc = SQLITE_CONSTRAINT;
            c.duplicateKey = key;
            return c;
        }
        if (c.rc != SQLITE_DONE) return c;
        // DONE means this key is clear; with every key clear, the result is OK with duplicateKey
        // -1.
        c.rc = SQLITE_OK;
    }
    return c;
}

// Adds one record inside the open transaction.
Change insertRow(SqliteFile::Impl& impl, const FileDesc& desc, const std::byte* rec, RowId* id) {
    Change c;
    // Checked before any statement runs; c.text then carries the check's explanation, which
    // transact shows instead of the store's description.
    if (!realsAreNumbers(desc, rec, c.text)) {
        c.rc = SQLITE_MISMATCH;
        return c;
    }
    sqlite3_stmt* st = impl.prepare(impl.insertSql, c.rc);
    if (!st) return c;
    StmtUse use(st);
    int next;
    c.rc = bindFields(impl, st, desc, rec, next);
    if (c.rc == SQLITE_OK) c.rc = sqlite3_step(st);
    if (c.rc == SQLITE_DONE) {
        c.rc = SQLITE_OK;
        if (id) *id = sqlite3_last_insert_rowid(impl.db);
    } else if (c.rc == SQLITE_CONSTRAINT_UNIQUE) {
        // The failed insert is reset before findDuplicate runs its own query; StmtUse resets it
        // again on leaving.
        sqlite3_reset(st);
        const Change d = findDuplicate(impl, desc, rec, 0);
        // When no key is found, c keeps SQLITE_CONSTRAINT_UNIQUE and is reported with the store's
        // description.
        if (d.duplicateKey >= 0) c.duplicateKey = d.duplicateKey;
    }
    return c;
}

// Whether record `id` still holds `asRead`, inside the write transaction, so that no other
// connection can change it between the test and the change.
Change unchangedSince(SqliteFile::Impl& impl, const FileDesc& desc, RowId id, const void* asRead) {
    Change c;
    sqlite3_stmt* st = impl.prepare(impl.getSql, c.rc);
    if (!st) return c;
    StmtUse use(st);
    c.rc = sqlite3_bind_int64(st, 1, id);
    if (c.rc == SQLITE_OK) c.rc = sqlite3_step(st);
    if (c.rc == SQLITE_ROW) {
        decodeRow(st, 1, desc, impl.scratch.data());
        c.rc = SQLITE_OK;
        // The whole decoded record is compared byte for byte, so asRead must be a record of
        // desc.recordSize in the same layout.
        if (std::memcmp(impl.scratch.data(), asRead, desc.recordSize) == 0) return c;
    } else if (c.rc != SQLITE_DONE) {
        return c;
    }
    // Reached both when the record differs and when it is gone: either counts as stale.
    c.rc = SQLITE_ABORT;
    c.stale = true;
    c.text = kStaleText;
    return c;
}

}  // namespace

bool SqliteFile::transact(const Message& failure, const std::function<Change()>& body) {
    Change c;
    // A file a lock had left read-only writes again once the lock is gone.
    if (isOpen() && impl_->readOnlyByLock && !regainWriting()) return false;
    if (isOpen()) {
        c.rc = beginWrite(*impl_);
        // heldBack judges beginRc; when it returns true, transact gives up with no notice from
        // here.
        if (heldBack(c.rc)) return false;
        if (c.rc == SQLITE_OK) c.rc = impl_->followConversion(desc_);
        if (c.rc == SQLITE_OK) c = body();
        // A stopped load is undone and is reported only through lastError_, with no notice.
        if (c.stopped) {
            impl_->rollback();
            lastError_ = ErrorCode::Failed;
            lastErrorText_ = "загрузка прервана";
            return false;
        }
        if (c.rc == SQLITE_OK) c.rc = impl_->exec("COMMIT");
        // A failure of the body or of COMMIT undoes the open transaction; rollback does nothing
        // when none is open.
        if (c.rc != SQLITE_OK) impl_->rollback();
        if (c.rc == SQLITE_OK) {
            lastError_ = ErrorCode::None;
            lastErrorText_.clear();
            return true;
        }
    }
    const std::string name = displayName();
    // A key refusal goes to refusedByKey, whatever else the Change holds.
    if (c.duplicateKey >= 0) return refusedByKey(c.duplicateKey);
    if (!isOpen()) {
        lastError_ = ErrorCode::NotOpen;
        lastErrorText_ = kNotOpenText;
    } else {
        auto [code, text] = describe(c.rc, impl_->db);
        // Stale is chosen first, then not found, then a bad value, and only then the code that
        // describe gives.
        lastError_ = c.stale                   ? ErrorCode::Stale
                     : c.rc == SQLITE_NOTFOUND ? ErrorCode::NotFound
                     : c.rc == SQLITE_MISMATCH ? ErrorCode::BadValue
                                               : code;
        lastErrorText_ = c.text.empty() ? text : c.text;
    }
    report(ErrorKind::Notice, failure.title, fill(failure.text, name, lastErrorText_));
    return false;
}

bool SqliteFile::insertFrom(const RecordSource& source, bool replace, std::size_t* failedAt,
                            RowId* lastId) {
    if (failedAt) *failedAt = kNoRecord;
    return transact({kAddTitle, kAddText}, [&] {
        Change c;
        // The table is emptied inside the same transaction, so a load that fails or stops keeps
        // the old records.
        if (replace) c.rc = impl_->exec("DELETE FROM " + sql::quote(desc_.label));
        constexpr std::size_t kBatchBytes = 1 << 20;
        // With 1 MiB per batch and a recordSize of 200, batch is 5242 records; a record larger
        // than 1 MiB still gets a batch of 1.
        const std::size_t batch = std::max<std::size_t>(1, kBatchBytes / desc_.recordSize);
        std::vector<std::byte> buffer(batch * desc_.recordSize);
        std::size_t at = 0;
        while (c.rc == SQLITE_OK) {
            const std::size_t got = source(buffer.data(), batch);
            // transact undoes everything, including the DELETE of replace.
            if (got == kStopLoad) {
                c.stopped = true;
                return c;
            }
            if (got == 0) break;
            for (std::size_t i = 0; i < got; ++i, ++at) {
                // at counts across batches, so failedAt is the record's index from the start of
                // the source.
                c = insertRow(*impl_, desc_, buffer.data() + i * desc_.recordSize, lastId);
                if (c.rc == SQLITE_OK) continue;
                // Only a record the keys or the field checks refuse is that record's fault.
                const bool recordsFault = c.duplicateKey >= 0 || c.rc == SQLITE_MISMATCH ||
                                          (c.rc & 0xff) == SQLITE_CONSTRAINT;
                // A busy or I/O failure is not the record's fault: failedAt then stays kNoRecord.
                if (failedAt && recordsFault) *failedAt = at;
                return c;
            }
        }
        return c;
    });
}

bool SqliteFile::update(RowId id, const void* record, const void* asRead) {
    const auto* rec = static_cast<const std::byte*>(record);
    return transact({kPutTitle, kPutText}, [&] {
        Change c;
        if (!realsAreNumbers(desc_, rec, c.text)) {
            c.rc = SQLITE_MISMATCH;
            return c;
        }
        // The check runs under the write lock, so a stale record stops the change before the
        // update.
        if (asRead && (c = unchangedSince(*impl_, desc_, id, asRead)).rc != SQLITE_OK) return c;
        sqlite3_stmt* st = impl_->prepare(impl_->updateSql, c.rc);
        if (!st) return c;
        StmtUse use(st);
        int next;
        c.rc = bindFields(*impl_, st, desc_, rec, next);
        if (c.rc == SQLITE_OK) c.rc = sqlite3_bind_int64(st, next, id);
        if (c.rc == SQLITE_OK) c.rc = sqlite3_step(st);
        if (c.rc == SQLITE_DONE) {
            // Zero rows changed means the id is gone, reported as not found with kNotFoundText.
            c.rc = sqlite3_changes(impl_->db) == 1 ? SQLITE_OK : SQLITE_NOTFOUND;
            if (c.rc != SQLITE_OK) c.text = kNotFoundText;
        } else if (c.rc == SQLITE_CONSTRAINT_UNIQUE) {
            sqlite3_reset(st);
            c.duplicateKey = findDuplicate(*impl_, desc_, rec, id).duplicateKey;
        }
        return c;
    });
}

bool SqliteFile::remove(RowId id) {
    return transact({kDelTitle, kDelText}, [&] {
        Change c;
        sqlite3_stmt* st = impl_->prepare(impl_->deleteSql, c.rc);
        if (!st) return c;
        StmtUse use(st);
        c.rc = sqlite3_bind_int64(st, 1, id);
        if (c.rc == SQLITE_OK) c.rc = sqlite3_step(st);
        if (c.rc == SQLITE_DONE) {
            // Deleting an id that no longer exists changes no row and is reported as not found.
            c.rc = sqlite3_changes(impl_->db) == 1 ? SQLITE_OK : SQLITE_NOTFOUND;
            if (c.rc != SQLITE_OK) c.text = kNotFoundText;
        }
        return c;
    });
}

}  // namespace pordex::files
