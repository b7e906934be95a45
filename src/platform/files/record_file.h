#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files/error_manager.h"
#include "platform/files/layout.h"
#include "platform/files/store_location.h"
#include "platform/runtime/result.h"

namespace pordex::files {

// A record's place in file order. It stays the same for the life of the record.
using RowId = std::int64_t;

// One record as read: its place and its exact bytes (FileDesc::recordSize of them).
struct Row {
    RowId id = 0;
    std::vector<std::byte> bytes;
};

// The order a read follows: one of the file's keys, or the file order (the order in which the
// records were added). A key orders by its field, then by its tie field when it declares one,
// then by file order. Records outside an OPT key are not in that key's order.
struct Order {
    int key = -1;  // index into FileDesc::keys; -1 = file order

    static Order file() { return Order{-1}; }
    static Order byKey(int k) { return Order{k}; }
};

enum class Direction { Forward, Backward };

// Decides inside a read whether a record is taken; gets the record's bytes.
using RecordFilter = std::function<bool(const std::byte* record)>;

// A place between two records of an order. Reading forward from it gives the records after it,
// reading backward gives the records before it, nearest first. A position holds a copy of the
// record it was taken from, so it stays valid when that record is changed or deleted.
class Position {
  public:
    // Before the first record of the order.
    static Position first();
    // After the last record of the order.
    static Position last();
    // Before the first record whose key value is at or after the key value that `record` holds
    // (a list's locator). In file order: the same as first().
    static Position atKey(std::span<const std::byte> record);
    // Just before / just after the record `id` whose bytes are `record`.
    static Position before(RowId id, std::span<const std::byte> record);
    static Position after(RowId id, std::span<const std::byte> record);

    enum class Kind { First, Last, AtKey, Before, After };
    Kind kind() const { return kind_; }
    RowId id() const { return id_; }
    const std::vector<std::byte>& record() const { return record_; }

  private:
    Kind kind_ = Kind::First;
    RowId id_ = 0;
    std::vector<std::byte> record_;
};

class TextFilter;

// What went wrong in the last operation of a file.
enum class ErrorCode {
    None,
    NotFound,     // no such record (a fetch that finds nothing; not reported)
    Duplicate,    // a unique key would hold the value twice
    Locked,       // another connection held the file longer than the lock-recovery time
    ReadOnly,     // the file is open for reading only
    BadValue,     // a field value the file cannot hold (a REAL that is not a number)
    NotOpen,      // the file is not open
    BadPosition,  // a read from a position that holds no record of this file
    Stale,        // a change over a record another connection changed or deleted since it was read
    Failed,       // any other failure of the store
};

enum class Status { Ok, NotFound, Failed };

// How open() and the changes meet a lock that another connection holds.
enum class LockWait {
    // Wait for it up to the lock-recovery time, then go on as the open rules say.
    Block,
    // Never wait: while the lock-recovery time, counted from the first attempt that met the
    // lock, has not passed, the operation fails at once, shows nothing, changes nothing and
    // waiting() is true, so that a caller with windows to keep alive can wait without blocking
    // and try again. The attempt after that time goes on as a blocking one would have, except
    // where the open rules would end the program: that attempt is held back too, for as long
    // as the caller keeps trying. A read meeting a lock is held back the same way, at once and
    // for as long as the lock lasts (the caller decides how long it waits).
    Poll,
};

// The records a load takes: fills `buffer` with up to `max` records laid end to end and returns
// how many; 0 when there are no more, kStopLoad to give the load up (nothing is changed then,
// nothing shown).
using RecordSource = std::function<std::size_t(std::byte* buffer, std::size_t max)>;
inline constexpr std::size_t kStopLoad = static_cast<std::size_t>(-1);
// `failedAt` of a load when no one record is to blame (the file is busy, read-only, the disk full).
inline constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);
// Waiting time for a lock held by another connection before it counts as failure.
inline constexpr int kLockRecoverySeconds = 10;

// How a store waits for a lock another connection holds: blocking or polling, since when a
// polling caller has been meeting it, and whether the last operation was held back.
struct LockWaitState {
    LockWait lockWait = LockWait::Block;
    std::optional<std::chrono::steady_clock::time_point> busySince;
    bool waiting = false;
};

// One data file as one store keeps it. RecordFile below says what each operation does; a store
// implements them all with the same meaning and reports its failures with the same messages,
// so that no caller learns which store it talks to.
class RecordBackend {
  public:
    RecordBackend(const FileDesc& desc, ErrorManager& errors, ErrorStatus* status)
        : desc_(desc), errors_(errors), status_(status) {}
    virtual ~RecordBackend() = default;
    RecordBackend(const RecordBackend&) = delete;
    RecordBackend& operator=(const RecordBackend&) = delete;

