#include "platform/files/record_file.h"

#include <algorithm>
#include <cstring>

#include "platform/files/server_file.h"
#include "platform/files/sqlite_file.h"

namespace pordex::files {

namespace {

// Hands out `count` records lying in memory.
RecordSource memorySource(const void* records, std::size_t count, std::size_t size) {
    return [next = static_cast<const std::byte*>(records), left = count, size](
               std::byte* buffer, std::size_t max) mutable {
        const std::size_t n = std::min(left, max);
        if (n) std::memcpy(buffer, next, n * size);
        next += n * size;
        left -= n;
        return n;
    };
}

}  // namespace

RecordFile::RecordFile(const FileDesc& desc, ErrorManager& errors, ErrorStatus* status)
    : RecordFile(desc, defaultStore(), errors, status) {}

RecordFile::RecordFile(const FileDesc& desc, const Store& store, ErrorManager& errors,
                       ErrorStatus* status)
    : store_(store.onServer() ? makeServerFile(desc, store.server, errors, status)
                              : std::make_unique<SqliteFile>(desc, errors, status)) {}

RecordFile::~RecordFile() = default;

bool RecordFile::insert(const void* record, RowId* id) {
    return insertAll(record, 1, nullptr, id);
}

bool RecordFile::insertAll(const void* records, std::size_t count, std::size_t* failedAt,
                           RowId* lastId) {
    return store_->insertFrom(memorySource(records, count, desc().recordSize), false, failedAt,
                              lastId);
}

bool RecordFile::replaceAll(const void* records, std::size_t count, std::size_t* failedAt) {
    return store_->insertFrom(memorySource(records, count, desc().recordSize), true, failedAt,
                              nullptr);
}

}  // namespace pordex::files
