#include <sys/vfs.h>

#include <string>
#include <tuple>

#include "platform/files/record_codec.h"
#include "platform/files/record_file.h"
#include "platform/files/record_messages.h"
#include "platform/files/record_sql.h"
#include "platform/files/sqlite_file_impl.h"
#include "platform/files/text_filter.h"

// Reading a record file: by row, by key value, and page by page in an order from a position.

namespace pordex::files {

using namespace detail;

// A read that polls for locks: it does not wait at all, and a lock it meets holds it back.
class SqliteFile::ReadWait {
  public:
    explicit ReadWait(SqliteFile::Impl& impl)
        : impl_(impl), outer_(!impl.pollingRead && impl.db && impl.lockWait == LockWait::Poll) {
        if (!impl_.pollingRead) impl_.waiting = false;
        if (!outer_) return;
        impl_.pollingRead = true;
        waitForLocks(impl_.db, 0);
    }
    ~ReadWait() {
        if (!outer_) return;
        impl_.pollingRead = false;
        if (impl_.db) waitForLocks(impl_.db, kLockRecoverySeconds * 1000);
    }
    ReadWait(const ReadWait&) = delete;
    ReadWait& operator=(const ReadWait&) = delete;

  private:
    SqliteFile::Impl& impl_;
    bool outer_;  // the read that set the polling (a read may run others inside)
};

void SqliteFile::readFailed(int rc, ErrorCode code, std::string_view text) {
    // Polling, a lock holds the read back silently: the caller waits and tries again.
    if (code == ErrorCode::None && impl_->lockWait == LockWait::Poll &&
        (rc & 0xff) == SQLITE_BUSY) {
        impl_->waiting = true;
        lastError_ = ErrorCode::Locked;
        lastErrorText_ = kBusyText;
        return;
    }
    if (code == ErrorCode::None && awaitsOwner(rc)) {
        ownerAwaited();
        return;
    }
    if (code != ErrorCode::None) {
        lastError_ = code;
        lastErrorText_ = text;
    } else {
        std::tie(lastError_, lastErrorText_) = describe(rc, impl_->db);
    }
    if (lastError_ == ErrorCode::Locked)
        report(ErrorKind::Notice, kHeldTitle, fill(kHeldText, displayName(), {}));
    else
        report(ErrorKind::Notice, kReadTitle, fill(kReadText, displayName(), lastErrorText_));
}

Status SqliteFile::fetch(int key, const void* keyRecord, void* out, RowId* id) {
    if (!isOpen()) {
        readFailed(SQLITE_MISUSE, ErrorCode::NotOpen, kNotOpenText);
        return Status::Failed;
    }
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    ReadWait wait(*impl_);
    const auto* rec = static_cast<const std::byte*>(keyRecord);
    if (key < 0 || static_cast<std::size_t>(key) >= desc_.keys.size() || !inKey(desc_, key, rec)) {
        lastError_ = ErrorCode::NotFound;
        return Status::NotFound;
    }
    int rc = impl_->followConversion(desc_);
    sqlite3_stmt* st = rc == SQLITE_OK ? impl_->fetchStatement(key, rc) : nullptr;
    if (!st) {
        readFailed(rc);
        return Status::Failed;
    }
    StmtUse use(st);
    return lookUp(st,
                  bindSortValue(st, 1, desc_, impl_->keyValues[static_cast<std::size_t>(key)], rec),
                  out, id);
}

Status SqliteFile::lookUp(sqlite3_stmt* st, int bindRc, void* out, RowId* id) {
    const int rc = bindRc == SQLITE_OK ? sqlite3_step(st) : bindRc;
    if (rc == SQLITE_ROW) {
        decodeRow(st, 1, desc_, static_cast<std::byte*>(out));
        if (id) *id = sqlite3_column_int64(st, 0);
        return Status::Ok;
    }
    if (rc == SQLITE_DONE) {
        lastError_ = ErrorCode::NotFound;
        return Status::NotFound;
    }
    readFailed(rc);
    return Status::Failed;
}

Status SqliteFile::get(RowId id, void* out) {
    if (!isOpen()) {
        readFailed(SQLITE_MISUSE, ErrorCode::NotOpen, kNotOpenText);
        return Status::Failed;
    }
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    ReadWait wait(*impl_);
    int rc;
    sqlite3_stmt* st = impl_->prepare(impl_->getSql, rc);
    if (!st) {
        readFailed(rc);
        return Status::Failed;
    }
    StmtUse use(st);
    return lookUp(st, sqlite3_bind_int64(st, 1, id), out, nullptr);
}

std::int64_t SqliteFile::count() {
    if (!isOpen()) {
        readFailed(SQLITE_MISUSE, ErrorCode::NotOpen, kNotOpenText);
        return -1;
    }
    ReadWait wait(*impl_);
    int rc;
    sqlite3_stmt* st = impl_->prepare(impl_->countSql, rc);
    if (st) {
        StmtUse use(st);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            lastError_ = ErrorCode::None;
            lastErrorText_.clear();
            return sqlite3_column_int64(st, 0);
        }
    }
    readFailed(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    return -1;
}

std::int64_t SqliteFile::highestNumber(std::size_t field) {
    if (!isOpen()) {
        readFailed(SQLITE_MISUSE, ErrorCode::NotOpen, kNotOpenText);
        return -1;
    }
    if (field >= desc_.fields.size() || desc_.fields[field].type != FieldType::String) return 0;
    const std::string v = "trim(" + sql::quote(desc_.fields[field].name) + ")";
    const std::string text = "SELECT max(CAST(" + v + " AS INTEGER)) FROM " +
                             sql::quote(desc_.label) + " WHERE " + v + " <> '' AND " + v +
                             " NOT GLOB '*[^0-9]*' AND length(" + v + ") <= 18";
    int rc;
    sqlite3_stmt* st = impl_->prepare(text, rc);
    if (st) {
        StmtUse use(st);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            lastError_ = ErrorCode::None;
            lastErrorText_.clear();
            return sqlite3_column_int64(st, 0);  // NULL, no number at all, reads as 0
        }
    }
    readFailed(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    return -1;
}

bool SqliteFile::read(const Order& order, const Position& from, Direction direction, std::size_t n,
                      std::vector<Row>& out, const RecordFilter& filter) {
    if (!isOpen()) {
        readFailed(SQLITE_MISUSE, ErrorCode::NotOpen, kNotOpenText);
        return false;
    }
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    if (n == 0) return true;
    ReadWait wait(*impl_);
    Order o = order;
    if (o.key >= static_cast<int>(desc_.keys.size())) o.key = -1;
    const auto& positioned = from.record();
    // A position holds a record of the file it was taken in.
    if ((from.kind() == Position::Kind::AtKey || from.kind() == Position::Kind::Before ||
         from.kind() == Position::Kind::After) &&
        positioned.size() != desc_.recordSize) {
        readFailed(SQLITE_MISUSE, ErrorCode::BadPosition, kBadPositionText);
        return false;
    }
    if (const int rc = impl_->followConversion(desc_); rc != SQLITE_OK) {
        readFailed(rc);
        return false;
    }
    if (const TextFilter* text = filter.target<TextFilter>(); text && &text->desc() == &desc_)
        return readText(o, from, direction, n, out, *text);
    std::size_t got = 0;
    for (const sql::SeekQuery& q :
         sql::seekQueries(desc_, o, from.kind(), direction, {}, impl_->version)) {
        int rc;
        sqlite3_stmt* st = impl_->prepare(q.sql, rc);
        if (!st) {
            readFailed(rc);
            return false;
        }
        StmtUse use(st);
        int next;
        if ((rc = bindPosition(st, 1, desc_, q, from, next)) != SQLITE_OK) {
            readFailed(rc);
            return false;
        }
        while (got < n) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                readFailed(rc);
                return false;
            }
            decodeRow(st, 1, desc_, impl_->scratch.data());
            if (filter && !filter(impl_->scratch.data())) continue;
            out.push_back(Row{sqlite3_column_int64(st, 0), impl_->scratch});
            ++got;
        }
        if (got == n) break;
    }
    return true;
}

