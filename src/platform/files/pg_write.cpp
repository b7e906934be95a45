#include <algorithm>
#include <cstring>

#include "platform/files/pg_file_impl.h"
#include "platform/files/record_codec.h"
#include "platform/files/record_messages.h"

// Changes to a table on the server: each one transaction, its failure shown with the message a
// local file gives.

namespace pordex::files {

using namespace detail;
using sql::quote;

namespace pg {

Change failure(const Result& r, const FileDesc& desc) {
    Change c;
    c.ok = false;
    c.state = r.state();
    c.text = r.message();
    if (c.state == kUniqueViolation) {
        c.code = ErrorCode::Duplicate;
        for (std::size_t k = 0; k < desc.keys.size(); ++k)
            if (r.constraint() == sql::indexName(desc, static_cast<int>(k)))
                c.duplicateKey = static_cast<int>(k);
    } else if (c.state == kCheckViolation) {
        c.code = ErrorCode::BadValue;
    } else if (c.state == kLockNotAvailable || c.state == kDeadlockDetected ||
               c.state == kSerializationFailure) {
        c.code = ErrorCode::Locked;
        c.text = kBusyText;
    } else if (c.state == kInsufficientPrivilege) {
        c.code = ErrorCode::ReadOnly;
    }
    return c;
}

Change insertRow(const Conn& conn, const FileDesc& desc, const std::byte* rec, RowId* id) {
    Change c;
    if (!realsAreNumbers(desc, rec, c.text)) {
        c.ok = false;
        c.code = ErrorCode::BadValue;
        return c;
    }
    Params p;
    bindRecord(p, desc, rec);
    const Result r = conn.exec(insertStatement(desc), p);
    if (!r.ok()) return failure(r, desc);
    if (id && r.rows() == 1) *id = r.integer(0, 0);
    return c;
}

// Adds `rows` records in one statement, so that a load costs one round trip and one run of the
// counting triggers per chunk rather than per record. When the chunk is refused, it is undone
// and added a record at a time, which names the record at fault.
Change insertRows(const Conn& conn, const FileDesc& desc, const std::byte* records,
                  std::size_t rows, std::size_t first, std::size_t* failedAt, RowId* lastId) {
    const std::size_t size = desc.recordSize;
    Change c;
    if (rows > 1) {
        bool numbers = true;
        for (std::size_t i = 0; i < rows && numbers; ++i)
            numbers = realsAreNumbers(desc, records + i * size, c.text);
        if (numbers) {
            Params p;
            for (std::size_t i = 0; i < rows; ++i) bindRecord(p, desc, records + i * size);
            const Result saved = conn.exec("SAVEPOINT \"_pordex_chunk\"");
            if (!saved.ok()) return failure(saved, desc);
            const Result r = conn.exec(insertStatement(desc, rows), p);
            if (r.ok()) {
                if (lastId && r.rows() > 0) *lastId = r.integer(r.rows() - 1, 0);
                return c;
            }
            c = failure(r, desc);
            if (c.code != ErrorCode::Duplicate && c.code != ErrorCode::BadValue) return c;
            if (!conn.run("ROLLBACK TO SAVEPOINT \"_pordex_chunk\"")) return c;
        }
        c = {};
    }
    for (std::size_t i = 0; i < rows; ++i) {
        c = insertRow(conn, desc, records + i * size, lastId);
        if (c.ok) continue;
        // Only a record the keys or the field checks refuse is that record's fault.
        if (failedAt && (c.code == ErrorCode::Duplicate || c.code == ErrorCode::BadValue))
            *failedAt = first + i;
        return c;
    }
    return c;
}

Change load(const Conn& conn, const FileDesc& desc, const RecordSource& source, bool replace,
            std::size_t* failedAt, RowId* lastId) {
    Change c;
    if (replace) {
        const Result r = conn.exec("DELETE FROM " + quote(desc.label));
        if (!r.ok()) return failure(r, desc);
    }
    constexpr std::size_t kBatchBytes = 1 << 20;
    const std::size_t batch = std::max<std::size_t>(1, kBatchBytes / desc.recordSize);
    std::vector<std::byte> buffer(batch * desc.recordSize);
    // The server takes at most 65535 parameters in one statement.
    const std::size_t chunk =
        std::max<std::size_t>(1, std::min<std::size_t>(500, 65535 / writtenColumnCount(desc)));
    std::size_t at = 0;
    for (;;) {
        const std::size_t got = source(buffer.data(), batch);
        if (got == kStopLoad) {
            c.stopped = true;
            return c;
        }
        if (got == 0) return c;
        for (std::size_t i = 0; i < got; i += chunk) {
            const std::size_t rows = std::min(chunk, got - i);
            c = insertRows(conn, desc, buffer.data() + i * desc.recordSize, rows, at, failedAt,
                           lastId);
            if (!c.ok) return c;
            at += rows;
        }
    }
}

}  // namespace pg

namespace {

// The outcome of a change of the one record a row id names: a record deleted meanwhile is
// not found.
pg::Change oneRow(const pg::Result& r, const FileDesc& desc) {
    if (!r.ok()) return pg::failure(r, desc);
    pg::Change c;
    if (r.affected() != 1) {
        c.ok = false;
        c.code = ErrorCode::NotFound;
        c.text = kNotFoundText;
    }
    return c;
}

}  // namespace

bool PgFile::transact(std::string_view title, std::string_view text,
                      const std::function<pg::Change()>& body) {
    pg::Change c;
    pg::Conn& conn = impl_->conn;
    impl_->waiting = false;
    if (!isOpen()) {
        c.ok = false;
        c.code = ErrorCode::NotOpen;
        c.text = kNotOpenText;
    } else if (impl_->readOnly) {
        c.ok = false;
        c.code = ErrorCode::ReadOnly;
        c.text = "файл открыт только для чтения";
    } else if (!conn.connected() && !conn.revive()) {
        c.ok = false;
        c.text = "нет соединения с сервером " + conn.where() + ": " + conn.why();
    } else {
        if (!conn.connected()) impl_->reading = false;
        conn.run(pg::lockTimeout(impl_->lockWait));
        const pg::Result begun = conn.exec("BEGIN");
        c = begun.ok() ? body() : pg::failure(begun, desc_);
        if (c.stopped) {
            conn.rollback();
            lastError_ = ErrorCode::Failed;
            lastErrorText_ = "загрузка прервана";
            return false;
        }
        if (c.ok) {
            const pg::Result done = conn.exec("COMMIT");
            if (!done.ok()) c = pg::failure(done, desc_);
        }
        if (!c.ok) conn.rollback();
        if (c.ok) {
            impl_->busySince.reset();
            lastError_ = ErrorCode::None;
            lastErrorText_.clear();
            return true;
        }
        if (c.text.empty()) c.text = conn.why();
    }
    const std::string name = displayName();
    if (c.duplicateKey >= 0) return refusedByKey(c.duplicateKey);
    if (c.code == ErrorCode::Locked) {
        // The record is held by another station past the lock-recovery time; polling, the
        // change is held back for as long as the caller keeps trying.
        if (holdBack(*impl_) || impl_->lockWait == LockWait::Poll) {
            impl_->waiting = true;
            return false;
        }
        lastError_ = ErrorCode::Locked;
        lastErrorText_ = kBusyText;
        report(ErrorKind::Notice, kHeldTitle, fill(kHeldText, name, {}));
        return false;
    }
    lastError_ = c.code;
    lastErrorText_ = c.text;
    report(ErrorKind::Notice, title, fill(text, name, lastErrorText_));
    return false;
}

bool PgFile::insertFrom(const RecordSource& source, bool replace, std::size_t* failedAt,
                        RowId* lastId) {
    if (failedAt) *failedAt = kNoRecord;
    return transact(kAddTitle, kAddText, [&] {
        return pg::load(impl_->conn, desc_, source, replace, failedAt, lastId);
    });
}

bool PgFile::update(RowId id, const void* record, const void* asRead) {
    const auto* rec = static_cast<const std::byte*>(record);
    return transact(kPutTitle, kPutText, [&] {
        pg::Change c;
        if (!realsAreNumbers(desc_, rec, c.text)) {
            c.ok = false;
            c.code = ErrorCode::BadValue;
            return c;
        }
        if (asRead) {
            // The record as it stands, held until the change commits: another station's change
            // since it was read is never overwritten.
            pg::Params p;
            p.integer(id);
            const pg::Result r = impl_->conn.exec(impl_->getSql + " FOR UPDATE", p);
            if (!r.ok()) return pg::failure(r, desc_);
            if (r.rows() == 1) pg::decodeRow(r, 0, desc_, impl_->scratch.data());
            if (r.rows() != 1 ||
                std::memcmp(impl_->scratch.data(), asRead, desc_.recordSize) != 0) {
                c.ok = false;
                c.code = ErrorCode::Stale;
                c.text = kStaleText;
                return c;
            }
        }
        pg::Params p;
        pg::bindRecord(p, desc_, rec);
        p.integer(id);
        const pg::Result r = impl_->conn.exec(pg::updateStatement(desc_), p);
        return oneRow(r, desc_);
    });
}

bool PgFile::remove(RowId id) {
    return transact(kDelTitle, kDelText, [&] {
        pg::Params p;
        p.integer(id);
        const pg::Result r = impl_->conn.exec(
            "DELETE FROM " + quote(desc_.label) + " WHERE " + quote(sql::kRowColumn) + " = $1", p);
        return oneRow(r, desc_);
    });
}

GroupResult replaceTogetherOnServer(std::span<GroupPart> parts, const std::string& server,
                                    ErrorManager& errors) {
    GroupResult result;
    // Each table as its own opening makes it: created, its keys rebuilt.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        PgFile f(*parts[i].desc, server, errors, nullptr);
        if (!f.open() || f.readOnly()) {
            result.part = i;
            result.code = f.isOpen() ? ErrorCode::ReadOnly : f.lastError();
            result.text = f.isOpen() ? "файл открыт только для чтения" : f.lastErrorText();
            return result;
        }
    }
    pg::Conn conn;
    if (!conn.connect(server)) {
        result.code = ErrorCode::Failed;
        result.text = "нет соединения с сервером " + conn.where() + ": " + conn.why();
        return result;
    }
    conn.run(pg::lockTimeout(LockWait::Block));
    // One transaction of the database: a station reads all the old tables or all the new.
    if (!conn.run("BEGIN")) {
        result.code = ErrorCode::Failed;
        result.text = conn.why();
        return result;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const FileDesc& desc = *parts[i].desc;
        pg::Change c = pg::load(conn, desc, parts[i].source, true, &result.failedAt, nullptr);
        if (c.stopped) {
            c.ok = false;
            c.text = "загрузка прервана";
        }
        if (!c.ok) {
            conn.rollback();
            result.part = i;
            result.code = c.code;
            result.text = c.text;
            return result;
        }
    }
    const pg::Result done = conn.exec("COMMIT");
    if (!done.ok()) {
        const pg::Change c = pg::failure(done, *parts[0].desc);
        conn.rollback();
        result.code = c.code;
        result.text = c.text;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace pordex::files
