#include "platform/files/record_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/files/record_messages.h"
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

// A message a store reports outside any operation (on closing) is still shown.
RecordFile::~RecordFile() {
    if (store_) (void)store_->settle(true);
}

void RecordFile::close() {
    store_->close();
    (void)store_->settle(true);
}

void RecordFile::beginReading() {
    store_->beginReading();
    (void)store_->settle(true);
}

void RecordFile::endReading() {
    store_->endReading();
    (void)store_->settle(true);
}

Result<void> RecordFile::insert(const void* record, RowId* id) {
    return insertAll(record, 1, nullptr, id);
}

Result<void> RecordFile::insertAll(const void* records, std::size_t count, std::size_t* failedAt,
                                   RowId* lastId) {
    return store_->settle(store_->insertFrom(memorySource(records, count, desc().recordSize), false,
                                             failedAt, lastId));
}

Result<void> RecordFile::replaceAll(const void* records, std::size_t count, std::size_t* failedAt) {
    return store_->settle(store_->insertFrom(memorySource(records, count, desc().recordSize), true,
                                             failedAt, nullptr));
}

Result<bool> RecordFile::found(Status status) {
    Result<void> settled = store_->settle(status != Status::Failed);
    if (!settled.ok()) return settled.reason();
    return status == Status::Ok;
}

Result<std::int64_t> RecordFile::number(std::int64_t n) {
    Result<void> settled = store_->settle(n >= 0);
    if (!settled.ok()) return settled.reason();
    return n;
}

void RecordBackend::report(ErrorKind kind, std::string_view title, std::string_view text) {
    if (kind != ErrorKind::Fatal) {
        pending_.push_back(Reason{std::string(title), std::string(text)});
        return;
    }
    // What came before it is shown first, in the order it was reported.
    showPending(pending_.size());
    fatal_ = Reason{std::string(title), std::string(text) + std::string(kFatalSuffix), true};
    errors_.report(kind, title, text, status_);
}

bool RecordBackend::holdBack(LockWaitState& wait) {
    if (wait.lockWait == LockWait::Poll) {
        const auto now = std::chrono::steady_clock::now();
        if (!wait.busySince) wait.busySince = now;
        if (now - *wait.busySince < std::chrono::seconds(kLockRecoverySeconds)) {
            wait.waiting = true;
            lastError_ = ErrorCode::Locked;
            lastErrorText_ = detail::kBusyText;
            return true;
        }
    }
    wait.busySince.reset();
    return false;
}

bool RecordBackend::refusedByKey(int key) {
    lastError_ = ErrorCode::Duplicate;
    lastErrorText_ = desc_.keys[static_cast<std::size_t>(key)].description;
    report(ErrorKind::Notice, detail::kDupTitle,
           detail::fill(detail::kDupText, displayName(), {}, lastErrorText_));
    return false;
}

void RecordBackend::showPending(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        errors_.report(ErrorKind::Notice, pending_[i].title, pending_[i].text, status_);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
}

Result<void> RecordBackend::settle(bool ok) {
    std::optional<Reason> fatal = std::exchange(fatal_, std::nullopt);
    // Held back by a lock: the failure has nothing of its own to say, so what came before it
    // (a read-only notice) is a notice, not its reason.
    if (ok || fatal || pending_.empty() || waiting()) {
        showPending(pending_.size());
        if (ok) return {};
        return fatal ? *fatal : silentFailure();
    }
    showPending(pending_.size() - 1);
    Reason reason = std::move(pending_.back());
    pending_.clear();
    return reason;
}

}  // namespace pordex::files
