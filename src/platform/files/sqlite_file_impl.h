#pragma once

// The inside of an SqliteFile: its connection, cached statements and the state of its lock
// waiting. Internal to the record-file layer.

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files/record_sql.h"
#include "platform/files/sqlite_file.h"

namespace pordex::files {

// One file's connection, its statements, how far the open rules have come, and (LockWaitState)
// how it waits for a lock.
struct SqliteFile::Impl : LockWaitState {
    sqlite3* db = nullptr;
    bool readOnly = false;
    std::unordered_map<std::string, sqlite3_stmt*> cache;
    int version = sql::kSchemaVersion;  // of the open file's schema
    bool searchIndex = false;           // the file has its search index (sql::kSearchTable)
    std::string insertSql, updateSql, deleteSql, getSql, countSql;
    // What a change binds after the fields (none before sort columns), and what a lookup by
    // each key binds.
    std::vector<sql::SortValue> sortColumns, keyValues;
    // Each key's lookup, prepared once per connection: the reference files are read a key at a
    // time, several times for every order checked.
    std::vector<std::string> fetchSql;
    std::vector<sqlite3_stmt*> fetchStmts;
    std::vector<std::byte> scratch;
    // How far the open rules have come over held-back attempts: reading only, notice shown.
    bool readOnlyStep = false;
    bool deniedShown = false;
    // Read-only only because another program held the file when it was opened, not for want
    // of rights: the next change tries to open it for writing again.
    bool readOnlyByLock = false;
    // The notice that the file awaits its owner has been shown (once per file, not per read).
    bool ownerNoticeShown = false;
    bool pollingRead = false;  // a read in LockWait::Poll is under way
    // Whether a read without the lock sees the disk as it stands (not on a network file system,
    // whose client may answer it from its own cache); found at the first changeStamp().
    std::optional<bool> stampsTrusted;

    ~Impl() { closeDb(); }

    void closeDb();
    // The statements for a file of schema `v`.
    void useSchema(const FileDesc& desc, int v);
    // A file used as it was written before sort columns may be converted by another connection
    // meanwhile: the statements then follow the new schema. The SQLite result code.
    int followConversion(const FileDesc& desc);
    sqlite3_stmt* prepare(const std::string& sql, int& rc);
    sqlite3_stmt* fetchStatement(int key, int& rc);
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    int exec(const std::string& sql) { return exec(sql.c_str()); }
    void rollback() {
        if (db && !sqlite3_get_autocommit(db)) exec("ROLLBACK");
    }

    // How long a statement of this connection waits for a lock.
    int lockWaitMs() const { return lockWait == LockWait::Poll ? 0 : kLockRecoverySeconds * 1000; }

    void forgetWait() {
        busySince.reset();
        readOnlyStep = false;
        deniedShown = false;
    }
};

namespace detail {

// Resets a cached statement when the scope ends, so no read keeps the file locked.
class StmtUse {
  public:
    explicit StmtUse(sqlite3_stmt* s) : s_(s) {}
    ~StmtUse() {
        if (s_) {
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
        }
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;

  private:
    sqlite3_stmt* s_;
};

// Outcome of the work inside a write transaction.
struct Change {
    int rc = SQLITE_OK;
    int duplicateKey = -1;  // the unique key that refused the record
    std::string text;       // replaces the description of rc
    bool stopped = false;   // given up by the caller: undone, nothing shown
    bool stale = false;     // the record was changed or deleted since it was read
};

// Waits up to `ms` for a lock another connection holds (0: not at all).
void waitForLocks(sqlite3* db, int ms);

// Binds where a seek starts, from parameter `first` on: the values of its fields from the
// position's record, then the row id when the query asks for it. `next` gets the next free
// parameter. The SQLite result code.
int bindPosition(sqlite3_stmt* st, int first, const FileDesc& desc, const sql::SeekQuery& q,
                 const Position& at, int& next);

}  // namespace detail
}  // namespace pordex::files
