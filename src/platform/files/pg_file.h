#pragma once

// The store on a PostgreSQL server: each data file a table of one database, with the same
// fields, keys and orders as the folder's store, and the same messages. Internal to the
// record-file layer; RecordFile chooses it.

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "platform/files/pg_conn.h"
#include "platform/files/record_file.h"
#include "platform/files/record_group.h"

namespace pordex::files {

namespace pg {

// Outcome of the work inside a write transaction.
struct Change {
    bool ok = true;
    std::string state;  // the SQLSTATE of the statement that failed
    std::string text;   // the description for %ErrorText
    ErrorCode code = ErrorCode::Failed;
    int duplicateKey = -1;  // the unique key that refused the record
    bool stopped = false;   // given up by the caller: undone, nothing shown
};

// Adds every record `source` gives (with `replace`, in place of the table's records) inside
// the open transaction of `conn`. `failedAt` gets the number of a record the keys or the field
// checks refuse.
Change load(const Conn& conn, const FileDesc& desc, const RecordSource& source, bool replace,
            std::size_t* failedAt, RowId* lastId);
// Adds one record inside the open transaction of `conn`.
Change insertRow(const Conn& conn, const FileDesc& desc, const std::byte* rec, RowId* id);
// The failure of statement result `r`, in the layer's terms.
Change failure(const Result& r, const FileDesc& desc);

// How long a statement waits for a lock another station holds.
std::string lockTimeout(LockWait wait);

}  // namespace pg

class PgFile final : public RecordBackend {
  public:
    PgFile(const FileDesc& desc, std::string server, ErrorManager& errors, ErrorStatus* status);
    ~PgFile() override;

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

    struct Impl;

  private:
    bool transact(std::string_view title, std::string_view text,
                  const std::function<pg::Change()>& body);
    void readFailed(ErrorCode code, const std::string& text);
    // The connection is there, or comes back; false (reported as a read failure) when not.
    bool reachable();
    // One query of a read, through a cursor, `batch` rows at a time, until `n` rows pass.
    bool readQuery(const std::string& sql, const pg::Params& params, std::size_t n,
                   std::vector<Row>& out, const RecordFilter& filter);
    Status lookUp(const std::string& sql, const pg::Params& params, void* out, RowId* id);

    std::unique_ptr<Impl> impl_;
};

// replaceTogether for files on a server: one transaction of the database over all parts.
GroupResult replaceTogetherOnServer(std::span<GroupPart> parts, const std::string& server,
                                    ErrorManager& errors);

}  // namespace pordex::files
