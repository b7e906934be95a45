/*
 * Serves reads of a PgFile: lookups by row id or key value, the record count and change stamp from
 * the bookkeeping table, the highest number in a text field, and pages of records in an order from
 * a position. Each of these except changeStamp first passes reachable(), which reports a closed
 * file and revives a dropped connection, and failures become notices through readFailed. A paged
 * read runs each seek query of the folder's store, translated by fromSqlite and given LIKE
 * conditions on the searched columns, through readQuery's cursor until n rows are gathered.
 * beginReading and endReading hold one repeatable-read snapshot, which readQuery joins instead of
 * opening its own.
 */
#include <algorithm>

#include "platform/files/pg_file_impl.h"
#include "platform/files/record_codec.h"
#include "platform/files/record_messages.h"
#include "platform/files/text_filter.h"

// Reading a table on the server: by row, by key value, and page by page in an order from a
// position, through the same keyset queries the folder's store runs.

namespace pordex::files {

using namespace detail;
using sql::quote;

namespace {

// A LIKE pattern finding `fragment` anywhere: its own wildcards taken literally.
std::string containsPattern(std::string_view fragment) {
    // Backslash is LIKE's default escape, so the fragment 5%_a becomes %5\%\_a%.
    std::string s = "%";
    for (char c : fragment) {
        if (c == '%' || c == '_' || c == '\\') s += '\\';
        s += c;
    }
    return s + "%";
}

// Adds `cond` to the conditions of a query that ends in ORDER BY.
std::string withCondition(const std::string& query, const std::string& cond) {
    // The condition goes in before the last ORDER BY, joined with AND only when a WHERE comes
    // before it. For example "… WHERE a > $1 ORDER BY a" with c becomes "… WHERE a > $1 AND c
    // ORDER BY a". Without ORDER BY, the condition is appended at the end.
    if (cond.empty()) return query;
    const std::size_t order = query.rfind(" ORDER BY ");
    const std::size_t where = query.find(" WHERE ");
    const std::string head = query.substr(0, order);
    const std::string tail = order == std::string::npos ? "" : query.substr(order);
    return head + (where != std::string::npos && where < order ? " AND " : " WHERE ") + cond + tail;
}

}  // namespace

// Reported as a notice, not a fatal error, so a failed read does not end the program.
void PgFile::readFailed(ErrorCode code, const std::string& text) {
    lastError_ = code;
    lastErrorText_ = text;
    report(ErrorKind::Notice, kReadTitle, fill(kReadText, displayName(), lastErrorText_));
}

bool PgFile::reachable() {
    impl_->waiting = false;
    if (!isOpen()) {
        readFailed(ErrorCode::NotOpen, std::string(kNotOpenText));
        return false;
    }
    if (impl_->conn.connected()) return true;
    // The server came back after a restart: the snapshot of a read under way is gone with it.
    impl_->reading = false;
    if (impl_->conn.revive()) {
        // A revived connection is a new session, so the lock timeout must be set again.
        impl_->conn.run(pg::lockTimeout(impl_->lockWait));
        return true;
    }
    readFailed(ErrorCode::Failed,
               "нет соединения с сервером " + impl_->conn.where() + ": " + impl_->conn.why());
    return false;
}

// Only the first row is decoded, with its id from column 0. An empty result sets NotFound without
// any message.
Status PgFile::lookUp(const std::string& sql, const pg::Params& params, void* out, RowId* id) {
    const pg::Result r = impl_->conn.exec(sql, params);
    if (!r.ok()) {
        readFailed(ErrorCode::Failed, r.message().empty() ? impl_->conn.why() : r.message());
        return Status::Failed;
    }
    if (r.rows() == 0) {
        lastError_ = ErrorCode::NotFound;
        return Status::NotFound;
    }
    pg::decodeRow(r, 0, desc_, static_cast<std::byte*>(out));
    if (id) *id = r.integer(0, 0);
    return Status::Ok;
}

Status PgFile::fetch(int key, const void* keyRecord, void* out, RowId* id) {
    if (!reachable()) return Status::Failed;
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    const auto* rec = static_cast<const std::byte*>(keyRecord);
    // A key number out of range, or a record that inKey rejects for this key, gives NotFound
    // without a query.
    if (key < 0 || static_cast<std::size_t>(key) >= desc_.keys.size() || !inKey(desc_, key, rec)) {
        lastError_ = ErrorCode::NotFound;
        return Status::NotFound;
    }
    pg::Params p;
    // The key's sort value is the single parameter of fetchQuery.
    pg::bindSortValue(p, desc_, sql::keyValue(desc_, key), rec);
    return lookUp(pg::fromSqlite(sql::fetchQuery(desc_, key)), p, out, id);
}

Status PgFile::get(RowId id, void* out) {
    if (!reachable()) return Status::Failed;
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    pg::Params p;
    p.integer(id);
    return lookUp(impl_->getSql, p, out, nullptr);
}

// Reads n, which the triggers keep in step with every change, instead of counting the rows. A
// missing bookkeeping row is reported as a read failure.
std::int64_t PgFile::count() {
    if (!reachable()) return -1;
    pg::Params p;
    p.text(std::string(desc_.label));
    const pg::Result r = impl_->conn.exec(
        "SELECT \"n\" FROM \"" + std::string(pg::kFilesTable) + "\" WHERE \"label\" = $1", p);
    if (!r.ok() || r.rows() != 1) {
        readFailed(ErrorCode::Failed, r.message().empty() ? "нет счетчика записей" : r.message());
        return -1;
    }
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    return r.integer(0, 0);
}

// Only text fields qualify. A value counts when, trimmed of spaces, it is 1 to 18 digits, so the
// bigint cast cannot overflow; with no such value the result is 0. For example ' 42', '7' and 'A1'
// give 42.
std::int64_t PgFile::highestNumber(std::size_t field) {
    if (!reachable()) return -1;
    if (field >= desc_.fields.size() || desc_.fields[field].type != FieldType::String) return 0;
    const std::string v = "btrim(" + quote(desc_.fields[field].name) + ", ' ')";
    const pg::Result r =
        impl_->conn.exec("SELECT coalesce(max(" + v + "::bigint), 0) FROM " + quote(desc_.label) +
                         " WHERE " + v + " ~ '^[0-9]{1,18}$'");
    if (!r.ok() || r.rows() != 1) {
        readFailed(ErrorCode::Failed, r.message());
        return -1;
    }
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    return r.integer(0, 0);
}

bool PgFile::readQuery(const std::string& sql, const pg::Params& params, std::size_t n,
                       std::vector<Row>& out, const RecordFilter& filter) {
    pg::Conn& c = impl_->conn;
    // A cursor hands the rows over a batch at a time, so a read that filters stops as soon as
    // its page is full, and the server plans the query for the first rows.
    const bool own = !c.inTransaction();
    // A cursor needs a transaction. When none is open, a read-only repeatable-read one is started,
    // so all batches see one snapshot; otherwise the caller's transaction or snapshot is used and
    // left open.
    if (own && !c.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) {
        readFailed(ErrorCode::Failed, c.why());
        return false;
    }
    // Closes the cursor so the next read can declare the same name. It also ends the transaction
    // only if this call began it.
    auto finish = [&](bool ok, const pg::Result& r) {
        if (!ok) readFailed(ErrorCode::Failed, r.message().empty() ? c.why() : r.message());
        c.run("CLOSE \"_pordex_read\"");
        if (own) c.run(ok ? "COMMIT" : "ROLLBACK");
        return ok;
    };
    pg::Result r = c.exec("DECLARE \"_pordex_read\" NO SCROLL CURSOR FOR " + sql, params);
    if (!r.ok()) {
        readFailed(ErrorCode::Failed, r.message().empty() ? c.why() : r.message());
        if (own) c.run("ROLLBACK");
        return false;
    }
    std::size_t got = 0;
    // With a filter, rows may be skipped, so each fetch asks for max(n, 256) rows. Without one, it
    // asks for exactly the rows still missing, capped at 4096: n = 10000 fetches 4096, 4096 and
    // 1808.
    const std::size_t batch =
        filter ? std::max<std::size_t>(n, 256) : std::min<std::size_t>(n, 4096);
    while (got < n) {
        r = c.exec("FETCH " + std::to_string(filter ? batch : std::min(batch, n - got)) +
                   " FROM \"_pordex_read\"");
        if (!r.ok()) return finish(false, r);
        for (int i = 0; i < r.rows() && got < n; ++i) {
            pg::decodeRow(r, i, desc_, impl_->scratch.data());
            if (filter && !filter(impl_->scratch.data())) continue;
            out.push_back(Row{r.integer(i, 0), impl_->scratch});
            ++got;
        }
        // An empty fetch means the cursor is exhausted, even if fewer than n rows passed.
        if (static_cast<std::size_t>(r.rows()) == 0) break;
    }
    return finish(true, r);
}

bool PgFile::read(const Order& order, const Position& from, Direction direction, std::size_t n,
                  std::vector<Row>& out, const RecordFilter& filter) {
    if (!reachable()) return false;
    lastError_ = ErrorCode::None;
    lastErrorText_.clear();
    if (n == 0) return true;
    Order o = order;
    // A key number past the description's keys is read as -1.
    if (o.key >= static_cast<int>(desc_.keys.size())) o.key = -1;
    const auto& positioned = from.record();
    // Positions that carry a record must carry a whole one, since its sort values are bound from
    // it.
    if ((from.kind() == Position::Kind::AtKey || from.kind() == Position::Kind::Before ||
         from.kind() == Position::Kind::After) &&
        positioned.size() != desc_.recordSize) {
        readFailed(ErrorCode::BadPosition, std::string(kBadPositionText));
        return false;
    }
    // The searched fields' conditions go to the server, where the trigram index finds the
    // candidates; every record is still tested by the filter itself, so the matches are
    // exactly the local search's.
    std::vector<std::string> likes;
    std::string cond;
    // Only a TextFilter built for this very description is turned into server conditions. Other
    // filters run locally alone.
    if (const TextFilter* text = filter.target<TextFilter>(); text && &text->desc() == &desc_) {
        const auto searched = sql::searchedFields(desc_);
        for (const TextCondition& tc : text->conditions()) {
            if (std::find(searched.begin(), searched.end(), tc.field) == searched.end()) continue;
            likes.push_back(containsPattern(pg::toServerText(tc.fragment)));
            // $% marks a fragment's parameter. Its number depends on how many position parameters
            // each seek query binds, so it is filled in per query.
            cond += std::string(cond.empty() ? "" : " AND ") +
                    quote(pg::findColumn(desc_.fields[tc.field])) + " LIKE $%";
        }
    }
    std::size_t got = 0;
    // The seek queries run in turn, each asked only for the rows still missing, until n rows are
    // gathered or the queries run out.
    for (const sql::SeekQuery& q : sql::seekQueries(desc_, o, from.kind(), direction)) {
        pg::Params p;
        for (const sql::SortValue& v : q.values) pg::bindSortValue(p, desc_, v, positioned.data());
        if (q.bindsRow) p.integer(from.id());
        // The fragments' parameters follow the position's.
        std::string c = cond;
        // For example, if a query binds two sort values and the row id, the fragments become $4,
        // $5 and so on.
        int next = static_cast<int>(p.size()) + 1;
        for (std::size_t at; (at = c.find("$%")) != std::string::npos;)
            c.replace(at, 2, "$" + std::to_string(next++));
        for (const std::string& l : likes) p.text(l);
        const std::size_t before = out.size();
        if (!readQuery(withCondition(pg::fromSqlite(q.sql), c), p, n - got, out, filter))
            return false;
        got += out.size() - before;
        if (got == n) break;
    }
    return true;
}

// Skipped when a transaction is already open, so a write or an earlier snapshot is left as it is.
// reading is set only if BEGIN succeeded.
void PgFile::beginReading() {
    if (!isOpen() || !impl_->conn.connected() || impl_->conn.inTransaction()) return;
    impl_->reading = impl_->conn.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

void PgFile::endReading() {
    if (impl_->reading) impl_->conn.run("COMMIT");
    impl_->reading = false;
}

// Does not go through reachable(), so a dropped connection is not revived and nothing is reported;
// the result is simply empty. The bigint counter is narrowed to 32 bits.
std::optional<std::uint32_t> PgFile::changeStamp() {
    if (!isOpen() || !impl_->conn.connected()) return std::nullopt;
    pg::Params p;
    p.text(std::string(desc_.label));
    const pg::Result r = impl_->conn.exec(
        "SELECT \"stamp\" FROM \"" + std::string(pg::kFilesTable) + "\" WHERE \"label\" = $1", p);
    if (!r.ok() || r.rows() != 1) return std::nullopt;
    return static_cast<std::uint32_t>(r.integer(0, 0));
}

}  // namespace pordex::files