    const FileDesc& desc() const { return desc_; }

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool readOnly() const = 0;

    virtual bool insertFrom(const RecordSource& source, bool replace, std::size_t* failedAt,
                            RowId* lastId) = 0;
    virtual bool update(RowId id, const void* record, const void* asRead) = 0;
    virtual bool remove(RowId id) = 0;

    virtual Status fetch(int key, const void* keyRecord, void* out, RowId* id) = 0;
    virtual Status get(RowId id, void* out) = 0;
    virtual std::int64_t count() = 0;
    virtual std::int64_t highestNumber(std::size_t field) = 0;
    virtual bool read(const Order& order, const Position& from, Direction direction, std::size_t n,
                      std::vector<Row>& out, const RecordFilter& filter) = 0;
    virtual void beginReading() = 0;
    virtual void endReading() = 0;
    virtual std::optional<std::uint32_t> changeStamp() = 0;

    virtual void setLockWait(LockWait wait) = 0;
    virtual LockWait lockWait() const = 0;
    virtual bool waiting() const = 0;
    virtual void clearWaiting() = 0;

    virtual std::string displayName() const = 0;

    ErrorCode lastError() const { return lastError_; }
    const std::string& lastErrorText() const { return lastErrorText_; }

    // Ends an operation that returned `ok`: its notices are shown, and a failure's message (the
    // last one it reported) is handed back instead, for the caller to show. A store only
    // reports; what the user sees of a failure is the caller's decision.
    Result<void> settle(bool ok);

    // Where the store's messages go.
    ErrorManager& errors() const { return errors_; }
    ErrorStatus* status() const { return status_; }

  protected:
    // Every message of a store goes through here, so that each store's messages reach the user
    // in the same way. A fatal one is shown at once, since it ends the program; the others wait
    // for settle().
    void report(ErrorKind kind, std::string_view title, std::string_view text);
    // The operation met a lock: whether it is held back (polling, within the lock-recovery
    // time), with the wait accounted for.
    bool holdBack(LockWaitState& wait);
    // A change the unique key `key` refused, reported with the key's description. False.
    bool refusedByKey(int key);

    const FileDesc& desc_;
    ErrorManager& errors_;
    ErrorStatus* status_;
    ErrorCode lastError_ = ErrorCode::None;
    std::string lastErrorText_;

  private:
    void showPending(std::size_t count);

    std::vector<Reason> pending_;  // reported by the operation under way, not yet shown
    std::optional<Reason> fatal_;  // the fatal message the operation under way showed
};

// One data file: fixed-layout records with keys, kept by the store the process uses (an SQLite
// database at the file's path, relative to the working folder). A failed operation returns the
// reason in the system's own words and shows nothing: the caller shows it (okOrReport) or
// handles it. Notices that come with a success (a key rebuilt, reading only) are shown through
// the error manager, and so are the fatal failures of open(), which end the program. One
// instance belongs to one thread at a time; several instances, in this process or in others,
// may share one file.
class RecordFile {
  public:
    static constexpr int kLockRecoverySeconds = files::kLockRecoverySeconds;

    // The file in the store the process uses (defaultStore()), or in `store`.
    explicit RecordFile(const FileDesc& desc, ErrorManager& errors = globalErrors(),
                        ErrorStatus* status = nullptr);
    RecordFile(const FileDesc& desc, const Store& store, ErrorManager& errors = globalErrors(),
               ErrorStatus* status = nullptr);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    const FileDesc& desc() const { return store_->desc(); }

    // Opens the file shared for reading and writing: creates it (and its folder) when missing,
    // waits out a lock, rebuilds keys that do not fit the declared ones, falls back to
    // read-only when writing is denied. The fatal failures end the program through the error
    // manager's hook; their reason comes back marked as shown.
    Result<void> open() { return store_->settle(store_->open()); }
    void close();
    bool isOpen() const { return store_->isOpen(); }
    bool readOnly() const { return store_->readOnly(); }

    // Changes. Each is one transaction.
    Result<void> insert(const void* record, RowId* id = nullptr);
    // Adds `count` records laid end to end, all in one transaction: all or none. On failure
    // `failedAt` gets the number of the record that was refused (from 0).
    Result<void> insertAll(const void* records, std::size_t count, std::size_t* failedAt = nullptr,
                           RowId* lastId = nullptr);
    // Replaces the whole content by `count` records in one transaction.
    Result<void> replaceAll(const void* records, std::size_t count,
                            std::size_t* failedAt = nullptr);
    static constexpr std::size_t kNoRecord = files::kNoRecord;

