#pragma once

// The store of the working folder: each data file an SQLite database at the file's path.
// Internal to the record-file layer; RecordFile chooses it.

#include "platform/files/record_file.h"

struct sqlite3_stmt;

namespace pordex::files {

namespace detail {
struct Message;
struct Change;
}  // namespace detail

class SqliteFile final : public RecordBackend {
  public:
    SqliteFile(const FileDesc& desc, ErrorManager& errors, ErrorStatus* status);
    ~SqliteFile() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool readOnly() const override;

    bool insertFrom(const RecordSource& source, bool replace, std::size_t* failedAt,
                    RowId* lastId) override;
    bool update(RowId id, const void* record, const void* asRead) override;
    bool remove(RowId id) override;

    Status fetch(int key, const void* keyRecord, void* out, RowId* id) override;
    Status get(RowId id, void* out) override;
    std::int64_t count() override;
    std::int64_t highestNumber(std::size_t field) override;
    bool read(const Order& order, const Position& from, Direction direction, std::size_t n,
              std::vector<Row>& out, const RecordFilter& filter) override;
    void beginReading() override;
    void endReading() override;
    std::optional<std::uint32_t> changeStamp() override;

    void setLockWait(LockWait wait) override;
    LockWait lockWait() const override;
    bool waiting() const override;
    void clearWaiting() override;

    std::string displayName() const override;

    struct Impl;  // the connection and its statements

  private:
    class ReadWait;
    // Reopens a file that a lock had left read-only, now that a change is asked for: it then
    // writes again once the lock is gone. False (the open rules' messages shown) when it cannot.
    bool regainWriting();
    // The open rules' ends that must not end the program: a lock that outlasts every wait, and
    // a file that awaits its owner (see detail::awaitsOwner).
    bool lockedOut(int rc, const std::string& text);
    void ownerAwaited();
    bool readText(const Order& order, const Position& from, Direction direction, std::size_t n,
                  std::vector<Row>& out, const TextFilter& filter);
    // How many records the search index names for `match`, counting up to `limit`.
    bool countCandidates(const std::string& match, std::size_t limit, std::int64_t& named);
    // Steps a bound lookup (`bindRc`: the result of binding it) and copies out what it finds.
    Status lookUp(sqlite3_stmt* st, int bindRc, void* out, RowId* id);
    // A read failed: the store's result `rc`, or, with `code`, what the layer found itself.
    void readFailed(int rc, ErrorCode code = ErrorCode::None, std::string_view text = {});
    // Runs `body` as one write transaction: begun (or held back), committed or undone; a failure
    // is reported with the title and text of `failure`.
    bool transact(const detail::Message& failure, const std::function<detail::Change()>& body);
    // The same after an attempt to take the write lock that ended with `beginRc`.
    bool heldBack(int beginRc);

    std::unique_ptr<Impl> impl_;
};

}  // namespace pordex::files
