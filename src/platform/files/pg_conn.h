#pragma once

// A thin layer over libpq for the server's store: a connection, results that free themselves,
// statements with parameters, and field values to and from the server's text form.
// Internal to the record-file layer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/layout.h"
#include "platform/files/sort_key.h"

struct pg_conn;
struct pg_result;

namespace pordex::files::pg {

// One result; empty after a failure to send.
class Result {
  public:
    Result() = default;
    explicit Result(pg_result* r) : r_(r, &clear) {}

    bool ok() const;  // a command or a query that succeeded
    int rows() const;
    bool null(int row, int col) const;
    std::string_view text(int row, int col) const;
    std::int64_t integer(int row, int col) const;
    // The statement's SQLSTATE ("23505"); "" when it succeeded or never reached the server.
    std::string state() const;
    // The constraint a refused change broke (the name of a unique index).
    std::string constraint() const;
    std::string message() const;
    std::int64_t affected() const;

  private:
    static void clear(pg_result* r);
    std::shared_ptr<pg_result> r_;
};

// The parameters of one statement: texts, and binary byte strings for bytea.
class Params {
  public:
    void text(std::string v);
    void bytes(std::string v);
    void integer(std::int64_t v) { text(std::to_string(v)); }
    void real(double v);
    std::size_t size() const { return values_.size(); }

    friend class Conn;

  private:
    std::vector<std::string> values_;
    std::vector<int> formats_;
};

// SQLSTATEs the store tells apart.
inline constexpr std::string_view kUniqueViolation = "23505";
inline constexpr std::string_view kCheckViolation = "23514";
inline constexpr std::string_view kLockNotAvailable = "55P03";
inline constexpr std::string_view kSerializationFailure = "40001";
inline constexpr std::string_view kDeadlockDetected = "40P01";
inline constexpr std::string_view kInsufficientPrivilege = "42501";

class Conn {
  public:
    Conn() = default;
    ~Conn();
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    // Connects to `server` (a connection string or URI). False with why() when the server
    // cannot be reached or refuses the login.
    bool connect(const std::string& server);
    void close();
    bool connected() const;
    // The connection went away (the server restarted, the network broke): one attempt to
    // reconnect. False when it stays away.
    bool revive();
    // The server as the messages name it: host:port/database, never the password.
    std::string where() const { return where_; }
    // libpq's description of the connection's last failure, on one line.
    std::string why() const;

    Result exec(const std::string& sql) const;
    Result exec(const std::string& sql, const Params& params) const;
    // Runs `sql` and tells whether it succeeded.
    bool run(const std::string& sql) const { return exec(sql).ok(); }
    bool inTransaction() const;
    // Undoes an open transaction (also one a failed statement has spoilt).
    void rollback() const;

  private:
    pg_conn* c_ = nullptr;
    std::string server_;
    std::string where_;
};

// A field's value as the server receives it in text form, and back into the record. Texts
// travel as UTF-8 without their trailing blanks, as the folder's store keeps them; the one byte
// the server's texts cannot hold (0) travels as U+2400, which no Windows-1251 text contains.
std::string fieldText(const FieldDesc& f, const std::byte* rec);
void decodeField(const FieldDesc& f, std::string_view value, std::byte* out);
// Windows-1251 text to the server's UTF-8 and back, as fieldText does for a field.
std::string toServerText(std::string_view cp1251);
std::string fromServerText(std::string_view utf8);
// Binds field `f` of `rec`, or its sort key.
void bindField(Params& p, const FieldDesc& f, const std::byte* rec);
void bindSortValue(Params& p, const FileDesc& desc, sql::SortValue v, const std::byte* rec);

// An SQL literal of `s` (for the few statements whose texts are not parameters: DDL).
std::string literal(std::string_view s);

}  // namespace pordex::files::pg
