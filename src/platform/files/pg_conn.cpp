#include "platform/files/pg_conn.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/files/record_codec.h"
#include "platform/runtime/codec.h"

namespace pordex::files::pg {
namespace {

constexpr std::string_view kNulStandIn = "\xE2\x90\x80";  // U+2400 SYMBOL FOR NULL

std::string oneLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    for (char& c : s)
        if (c == '\n' || c == '\t') c = ' ';
    return s;
}

// A REAL as the server reads it, every bit kept; not through printf, whose decimal point
// follows the user's locale.
std::string realText(double v) {
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

void Result::clear(pg_result* r) {
    if (r) PQclear(r);
}

bool Result::ok() const {
    if (!r_) return false;
    const ExecStatusType s = PQresultStatus(r_.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

int Result::rows() const {
    return r_ ? PQntuples(r_.get()) : 0;
}

bool Result::null(int row, int col) const {
    return PQgetisnull(r_.get(), row, col) != 0;
}

std::string_view Result::text(int row, int col) const {
    return {PQgetvalue(r_.get(), row, col),
            static_cast<std::size_t>(PQgetlength(r_.get(), row, col))};
}

std::int64_t Result::integer(int row, int col) const {
    const std::string_view t = text(row, col);
    std::int64_t v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

std::string Result::state() const {
    if (!r_ || ok()) return {};
    const char* s = PQresultErrorField(r_.get(), PG_DIAG_SQLSTATE);
    return s ? s : "";
}

std::string Result::constraint() const {
    const char* s = r_ ? PQresultErrorField(r_.get(), PG_DIAG_CONSTRAINT_NAME) : nullptr;
    return s ? s : "";
}

std::string Result::message() const {
    if (!r_) return {};
    const char* s = PQresultErrorField(r_.get(), PG_DIAG_MESSAGE_PRIMARY);
    return oneLine(s ? s : PQresultErrorMessage(r_.get()));
}

std::int64_t Result::affected() const {
    if (!r_) return 0;
    const char* s = PQcmdTuples(r_.get());
    return s && *s ? std::atoll(s) : 0;
}

void Params::text(std::string v) {
    values_.push_back(std::move(v));
    formats_.push_back(0);
}

void Params::bytes(std::string v) {
    values_.push_back(std::move(v));
    formats_.push_back(1);
}

void Params::real(double v) {
    text(realText(v));
}

Conn::~Conn() {
    close();
}

bool Conn::connect(const std::string& server) {
    close();
    server_ = server;
    // The URI itself, with what the store needs beside it: a bounded wait for an absent
    // server, texts in UTF-8 whatever the server's own encoding.
    const char* keys[] = {"dbname", "connect_timeout", "client_encoding", "application_name",
                          nullptr};
    const char* values[] = {server.c_str(), "10", "UTF8", "pordex", nullptr};
    c_ = PQconnectdbParams(keys, values, 1);
    if (c_) {
        const char* host = PQhost(c_);
        const char* port = PQport(c_);
        const char* db = PQdb(c_);
        where_ = std::string(host && *host ? host : "localhost") + ":" +
                 (port && *port ? port : "5432") + "/" + (db ? db : "");
    } else {
        where_ = server;
    }
    if (!c_ || PQstatus(c_) != CONNECTION_OK) return false;
    // Messages of the server in its own words, but dates and numbers as the store writes them.
    run("SET datestyle = ISO; SET extra_float_digits = 3; SET standard_conforming_strings = on");
    return true;
}

void Conn::close() {
    if (c_) PQfinish(c_);
    c_ = nullptr;
}

bool Conn::connected() const {
    return c_ && PQstatus(c_) == CONNECTION_OK;
}

bool Conn::revive() {
    if (connected()) return true;
    if (!c_) return connect(server_);
    PQreset(c_);
    if (!connected()) return false;
    run("SET datestyle = ISO; SET extra_float_digits = 3; SET standard_conforming_strings = on");
    return true;
}

std::string Conn::why() const {
    if (!c_) return "нет памяти для соединения";
    std::string s = PQerrorMessage(c_);
    // libpq says "connection to server at ... failed: <reason>", then on further lines a hint
    // ("Is the server running ...?"): the reason is what matters, and the message ends it.
    if (const auto p = s.rfind("failed: "); p != std::string::npos) s = s.substr(p + 8);
    if (const auto p = s.find('\n'); p != std::string::npos && p + 1 < s.size())
        s = s.substr(0, p);
    return oneLine(s);
}

Result Conn::exec(const std::string& sql) const {
    if (!c_) return {};
    return Result(PQexec(c_, sql.c_str()));
}

Result Conn::exec(const std::string& sql, const Params& params) const {
    if (!c_) return {};
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& v : params.values_) {
        values.push_back(v.data());
        lengths.push_back(static_cast<int>(v.size()));
    }
    return Result(PQexecParams(c_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), lengths.data(), params.formats_.data(), 0));
}

bool Conn::inTransaction() const {
    return c_ && PQtransactionStatus(c_) != PQTRANS_IDLE &&
           PQtransactionStatus(c_) != PQTRANS_UNKNOWN;
}

void Conn::rollback() const {
    if (inTransaction()) exec("ROLLBACK");
}

std::string toServerText(std::string_view cp1251) {
    std::string u = cp1251ToUtf8(cp1251);
    if (u.find('\0') == std::string::npos) return u;
    std::string out;
    for (char c : u) {
        if (c == '\0')
            out += kNulStandIn;
        else
            out += c;
    }
    return out;
}

std::string fromServerText(std::string_view utf8) {
    std::string s(utf8);
    for (std::size_t p = 0; (p = s.find(kNulStandIn, p)) != std::string::npos; ++p)
        s.replace(p, kNulStandIn.size(), 1, '\0');
    return utf8ToCp1251(s);
}

std::string fieldText(const FieldDesc& f, const std::byte* rec) {
    switch (f.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long:
            return std::to_string(detail::intValue(f, rec));
        case FieldType::Real:
            return realText(detail::realValue(f, rec));
        case FieldType::String:
            return toServerText(detail::trimmedText(f, rec));
    }
    return {};
}

void bindField(Params& p, const FieldDesc& f, const std::byte* rec) {
    p.text(fieldText(f, rec));
}

void bindSortValue(Params& p, const FileDesc& desc, sql::SortValue v, const std::byte* rec) {
    const FieldDesc& f = desc.fields[v.field];
    if (v.kind == sql::SortKind::Value)
        bindField(p, f, rec);
    else
        p.bytes(sql::sortKey(f, v.kind, rec));
}

void decodeField(const FieldDesc& f, std::string_view value, std::byte* out) {
    std::byte* p = out + f.offset;
    switch (f.type) {
        case FieldType::Byte:
        case FieldType::Short:
        case FieldType::Long: {
            std::int64_t v = 0;
            std::from_chars(value.data(), value.data() + value.size(), v);
            detail::storeLE(p, f.width, static_cast<std::uint64_t>(v));
            break;
        }
        case FieldType::Real: {
            double d = 0;
            if (value == "Infinity")
                d = HUGE_VAL;
            else if (value == "-Infinity")
                d = -HUGE_VAL;
            else
                std::from_chars(value.data(), value.data() + value.size(), d);
            std::uint64_t u;
            std::memcpy(&u, &d, sizeof u);
            detail::storeLE(p, 8, u);
            break;
        }
        case FieldType::String: {
            const std::string t = fromServerText(value);
            const std::size_t n = std::min(t.size(), f.width);
            std::memcpy(p, t.data(), n);
            std::memset(p + n, ' ', f.width - n);
            break;
        }
    }
}

std::string literal(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

}  // namespace pordex::files::pg