    using RecordSource = files::RecordSource;
    static constexpr std::size_t kStopLoad = files::kStopLoad;
    // Adds (or with `replace`, puts in place of the content) every record the source gives, in
    // one transaction, holding only a batch of them in memory at a time. A load the source
    // stops fails with nothing to show.
    Result<void> insertFrom(const RecordSource& source, bool replace,
                            std::size_t* failedAt = nullptr) {
        return store_->settle(store_->insertFrom(source, replace, failedAt, nullptr));
    }
    // Replaces the record `id` by `record`. With `asRead` (the record's bytes as they were read),
    // a record another connection has changed or deleted since is not overwritten.
    Result<void> update(RowId id, const void* record, const void* asRead = nullptr) {
        return store_->settle(store_->update(id, record, asRead));
    }
    Result<void> remove(RowId id) { return store_->settle(store_->remove(id)); }

    // The first record, in key order, whose key value equals the one `keyRecord` holds: true when
    // found, false on a miss (which is no failure). Outside an OPT key (zero or blank value)
    // nothing is found.
    Result<bool> fetch(int key, const void* keyRecord, void* out, RowId* id = nullptr) {
        return found(store_->fetch(key, keyRecord, out, id));
    }
    // The record at `id`: false when there is none.
    Result<bool> get(RowId id, void* out) { return found(store_->get(id, out)); }
    // Number of records in the file (also those outside OPT keys).
    Result<std::int64_t> count() { return number(store_->count()); }
    // The highest value among the texts of field `field` that are whole numbers (digits only,
    // blanks on either side aside, at most 18 of them); 0 when there is none. The store works
    // it out inside one query.
    Result<std::int64_t> highestNumber(std::size_t field) {
        return number(store_->highestNumber(field));
    }

    // Appends to `out` up to `n` records read from `from` in `direction` (backward: nearest
    // first), taking only those `filter` accepts. Each call seeks through the key's index, so
    // its cost does not grow with the size of the file. A filter holding a TextFilter (of this
    // file) is run by the store inside its query (text_filter.h).
    Result<void> read(const Order& order, const Position& from, Direction direction, std::size_t n,
                      std::vector<Row>& out, const RecordFilter& filter = {}) {
        return store_->settle(store_->read(order, from, direction, n, out, filter));
    }

    // Reads between these two see the file as it stood at the first of them, and take its lock
    // only once. No change may be made meanwhile. Nesting is not counted.
    void beginReading();
    void endReading();

    // A number that changes with every change committed to the file, by any connection. It is
    // read without taking the file's lock, so it costs no more than one read of the disk: a
    // change under way may show or not yet; inside beginReading() after a read it belongs to
    // what was read. None where the file cannot tell: not open, keeping a write-ahead log
    // (whose commits leave the file's counter alone), or on a network file system.
    std::optional<std::uint32_t> changeStamp() { return store_->changeStamp(); }

    void setLockWait(LockWait wait) { store_->setLockWait(wait); }
    LockWait lockWait() const { return store_->lockWait(); }
    // The last open, change or read met a lock and was held back (LockWait::Poll).
    bool waiting() const { return store_->waiting(); }
    // Forgets that: a caller about to try several operations again asks afresh.
    void clearWaiting() { store_->clearWaiting(); }

    ErrorCode lastError() const { return store_->lastError(); }
    // The store's description of the last failure (the messages' %ErrorText).
    const std::string& lastErrorText() const { return store_->lastErrorText(); }

    // The file name the messages show.
    std::string displayName() const { return store_->displayName(); }

    // The error manager (and thread status) this file was made with: where its failures are
    // to be shown.
    ErrorManager& errors() const { return store_->errors(); }
    ErrorStatus* status() const { return store_->status(); }

  private:
    Result<bool> found(Status status);
    Result<std::int64_t> number(std::int64_t n);

    std::unique_ptr<RecordBackend> store_;
};

// Shows the reason of a failed `result` (unless there is nothing left to show) and tells
// whether it succeeded: the framework's one way of showing what the file layer returns.
template <class T>
bool okOrReport(const Result<T>& result, ErrorManager& errors = globalErrors(),
                ErrorStatus* status = nullptr) {
    if (result.ok()) return true;
    const Reason& reason = result.reason();
    if (reason.toShow()) errors.report(ErrorKind::Notice, reason.title, reason.text, status);
    return false;
}

// The same, through the error manager `file` was made with.
template <class T>
bool okOrReport(const Result<T>& result, const RecordFile& file) {
    return okOrReport(result, file.errors(), file.status());
}

}  // namespace pordex::files
