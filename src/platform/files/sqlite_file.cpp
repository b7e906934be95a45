#include "platform/files/sqlite_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/files/record_messages.h"
#include "platform/files/record_schema.h"
#include "platform/files/record_sql.h"
#include "platform/files/sqlite_file_impl.h"
#include "platform/files/text_filter.h"

// Opening and closing a record file: the connection, its lock waiting and the open rules.

namespace pordex::files {

using namespace detail;

void SqliteFile::Impl::closeDb() {
    for (auto& [sql, st] : cache) sqlite3_finalize(st);
    cache.clear();
    fetchStmts.assign(fetchStmts.size(), nullptr);
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

sqlite3_stmt* SqliteFile::Impl::prepare(const std::string& sql, int& rc) {
    auto it = cache.find(sql);
    if (it != cache.end()) {
        rc = SQLITE_OK;
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                            SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    cache.emplace(sql, st);
    return st;
}

namespace {

// Waits up to `ms` for a lock another connection holds, trying again every millisecond: a
// writer's transactions follow each other closely, and SQLite's own waiting, which backs off to
// a try every 100 ms, would seldom find the file free between two of them.
int onBusy(void* ms, int tries) {
    using Clock = std::chrono::steady_clock;
    thread_local Clock::time_point since;  // a thread waits for one lock at a time
    const auto now = Clock::now();
    if (tries == 0) since = now;
    const auto limit = std::chrono::milliseconds(reinterpret_cast<std::intptr_t>(ms));
    if (now - since >= limit) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

}  // namespace

void detail::waitForLocks(sqlite3* db, int ms) {
    if (ms <= 0)
        sqlite3_busy_handler(db, nullptr, nullptr);
    else
        sqlite3_busy_handler(db, onBusy, reinterpret_cast<void*>(static_cast<std::intptr_t>(ms)));
}

namespace {

int openDb(sqlite3** db, const std::string& path, int flags, int lockWaitMs) {
    *db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(*db, 1);
    waitForLocks(*db, lockWaitMs);
    // Nothing here may read the file: it is checked first.
    rc = sql::registerLegacyCollations(*db);
    if (rc != SQLITE_OK) return rc;
    return sql::registerTextFunctions(*db);
}

bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY;
}

// Whether this process may create files in `folder`: SQLite keeps its journal or log there, so a
// file in a folder that cannot be written can only be read, whatever the file's own rights.
bool canWriteFolder(const std::filesystem::path& folder) {
    const std::string f = folder.empty() ? std::string(".") : folder.string();
    return faccessat(AT_FDCWD, f.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Whether everyone who may read the file may also create files beside it, judged by the
// permission bits of the file and of the folders on the way to it, class by class (owner, group,
// others). A reader of a write-ahead-logged file must be able to create its shared-memory file;
// one who cannot would read it only as it stands on the disk, which mixes old and new content
// when the file is changed meanwhile.
bool readersMayWriteFolder(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(path, ec);
    if (ec) return true;
    const std::filesystem::path folder = file.parent_path();
    struct stat fs {
    }, ds{};
    if (::stat(file.c_str(), &fs) != 0 || ::stat(folder.c_str(), &ds) != 0) return true;
    for (const int shift : {6, 3, 0}) {
        const auto bit = [shift](mode_t b) { return static_cast<mode_t>(b << shift); };
        if (!(fs.st_mode & bit(S_IROTH))) continue;
        bool reaches = true;
        for (std::filesystem::path p = folder;; p = p.parent_path()) {
            struct stat ps {};
            if (::stat(p.c_str(), &ps) != 0 || !(ps.st_mode & bit(S_IXOTH))) reaches = false;
            if (!reaches || p == p.parent_path()) break;
        }
        if (reaches && !(ds.st_mode & bit(S_IWOTH))) return false;
    }
    return true;
}

// Write-ahead logging where every reader can create the log's side files: a confirmed change
// survives a killed process, readers never wait for a writer, and a commit costs one flush to the
// disk. Elsewhere a rollback journal, which a reader needs no right to write for. The mode is
// stored in the file; switching needs the file to itself, so a busy file keeps its mode (it is
// not waited for).
void chooseJournalMode(sqlite3* db, const std::string& path, bool commitsWithOthers) {
    const std::string want = !commitsWithOthers && readersMayWriteFolder(path) ? "wal" : "delete";
    std::string mode;
    query(db, "PRAGMA journal_mode", [&](sqlite3_stmt* st) { mode = columnText(st, 0); });
    if (mode == want) return;
    waitForLocks(db, 0);
    sqlite3_exec(db, ("PRAGMA journal_mode = " + want).c_str(), nullptr, nullptr, nullptr);
    waitForLocks(db, kLockRecoverySeconds * 1000);
}

}  // namespace

SqliteFile::SqliteFile(const FileDesc& desc, ErrorManager& errors, ErrorStatus* status)
    : RecordBackend(desc, errors, status), impl_(std::make_unique<Impl>()) {
    const std::string table = sql::quote(desc.label);
    const std::string row = sql::quote(sql::kRowColumn);
    impl_->deleteSql = "DELETE FROM " + table + " WHERE " + row + " = ?";
    impl_->getSql =
        "SELECT " + sql::selectColumns(desc) + " FROM " + table + " WHERE " + row + " = ?";
    impl_->countSql = "SELECT \"n\" FROM " + sql::quote(sql::kCountTable);
    impl_->scratch.resize(desc.recordSize);
}

void SqliteFile::Impl::useSchema(const FileDesc& desc, int v) {
    version = v;
    insertSql = sql::insertRecord(desc, v);
    updateSql = sql::updateRecord(desc, v);
    sortColumns.clear();
    if (v >= sql::kFirstSortColumnVersion) sortColumns = sql::sortColumnsOf(desc);
    keyValues.clear();
    fetchSql.clear();
    for (int k = 0; k < static_cast<int>(desc.keys.size()); ++k) {
        keyValues.push_back(sql::keyValue(desc, k, v));
        fetchSql.push_back(sql::fetchQuery(desc, k, v));
    }
    // Statements of the previous schema stay in the cache, finalized with the connection.
    fetchStmts.assign(desc.keys.size(), nullptr);
}

sqlite3_stmt* SqliteFile::Impl::fetchStatement(int key, int& rc) {
    sqlite3_stmt*& st = fetchStmts[static_cast<std::size_t>(key)];
    rc = SQLITE_OK;
    if (!st) st = prepare(fetchSql[static_cast<std::size_t>(key)], rc);
    return st;
}

int SqliteFile::Impl::followConversion(const FileDesc& desc) {
    if (version >= sql::kSchemaVersion) return SQLITE_OK;
    int rc;
    sqlite3_stmt* st = prepare("PRAGMA user_version", rc);
    if (!st) return rc;
    StmtUse use(st);
    rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) return rc;
    if (sqlite3_column_int(st, 0) == sql::kSchemaVersion) useSchema(desc, sql::kSchemaVersion);
    return SQLITE_OK;
}

SqliteFile::~SqliteFile() = default;

std::string SqliteFile::displayName() const {
    return std::string(desc_.path);
}

bool SqliteFile::isOpen() const {
    return impl_->db != nullptr;
}
bool SqliteFile::readOnly() const {
    return impl_->readOnly;
}

void SqliteFile::close() {
    impl_->rollback();
    impl_->closeDb();
    impl_->readOnly = false;
    impl_->readOnlyByLock = false;
    impl_->forgetWait();
    impl_->waiting = false;
}

void SqliteFile::setLockWait(LockWait wait) {
    impl_->lockWait = wait;
}

LockWait SqliteFile::lockWait() const {
    return impl_->lockWait;
}

bool SqliteFile::waiting() const {
    return impl_->waiting;
}

void SqliteFile::clearWaiting() {
    impl_->waiting = false;
}

bool SqliteFile::heldBack(int beginRc) {
    impl_->waiting = false;
    if ((beginRc & 0xff) == SQLITE_BUSY) {
        // Polling, a change waits for as long as its caller keeps trying: the caller asks its
        // user whether to wait on, and nothing typed is lost meanwhile.
        if (impl_->lockWait == LockWait::Poll) {
            impl_->waiting = true;
            lastError_ = ErrorCode::Locked;
            lastErrorText_ = kBusyText;
            return true;
        }
        return holdBack(*impl_);
    }
    impl_->busySince.reset();
    return false;
}

bool detail::awaitsOwner(int rc) {
    // A change its owner left unfinished (a killed process) that only a writer may roll back,
    // or a write-ahead log whose side files only a writer may create.
    return rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_DIRECTORY ||
           rc == SQLITE_READONLY_CANTINIT || rc == SQLITE_READONLY_RECOVERY;
}

void SqliteFile::ownerAwaited() {
    lastError_ = ErrorCode::Locked;
    lastErrorText_ = kOwnerText;
    if (impl_->ownerNoticeShown) return;  // once, not at every read of a list
    impl_->ownerNoticeShown = true;
    report(ErrorKind::Notice, kOwnerTitle, fill(kOwnerText, displayName(), {}));
}

// The read-only open still meets the lock after the waits of the open rules. A lock never ends
// the program: polling, the attempt is held back for as long as the caller keeps trying (it asks
// its user); blocking, the open fails with the notice of a held file.
bool SqliteFile::lockedOut(int rc, const std::string& text) {
    if (holdBack(*impl_) || impl_->lockWait == LockWait::Poll) {
        impl_->waiting = true;
        lastError_ = ErrorCode::Locked;
        lastErrorText_ = kBusyText;
        impl_->closeDb();
        return false;
    }
    auto [code, described] = describe(rc, impl_->db);
    lastError_ = ErrorCode::Locked;
    lastErrorText_ = text.empty() ? described : text;
    impl_->closeDb();
    impl_->readOnly = false;
    impl_->forgetWait();
    report(ErrorKind::Notice, kHeldTitle, fill(kHeldText, displayName(), {}));
    return false;
}

bool SqliteFile::regainWriting() {
    if (!impl_->readOnlyByLock) return true;
    const bool shown = impl_->deniedShown;
    close();
    impl_->deniedShown = shown;
    return open();
}

bool SqliteFile::open() {
    if (isOpen()) return true;
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    impl_->waiting = false;
    const std::string name = displayName();
    const std::string path(desc_.path);
    const int waitMs = impl_->lockWaitMs();

    auto fail = [&](int rc, const std::string& text) {
        auto [code, described] = describe(rc, impl_->db);
        lastError_ = code;
        lastErrorText_ = text.empty() ? described : text;
        impl_->closeDb();
        impl_->readOnly = false;
        impl_->forgetWait();
    };
    auto fatal = [&](std::string_view title, std::string_view tmpl) {
        report(ErrorKind::Fatal, title, fill(tmpl, name, lastErrorText_));
        return false;
    };
    // Another connection holds the file and the lock-recovery time is not over: nothing shown,
    // the next attempt goes on from this step.
    auto heldBack = [&] {
        impl_->closeDb();
        return false;
    };

    Failure f;
    bool keysOk = false, searchAmiss = false;
    bool reshape = false;
    int version = 0;
    if (!impl_->readOnlyStep) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!exists && !parent.empty()) {
            std::filesystem::create_directories(parent, ec);
            if (ec) {
                fail(SQLITE_CANTOPEN, "не удается создать папку " + parent.string());
                return fatal(kCreateTitle, kCreateText);
            }
        }
        if (exists && !canWriteFolder(parent)) {
            impl_->readOnlyStep = true;  // write access denied, whatever the file's own rights
        } else {
            // Created when missing, also when another process removed it meanwhile.
            const int rc =
                openDb(&impl_->db, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, waitMs);
            if (rc != SQLITE_OK) {
                fail(rc, {});
                return exists ? fatal(kOpenTitle, kOpenText) : fatal(kCreateTitle, kCreateText);
            }
            impl_->readOnly = sqlite3_db_readonly(impl_->db, "main") == 1;
            f = inspect(impl_->db, desc_, impl_->readOnly, keysOk, version, reshape, &searchAmiss);
            if (isBusy(f.rc)) {
                if (holdBack(*impl_)) return heldBack();
                if (!impl_->readOnly) {
                    impl_->readOnlyByLock = true;
                    // Still locked after the recovery time: go on reading only.
                    report(ErrorKind::Notice, kDeniedTitle, fill(kDeniedText, name, {}));
                    impl_->deniedShown = true;
                    impl_->readOnlyStep = true;
                } else {
                    return lockedOut(f.rc, f.text);
                }
            } else if (f.rc != SQLITE_OK && !exists) {
                fail(f.rc, f.text);
                return fatal(kCreateTitle, kCreateText);
            }
        }
    }
    if (impl_->readOnlyStep) {
        impl_->closeDb();
        impl_->readOnly = true;
        const int rc = openDb(&impl_->db, path, SQLITE_OPEN_READONLY, waitMs);
        f = rc == SQLITE_OK
                ? inspect(impl_->db, desc_, true, keysOk, version, reshape, &searchAmiss)
                : Failure{rc, {}};
        if (isBusy(f.rc)) return lockedOut(f.rc, f.text);
    }
    if (awaitsOwner(f.rc)) {
        fail(f.rc, f.text);
        ownerAwaited();
        return false;
    }
    if (f.rc != SQLITE_OK) {
        fail(f.rc, f.text);
        return fatal(kOpenTitle, kOpenText);
    }

    // A file that can only be read is searched without the index it lacks.
    const bool withoutSearch = !keysOk && searchAmiss && impl_->readOnly;
    if (withoutSearch) keysOk = true;
    if (!keysOk) report(ErrorKind::Notice, kBadKeyTitle, fill(kBadKeyText, name, {}));
    // A file of an older schema is converted on the way, silently: nothing is wrong with it. One
    // that can only be read, or that stays busy, is used as it is, and converted another time;
    // one of an earlier layout cannot be read as it is.
    const bool old = version < sql::kSchemaVersion || reshape;
    if (!keysOk || (old && !impl_->readOnly)) {
        const int rc = impl_->readOnly ? SQLITE_READONLY : rebuildKeys(impl_->db, desc_, version);
        if (rc != SQLITE_OK && !(keysOk && !reshape && isBusy(rc))) {
            fail(rc, {});
            return fatal(kRebuildTitle, kRebuildText);
        }
    }
    impl_->useSchema(desc_, version);
    impl_->searchIndex = !withoutSearch && version >= sql::kFirstSortColumnVersion &&
                         !sql::searchedFields(desc_).empty();
    if (impl_->readOnly && !impl_->deniedShown)
        report(ErrorKind::Notice, kDeniedTitle, fill(kDeniedText, name, {}));
    if (!impl_->readOnly) chooseJournalMode(impl_->db, path, desc_.commitsWithOthers);
    // Every confirmed change is on the disk before the call returns.
    if (const int rc = impl_->exec("PRAGMA synchronous = FULL"); rc != SQLITE_OK) {
        fail(rc, {});
        return fatal(kOpenTitle, kOpenText);
    }
    waitForLocks(impl_->db, kLockRecoverySeconds * 1000);
    impl_->forgetWait();
    return true;
}

}  // namespace pordex::files