// A read whose test the store runs itself. It first follows the order's index, testing each
// record inside the query and decoding only those that pass; when that has looked at
// kIndexProbe records without finding enough, the passing records are rare, and seeking each
// record through the index (a random visit of the table) would cost more than one pass through
// the table in storage order: the rest is read by such a pass, sorted. A file with a search
// index narrows that pass to the records the index names, and when the index names fewer than
// kIndexProbe records at all, the read goes there at once.
bool SqliteFile::readText(const Order& order, const Position& from, Direction direction,
                          std::size_t n, std::vector<Row>& out, const TextFilter& filter) {
    constexpr std::size_t kIndexProbe = 4096;
    const auto& conds = filter.conditions();
    std::vector<std::size_t> fields;
    for (const TextCondition& c : conds) fields.push_back(c.field);
    const int k = static_cast<int>(conds.size());
    const std::string test = sql::containsCondition(desc_, fields, 1);
    const std::string match = impl_->searchIndex ? sql::searchMatch(filter) : std::string();
    bool rare = false;
    if (!match.empty()) {
        std::int64_t named = 0;
        if (!countCandidates(match, kIndexProbe, named)) return false;
        rare = named < static_cast<std::int64_t>(kIndexProbe);
    }
    const std::vector<std::size_t> sorted = sql::sortFields(desc_, order.key);
    std::string columns = "(" + test + "), " + sql::quote(sql::kRowColumn);
    for (std::size_t f : sorted) columns += ", " + sql::quote(desc_.fields[f].name);

    // Prepares a seek from `at`: the fragments first, then the position. Returns null (the
    // failure recorded) when the store cannot prepare it; `next` is the next free parameter.
    auto prepareSeek = [&](const sql::SeekQuery& q, const Position& at, int& next,
                           bool withMatch = false) -> sqlite3_stmt* {
        int rc;
        sqlite3_stmt* st = impl_->prepare(q.sql, rc);
        if (!st) {
            readFailed(rc);
            return nullptr;
        }
        for (int i = 0; i < k && rc == SQLITE_OK; ++i) {
            const std::string& frag = conds[static_cast<std::size_t>(i)].fragment;
            rc = sqlite3_bind_blob(st, i + 1, frag.data(), static_cast<int>(frag.size()),
                                   SQLITE_STATIC);
        }
        if (rc == SQLITE_OK && withMatch)
            rc = sqlite3_bind_text(st, k + 1, match.data(), static_cast<int>(match.size()),
                                   SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = bindPosition(st, k + 1 + (withMatch ? 1 : 0), desc_, q, at, next);
        if (rc != SQLITE_OK) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            readFailed(rc);
            return nullptr;
        }
        return st;
    };

    std::size_t got = 0, looked = 0;
    RowId lastId = 0;
    std::vector<std::byte> lastKey(desc_.recordSize);
    bool probing = !rare;
    for (const sql::SeekQuery& q :
         rare ? std::vector<sql::SeekQuery>{}
              : sql::seekQueries(desc_, order, from.kind(), direction, columns, impl_->version)) {
        int next;
        sqlite3_stmt* st = prepareSeek(q, from, next);
        if (!st) return false;
        StmtUse use(st);
        while (got < n) {
            // File order is storage order already: nothing to gain from a pass.
            if (order.key >= 0 && looked == kIndexProbe) {
                probing = false;
                break;
            }
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                readFailed(rc);
                return false;
            }
            ++looked;
            lastId = sqlite3_column_int64(st, 1);
            for (std::size_t c = 0; c < sorted.size(); ++c)
                decodeField(st, static_cast<int>(c) + 2, desc_.fields[sorted[c]], lastKey.data());
            if (sqlite3_column_int(st, 0) == 0) continue;
            const Status s = get(lastId, impl_->scratch.data());
            if (s == Status::Failed) return false;
            if (s == Status::NotFound) continue;
            out.push_back(Row{lastId, impl_->scratch});
            ++got;
        }
        if (got == n || !probing) break;
    }
    if (probing || got == n) return true;

    const Position beyond = rare                              ? from
                            : direction == Direction::Forward ? Position::after(lastId, lastKey)
                                                              : Position::before(lastId, lastKey);
    const bool narrowed = !match.empty();
    const sql::SeekQuery q =
        sql::scanQuery(desc_, order, beyond.kind(), direction,
                       narrowed ? test + " AND " + sql::candidateCondition(k + 1) : test,
                       k + (narrowed ? 1 : 0), impl_->version);
    int next;
    sqlite3_stmt* st = prepareSeek(q, beyond, next, narrowed);
    if (!st) return false;
    StmtUse use(st);
    int rc = sqlite3_bind_int64(st, next, static_cast<sqlite3_int64>(n - got));
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            decodeRow(st, 1, desc_, impl_->scratch.data());
            out.push_back(Row{sqlite3_column_int64(st, 0), impl_->scratch});
        }
    }
    if (rc != SQLITE_DONE) {
        readFailed(rc);
        return false;
    }
    return true;
}

