/*
 * Builds the positions a seek can start from: the first or last record, a key taken from a record,
 * or a place just before or after a given row. bindPosition binds such a position's sort values
 * and row id into a prepared seek query.
 */
#include "platform/files/record_codec.h"
#include "platform/files/record_file.h"
#include "platform/files/sqlite_file_impl.h"

// Places in an order, and where a seek from one starts.

namespace pordex::files {

// A default-constructed Position is the first place.
Position Position::first() {
    return Position{};
}

Position Position::last() {
    Position p;
    p.kind_ = Kind::Last;
    return p;
}

Position Position::atKey(std::span<const std::byte> record) {
    Position p;
    p.kind_ = Kind::AtKey;
    // The record bytes are copied, so the caller's buffer need not outlive the Position.
    p.record_.assign(record.begin(), record.end());
    return p;
}

Position Position::before(RowId id, std::span<const std::byte> record) {
    Position p;
    p.kind_ = Kind::Before;
    p.id_ = id;
    p.record_.assign(record.begin(), record.end());
    return p;
}

Position Position::after(RowId id, std::span<const std::byte> record) {
    Position p = before(id, record);
    p.kind_ = Kind::After;
    return p;
}

// Binds from parameter first on. For example, with first = 1, two sort values and bindsRow set,
// parameters 1 to 3 are bound and next becomes 4. On a failed bind, next is left unchanged.
int detail::bindPosition(sqlite3_stmt* st, int first, const FileDesc& desc, const sql::SeekQuery& q,
                         const Position& at, int& next) {
    int i = first;
    for (const sql::SortValue& v : q.values)
        if (const int rc = bindSortValue(st, i++, desc, v, at.record().data()); rc != SQLITE_OK)
            return rc;
    if (q.bindsRow)
        if (const int rc = sqlite3_bind_int64(st, i++, at.id()); rc != SQLITE_OK) return rc;
    next = i;
    return SQLITE_OK;
}

}  // namespace pordex::files