void SqliteFile::beginReading() {
    if (isOpen() && sqlite3_get_autocommit(impl_->db)) impl_->exec("BEGIN");
}

void SqliteFile::endReading() {
    if (isOpen() && !sqlite3_get_autocommit(impl_->db)) impl_->exec("COMMIT");
}

namespace {

// A network file system's client may keep the file's pages in its cache until it takes a lock:
// there a read without the lock can miss another machine's change.
bool localFileSystem(const std::string& path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE (sshfs and the like)
        case 0x01021997:  // 9P
        case 0x5346414F:  // AFS
        case 0x00C36400:  // Ceph
        case 0x73757245:  // Coda
        case 0x564C:      // NCP
            return false;
        default:
            return true;
    }
}

}  // namespace

std::optional<std::uint32_t> SqliteFile::changeStamp() {
    if (!isOpen()) return std::nullopt;
    if (!impl_->stampsTrusted) impl_->stampsTrusted = localFileSystem(std::string(desc_.path));
    if (!*impl_->stampsTrusted) return std::nullopt;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(impl_->db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return std::nullopt;
    // The database header: bytes 18 and 19 say 1 for a rollback journal and 2 for a write-ahead
    // log; bytes 24 to 27 count the commits (big-endian), in rollback mode at every commit.
    unsigned char h[10] = {};
    if (file->pMethods->xRead(file, h, sizeof h, 18) != SQLITE_OK || h[0] != 1 || h[1] != 1)
        return std::nullopt;
    return std::uint32_t{h[6]} << 24 | std::uint32_t{h[7]} << 16 | std::uint32_t{h[8]} << 8 |
           std::uint32_t{h[9]};
}

bool SqliteFile::countCandidates(const std::string& match, std::size_t limit, std::int64_t& named) {
    int rc;
    sqlite3_stmt* st = impl_->prepare(sql::countCandidates(), rc);
    if (st) {
        StmtUse use(st);
        rc = sqlite3_bind_text(st, 1, match.data(), static_cast<int>(match.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(limit));
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            named = sqlite3_column_int64(st, 0);
            return true;
        }
    }
    readFailed(rc);
    return false;
}

}  // namespace pordex::files
